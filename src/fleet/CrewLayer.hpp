#pragma once
// The crew screen (menu 3): which crew serves each gun port. Every card belongs to one gun-port
// position; of the cards of one position the deployed one serves it and the others wait on the
// bench. Three tabs: crew change (tag 4), crew sale (tag 5) and crew list (tag 6). The lobby's
// list view shows the rows (listKind = the tab) and the lobby's selectedRow is the card the
// action button acts on.
//
// It lives inside the lobby's menuLayer until another menu is chosen; the crew-change and sale
// answers rerun its tab handler.

#include "lobby/LobbyScreen.hpp"
#include "platform/Label.hpp"
#include "platform/Sprite.hpp"

#include <array>

class CrewLayer : public LobbyScreen {
public:
    static constexpr int kChangeTab = 4;
    static constexpr int kSaleTab = 5;
    static constexpr int kListTab = 6;

    static nv::RefPtr<CrewLayer> create();
    ~CrewLayer() override;

    // Tab buttons (sender tag 4, 5 or 6; anything else counts as the list tab).
    void crewMenuCallback(nv::Node* sender);
    // Cannon buttons: tags 1 upper, 2 lower, 3 left, 4 right, anything else front.
    void selectCannonCallBack(nv::Node* sender);
    // Crew frames (tags 0, 1, 2: the left, middle and right position of the chosen gun type).
    void crewChangeCallBack(nv::Node* sender);
    // The put-in button of the change tab, the sell button of the sale tab.
    void crewCallBack(nv::Node* sender);
    void crewChange();
    void crewList();

    // The card number in the touched crew frame, 0 when the frame is empty.
    int chosenFrameCardNo() const;

    int selectedGun = 5;
    int selectedFrame = 0;
    std::array<int, 3> frameCardNo{};
    nv::WeakRef<nv::Node> subLayer;
    std::array<nv::WeakRef<nv::Sprite>, 3> crewFrames;
    std::array<nv::WeakRef<nv::MenuItemImage>, 5> gunButtons;   // front, upper, lower, left, right
    nv::WeakRef<nv::MenuItemImage> actionButton;
    nv::WeakRef<nv::LabelAtlas> countLabel;
    nv::WeakRef<nv::Label> buffLabel;

    // Tags of the change tab's parts inside subLayer.
    static constexpr int kCrewFrameMenuTag = 40;
    static constexpr int kBuffLabelTag = 41;
    // The crew frames' centre height: their 140 points clear the bottom menu.
    static constexpr float kFrameY = 165.0f;
    // The left frame's centre across the screen (the frames stand 170 points apart around 270).
    static constexpr float kLeftFrameX = 100.0f;

protected:
    CrewLayer();

private:
    void replaceSubLayer();
    void setActionButton(const char* off, const char* on);
    void showCount(int count);
};
