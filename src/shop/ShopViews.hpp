#pragma once
// The shop screen's side of the shop view (net/views/ShopView.hpp).

#include "net/views/ShopView.hpp"

class GameApp;
class MainMenu;

class LobbyShopView final : public ShopView {
public:
    explicit LobbyShopView(GameApp& app) : m_app(app) {}

    void showShopScreen() override;
    void showShopTab(Tab tab) override;
    void setDrawAni() override;

private:
    MainMenu* menu() const;
    GameApp& m_app;
};
