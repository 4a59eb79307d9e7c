#pragma once
// What the handlers ask of the lobby scene itself: its popups and toasts, the resource bar and
// countdowns, the gift windows, the main screen, the notice board and the ranking screen. The
// screen layer implements it; the handlers never see the scene's class.

#include <array>
#include <functional>
#include <string>

class BattleShipInfo;
class CardInfo;
class ShopInfoList;

class LobbyView {
public:
    virtual ~LobbyView() = default;

    // A short message on the lobby's popup layer.
    virtual void showToast(const std::string& text) = 0;
    // The counters of the resource bar show the account values again.
    virtual void reDrawLabelAtlas() = 0;
    // Closes popup layer 2 (purchase and auction popups live there).
    virtual void hidePopup2() = 0;
    // The lobby's menu number (-1 none, 1 league ... 9 option).
    virtual int currentMenu() const = 0;

    // ---- Gifts and the main screen ------------------------------------------------------------
    virtual void getItemWindow(ShopInfoList* item) = 0;
    virtual void recvCardPopup(CardInfo* card) = 0;
    virtual void recvShipPopup(BattleShipInfo* ship) = 0;
    // Builds the main screen; the gift window's item is dropped first.
    virtual void startMain() = 0;

    // ---- Countdowns ---------------------------------------------------------------------------
    // The repair countdown in seconds, with its label.
    virtual void setRepairTimer(int seconds) = 0;
    virtual void setFuelTimer(int seconds) = 0;
    virtual void setWeaponDamage() = 0;
    virtual void startProductTimer() = 0;

    // ---- Boards and verdicts ------------------------------------------------------------------
    // The notice board over the lobby with its texts in the order link 1, picture 1, link 2, ...;
    // `onClosed` runs when the player closes it.
    virtual void showNoticeBoard(const std::array<std::string, 6>& texts, std::function<void()> onClosed) = 0;
    // Opens the ranking screen with the player's own line.
    virtual void showRanking(int place, float winRate, int score) = 0;
    // The one-button network-error popup whose button reconnects. False when the lobby has no
    // popup layer to show it on.
    virtual bool showNetworkError(const std::string& title, const std::string& text) = 0;
};
