// The shop catalogue and every purchase.

#include "ServerHarness.hpp"

using namespace srvtest;

namespace {

// Each test gets its own harness, session and signed-up account, so money, cards and limits
// changed in one test don't reach the next.
class Shop : public ::testing::Test {
protected:
    // Takes amount and price from the configured item, so the request agrees with the catalogue
    // and a refusal must have another cause. The code must exist in the configuration, because the
    // looked-up item is dereferenced directly. Mismatching requests are built by hand in
    // PurchaseRefusals.
    Answer buy(int16_t command, int code)
    {
        const srv::ShopItem* item = h.config.shopItem(code);
        return h.send(s, Req(command, 8).param(code).i32(0, item->amount).i32(4, item->price));
    }
    void setMoney(int gold, int minerals) { h.setMoney(id, gold, minerals); }

    // Members are initialised in the order they are declared: the session comes from the harness,
    // and the sign-up needs both. Reordering them would use a member before it exists.
    Harness h;
    srv::Session& s = h.session();
    int64_t id = h.signUp(s, "sailor1", "Blackbeard");
};

TEST_F(Shop, CatalogueRecordsCarryTheConfiguredItems)
{
    Answer list = h.send(s, Req(CMD_SHOP_LIST));
    // Fatal on purpose of the loop below: the count and total size must hold before the body is
    // cut into records. One record is 216 bytes, with texts at 16 (40 bytes), 56 (120) and 176
    // (40), and 176 + 40 = 216.
    ASSERT_EQ(static_cast<std::size_t>(list.param()), h.config.shop.size());
    ASSERT_EQ(list.size(), 216u * h.config.shop.size());
    for (std::size_t i = 0; i < h.config.shop.size(); ++i) {
        const srv::ShopItem& item = h.config.shop[i];
        wire::PacketReader r = list.body().sub(216 * i, 216);
        EXPECT_EQ(r.i32(0), item.code);
        EXPECT_EQ(r.i32(4), item.price);
        EXPECT_EQ(r.i32(8), item.amount);
        EXPECT_EQ(r.text(16, 40), item.name);
        EXPECT_EQ(r.text(56, 120), item.description);
        EXPECT_EQ(r.text(176, 40), item.caption);
    }
}

TEST_F(Shop, EveryPurchasePaysInItsCurrency)
{
    struct Case {
        int16_t command;
        int code;
        bool gold;            // paid in gold, else minerals
    } cases[] = {
        {CMD_DRAW, 1001, true},       {CMD_DRAW, 1004, true},       {CMD_DRAW, 1002, false},
        {CMD_DRAW, 1005, false},      {CMD_DRAW, 1008, false},      {CMD_DRAW, 1009, false},
        {CMD_BUY_GOLD, 1023, false},  {CMD_BUY_COST_MAX, 1039, false}, {CMD_BUY_FUEL_CAN, 1040, false},
    };
    for (const auto& c : cases) {
        const srv::ShopItem& item = *h.config.shopItem(c.code);
        // The other currency is set to zero, so a purchase charged to the wrong one cannot
        // succeed.
        setMoney(c.gold ? item.price : 0, c.gold ? 0 : item.price);   // exactly the price
        // The account carries over from case to case, so limits and cans are compared with a
        // snapshot taken just before the purchase, not with the sign-up values.
        srv::Account before = h.account(id);
        std::size_t cards = h.cards(id).size();
        Answer a = buy(c.command, c.code);
        ASSERT_FALSE(a.closed()) << c.code << ": " << a.outcome.reason;
        srv::Account after = h.account(id);
        switch (c.command) {
        case CMD_DRAW: {
            EXPECT_EQ(a.param(), c.code);
            EXPECT_EQ(a.i32(4), item.price);
            // The answer holds n card records of 140 bytes from offset 12, then the count m, then
            // m records of 72 bytes. With n = 1 and m = 0 the second count sits at 152 and the
            // answer ends at 156. Just the n records add to the card collection.
            int n = a.i32(8);
            int m = a.i32(12 + 140 * static_cast<std::size_t>(n));
            EXPECT_EQ(n + m, item.amount) << c.code;
            EXPECT_EQ(a.size(), 16u + 140u * static_cast<std::size_t>(n) + 72u * static_cast<std::size_t>(m));
            EXPECT_EQ(h.cards(id).size(), cards + static_cast<std::size_t>(n));
            EXPECT_EQ(after.gold, 0);
            EXPECT_EQ(after.mineral, 0);
            break;
        }
        case CMD_BUY_GOLD:
            EXPECT_EQ(a.i32(0), item.amount);
            EXPECT_EQ(a.i32(4), item.price);
            // Gold was zero before this purchase, so the balance must equal the amount bought.
            EXPECT_EQ(after.gold, item.amount);
            EXPECT_EQ(after.mineral, 0);
            break;
        case CMD_BUY_COST_MAX:
            EXPECT_EQ(after.crewCostMax, before.crewCostMax + item.amount);
            EXPECT_EQ(after.mineral, 0);
            break;
        case CMD_BUY_FUEL_CAN:
            EXPECT_EQ(after.fuelCan, before.fuelCan + item.amount);
            EXPECT_EQ(after.mineral, 0);
            break;
        }
        // Drop the drawn cards again so the collection keeps room.
        for (const auto& card : h.cards(id))
            if (!card.deployed())
                srv::inventory::deleteCard(*h.db, card.cardNo);
    }
}

TEST_F(Shop, PurchaseRefusals)
{
    // Ample money in both currencies, so the refusals in the table can't come from a short
    // balance.
    setMoney(1'000'000, 1'000'000);
    const srv::ShopItem& draw = *h.config.shopItem(1002);
    struct Case {
        const char* what;
        int16_t command;
        int code;
        int amount;
        int price;
    } cases[] = {
        {"an unknown code", CMD_DRAW, 1003, 1, 30},
        {"a gold pack through the draw command", CMD_DRAW, 1020, 42000, 10},
        {"a lower price than the catalogue", CMD_DRAW, 1002, draw.amount, draw.price - 1},
        {"another amount", CMD_DRAW, 1002, 5, draw.price},
        {"a draw through the gold command", CMD_BUY_GOLD, 1002, draw.amount, draw.price},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(h.send(s, Req(c.command, 8).param(c.code).i32(0, c.amount).i32(4, c.price)).closed()) << c.what;
    // Checked once after the loop: a mineral charge by one of the refused requests would still
    // show here.
    EXPECT_EQ(h.account(id).mineral, 1'000'000);

    setMoney(0, h.config.shopItem(1040)->price - 1);
    EXPECT_TRUE(buy(CMD_BUY_FUEL_CAN, 1040).closed()) << "one mineral short";
    // One gold short with plenty of minerals: the missing gold must not be made up from the other
    // currency.
    setMoney(h.config.shopItem(1001)->price - 1, 1'000'000);
    EXPECT_TRUE(buy(CMD_DRAW, 1001).closed()) << "gold draw without the gold";
}

TEST_F(Shop, DrawsNeedRoomForEveryCard)
{
    setMoney(1'000'000, 1'000'000);
    // Read after setMoney, so the copy written back below carries the new balances.
    srv::Account a = h.account(id);
    a.crewMax = 15 + 9;   // one short of ten free places
    h.update(a);
    EXPECT_TRUE(buy(CMD_DRAW, 1005).closed());
    // A refused draw adds nothing at all: the account still has its 15 cards, not 24 with the free
    // places filled. The session also stays usable after a closed answer, as the single draw that
    // follows shows.
    EXPECT_EQ(h.cards(id).size(), 15u);
    EXPECT_FALSE(buy(CMD_DRAW, 1002).closed()) << "a single draw still fits";
}

} // namespace
