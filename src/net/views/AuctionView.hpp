#pragma once
// What the auction handlers ask of the auction screen and of the lobby's list of listings.

class CardInfo;

class AuctionView {
public:
    enum class Tab { Sell, Status };

    virtual ~AuctionView() = default;

    // The search page the screen asked for; 0 while the auction screen is closed.
    virtual int auctionPage() const = 0;
    // An empty answer: the page number steps back to the last page that had rows.
    virtual void stepPageBack() = 0;
    // The listings just received, in the lobby's list (made when there is none, else reloaded).
    virtual void showAuctionPage() = 0;
    // One's own sales and purchases in a fresh list.
    virtual void showMyListings() = 0;
    virtual void reloadTableView() = 0;
    // The number of the listing chosen on the list.
    virtual int selectedRow() const = 0;

    virtual void initTradePopup(CardInfo* card, int price) = 0;
    virtual void completeSellPopup(int cardNo, int price, int fee) = 0;
    // Reruns a tab of the auction screen after the answer being handled.
    virtual void rerunTab(Tab tab) = 0;
};
