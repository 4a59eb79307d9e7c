#pragma once
// The shop screen (menu 7): crew-card draws for gold or minerals (tab 1), gold packs for
// minerals (tab 3) and further items for minerals (tab 4). The shop-list answer builds it from
// the catalogue; every purchase ends in GameApp::showItemBuy. A draw comes back as the lobby's
// draw sequence, which returns here to the crew tab.

#include "lobby/LobbyScreen.hpp"
#include "platform/Label.hpp"
#include "platform/Sprite.hpp"

#include <vector>

class ShopLayer : public LobbyScreen {
public:
    static constexpr int kCrewTab = 1;
    static constexpr int kGoldTab = 3;
    static constexpr int kOtherTab = 4;
    // Draw buttons of the crew tab.
    static constexpr int kTenDrawsTag = 1;
    static constexpr int kOneDrawTag = 2;

    static nv::RefPtr<ShopLayer> create();
    ~ShopLayer() override;

    void initBG();
    // Tab buttons (sender tag 1, 3 or 4).
    void shopMenuCallback(nv::Node* sender);
    void initCrewUI();
    void initGoldUI();
    void initOtherUI();
    // Item buttons; the sender's tag is the item code.
    void crewSelectCallback(nv::Node* sender);
    void goldSelectCallback(nv::Node* sender);
    void otherSelectCallback(nv::Node* sender);
    // The catalogue description of the code into the information label.
    void changeItemText(int code);
    // Draw buttons: tag 1 ten draws, tag 2 one.
    void cardRootCallback(nv::Node* sender);
    void popupCallback(nv::Node* sender);
    // The purchase confirmation of an item, after the gold or mineral check of the draws.
    // False when the popup was refused (too little currency) or could not open.
    bool itemPopup(int code);
    void buyItemCallback(nv::Node* sender);
    void removePopup(nv::Node* sender);

    nv::MenuItemImage* itemButton(int code) const;

    int currentTab = kCrewTab;
    std::vector<nv::WeakRef<nv::MenuItemImage>> itemButtons;
    nv::WeakRef<nv::Label> infoLabel;
    nv::WeakRef<nv::MenuItemImage> buyButton;
    nv::WeakRef<nv::LayerColor> highlight;   // a light frame behind the chosen item
    nv::WeakRef<nv::Layer> contentLayer;

protected:
    ShopLayer();

private:
    // One item button of a tab with its price and amount from the catalogue.
    nv::MenuItemImage* addItem(nv::Menu& menu, int code, const char* off, const char* on, nv::Vec2 at,
                               void (ShopLayer::*chosen)(nv::Node*));
    void choose(nv::Node* sender, bool moveHighlight);
    void addHighlight(nv::Layer& content);
    // An empty item menu at the origin of a tab's content.
    nv::Menu* addItemMenu(nv::Layer& content);
};
