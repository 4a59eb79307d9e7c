/*
 * Declares the adapter through which code that knows only AuctionView drives the auction screen.
 * It holds just a reference to the app and finds the screen through it, so the app must outlive
 * it.
 */
#pragma once
// The auction screen's side of the auction view (net/views/AuctionView.hpp).

#include "net/views/AuctionView.hpp"

class AuctionLayer;
class GameApp;
class MainMenu;

class LobbyAuctionView final : public AuctionView {
public:
    explicit LobbyAuctionView(GameApp& app) : m_app(app) {}

    int auctionPage() const override;
    void stepPageBack() override;
    void showAuctionPage() override;
    void showMyListings() override;
    void reloadTableView() override;
    int selectedRow() const override;
    void initTradePopup(CardInfo* card, int price) override;
    void completeSellPopup(int cardNo, int price, int fee) override;
    void rerunTab(Tab tab) override;

private:
    MainMenu* menu() const;
    AuctionLayer* screen() const;
    GameApp& m_app;
};
