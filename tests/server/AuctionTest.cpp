// The auction house between two accounts.

#include "ServerHarness.hpp"

#include "GameRules.hpp"

using namespace srvtest;

namespace {

// Sends auction commands through a server harness as two signed-up players, then checks the
// answers together with the stored balances and card ownership. Setup gives both players 1000
// minerals and the seller one bench card; small helpers build the register, search and buy
// requests. A listing is registered and then cancelled or bought, and after a purchase each side
// settles separately: the seller collects the proceeds and the buyer receives the card. The card
// number ties these steps together. The paging test builds a harness of its own.
class Auction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Accounts are held here as local copies, so the new balance has to be written back with
        // update.
        for (int64_t who : {seller, buyer}) {
            srv::Account a = h.account(who);
            a.mineral = 1000;
            h.update(a);
        }
        card = h.addBenchCard(seller, 20, 10);
    }
    Answer list(int64_t cardNo, int price)
    {
        // The price travels in the request's param and the card number in the 4-byte body, which
        // is why the 64-bit number is narrowed.
        return h.send(s, Req(CMD_AUCTION_REGISTER, 4).param(price).i32(0, static_cast<int32_t>(cardNo)));
    }
    // The defaults span prices 10 to 9999, with cannon 0 for any position and pages counted from
    // 1. The body holds seven 4-byte fields, with max before min.
    Answer search(srv::Session& who, int name = 0, int key = 1, int order = 1, int max = 9999, int min = 10, int cannon = 0,
                  int page = 1)
    {
        return h.send(who, Req(CMD_AUCTION_LIST, 28).i32(0, name).i32(4, key).i32(8, order).i32(12, max).i32(16, min)
                               .i32(20, cannon).i32(24, page));
    }
    Answer purchase(srv::Session& who, int64_t cardNo, int price)
    {
        return h.send(who, Req(CMD_AUCTION_BUY, 4).param(price).i32(0, static_cast<int32_t>(cardNo)));
    }

    // Declaration order matters: members are initialised top to bottom, and each sign-up needs the
    // harness and its session to exist already. The card is filled in later, by SetUp.
    Harness h;
    srv::Session& s = h.session();
    int64_t seller = h.signUp(s, "seller1", "Blackbeard");
    srv::Session& b = h.session();
    int64_t buyer = h.signUp(b, "buyer1", "Redbeard");
    srv::Card card;
};

TEST_F(Auction, ASaleFromListingToProceedsAndDelivery)
{
    Answer listed = list(card.cardNo, 500);
    EXPECT_EQ(listed.param(), 50);                 // 10 % fee
    EXPECT_EQ(listed.i32(0), card.cardNo);
    // The fee is taken at listing time: 1000 - 50 = 950.
    EXPECT_EQ(h.account(seller).mineral, 950);
    EXPECT_FALSE(srv::inventory::ownedCard(*h.db, seller, card.cardNo)) << "a listed card leaves the collection";

    Answer found = search(b);
    ASSERT_EQ(found.param(), 1);
    ASSERT_EQ(found.size(), 36u);
    EXPECT_EQ(found.i32(0), seller);               // the seller's key: the client blocks buying one's own
    EXPECT_EQ(found.i32(4), card.cardNo);
    EXPECT_EQ(found.i32(8), card.character);
    EXPECT_EQ(found.i32(12), srv::rules::totalBasicAbility(card));
    EXPECT_EQ(found.i32(28), 10);
    EXPECT_EQ(found.i32(32), 500);

    Answer detail = h.send(b, Req(CMD_AUCTION_DETAIL).param(static_cast<int32_t>(card.cardNo)));
    EXPECT_EQ(detail.param(), 500);
    EXPECT_EQ(detail.i32(0), card.cardNo);

    Answer bought = purchase(b, card.cardNo, 500);
    EXPECT_EQ(bought.flag(), 0);
    EXPECT_EQ(bought.param(), 500);
    EXPECT_EQ(h.account(buyer).mineral, 500);
    // A sold listing leaves the search, yet both players still find it in their own lists below.
    EXPECT_EQ(search(b).param(), 0);

    Answer mine = h.send(s, Req(CMD_AUCTION_MY_LIST));
    ASSERT_EQ(mine.param(), 1);
    EXPECT_EQ(mine.i32(0), card.cardNo);
    // The status at offset 140 depends on who asks: the same sale reads 1 for the seller and 2 for
    // the buyer.
    EXPECT_EQ(mine.i32(140), 1);                   // sold, proceeds waiting
    EXPECT_EQ(mine.i32(144), 500);
    Answer theirs = h.send(b, Req(CMD_AUCTION_MY_LIST));
    ASSERT_EQ(theirs.param(), 1);
    EXPECT_EQ(theirs.i32(140), 2);                 // bought, waiting for delivery

    Answer proceeds = h.send(s, Req(CMD_AUCTION_PROCEEDS).param(static_cast<int32_t>(card.cardNo)));
    EXPECT_EQ(proceeds.i32(0), 500);
    EXPECT_EQ(proceeds.i32(4), 100);               // 20 % on completion
    // 500 less the completion fee of 100 is 400, on top of the 950 left after listing.
    EXPECT_EQ(h.account(seller).mineral, 950 + 400);
    EXPECT_TRUE(h.send(s, Req(CMD_AUCTION_PROCEEDS).param(static_cast<int32_t>(card.cardNo))).closed()) << "collected once";

    Answer delivered = h.send(b, Req(CMD_AUCTION_RECEIVE).param(static_cast<int32_t>(card.cardNo)));
    EXPECT_EQ(delivered.i32(0), card.cardNo);
    EXPECT_TRUE(srv::inventory::ownedCard(*h.db, buyer, card.cardNo).has_value());
    EXPECT_EQ(h.send(s, Req(CMD_AUCTION_MY_LIST)).param(), 0);
    EXPECT_EQ(h.send(b, Req(CMD_AUCTION_MY_LIST)).param(), 0);
}

