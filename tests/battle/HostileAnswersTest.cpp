// Answers carrying the extreme values a hostile server (or anyone between client and server) can
// send: every field that feeds arithmetic, a countdown or an index is saturated or brought into
// its range where it enters, so none of them can abort the sanitizer build or index outside a
// table. Each case names its command, field and value.

#include "BattleFixture.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

namespace {

using namespace battletest;

// Buttons are found by the path of their picture. The result popup's confirm has a picture of its
// own, so a tap on it cannot land on one of the other confirm buttons.
constexpr const char* kResultConfirm = "image/log_in/btn_confirm_off.png";
constexpr const char* kConfirm = "image/common/btn_confirm_off.png";
constexpr const char* kBox = "image/game/box_selectcircle.png";

// Each case or loop pass sets up its own account. Where a case checks no number, it passes by
// running through to the end without an abort.
class HostileAnswersTest : public BattleTest {
protected:
    // A battle that has run and ended; its report (command 14) went out.
    GameMain& finishedBattle()
    {
        GameMain& battle = startBattle();
        touchToStart();
        battle.gameFinish();
        return battle;
    }

    // Bytes of a body with 4-byte values at literal offsets.
    static std::vector<unsigned char> body(std::size_t size, const std::vector<std::pair<std::size_t, int32_t>>& values)
    {
        wire::BodyWriter b(size);
        for (const auto& [at, v] : values)
            b.i32(at, v);
        return b.take();
    }
};

// ---- The lobby: login weapons, repair and fuel countdowns ---------------------------------------

TEST_F(HostileAnswersTest, LobbyValuesAtTheEdgesOfTheirFields)
{
    // The field text also selects the branch in the loop below, so it must match one of the
    // compared strings exactly. Text that matches none of them runs the last branch, the fuel gain
    // of command 51.
    struct Case {
        const char* field;
        int32_t value;
    };
    const Case cases[] = {
        {"1 weapons", INT_MAX},   {"1 weapons", INT_MIN},         {"80 repair countdown", INT_MIN},
        {"49 fuel countdown", INT_MIN}, {"81 repair countdown and gains", INT_MIN},
        {"81 repair countdown and gains", INT_MAX}, {"51 fuel gain", INT_MAX},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.field) + " = " + std::to_string(t.value));
        MainMenu& lobby = account();
        GameApp& app = gameApp();
        const std::string field = t.field;
        if (field == "1 weapons") {
            lobby.loginRequested = true;
            // The six weapon values lie at offsets 300 to 320, four bytes apart, and the 1 at 324
            // fills the last four bytes of the 328-byte body.
            std::vector<std::pair<std::size_t, int32_t>> weapons;
            for (std::size_t i = 0; i < 6; ++i)
                weapons.emplace_back(300 + 4 * i, t.value);
            weapons.emplace_back(324, 1);
            side->deliverResponse(CMD_LOGIN, 1, body(328, weapons));
            side->deliverResponse(CMD_STATUS, 0, body(28, {{0, 60}}));
            for (int hp : app.m_nWeaponHp)
                EXPECT_EQ(hp, t.value > 0 ? 100 : 0);
        } else if (field == "80 repair countdown") {
            // Both countdowns get a value, one extreme and one ordinary, so the seconds at the end
            // of the loop run the extreme one beside a normal one.
            side->deliverResponse(CMD_STATUS, 0, body(28, {{0, t.value}}));
            side->deliverResponse(CMD_FUEL_TIMER, 0, body(4, {{0, 300}}));
        } else if (field == "49 fuel countdown") {
            side->deliverResponse(CMD_STATUS, 0, body(28, {{0, 60}}));
            side->deliverResponse(CMD_FUEL_TIMER, 0, body(4, {{0, t.value}}));
        } else if (field == "81 repair countdown and gains") {
            // Ordinary countdowns come first, so the extreme one arrives as the replacement in the
            // tick answer. Its gains for the six weapons follow from offset 8 to 28.
            side->deliverResponse(CMD_STATUS, 0, body(28, {{0, 60}}));
            side->deliverResponse(CMD_FUEL_TIMER, 0, body(4, {{0, 300}}));
            std::vector<std::pair<std::size_t, int32_t>> v{{0, t.value}, {4, 1}};
            for (std::size_t i = 0; i < 6; ++i)
                v.emplace_back(8 + 4 * i, t.value);
            side->deliverResponse(CMD_REPAIR_TICK, 0, body(32, v));
            for (int hp : app.m_nWeaponHp) {
                // Both signs share this branch, so it checks the range and not an exact value.
                EXPECT_GE(hp, 0);
                EXPECT_LE(hp, 100);
            }
        } else {
            side->deliverResponse(CMD_STATUS, 0, body(28, {{0, 60}}));
            // The fuel countdown is at its minimum here too, before the tick answer brings the
            // same minimum with a gain of INT_MAX. That gain must stop at the account's fuel
            // maximum.
            side->deliverResponse(CMD_FUEL_TIMER, 0, body(4, {{0, INT_MIN}}));
            side->deliverResponse(CMD_FUEL_TICK, 0, body(12, {{0, INT_MIN}, {4, 1}, {8, t.value}}));
            EXPECT_EQ(app.m_nFuel, app.m_nFuelMax);
        }
        // The countdowns run a few seconds: none may wrap.
        advance(3.0);
        // The next case needs fresh countdowns and weapon values, so nothing of this app may carry
        // over.
        destroyGameApp();
    }
}

