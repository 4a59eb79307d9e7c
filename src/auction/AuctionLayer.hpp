#pragma once
// The auction screen (menu 8): three tabs over the lobby's list view (listKind = the tab), buy
// (11, the search results), sell (12, the bench cards) and status (13, one's own sales and
// purchases). Its popups (search conditions, choices, trade, sale completed) live in the lobby's
// popupLayer2. The server decides every trade; the screen checks what it can before sending.
//
// AuctionLayer.cpp: the screen, the tabs and the trade popup. AuctionSearch.cpp: the search popup,
// its choice popups and the search checks.

#include "lobby/LobbyScreen.hpp"
#include "platform/EditBox.hpp"
#include "platform/Sprite.hpp"

#include <array>
#include <string>
#include <vector>

class CardInfo;

class AuctionLayer : public LobbyScreen {
public:
    static constexpr int kBuyTab = 11;
    static constexpr int kSellTab = 12;
    static constexpr int kStatusTab = 13;
    static constexpr int kChoicePopupTag = 555;

    static nv::RefPtr<AuctionLayer> create();
    ~AuctionLayer() override;

    void initBG();
    // Tab buttons (sender tag 11, 12 or 13; anything else counts as the buy tab).
    void tradeMenuCallback(nv::Node* sender);
    // m_pAuctionList := the bench cards as rows numbered from 1.
    void createSellList();
    // Stars of a grade: grade mod 5, 5 when 0.
    static int getStarCount(int grade);
    // The default conditions and a search for page 1.
    void basicSearchSetting();
    void defaultSearch();
    // Runs a tab again from an action on its button: the answer or the button that asks is
    // handled completely first.
    void rerunTabLater(int tab);

    // ---- Search popup (AuctionSearch.cpp) -----------------------------------------------------
    void tradeSearchCallback(nv::Node* sender);
    void buildSearchPopup();
    // Choice popups: tag 1 sort key, tag 2 sort order.
    void orderCallback(nv::Node* sender);
    void selectPriorityCallback(nv::Node* sender);   // sort key 1 to 4
    void selectOrderCallback(nv::Node* sender);      // sort order 1, 2
    // Choice popups: tag 1 weapon, tag 2 side.
    void weaponCallback(nv::Node* sender);
    void selectWeaponCallback(nv::Node* sender);     // weapon 0 to 5
    void selectWayCallback(nv::Node* sender);        // side 0 to 3
    void orderCloseCallback(nv::Node* sender);
    // The buttons that open the boxes: tag 1 maximum, tag 2 minimum; the name; the sell price.
    void statCallback(nv::Node* sender);
    void nameSearchCallback(nv::Node* sender);
    void priceEditBoxCallback(nv::Node* sender);
    void startSearchCallback(nv::Node* sender);
    // The gun-port position searched: 0 for all, else weapon + 5 * (side - 1).
    int getCardPosition() const;
    void nextPageCallback(nv::Node* sender);

    // The search checks, in their order: nullptr and the values when the conditions may be sent,
    // else the toast. Empty price texts count as 9999 and 10.
    struct SearchCheck {
        const char* toast = nullptr;
        int maxPrice = 9999, minPrice = 10, nameId = 0;
    };
    static SearchCheck checkSearch(const GameApp& app, int weapon, int side, const std::string& maxText,
                                   const std::string& minText, const std::string& name);
    // A price text as a number: -1 unless made of digits only; large numbers stop at 100000.
    static int priceValue(const std::string& text);

    // ---- Trade (AuctionLayer.cpp) -------------------------------------------------------------
    // The card of a listing, a bench card or a status card, with the price to show.
    void initTradePopup(CardInfo* card, int price);
    void cardRegisterCallback(nv::Node* sender);
    // The fee of listing at `price`: its tenth, truncated.
    static int registrationFee(int price);
    void completeSellPopup(int cardNo, int price, int fee);
    void completeFinishCallback(nv::Node* sender);

    // Search conditions (defaultSearch).
    int nameId = 0;
    int sortOrder = 1;
    int sortKey = 2;
    int maxPrice = 9999;
    int minPrice = 10;
    int weaponFilter = 0;
    int sideFilter = 0;
    int page = 1;
    int tradeState = 0;
    int tradeCardNo = 0;   // the card of the open trade popup

    nv::WeakRef<nv::Sprite> columnCaption;
    // The search popup's captions: sort key, sort order, weapon, side.
    std::array<nv::WeakRef<nv::Sprite>, 4> searchCaptions;
    nv::WeakRef<nv::EditBox> nameBox;
    nv::WeakRef<nv::EditBox> priceBox;
    nv::WeakRef<nv::EditBox> maxBox;
    nv::WeakRef<nv::EditBox> minBox;

protected:
    AuctionLayer();

private:
    // The search popup's boxes step aside while a choice popup covers them.
    void moveBoxesAside(bool aside);
    void openChoicePopup(const std::string& frame, std::vector<nv::RefPtr<nv::MenuItem>> items, float columns,
                         float padding);
    void sendSearch();
    // The button sound; true on the buy tab, else a toast that the search and paging work there
    // only.
    bool pressedOnBuyTab();
    std::array<nv::Vec2, 3> m_boxHome{};
};