// Flag 0 is a completed purchase, 1 a refusal that concerns the buyer, and 2 an offer no longer
// open at that price.
TEST_F(Auction, PurchaseVerdicts)
{
    list(card.cardNo, 500);
    EXPECT_EQ(purchase(s, card.cardNo, 500).flag(), 1) << "one's own listing";
    EXPECT_EQ(purchase(b, card.cardNo, 400).flag(), 2) << "a price that is no longer asked";
    srv::Account poor = h.account(buyer);
    poor.mineral = 499;
    h.update(poor);
    EXPECT_EQ(purchase(b, card.cardNo, 500).flag(), 1) << "too few minerals (the client checks this)";
    poor.mineral = 1000;
    h.update(poor);
    EXPECT_EQ(purchase(b, card.cardNo, 500).flag(), 0);

    srv::Session& late = h.session();
    int64_t third = h.signUp(late, "late1", "Greybeard");
    srv::Account t = h.account(third);
    t.mineral = 1000;
    h.update(t);
    EXPECT_EQ(purchase(late, card.cardNo, 500).flag(), 2) << "already sold";
    EXPECT_EQ(h.account(third).mineral, 1000);
}

TEST_F(Auction, CancelReturnsTheCardUnlessItWasSold)
{
    srv::Card second = h.addBenchCard(seller, 20, 3);
    list(card.cardNo, 100);
    list(second.cardNo, 100);
    Answer cancelled = h.send(s, Req(CMD_AUCTION_CANCEL).param(static_cast<int32_t>(card.cardNo)));
    EXPECT_EQ(cancelled.flag(), 0);
    EXPECT_EQ(cancelled.i32(0), card.cardNo);
    EXPECT_TRUE(srv::inventory::ownedCard(*h.db, seller, card.cardNo).has_value());

    purchase(b, second.cardNo, 100);
    // The seller's late cancel gets an ordinary answer with flag 1, while the same request from
    // the buyer gets a closed one.
    EXPECT_EQ(h.send(s, Req(CMD_AUCTION_CANCEL).param(static_cast<int32_t>(second.cardNo))).flag(), 1);
    EXPECT_TRUE(h.send(b, Req(CMD_AUCTION_CANCEL).param(static_cast<int32_t>(second.cardNo))).closed()) << "not the buyer's sale";
}

// A listing keeps naming its card after the auction is over: a card listed once and taken back,
// or bought and received, can still be sold to the shop, and the seller whose proceeds still
// wait sees the sale and collects them.
TEST_F(Auction, ACardThatWasListedCanBeSoldLaterAndItsSaleStillSettles)
{
    auto sell = [&](srv::Session& who, int64_t cardNo) {
        return h.send(who, Req(CMD_CREW_SELL, 4).param(1).i32(0, static_cast<int32_t>(cardNo)));
    };
    list(card.cardNo, 100);
    h.send(s, Req(CMD_AUCTION_CANCEL).param(static_cast<int32_t>(card.cardNo)));
    // Read after the cancel, so that only the shop sale can account for the difference.
    const int64_t gold = h.account(seller).gold;
    Answer sold = sell(s, card.cardNo);
    ASSERT_FALSE(sold.closed());
    EXPECT_GT(sold.param(), 0);
    EXPECT_EQ(h.account(seller).gold, gold + sold.param());
    EXPECT_FALSE(srv::inventory::ownedCard(*h.db, seller, card.cardNo));

    srv::Card second = h.addBenchCard(seller, 20, 3);
    list(second.cardNo, 100);
    purchase(b, second.cardNo, 100);
    // Delivery comes before the proceeds here, the reverse of the full sale test, so neither side
    // may depend on the other settling first.
    h.send(b, Req(CMD_AUCTION_RECEIVE).param(static_cast<int32_t>(second.cardNo)));
    const std::size_t buyersCards = h.cards(buyer).size();
    ASSERT_FALSE(sell(b, second.cardNo).closed());
    EXPECT_EQ(h.cards(buyer).size(), buyersCards - 1);
    EXPECT_TRUE(sell(b, second.cardNo).closed()) << "sold once";

    Answer mine = h.send(s, Req(CMD_AUCTION_MY_LIST));
    ASSERT_EQ(mine.param(), 1);
    EXPECT_EQ(mine.i32(0), second.cardNo);
    EXPECT_EQ(mine.i32(140), 1);   // sold, proceeds waiting
    const int64_t minerals = h.account(seller).mineral;
    Answer proceeds = h.send(s, Req(CMD_AUCTION_PROCEEDS).param(static_cast<int32_t>(second.cardNo)));
    ASSERT_FALSE(proceeds.closed());
    EXPECT_EQ(h.account(seller).mineral, minerals + 80);
}

