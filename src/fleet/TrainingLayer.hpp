#pragma once
// The training screen (menu 5): crew enchant (tab 7), crew evolution (tab 8) and gun-position
// change (tab 9). Each tab picks cards through the lobby's list view (listKind = the tab) and
// the card information panel, then sends one request; the server applies the change and the
// lobby presents the result (MainMenu::setMoveupAni).
//
// The lobby list reads the choices kept here (the enchant target and step, the evolution target)
// to build the card lists of kinds 7 to 9.

#include "lobby/LobbyScreen.hpp"
#include "platform/Label.hpp"
#include "platform/Node.hpp"
#include "platform/Sprite.hpp"
#include "rules/Economy.hpp"

class CardInfo;

class TrainingLayer : public LobbyScreen {
public:
    static constexpr int kEnchantTab = 7;
    static constexpr int kEvolveTab = 8;
    static constexpr int kPositionTab = 9;
    static constexpr int kMovePrice = rules::kCardEvolvePrice;
    static constexpr int kPositionPrice = rules::kPositionChangePrice;
    static constexpr int kMaxMaterials = rules::kMaxEnchantMaterials;

    static nv::RefPtr<TrainingLayer> create();
    ~TrainingLayer() override;

    // Tab buttons (sender tag 7, 8; anything else is the position tab).
    void traniningMenuCallback(nv::Node* sender);
    void initEnchantUI();
    // Enchant frames: tag 1 picks the target, tag 2 the materials.
    void enchantCardCallback(nv::Node* sender);
    void enchantListCallback(nv::Node* sender);
    void startEnchantCallback(nv::Node* sender);
    void initMoveUpUI();
    // Evolution frames: tag 1 the target, tag 2 the material.
    void moveupCardCallback(nv::Node* sender);
    void moveupListCallback(nv::Node* sender);
    void startMoveupCallback(nv::Node* sender);
    // Some material candidate has the target's colour band and character.
    bool checkMaterailCard() const;
    // Copies of the bench cards other than the target with its colour band and ability above 99.
    void setMiterailCard();
    void initChangePositionUI();
    void changePositionCallback(nv::Node* sender);
    // Clears the three card numbers and the evolution and enchant-target flags.
    void settingRest();

    int enchantTargetNo = 0;    // 0 when none
    int evolveTargetNo = 0;
    int evolveMaterialNo = 0;
    int enchantStep = 1;        // 1 picking the enchant target, 2 picking materials
    bool evolveTargetSet = false;
    bool evolveMaterialSet = false;
    bool enchantTargetSet = false;
    bool enchantReady = false;
    nv::WeakRef<nv::Node> subLayer;
    nv::RefPtr<nv::RefArray<CardInfo>> materialCards;

    // Parts of the tabs inside subLayer.
    static constexpr int kPriceLabelTag = 891;      // the enchant price
    static constexpr int kCountLabelTag = 892;      // "00 명" materials, or the list's "%d/%d"
    static constexpr int kTargetFrameTag = 893;     // display frames of target and material
    static constexpr int kMaterialFrameTag = 894;

protected:
    TrainingLayer();

private:
    void replaceSubLayer();
    // The list panel of a step: information panel, list background, OK button and the count;
    // then the lobby's list view with its first card marked and selected.
    void openListPanel(void (TrainingLayer::*ok)(nv::Node*), bool markMaterial);
    // A touchable frame (tag) over a display frame that shows `card` when there is one.
    void addFrame(nv::Node& menuParent, int tag, nv::Vec2 at, int displayTag, const CardInfo* card,
                  void (TrainingLayer::*touched)(nv::Node*));
    CardInfo* card(int cardNo) const;
    CardInfo* selectedListCard() const;
};