TEST_F(HostileAnswersTest, GiftAmountsSaturate)
{
    // Kind 1 pays minerals, 2 gold and 5 fuel cans, as the choice in the check below shows.
    for (int32_t kind : {1, 2, 5}) {
        for (int32_t amount : {INT_MAX, INT_MIN}) {
            SCOPED_TRACE("53 gift kind " + std::to_string(kind) + " amount " + std::to_string(amount));
            account();
            GameApp& app = gameApp();
            // One starting amount for all three stocks lets a single expected sum serve each kind.
            app.m_nMineral = app.m_nGold = app.m_nFuelCan = 50;
            side->deliverResponse(CMD_GIFT_CHECK, 1, body(176, {{0, kind}, {4, 3}, {8, amount}, {12, 3}}));
            // The sum is taken in 64 bits, then limited. 50 + INT_MAX passes the top and becomes
            // INT_MAX, while 50 + INT_MIN is -2147483598, which still fits and must be kept as it
            // is.
            const int want = static_cast<int>(std::clamp<int64_t>(50 + int64_t{amount}, INT_MIN, INT_MAX));
            EXPECT_EQ(kind == 1 ? app.m_nMineral : kind == 2 ? app.m_nGold : app.m_nFuelCan, want);
            frame();
            destroyGameApp();
        }
    }
}

// ---- The battle: start, result, level-ups, account level-up, ship bonuses, won card ------------

TEST_F(HostileAnswersTest, BattleStartFuelCostAtTheEdges)
{
    for (int32_t cost : {INT_MIN, INT_MAX}) {
        SCOPED_TRACE(cost);
        account();
        Opponent o;
        o.fuelCost = cost;
        startBattle(o);
        // The account starts with 40 fuel. A cost of INT_MIN would give 2147483688, so the result
        // is held at INT_MAX; a cost of INT_MAX gives -2147483607, which fits, so fuel may go
        // below zero here.
        EXPECT_EQ(gameApp().m_nFuel, std::clamp<int64_t>(40 - int64_t{cost}, INT_MIN, INT_MAX));
        destroyGameApp();
    }
}

