#pragma once
// The fleet screens' side of the fleet view (net/views/FleetView.hpp): the lobby's list and
// the battleship, crew, repair and training screens, each found when called.

#include "net/views/FleetView.hpp"

class GameApp;
class MainMenu;

class LobbyFleetView final : public FleetView {
public:
    explicit LobbyFleetView(GameApp& app) : m_app(app) {}

    int selectedRow() const override;
    void setSelectedRow(int number) override;
    void listRange() override;
    int getMyCrewCost() const override;
    void confirmSale(const std::string& title, const std::string& text) override;
    void showSellCardFinish() override;
    void resetShipEvolution() override;
    void showShipChangeTab() override;
    void shipUpgraded(int target) override;
    void showCrewChangeTab() override;
    void changeDamageLabel() override;
    void showEnchantPrice(int price) override;
    std::optional<int> enchantTargetNo() const override;
    void movedUp(int target) override;
    void setMoveupAni() override;

private:
    MainMenu* menu() const;
    GameApp& m_app;
};
