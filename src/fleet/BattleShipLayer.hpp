#pragma once
// The battleship screen (menu 2): the equipped ship and three tabs, ship change (tag 1), ship
// sale (tag 2) and ship evolution (tag 3), each over the lobby's list view (listKind = the tab),
// and one action button. The lobby's selectedRow is the ship the action button acts on. The
// server applies every change; the upgrade result is presented by MainMenu::setBattleShipAni.

#include "lobby/LobbyScreen.hpp"
#include "platform/Label.hpp"
#include "platform/Sprite.hpp"
#include "rules/Economy.hpp"

#include <array>

class BattleShipInfo;

class BattleShipLayer : public LobbyScreen {
public:
    static constexpr int kChangeTab = 1;
    static constexpr int kSaleTab = 2;
    static constexpr int kEvolveTab = 3;
    static constexpr int kUpgradePrice = rules::kShipEvolvePrice;

    static nv::RefPtr<BattleShipLayer> create();
    ~BattleShipLayer() override;

    // Tab buttons (sender tag 1, 2 or 3; anything else counts as the change tab).
    void battleShipCallBack(nv::Node* sender);
    void menuOtherSetting(int tab);
    // The action button: change, sale quote, or pick for the evolution.
    void selectCallBack(nv::Node* sender);
    // Fills the ship panel (picture, name, stars, six values, two bonus guns, the count).
    void changeBattleshipInfo(BattleShipInfo* ship);
    void initUpgradeSetting();
    // Evolution slots: tag 1 the target, tag 2 the material.
    void upgradeBgCallBack(nv::Node* sender);
    void upgradeCallBack(nv::Node* sender);
    // The target is set and another ship has its type and grade band.
    bool battleshipUpgradeCheck() const;
    void rightShipReset();
    void hideUi();
    void showUi();
    void battleShipMoveAction(nv::Sprite* sprite);

    int evolveTargetShipNo = -1;     // -1 when none
    int evolveMaterialShipNo = -1;
    bool evolveTargetSet = false;
    bool evolveMaterialSet = false;
    nv::WeakRef<nv::MenuItemImage> actionButton;
    nv::WeakRef<nv::Node> shipPanel;
    nv::WeakRef<nv::Sprite> shipPicture;
    nv::WeakRef<nv::Label> nameLabel;
    std::array<nv::WeakRef<nv::LabelAtlas>, 6> valueLabels;
    std::array<nv::WeakRef<nv::Label>, 2> bonusNameLabels;
    std::array<nv::WeakRef<nv::LabelAtlas>, 2> bonusValueLabels;
    nv::WeakRef<nv::LabelAtlas> countLabel;
    nv::WeakRef<nv::Sprite> starSheet;
    nv::WeakRef<nv::Node> evolvePopup;

    static constexpr int kSlotTargetTag = 1;
    static constexpr int kSlotMaterialTag = 2;
    static constexpr int kSlotPictureTag = 30;   // + slot tag, inside the evolution panel

protected:
    BattleShipLayer();

private:
    BattleShipInfo* ship(int shipNo) const;
    BattleShipInfo* listShip(int shipNo) const;
    void setAction(const char* off, const char* on);
    void removeEvolvePanel();
    // The list view of the current listKind with its first ship marked and selected.
    void showList();
};
