// The formulas client and server share, at the values a damaged or hostile record can carry:
// every result stays in its range and no step overflows (the sanitizer build aborts on one).

#include "rules/Economy.hpp"
#include "rules/Formulas.hpp"
#include "rules/Saturate.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

// Compares the shared rule functions with fixed expected values, at ordinary, boundary and extreme
// inputs, often held in small tables that a loop walks. The tests share no state, so they can run
// in any order. Their EXPECT checks let a loop go on after a failed row. Grades, ability sums,
// level needs and ship values come first, then clamped arithmetic and percentage fees.
TEST(Formulas, GradeAndCostKeepTheirRangeAtEveryTotal)
{
    struct Case {
        int64_t total;
        int grade, cost;
    };
    // Rows sit on both sides of a step: 50 is still grade 1 and 51 is grade 2, while 2201 reaches
    // the top grade, 45. Cost equals grade up to 10, then climbs faster, to 12 at grade 11 and 120
    // at grade 44.
    const Case cases[] = {
        {INT64_MIN, 1, 1}, {INT_MIN, 1, 1}, {-1, 1, 1}, {0, 1, 1},       {1, 1, 1},
        {50, 1, 1},        {51, 2, 2},      {500, 10, 10}, {501, 11, 12}, {2200, 44, 120},
        {2201, 45, 125},   {INT_MAX, 45, 125}, {INT64_MAX, 45, 125},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(rules::gradeOfAbility(t.total), t.grade) << t.total;
        EXPECT_EQ(rules::crewCost(t.total), t.cost) << t.total;
    }
    EXPECT_EQ(rules::colorBandOfGrade(INT_MIN), 1);
    EXPECT_EQ(rules::colorBandOfGrade(INT_MAX), 9);
    EXPECT_EQ(rules::starCountOfGrade(INT_MIN), 5);   // a negative remainder shows five stars
}

TEST(Formulas, SumsOfExtremeStatsSaturate)
{
    rules::CardStats stats{};
    stats.fill(INT_MAX);
    EXPECT_EQ(rules::totalBasicAbility(stats), INT_MAX);
    EXPECT_EQ(rules::totalAbility(stats), INT_MAX);
    EXPECT_EQ(rules::totalStat(stats, 2), INT_MAX);
    stats.fill(INT_MIN);
    EXPECT_EQ(rules::totalBasicAbility(stats), INT_MIN);
    EXPECT_EQ(rules::totalStat(stats, -7), INT_MIN);
    EXPECT_EQ(rules::shipTotal({INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, 1, 1}), INT_MAX);
    EXPECT_EQ(rules::shipTotal({INT_MIN, INT_MIN, 0}, {0, 0, 0}), INT_MIN);
}

TEST(Formulas, ExperienceNeedsAtTheEdgesOfTheLevelRange)
{
    struct Case {
        int level, card, enchant, account;
    };
    // Values at ordinary levels, checked by hand against the curves.
    const Case cases[] = {
        {0, 3, 10, -20}, {1, 3, 20, 0}, {2, 4, 30, 20}, {10, 17, 160, 180}, {25, 77, 760, 680},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(rules::cardLevelNeed(t.level), t.card) << t.level;
        EXPECT_EQ(rules::enchantNeed(t.level), t.enchant) << t.level;
        EXPECT_EQ(rules::accountExpNeed(t.level), t.account) << t.level;
    }
    // The floors 3 and 10 are the level 0 values, so a negative level must not ask for less. The
    // account need has no such floor: it is already -20 at level 0.
    for (int level : {INT_MIN, -1, INT_MAX}) {
        EXPECT_GE(rules::cardLevelNeed(level), 3) << level;
        EXPECT_GE(rules::enchantNeed(level), 10) << level;
        (void)rules::accountExpNeed(level);   // must not overflow
    }
    EXPECT_EQ(rules::cardLevelNeed(INT_MAX), INT_MAX);
    EXPECT_EQ(rules::enchantNeed(INT_MAX), INT_MAX);
    EXPECT_EQ(rules::accountExpNeed(INT_MAX), INT_MAX);
    EXPECT_EQ(rules::accountExpNeed(INT_MIN), INT_MAX);   // (-2^31 + 20) x -2^31, clamped
}

