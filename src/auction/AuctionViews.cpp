/*
 * Carries out on the lobby what the auction view asks for, through MainMenu and its AuctionLayer.
 * Both are looked up from the app on each call and not stored, so a call that arrives when they
 * are gone does nothing, and the getters answer 0.
 */
#include "auction/AuctionViews.hpp"

#include "app/GameApp.hpp"
#include "auction/AuctionLayer.hpp"
#include "lobby/MainMenu.hpp"

MainMenu* LobbyAuctionView::menu() const
{
    return m_app.m_pMainMenu.get();
}

AuctionLayer* LobbyAuctionView::screen() const
{
    MainMenu* m = menu();
    return m ? m->auctionLayer.get() : nullptr;
}

int LobbyAuctionView::auctionPage() const
{
    const AuctionLayer* auction = screen();
    return auction ? auction->page : 0;
}

// Stops at page 1: page 3 becomes 2, while 1 stays 1.
void LobbyAuctionView::stepPageBack()
{
    if (AuctionLayer* auction = screen(); auction && auction->page > 1)
        auction->page -= 1;
}

void LobbyAuctionView::showAuctionPage()
{
    MainMenu* m = menu();
    if (!m)
        return;
    m->hidePopup2();
    if (m->tableView)
        m->reloadTableView();
    else
        m->createTableAuction();
}

// Unlike showAuctionPage, drops the current table first and builds a new one each time.
void LobbyAuctionView::showMyListings()
{
    if (MainMenu* m = menu()) {
        m->removeTableView();
        m->createTableAuction();
    }
}

void LobbyAuctionView::reloadTableView()
{
    if (MainMenu* m = menu())
        m->reloadTableView();
}

int LobbyAuctionView::selectedRow() const
{
    const MainMenu* m = menu();
    return m ? m->selectedRow : 0;
}

void LobbyAuctionView::initTradePopup(CardInfo* card, int price)
{
    if (AuctionLayer* auction = screen())
        auction->initTradePopup(card, price);
}

void LobbyAuctionView::completeSellPopup(int cardNo, int price, int fee)
{
    if (AuctionLayer* auction = screen())
        auction->completeSellPopup(cardNo, price, fee);
}

void LobbyAuctionView::rerunTab(Tab tab)
{
    // Any tab other than Sell is rerun as the status tab.
    if (AuctionLayer* auction = screen())
        auction->rerunTabLater(tab == Tab::Sell ? AuctionLayer::kSellTab : AuctionLayer::kStatusTab);
}
