// Credits that would pass the top of a value's range: refused with nothing consumed, and taken
// once they fit.

#include "ServerHarness.hpp"

#include "GameRules.hpp"
#include "Gifts.hpp"

#include <climits>

using namespace srvtest;

namespace {

// Puts a stored value close to INT_MAX through setValue, sends a request whose credit would pass
// it, expects a closed answer and compares the database with what it held before. The value is
// then lowered and the request sent again on the same session, which shows that the refusal
// consumed nothing.
class TopOfRange : public ::testing::Test {
protected:
    // The member pointer picks which number to set. The account is read afresh because update()
    // saves the whole copy: a copy from before the last request would write old values back over
    // that request's results.
    void setValue(int srv::Account::*value, int v)
    {
        srv::Account a = h.account(id);
        a.*value = v;
        h.update(a);
    }

    // Declaration order is initialisation order: the session comes out of the harness, and signUp
    // needs both. A test body thus starts with an account logged in on `s`.
    Harness h;
    srv::Session& s = h.session();
    int64_t id = h.signUp(s, "sailor1", "Blackbeard");
};

TEST_F(TopOfRange, SalesAreRefusedWithTheCardsAndShipsKept)
{
    const srv::Card card = h.addBenchCard(id);
    srv::Ship ship;
    ship.owner = id;
    srv::inventory::insertShip(*h.db, ship);
    const struct {
        const char* what;
        int16_t quote, sell;
        int64_t number;
    } sales[] = {{"crew", CMD_CREW_SELL_PRICE, CMD_CREW_SELL, card.cardNo}, {"ship", CMD_SHIP_SELL_PRICE, CMD_SHIP_SELL, ship.shipNo}};
    for (const auto& sale : sales) {
        // Leaves room for 1 gold, so a price of 2 or more cannot be credited.
        setValue(&srv::Account::gold, INT_MAX - 1);
        // Counted anew in each round, so the comparison below covers just this sale.
        const std::size_t cards = h.cards(id).size(), ships = h.ships(id).size();
        // The quote must be refused as well as the sale.
        for (int16_t command : {sale.quote, sale.sell})
            EXPECT_TRUE(h.send(s, Req(command, 4).param(1).i32(0, static_cast<int32_t>(sale.number))).closed())
                << sale.what;
        EXPECT_EQ(h.account(id).gold, INT_MAX - 1) << sale.what;
        EXPECT_EQ(h.cards(id).size(), cards) << sale.what;
        EXPECT_EQ(h.ships(id).size(), ships) << sale.what;
    }
    // Lower, the same sale goes through.
    setValue(&srv::Account::gold, 0);
    Answer sold = h.send(s, Req(CMD_CREW_SELL, 4).param(1).i32(0, static_cast<int32_t>(card.cardNo)));
    EXPECT_FALSE(sold.closed()) << sold.outcome.reason;
    // Gold started from 0, so the stored balance has to equal the number in the answer exactly.
    EXPECT_EQ(h.account(id).gold, sold.param());
}

TEST_F(TopOfRange, AuctionProceedsWaitUntilTheyFit)
{
    srv::Session& b = h.session();
    const int64_t buyer = h.signUp(b, "buyer1", "Redbeard");
    setValue(&srv::Account::mineral, 1000);
    // setValue works on `id` alone, so the buyer's minerals are set by hand; 1000 cover the price
    // of 500.
    srv::Account rich = h.account(buyer);
    rich.mineral = 1000;
    h.update(rich);
    const srv::Card card = h.addBenchCard(id, 20, 10);
    ASSERT_FALSE(h.send(s, Req(CMD_AUCTION_REGISTER, 4).param(500).i32(0, static_cast<int32_t>(card.cardNo))).closed());
    ASSERT_FALSE(h.send(b, Req(CMD_AUCTION_BUY, 4).param(500).i32(0, static_cast<int32_t>(card.cardNo))).closed());

    // Room for 10 minerals, against a sale at 500.
    setValue(&srv::Account::mineral, INT_MAX - 10);
    const Req collect = Req(CMD_AUCTION_PROCEEDS).param(static_cast<int32_t>(card.cardNo));
    EXPECT_TRUE(h.send(s, collect).closed());
    EXPECT_EQ(h.account(id).mineral, INT_MAX - 10);

    setValue(&srv::Account::mineral, 0);
    Answer paid = h.send(s, collect);
    ASSERT_FALSE(paid.closed()) << "the proceeds still wait: " << paid.outcome.reason;
    // From a balance of 0, the account ends with the first body number less the second.
    EXPECT_EQ(h.account(id).mineral, paid.i32(0) - paid.i32(4));
}

TEST_F(TopOfRange, AnItemGiftThatWouldPassItsValueWaitsUnoffered)
{
    // The store gets the gift directly: 500 gold, while the next line leaves room for 100.
    const int64_t gift = srv::gifts::add(*h.db, h.config, id, srv::gifts::kGold, 500, 0).id;
    setValue(&srv::Account::gold, INT_MAX - 100);
    EXPECT_EQ(h.send(s, Req(CMD_GIFT_CHECK)).param(), 0) << "not offered while it cannot be taken";
    // Names the gift by its id although the check did not offer it, so accepting has to refuse by
    // itself.
    EXPECT_TRUE(h.send(s, Req(CMD_GIFT_ACCEPT, 8).param(srv::gifts::kGold).i32(0, 500).i32(4, static_cast<int32_t>(gift))).closed());
    EXPECT_EQ(h.account(id).gold, INT_MAX - 100);
    EXPECT_TRUE(srv::gifts::waiting(*h.db, id, gift).has_value());

    setValue(&srv::Account::gold, 0);
    EXPECT_EQ(h.send(s, Req(CMD_GIFT_CHECK)).param(), 1);
    EXPECT_FALSE(h.send(s, Req(CMD_GIFT_ACCEPT, 8).param(srv::gifts::kGold).i32(0, 500).i32(4, static_cast<int32_t>(gift))).closed());
    EXPECT_EQ(h.account(id).gold, 500);
}

TEST_F(TopOfRange, BattleAndLevelRewardsAreRefusedWithTheAccountUntouched)
{
    const auto& win = h.config.battle.win;
    // A reward of 0 would still fit at INT_MAX, and the refusals below would then test nothing.
    ASSERT_TRUE(win.gold > 0 && win.mineral > 0 && win.accountExp > 0);
    // One value at the top per round. The round before left its own value at 0 plus a win, so it
    // cannot cause the refusal in this one.
    for (int srv::Account::*value : {&srv::Account::gold, &srv::Account::mineral, &srv::Account::exp}) {
        ASSERT_FALSE(h.send(s, Req(CMD_BATTLE_START).param(1)).closed());
        h.clock.advance(20);
        setValue(value, INT_MAX);
        const srv::Account before = h.account(id);
        const Req report = Req(CMD_BATTLE_RESULT, 8).param(1).i32(0, 0).i32(4, 100);
        EXPECT_TRUE(h.send(s, report).closed());
        const srv::Account after = h.account(id);
        EXPECT_EQ(after.*value, INT_MAX);
        EXPECT_EQ(after.battleCount, before.battleCount);
        EXPECT_EQ(after.weapon, before.weapon);

        // The same report goes out again with no new battle start, so it can be paid only if the
        // refusal left the battle open.
        setValue(value, 0);
        Answer paid = h.send(s, report);
        EXPECT_FALSE(paid.closed()) << "the battle still waits for its result: " << paid.outcome.reason;
    }

    srv::Account a = h.account(id);
    a.level = 2;
    // Experience is exactly the amount the rules give for level 2, which leaves the gold, with
    // room for 1, as the reason to refuse.
    a.exp = srv::rules::accountLevelNeed(2);
    a.gold = INT_MAX - 1;
    h.update(a);
    EXPECT_TRUE(h.send(s, Req(CMD_ACCOUNT_LEVELUP)).closed());
    EXPECT_EQ(h.account(id).level, 2);
    EXPECT_EQ(h.account(id).exp, a.exp);
    EXPECT_EQ(h.account(id).gold, INT_MAX - 1);
}

} // namespace