TEST_F(Auction, ListingRefusals)
{
    int64_t serving = srv::inventory::deployed(*h.db, seller)[0].cardNo;
    int64_t theirs = h.addBenchCard(buyer).cardNo;
    EXPECT_TRUE(list(serving, 100).closed()) << "a serving card";
    EXPECT_TRUE(list(theirs, 100).closed()) << "another player's card";
    EXPECT_TRUE(list(card.cardNo, 9).closed()) << "below the lowest price";
    EXPECT_TRUE(list(card.cardNo, 10000).closed()) << "above the highest price";
    // The fee is 10 % rounded down: a price of 1000 costs 100, one more than the balance, while
    // 999 costs 99 and just fits. The accepted listing also shows that the refusals before it left
    // the card available.
    srv::Account a = h.account(seller);
    a.mineral = 99;
    h.update(a);
    EXPECT_TRUE(list(card.cardNo, 1000).closed()) << "fee of 100 with 99 minerals";
    EXPECT_FALSE(list(card.cardNo, 999).closed()) << "fee of 99";
}

TEST_F(Auction, SearchFiltersSortsAndPages)
{
    srv::Config c = testConfig();
    c.auction.pageSize = 2;
    // The page size belongs to the configuration passed to the constructor, so this test cannot
    // use the fixture's harness.
    Harness paged(c);
    srv::Session& p = paged.session();
    int64_t owner = paged.signUp(p, "seller1", "Blackbeard");
    srv::Account a = paged.account(owner);
    a.mineral = 10000;
    paged.update(a);
    // Ability and price run in different orders, so sorting by the wrong key shows up. Having
    // cannon 10 beside cannon 1 shows that the filter compares the whole number.
    struct Listed {
        int base;
        int cannon;
        int price;
    } listed[] = {{10, 1, 300}, {20, 2, 100}, {30, 1, 200}, {40, 10, 400}};
    for (const auto& l : listed) {
        srv::Card listedCard = paged.addBenchCard(owner, l.base, l.cannon);
        paged.send(p, Req(CMD_AUCTION_REGISTER, 4).param(l.price).i32(0, static_cast<int32_t>(listedCard.cardNo)));
    }
    auto prices = [&](int key, int order, int max, int min, int cannon, int page) {
        Answer r = paged.send(p, Req(CMD_AUCTION_LIST, 28).i32(4, key).i32(8, order).i32(12, max).i32(16, min)
                                     .i32(20, cannon).i32(24, page));
        std::vector<int> out;
        // Rows are 36 bytes long with the price at offset 32, so the second price is at 68.
        for (int i = 0; i < r.param(); ++i)
            out.push_back(r.i32(36 * static_cast<std::size_t>(i) + 32));
        return out;
    };
    EXPECT_EQ(prices(1, 1, 9999, 10, 0, 1), (std::vector<int>{100, 200}));
    EXPECT_EQ(prices(1, 1, 9999, 10, 0, 2), (std::vector<int>{300, 400}));
    // Four listings fill two pages; a page past the end gives no rows.
    EXPECT_EQ(prices(1, 1, 9999, 10, 0, 3), (std::vector<int>{}));
    EXPECT_EQ(prices(1, 2, 9999, 10, 0, 1), (std::vector<int>{400, 300}));
    // The highest bases, 40 and 30, belong to the prices 400 and 200.
    EXPECT_EQ(prices(2, 2, 9999, 10, 0, 1), (std::vector<int>{400, 200})) << "by total basic ability";
    EXPECT_EQ(prices(1, 1, 9999, 10, 1, 1), (std::vector<int>{200, 300})) << "cannon position 1";
    // Prices 100 and 400 fall outside, and 300 equals the upper limit, so that limit is inclusive.
    EXPECT_EQ(prices(1, 1, 300, 150, 0, 1), (std::vector<int>{200, 300})) << "price range";
}

} // namespace