TEST(Formulas, GunPortsAndShipHp)
{
    // INT_MAX leaves remainder 2 when divided by 5, the expected type; INT_MIN leaves -3 and must
    // give 5 instead.
    EXPECT_EQ(rules::gunType(INT_MIN), 5);
    EXPECT_EQ(rules::gunType(INT_MAX), 2);
    EXPECT_EQ(rules::shipMaxHp({INT_MAX, INT_MAX, INT_MAX}, 2.0f), INT_MAX);
    EXPECT_EQ(rules::shipMaxHp({INT_MIN, INT_MIN, 0}, 2.0f), INT_MIN);
    EXPECT_EQ(rules::shipMaxHp({100, 100, 100}, NAN), 0);
    // The sum is 600, and 2.01f is slightly below 2.01, so the exact product falls just short of
    // 1206. Truncating it in double precision would give 1205.
    EXPECT_EQ(rules::shipMaxHp({100, 200, 300}, 2.01f), 1206);
    EXPECT_EQ(rules::battleShipName(3), "로보틱");
    EXPECT_EQ(rules::battleShipName(-5), "나이트");
}

TEST(Formulas, TheSideOfAGunPortIsLeftMiddleOrRightAndLeftOutsideTheFifteenPorts)
{
    // Plain (cannon - 1) / 5 would give 3 for port 16, and its subtraction would overflow for
    // INT_MIN; both must give 0.
    const struct {
        int cannon, side;
    } cases[] = {
        {1, 0},  {5, 0},  {6, 1},  {10, 1}, {11, 2},      {15, 2},
        {0, 0},  {-1, 0}, {-4, 0}, {16, 0}, {INT_MIN, 0}, {INT_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::cannonSide(c.cannon), c.side) << c.cannon;
}

TEST(Saturate, AmountsAreSummedWideAndClampedToTheField)
{
    struct Case {
        int32_t field;
        int64_t amount;
        int32_t lo, hi, want;
    };
    const Case cases[] = {
        {5, 7, INT_MIN, INT_MAX, 12},
        {INT_MAX, 1, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MAX},
        {INT_MIN, -1, INT_MIN, INT_MAX, INT_MIN},
        {0, INT64_MIN, INT_MIN, INT_MAX, INT_MIN},
        {0, INT64_MAX, INT_MIN, INT_MAX, INT_MAX},
        {10, -20, 0, INT_MAX, 0},
        {10, 50, 0, 40, 40},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(rules::saturatingAdd(t.field, t.amount, t.lo, t.hi), t.want) << t.field << " + " << t.amount;
        int32_t f = t.field;
        rules::addTo(f, t.amount, t.lo, t.hi);
        EXPECT_EQ(f, t.want);
    }
    EXPECT_EQ(rules::saturatingSub(0, INT_MIN), INT_MAX);
    EXPECT_EQ(rules::saturatingSub(INT_MIN, 1), INT_MIN);
    // INT64_MIN has no positive counterpart even in 64 bits, so subtracting by negating the amount
    // first would overflow.
    EXPECT_EQ(rules::saturatingSub(0, INT64_MIN), INT_MAX);
    EXPECT_EQ(rules::countdown(INT_MIN), 0);
    EXPECT_EQ(rules::countdown(90), 90);
}

TEST(Economy, FeesTruncateAndEvolutionStopsAtItsLimits)
{
    struct Fee {
        int64_t amount;
        int32_t percent, want;
    };
    // 9 x 10 / 100 is 0.9 and gives 0; 9999 x 20 / 100 is 1999.8 and gives 1999.
    const Fee fees[] = {
        {10, 10, 1}, {19, 10, 1}, {9, 10, 0}, {9999, 10, 999}, {9999, 20, 1999},
        {-15, 10, -1},                      // toward zero, as the server's integer division
        {INT64_MAX, 20, INT_MAX / 5},       // the amount is clamped before it is multiplied
    };
    for (const Fee& f : fees)
        EXPECT_EQ(rules::percentOf(f.amount, f.percent), f.want) << f.amount << " x " << f.percent << " %";

    // Both values must be below 100; either one reaching it blocks evolution.
    EXPECT_TRUE(rules::canEvolveFurther(99, 99));
    EXPECT_FALSE(rules::canEvolveFurther(100, 0));
    EXPECT_FALSE(rules::canEvolveFurther(0, 100));
    // Having exactly the cost is not enough; the fuel must exceed it.
    EXPECT_FALSE(rules::fuelForBattle(rules::kBattleFuelCost));
    EXPECT_TRUE(rules::fuelForBattle(rules::kBattleFuelCost + 1));
}