TEST_F(HostileAnswersTest, BattleResultRewardsWearAndCrewExperienceSaturate)
{
    struct Case {
        const char* field;
        Result result;
    };
    // Starts from the default result and changes just what the case names, so a failure points at
    // that field.
    auto with = [](auto change) {
        Result r;
        change(r);
        return r;
    };
    const Case cases[] = {
        {"gold INT_MAX", with([](Result& r) { r.gold = INT_MAX; })},
        {"gold INT_MIN", with([](Result& r) { r.gold = INT_MIN; })},
        {"minerals INT_MAX", with([](Result& r) { r.minerals = INT_MAX; })},
        {"minerals INT_MIN with the penalty", with([](Result& r) { r.minerals = INT_MIN; r.penalty = 1; })},
        {"wear INT_MIN", with([](Result& r) { r.wear.fill(INT_MIN); })},
        {"wear INT_MAX", with([](Result& r) { r.wear.fill(INT_MAX); })},
        {"crew experience INT_MAX", with([](Result& r) { r.crewExp = INT_MAX; })},
        {"account experience INT_MAX", with([](Result& r) { r.accountExp = INT_MAX; })},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.field);
        account();
        GameApp& app = gameApp();
        // Known balances, set before the result arrives, for the expected sums below to start
        // from.
        app.m_nGold = 1000;
        app.m_nMineral = 20;
        finishedBattle();
        // A crew already near the top of its experience gains the whole amount.
        for (const auto& card : *battleScene()->m_pMyCardsResult)
            card->nExp = INT_MAX - 1;
        side->deliverResponse(CMD_BATTLE_RESULT, 1, battleResultBody(t.result));
        // The expected totals are summed in 64 bits and limited once at the end. With the penalty
        // and INT_MIN minerals this is 20 - 2 + INT_MIN = -2147483630, which is still in range.
        const int64_t gold = 1000 + int64_t{t.result.gold};
        const int64_t minerals = 20 - (t.result.penalty == 1 ? 2 : 0) + int64_t{t.result.minerals};
        EXPECT_EQ(app.m_nGold, std::clamp<int64_t>(gold, INT_MIN, INT_MAX));
        EXPECT_EQ(app.m_nMineral, std::clamp<int64_t>(minerals, INT_MIN, INT_MAX));
        // The wear cases fill all six weapons alike, so the first wear value stands for each. The
        // result is not held to 0..100: wear of INT_MAX leaves -2147483547.
        for (int hp : app.m_nWeaponHp)
            EXPECT_EQ(hp, std::clamp<int64_t>(100 - int64_t{t.result.wear[0]}, INT_MIN, INT_MAX));
        for (const auto& card : *battleScene()->m_pMyCardsResult)
            EXPECT_EQ(card->nExp, std::clamp<int64_t>(int64_t{INT_MAX} - 1 + t.result.crewExp, INT_MIN, INT_MAX));
        // Level-ups at the top of the level and stat range, then the popup and the lobby.
        for (const auto& card : *battleScene()->m_pMyCardsResult) {
            // Set after the result checks, because the level-up answer below then adds to values
            // that have no room left. Card 102's group of INT_MIN must also be brought to a real
            // group before it picks a stat.
            card->nLevel = INT_MAX;
            card->nStat.fill(INT_MAX);
        }
        side->deliverResponse(CMD_CARD_EXP, 0);
        side->deliverResponse(CMD_CARD_LEVELUP, 2, pairsBody({{101, 1}, {102, INT_MIN}}));
        advance(2.0);
        tapImage(kResultConfirm);
        // The answer is the client's own expected total, limited the same way, so the account
        // check agrees even when the battle brought INT_MAX experience and the chain goes on.
        side->deliverResponse(CMD_ACCOUNT_GET_EXP,
                              static_cast<int32_t>(std::clamp<int64_t>(int64_t{app.m_nExp} + app.m_nBattleExp, INT_MIN, INT_MAX)));
        advance(1.0);
        destroyGameApp();
    }
}

