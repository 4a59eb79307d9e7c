// The loading chain of an existing account, gifts, and the repair and fuel countdowns.

#include "ServerHarness.hpp"

#include "Gifts.hpp"

#include <cstring>

using namespace srvtest;

namespace {

// The tests count on what sign-up provides: 15 cards and one ship. The members must stay in this
// order, since the session needs the harness and the sign-up needs both.
class State : public ::testing::Test {
protected:
    Harness h;
    srv::Session& s = h.session();
    int64_t id = h.signUp(s, "sailor1", "Blackbeard");
};

TEST_F(State, CardAndShipListsCarryTheCollection)
{
    h.addBenchCard(id);
    Answer cards = h.send(s, Req(CMD_CARD_LIST));
    // The parameter is the record count and the body holds the records: 15 cards from sign-up plus
    // the bench card make 16, or 2240 bytes.
    EXPECT_EQ(cards.param(), 16);
    EXPECT_EQ(cards.size(), 16u * 140u);
    Answer ships = h.send(s, Req(CMD_SHIP_LIST));
    EXPECT_EQ(ships.param(), 1);
    EXPECT_EQ(ships.size(), 72u);
}

TEST_F(State, GameConstantsAreTheConfiguredFloats)
{
    Answer c = h.send(s, Req(CMD_GAME_CONSTANTS));
    // Four floats of 4 bytes each. The size must hold before the loop reads them, and exact
    // comparison works because the values are carried, not calculated.
    ASSERT_EQ(c.size(), 16u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(c.body().f32(4 * i), h.config.battle.constants[i]);
}

TEST_F(State, ThreeGiftsAreHandedOutOneByOneThenNone)
{
    // The order matters: gifts are handed out in the order they were added, and the takes below
    // use the command that fits each kind.
    srv::gifts::add(*h.db, h.config, id, srv::gifts::kGold, 500, 0);
    srv::gifts::add(*h.db, h.config, id, srv::gifts::kCard, 2, 0);
    srv::gifts::add(*h.db, h.config, id, srv::gifts::kShip, 3, 0);
    // Read while the gold gift is still waiting, so the 500 can be put down to accepting it.
    int gold = h.account(id).gold;

    // Each answer names the gift; the client echoes kind, amount and the price field.
    auto take = [&](int16_t command) {
        Answer g = h.send(s, Req(CMD_GIFT_CHECK));
        EXPECT_GT(g.param(), 0);
        // The value read at offset 12 goes back at offset 4, the place where the refusal test puts
        // the gift's id. It ties the request to one particular gift.
        return h.send(s, Req(command, 8).param(g.i32(0)).i32(0, g.i32(8)).i32(4, g.i32(12)));
    };
    Answer item = take(CMD_GIFT_ACCEPT);
    EXPECT_FALSE(item.closed());
    EXPECT_EQ(h.account(id).gold, gold + 500);

    Answer card = take(CMD_GIFT_CARD);
    ASSERT_EQ(card.size(), 140u);
    EXPECT_TRUE(srv::inventory::ownedCard(*h.db, id, card.i32(0)).has_value());

    Answer ship = take(CMD_GIFT_SHIP);
    ASSERT_EQ(ship.size(), 72u);
    // For a ship the gift's number selects which ship is given rather than how many: 3 comes back
    // in the record, while the fleet grows from one to two.
    EXPECT_EQ(ship.i32(4), 3);
    EXPECT_EQ(h.ships(id).size(), 2u);

    // A zero parameter means nothing is waiting, so each accepted gift has been used up.
    EXPECT_EQ(h.send(s, Req(CMD_GIFT_CHECK)).param(), 0);
}

TEST_F(State, GiftRequestsThatDoNotMatchAWaitingGiftAreRefused)
{
    int64_t gift = srv::gifts::add(*h.db, h.config, id, srv::gifts::kMinerals, 10, 0).id;
    int minerals = h.account(id).mineral;
    // The waiting gift is kind 1, amount 10. Each row departs from the matching request in one
    // respect, so each check is tested by itself.
    struct Case {
        int16_t command;
        int kind;
        int amount;
        int64_t gift;
    } cases[] = {
        {CMD_GIFT_ACCEPT, 1, 999, gift},     // another amount
        {CMD_GIFT_ACCEPT, 2, 10, gift},      // another kind
        {CMD_GIFT_ACCEPT, 1, 10, gift + 1},  // no such gift
        {CMD_GIFT_CARD, 1, 10, gift},        // not a card
    };
    for (const auto& c : cases)
        EXPECT_TRUE(h.send(s, Req(c.command, 8).param(c.kind).i32(0, c.amount).i32(4, static_cast<int32_t>(c.gift))).closed());
    EXPECT_EQ(h.account(id).mineral, minerals);

    // Someone else's gift is out of reach as well.
    srv::Session& other = h.session();
    h.signUp(other, "sailor2", "Redbeard");
    EXPECT_TRUE(h.send(other, Req(CMD_GIFT_ACCEPT, 8).param(1).i32(0, 10).i32(4, static_cast<int32_t>(gift))).closed());
    // The very request refused to the other account is answered for the owner. This also shows
    // that the earlier refusals left the gift waiting.
    EXPECT_TRUE(h.send(s, Req(CMD_GIFT_ACCEPT, 8).param(1).i32(0, 10).i32(4, static_cast<int32_t>(gift))).count() == 1);
}

TEST_F(State, ACardGiftNeedsRoomInTheCollection)
{
    srv::Account a = h.account(id);
    // The limit equals the 15 cards already held, which leaves no free place.
    a.crewMax = 15;
    h.update(a);
    srv::gifts::add(*h.db, h.config, id, srv::gifts::kCard, 1, 0);
    Answer g = h.send(s, Req(CMD_GIFT_CHECK));
    EXPECT_TRUE(h.send(s, Req(CMD_GIFT_CARD, 8).param(3).i32(0, g.i32(8)).i32(4, g.i32(12))).closed());
    EXPECT_EQ(h.cards(id).size(), 15u);
}

TEST_F(State, RepairTicksRestoreWeaponsInWholeIntervals)
{
    srv::Account a = h.account(id);
    // Weapons are topped up to 100 at most, so 99 gains 1, 100 gains 0 and 97 gains 3. The
    // expected gains below hold for a configured amount from 2 to 5: 90 must take two full ticks
    // without reaching the cap early, and 97 must reach it.
    a.weapon = {90, 99, 100, 50, 0, 97};
    h.update(a);
    int interval = h.config.repair.intervalSeconds;
    int amount = h.config.repair.amount;

    Answer status = h.send(s, Req(CMD_STATUS));
    EXPECT_EQ(status.i32(0), interval);

    // Two whole intervals are paid out and 5 seconds count towards the next. With an interval of
    // 60, for example, 125 seconds pass and 55 remain.
    h.clock.advance(2 * interval + 5);
    Answer tick = h.send(s, Req(CMD_REPAIR_TICK));
    ASSERT_EQ(tick.size(), 32u);
    EXPECT_EQ(tick.i32(0), interval - 5);   // the countdown keeps its phase
    // This field is 1 in the second answer too, where no weapon gains anything, so it doesn't tell
    // whether something was repaired.
    EXPECT_EQ(tick.i32(4), 1);
    const int expected[6] = {2 * amount, 1, 0, 2 * amount, 2 * amount, 3};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(tick.i32(8 + 4 * i), expected[i]) << "weapon " << i;

    // Asked again at once (a client clock running ahead): nothing more, the true countdown.
    Answer early = h.send(s, Req(CMD_REPAIR_TICK));
    EXPECT_EQ(early.i32(0), interval - 5);
    EXPECT_EQ(early.i32(4), 1);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(early.i32(8 + 4 * i), 0);
}

TEST_F(State, FuelTicksStopAtTheMaximum)
{
    srv::Account a = h.account(id);
    // The gap to the maximum is one more than a single tick gives. With an amount of 5 the gap is
    // 6, and three intervals would bring 15, so the gain must be cut to 6.
    a.fuel = a.fuelMax - h.config.fuel.amount - 1;
    h.update(a);
    int interval = h.config.fuel.intervalSeconds;
    EXPECT_EQ(h.send(s, Req(CMD_FUEL_TIMER)).i32(0), interval);
    h.clock.advance(3 * interval);
    Answer tick = h.send(s, Req(CMD_FUEL_TICK));
    ASSERT_EQ(tick.size(), 12u);
    // Exactly three intervals have passed, so no part of one is left over and the countdown is
    // full again.
    EXPECT_EQ(tick.i32(0), interval);
    EXPECT_EQ(tick.i32(4), 1);
    EXPECT_EQ(tick.i32(8), h.config.fuel.amount + 1);
    EXPECT_EQ(h.account(id).fuel, a.fuelMax);
}

TEST_F(State, AFuelCanFillsTheTankOrIsRefusedWithTheFlag)
{
    srv::Account a = h.account(id);
    a.fuel = 3;
    a.fuelCan = 1;
    h.update(a);
    Answer used = h.send(s, Req(CMD_USE_FUEL_CAN));
    EXPECT_EQ(used.flag(), 0);
    // This is 1 although the next request finds no can, so it isn't the number of cans left.
    EXPECT_EQ(used.i32(0), 1);
    EXPECT_EQ(used.i32(4), a.fuelMax);

    // Read again before changing the fuel: writing back the older copy would return the can that
    // was just used.
    a = h.account(id);
    a.fuel = 3;
    h.update(a);
    Answer none = h.send(s, Req(CMD_USE_FUEL_CAN));   // no can left
    // The refusal is told by the flag in the answer, and the tank keeps its 3 units.
    EXPECT_EQ(none.flag(), 1);
    EXPECT_EQ(h.account(id).fuel, 3);
}

} // namespace
