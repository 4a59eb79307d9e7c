#pragma once
// The lobby's side of the views the handlers call (net/views/): each finds the lobby scene
// through GameApp::m_pMainMenu when called, so a view never outlives what it shows.

#include "net/views/LobbyView.hpp"

class GameApp;
class MainMenu;

class MainMenuLobbyView final : public LobbyView {
public:
    explicit MainMenuLobbyView(GameApp& app) : m_app(app) {}

    void showToast(const std::string& text) override;
    void reDrawLabelAtlas() override;
    void hidePopup2() override;
    int currentMenu() const override;
    void getItemWindow(ShopInfoList* item) override;
    void recvCardPopup(CardInfo* card) override;
    void recvShipPopup(BattleShipInfo* ship) override;
    void startMain() override;
    void setRepairTimer(int seconds) override;
    void setFuelTimer(int seconds) override;
    void setWeaponDamage() override;
    void startProductTimer() override;
    void showNoticeBoard(const std::array<std::string, 6>& texts, std::function<void()> onClosed) override;
    void showRanking(int place, float winRate, int score) override;
    bool showNetworkError(const std::string& title, const std::string& text) override;

private:
    MainMenu* menu() const;
    GameApp& m_app;
};
