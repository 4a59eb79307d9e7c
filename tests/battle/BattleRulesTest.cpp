// The battle arithmetic: ship HP at the start, block chance, stat sums, accuracy, damage,
// healing and the outcome, each as a table of cases.

#include "battle/BattleRules.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameRules.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace battle;

// The cut is a whole percentage, and the HP left is truncated once more. Condition 1 takes
// trunc(99 / 2) = 49 %, and 603 - 295.47 = 307.53 becomes 307. A maximum of 0 stays 0, so a
// missing ship is not given HP.
TEST(BattleRulesTest, FirstWeaponConditionReducesThePlayersShip)
{
    struct Case {
        int max, condition, expected;
    } cases[] = {
        {603, 100, 603},   // intact: nothing off
        {603, 0, 301},     // trunc(100 / 2) = 50 %: 603 - 301.5, truncated
        {603, 99, 603},    // trunc(1 / 2) = 0 %
        {603, 1, 307},     // 49 % off
        {1000, 50, 750},
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reducedMaxHp(c.max, c.condition), c.expected) << c.max << " at condition " << c.condition;
}

// Damage is gunnery times accuracy in percent, times the bonus factor, less the condition cut, and
// never below 20. The factor is 2 for a bonus up to 100 and 1 + bonus / 100 above that: 80 * 100 %
// * 3 = 240 for a bonus of 200. With condition 1, 100 * 50 % * 2 loses 49 % and leaves 51.
TEST(BattleRulesTest, DamageFormula)
{
    struct Case {
        float gunnery;
        int accuracy, bonus, condition;
        float expected;
        const char* what;
    } cases[] = {
        {100, 50, 1, 100, 100, "bonus below 100 doubles"},
        {100, 50, 99, 100, 100, "bonus 99 still doubles"},
        {100, 50, 100, 100, 100, "bonus 100 doubles"},
        {100, 50, 150, 100, 125, "bonus 150: x 2.5"},
        {80, 100, 200, 100, 240, "bonus 200: x 3"},
        {100, 50, 1, 0, 50, "condition 0 takes 50 % off"},
        {100, 50, 1, 1, 51, "condition 1 takes 49 % off"},
        {100, 50, 1, 99, 100, "condition 99 takes nothing off"},
        {50, 10, 1, 100, 20, "below the floor: 20"},
        {0, 100, 150, 100, 20, "no gunnery at all: 20"},
        {10, 100, 1, 100, 20, "exactly 20 stays 20"},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(shotDamage(c.gunnery, c.accuracy, c.bonus, c.condition), c.expected) << c.what;
}

TEST(BattleRulesTest, AccuracyRaisedToTheAimSumAndCappedAt100)
{
    struct Case {
        int draw;
        float aim;
        int expected;
    } cases[] = {
        {1, 0, 1},        {37, 0, 37},        {100, 0, 100},       // A = 0: the draw as it is
        {37, 100, 100},   {100, 250, 100},    {5, 1.0e9f, 100},    // A >= 100: always 100
        {30, 55.7f, 55},  {80, 55.7f, 80},    {55, 55.0f, 55},     // raised to A, truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(accuracy(c.draw, c.aim), c.expected) << "draw " << c.draw << " aim " << c.aim;
}

TEST(BattleRulesTest, AimZeroDrawsEveryAccuracyFrom1To100)
{
    for (int d = 1; d <= 100; ++d)
        ASSERT_EQ(accuracy(d, 0.0f), d);
}

// The chance is the sum of the three evasion values times the rate: 15 * 0.02 = 0.3 is raised to
// 1, 7500 * 0.02 = 150 is lowered to 100, and 1500 * 0.02 gives 30.
TEST(BattleRulesTest, BlockChanceClampedTo1And100)
{
    BattleShipInfo weak(1, 2, "", 1, {100, 100, 100}, {5, 5, 5}, 0, 0, 0, 0);          // 0.3 %
    BattleShipInfo evasive(1, 2, "", 1, {100, 100, 100}, {2500, 2500, 2500}, 0, 0, 0, 0);   // 150 %
    BattleShipInfo middling(1, 2, "", 1, {100, 100, 100}, {500, 500, 500}, 0, 0, 0, 0);     // 30 %

    EXPECT_FLOAT_EQ(blockChance(&weak, 0.02f), 1.0f);
    EXPECT_TRUE(isBlocked(1, blockChance(&weak, 0.02f)));    // one shot in a hundred
    EXPECT_FALSE(isBlocked(2, blockChance(&weak, 0.02f)));

    EXPECT_FLOAT_EQ(blockChance(&evasive, 0.02f), 100.0f);
    EXPECT_TRUE(isBlocked(100, blockChance(&evasive, 0.02f)));   // every shot

    EXPECT_NEAR(blockChance(&middling, 0.02f), 30.0f, 1e-4);
    // A draw equal to the chance still blocks, so the computed value must not slip below 30
    // through rounding.
    EXPECT_TRUE(isBlocked(30, blockChance(&middling, 0.02f)));
    EXPECT_FALSE(isBlocked(31, blockChance(&middling, 0.02f)));

    // No defending ship in use: nothing is blocked.
    EXPECT_FLOAT_EQ(blockChance(nullptr, 0.02f), 0.0f);
    // The lower limit of 1 holds for existing ships only; with a chance of 0 even the lowest draw,
    // 1, gets through.
    EXPECT_FALSE(isBlocked(1, blockChance(nullptr, 0.02f)));
}

// The stronger buff lifts 0.02 to 0.04 and the weaker one to 0.03. Gunnery and aim buffs belong to
// the attacker and must leave the defender's rate alone.
TEST(BattleRulesTest, EvasionBuffsRaiseTheRate)
{
    EXPECT_FLOAT_EQ(evadeRate(0.02f, rules::kBuffEvade2), 0.04f);
    EXPECT_FLOAT_EQ(evadeRate(0.02f, rules::kBuffEvade1), 0.03f);
    for (int kind : {rules::kBuffNone, rules::kBuffGunnery2, rules::kBuffGunnery1, rules::kBuffAim2, rules::kBuffAim1})
        EXPECT_FLOAT_EQ(evadeRate(0.02f, kind), 0.02f) << "kind " << kind;
}

TEST(BattleRulesTest, StatSumsWithBuffs)
{
    // Stats come in groups of three (base, growth, bonus), so group 2 growth is index 3 + 1 = 4
    // and group 6 bonus is 15 + 2 = 17. The first two entries feed gunnery, 60 + 40 = 100, and the
    // last two feed aim, 30 + 20 = 50.
    CardInfo::Stats stats{};
    stats[0] = 60;   // group 1 base
    stats[4] = 40;   // group 2 growth
    stats[9] = 30;   // group 4 base
    stats[17] = 20;  // group 6 bonus
    CardInfo card(1, 1, 1, 1, 1, 1, "", 0, 0, 0, 0, 1, 0, stats);

    struct Case {
        int kind;
        float gunnery, aim;
    } cases[] = {
        {rules::kBuffNone, 100 * 0.47f, 50 * 0.04f},
        {rules::kBuffGunnery2, 60 * 1.02f * 0.47f + 40 * 1.02f * 0.47f, 50 * 0.04f},
        {rules::kBuffGunnery1, 60 * 1.01f * 0.47f + 40 * 1.01f * 0.47f, 50 * 0.04f},
        {rules::kBuffAim2, 100 * 0.47f, 30 * 1.02f * 0.04f + 20 * 1.02f * 0.04f},
        {rules::kBuffAim1, 100 * 0.47f, 30 * 1.01f * 0.04f + 20 * 1.01f * 0.04f},
        {rules::kBuffEvade2, 100 * 0.47f, 50 * 0.04f},   // evasion buffs help the defender only
    };
    for (const Case& c : cases) {
        StatSums s = statSums(card, c.kind, 0.47f, 0.04f);
        // The tolerances are far below the effect of a buff: gunnery is 47 plain, 47.47 with the
        // weaker buff and 47.94 with the stronger, so mixing up the two would show.
        EXPECT_NEAR(s.gunnery, c.gunnery, 1e-3) << "kind " << c.kind;
        EXPECT_NEAR(s.aim, c.aim, 1e-4) << "kind " << c.kind;
    }
}

TEST(BattleRulesTest, HpAfterAShotTruncatesAndStopsAtZero)
{
    // The difference is truncated, not the damage: 100 - 20.9 = 79.1 gives 79, whereas cutting the
    // damage to 20 first would give 80.
    EXPECT_EQ(hpAfterShot(100, 20.9f), 79);
    EXPECT_EQ(hpAfterShot(100, 20.0f), 80);
    EXPECT_EQ(hpAfterShot(10, 20.0f), 0);
    EXPECT_EQ(hpAfterShot(0, 20.0f), 0);
    EXPECT_EQ(hpAfterShot(100, 1.0e12f), 0);
}

// The heal is the draw modulo (level + 1), plus 1, so it lies between 1 and level + 1. At level 0
// the remainder is always 0 and the heal always 1.
TEST(BattleRulesTest, HealingCappedAndOneAtLevelZero)
{
    for (int32_t r : {0, 1, 7, 12345, std::numeric_limits<int32_t>::max()})
        EXPECT_EQ(healAmount(r, 0), 1) << r;
    EXPECT_EQ(healAmount(25, 10), 4);    // 25 mod 11 + 1
    EXPECT_EQ(healAmount(10, 10), 11);   // the largest heal at level 10
    // A damaged level never divides by zero.
    EXPECT_EQ(healAmount(99, -1), 1);
    EXPECT_EQ(healAmount(99, std::numeric_limits<int>::min()), 1);
    // Both numbers at their maximum would overflow an int in level + 1 and again in the final + 1.
    // The test only asks that the result does not wrap to zero or below.
    EXPECT_GE(healAmount(std::numeric_limits<int32_t>::max(), std::numeric_limits<int>::max()), 1);

    EXPECT_EQ(healedHp(50, 5, 100), 55);
    EXPECT_EQ(healedHp(98, 5, 100), 100);
    EXPECT_EQ(healedHp(100, 1, 100), 100);
    EXPECT_EQ(healedHp(0, 3, 0), 0);   // a side without a ship stays at 0
}

// HP shares are compared, not absolute HP, so 49/100 loses to 100/200 although 100 HP out of 300
// could belong to a weaker side. A maximum of 0 counts as a share of 0 instead of being divided
// by.
TEST(BattleRulesTest, OutcomeAndReportedDamage)
{
    EXPECT_TRUE(playerWins(50, 100, 100, 200));     // equal ratios win
    EXPECT_TRUE(playerWins(100, 100, 300, 300));    // both untouched at time up
    EXPECT_FALSE(playerWins(49, 100, 100, 200));
    EXPECT_TRUE(playerWins(1, 100, 0, 200));
    // A side without a ship counts as destroyed.
    EXPECT_FALSE(playerWins(0, 0, 100, 100));
    EXPECT_TRUE(playerWins(100, 100, 0, 0));

    EXPECT_EQ(reportedDamage(false, 200, 200), 1);   // a loss without damage reports 1
    EXPECT_EQ(reportedDamage(true, 200, 200), 0);
    EXPECT_EQ(reportedDamage(false, 200, 150), 50);
    EXPECT_EQ(reportedDamage(true, 200, 0), 200);
}

// The cut is (100 - condition) / 2, truncated toward zero. Values outside 0 to 100 are not clamped
// here: -4 gives 52, and 150 gives -25, a negative cut.
TEST(BattleRulesTest, WeaponConditionCut)
{
    struct Case {
        int condition, cut;
    } cases[] = {{100, 0}, {99, 0}, {98, 1}, {1, 49}, {0, 50}, {-4, 52}, {150, -25}};
    for (const Case& c : cases)
        EXPECT_EQ(conditionCut(c.condition), c.cut) << c.condition;
}

} // namespace