TEST_F(HostileAnswersTest, AccountLevelUpAmountsSaturate)
{
    for (int32_t v : {INT_MAX, INT_MIN}) {
        SCOPED_TRACE(v);
        account();
        GameApp& app = gameApp();
        app.m_nGold = 1000;
        app.m_nMineral = 20;
        app.m_nCrewCostMax = 60;
        app.m_nLevel = INT_MAX;
        finishedBattle();
        // Offsets 0, 4 and 8 are added to gold, minerals and the crew cost limit. No result answer
        // was delivered, so the balances are still the ones set above.
        side->deliverResponse(CMD_ACCOUNT_LEVELUP, 0, body(16, {{0, v}, {4, v}, {8, v}, {12, v}}));
        EXPECT_EQ(app.m_nLevel, INT_MAX);
        // The parameter is 64-bit, so adding v cannot overflow before the limit is applied.
        auto sum = [v](int64_t had) { return std::clamp<int64_t>(had + v, INT_MIN, INT_MAX); };
        EXPECT_EQ(app.m_nGold, sum(1000));
        EXPECT_EQ(app.m_nMineral, sum(20));
        EXPECT_EQ(app.m_nCrewCostMax, sum(60));
        advance(2.0);
        tapImage(kConfirm);
        advance(1.0);
        destroyGameApp();
    }
}

TEST_F(HostileAnswersTest, ShipBonusValuesFromTheShipListAtTheirMaximum)
{
    account();
    GameApp& app = gameApp();
    ShipFields s;
    s.shipNo = 9;
    s.inUse = 1;
    s.bonusGun1 = 1;
    s.bonusGun2 = 2;
    // Both bonuses and all the hull values are at the maximum together, so calculations that use
    // them meet the largest operands at once.
    s.bonusValue1 = INT_MAX;
    s.bonusValue2 = INT_MAX;
    s.hull = {INT_MAX, INT_MAX, INT_MAX};
    wire::BodyWriter list(72);
    writeShip(list, 0, s);
    side->deliverResponse(CMD_SHIP_LIST, 1, list.take());
    // Stops here if the ship was not taken in, since the bonus check below would then say nothing
    // about it.
    ASSERT_EQ(app.m_pShipList->count(), 1u);
    GameMain& battle = startBattle();
    EXPECT_EQ(battle.m_nMyDamageBonus, INT_MAX);
    touchToStart();
    advance(5.0);   // shots with the largest bonus
}

TEST_F(HostileAnswersTest, WonCardAtTheLowestGunPort)
{
    // The small negative value passes through additions without overflowing and would still be
    // outside a table, which the two extremes alone might not show.
    for (int32_t cannon : {INT_MIN, -4, INT_MAX}) {
        SCOPED_TRACE(cannon);
        account();
        finishedBattle();
        Result r;
        side->deliverResponse(CMD_BATTLE_RESULT, 1, battleResultBody(r));
        side->deliverResponse(CMD_CARD_EXP, 0);
        ASSERT_TRUE(tapImage(kResultConfirm));
        GameApp& app = gameApp();
        // The matching total keeps the chain going to the box draw; a different one would lead
        // back to the lobby.
        side->deliverResponse(CMD_ACCOUNT_GET_EXP, app.m_nExp + app.m_nBattleExp);
        ASSERT_TRUE(tapImage(kBox));
        CardFields won;
        won.cardNo = 777;
        // The same value goes into the port and the formation, as both are used to place a card.
        won.cannon = cannon;
        won.formation = cannon;
        won.level = INT_MAX;
        won.stats.fill(INT_MAX);
        side->deliverResponse(CMD_CARD_FLIP, 1, cardBody(won));
        // The confirm button appears only after the box has been opened on screen, so the time
        // must pass before the tap.
        advance(1.35);
        ASSERT_TRUE(tapImage(kConfirm));   // the won card's screen names its side and weapon
        advance(0.5);
        destroyGameApp();
    }
}

} // namespace
