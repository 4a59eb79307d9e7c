#pragma once
// The league screen (menu 1): the flagship with fires that show the fleet's damage, the
// formation bonuses of the placed crew, and the start button that asks the server for a league
// battle. Without enough fuel the start button offers a fuel can, or sends the player to the shop
// when there is none.
//
// It lives inside MainMenu's menuLayer until another menu is chosen and is rebuilt from the
// current GameApp values each time. Its popups go into the lobby's popupLayer2.
//
//   LeagueLayer.cpp        screen, formation bonuses, fires, start button
//   LeagueLayerPopups.cpp  the fuel-can offers (league screen and fuel bar) and the shortage notice

#include "lobby/LobbyScreen.hpp"
#include "platform/Geometry.hpp"
#include "platform/Label.hpp"
#include "platform/Sprite.hpp"

#include <memory>

class GenericP;

class LeagueLayer : public LobbyScreen {
public:
    static nv::RefPtr<LeagueLayer> create();
    ~LeagueLayer() override;

    void initBG();
    // Replaces the fires on the ship sprite by the first weapon condition: 29 or less shows all
    // three, 30 to 49 two, 50 to 79 one, 80 or more none. A null sprite is left alone.
    void setFire(nv::Sprite* ship);
    void battleStartCallBack(nv::Node* sender);
    void oilPopup();
    void useOilCallback(nv::Node* sender);
    void shopPopup();
    // Tag 1 (go to shop) opens the shop as its bottom button would; any other tag only closes.
    void closePopupCallback(nv::Node* sender);

    // The flagship's totals of the formation bonuses, as shown.
    struct Bonuses {
        int gunnery = 0;
        int aim = 0;
        int evasion = 0;
    };
    // Each gun type counts once, through the first placed card of that type in the collection.
    static Bonuses formationBonuses(const GameApp& app);

    std::unique_ptr<GenericP> popup;
    nv::WeakRef<nv::Sprite> flagshipSprite;
    Bonuses bonuses;

    // Tags of the screen's parts.
    static constexpr int kStartMenuTag = 10;
    static constexpr int kShipNameTag = 11;
    static constexpr int kNoShipTag = 12;
    static constexpr int kGunneryTag = 20;
    static constexpr int kAimTag = 21;
    static constexpr int kEvasionTag = 22;
    static constexpr int kFireTag = 30;   // + 0, 1, 2 on the flagship sprite
    static constexpr float kBonusSpacing = 22.0f;

protected:
    LeagueLayer();
};
