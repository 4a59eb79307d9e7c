// The formulas the client computes too; both sides must agree to the unit.

#include "GameRules.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/PacketReader.hpp"

#include <gtest/gtest.h>

namespace {

// Pins the rule formulas to exact integers and the card and ship records to exact byte offsets.
// The formula tests are tables of inputs and results, mostly placed on both sides of a step, where
// an off-by-one or a different rounding would show. The record tests write with BodyWriter and
// read back with PacketReader. The helper puts the whole total into one ability and zeroes the
// rest, so the sum is known.
srv::Card cardWithBasic(int total)
{
    srv::Card c;
    c.stat.fill(0);
    c.base(1) = total;
    return c;
}

TEST(Rules, CrewCostByTotalBasicAbility)
{
    // Each started 50 points costs 1 up to 500, then 2 up to 1000, then 3: 500 gives 10, 501 gives
    // 12, 1000 gives 10 + 10 x 2 = 30, and 1001 gives 33. Zero and negative totals still cost 1.
    struct Case {
        int basic;
        int cost;
    } cases[] = {{0, 1}, {-5, 1}, {50, 1}, {51, 2}, {500, 10}, {501, 12}, {1000, 30}, {1001, 33}, {2200, 120}, {2201, 125}};
    for (const auto& c : cases)
        EXPECT_EQ(srv::rules::crewCost(cardWithBasic(c.basic)), c.cost) << c.basic;
}

TEST(Rules, GradesAndColourBands)
{
    // A grade spans 50 points and a band five grades: 250 is grade 5 in band 1, 251 is grade 6 in
    // band 2. Grade 45 is the highest, however large the total.
    struct Case {
        int basic;
        int grade;
        int band;
    } cases[] = {{0, 1, 1}, {50, 1, 1}, {51, 2, 1}, {250, 5, 1}, {251, 6, 2}, {2201, 45, 9}, {99999, 45, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(srv::rules::grade(c.basic), c.grade) << c.basic;
        EXPECT_EQ(srv::rules::colourBand(c.grade), c.band) << c.basic;
    }
}

TEST(Rules, ExperienceNeeds)
{
    // Level 0 needs as much as level 1. The need grows by 1 per level up to 5, and from 5 to 6 by
    // 2.
    struct Level {
        int level;
        int need;
    } card[] = {{0, 3}, {1, 3}, {2, 4}, {5, 7}, {6, 9}};
    for (const auto& c : card)
        EXPECT_EQ(srv::rules::cardLevelNeed(c.level), c.need) << c.level;
    // The step jumps from 24 to 29 at i = 119.
    EXPECT_EQ(srv::rules::cardLevelNeed(121) - srv::rules::cardLevelNeed(120), 29);
    EXPECT_EQ(srv::rules::cardLevelNeed(120) - srv::rules::cardLevelNeed(119), 24);

    struct Enchant {
        int level;
        int need;
    } enchant[] = {{0, 10}, {1, 20}, {5, 60}, {6, 80}};
    for (const auto& e : enchant)
        EXPECT_EQ(srv::rules::enchantNeed(e.level), e.need) << e.level;

    // Level 1 needs nothing, then 20 more per level up to 180 at level 10. The ten levels after
    // that add 300.
    struct Account {
        int level;
        int need;
    } account[] = {{1, 0}, {2, 20}, {9, 160}, {10, 180}, {20, 480}};
    for (const auto& a : account)
        EXPECT_EQ(srv::rules::accountLevelNeed(a.level), a.need) << a.level;
}

TEST(Rules, EnchantFollowsTheClientsStrictLoopAndStopsAtTheMaximum)
{
    // With 45 gained from level 0, 10 and then 20 are spent, and the 15 left do not exceed the
    // next need of 30: two levels. At a maximum of 1, only 30 of 500 are taken: 10 for the level
    // and 20 left standing as experience.
    struct Case {
        int enchant, exp, max, gained;
        int levels, newEnchant, leftover, capped;
    } cases[] = {
        {0, 0, 10, 10, 0, 0, 10, 10},     // exactly the need: no level (need < exp is strict)
        {0, 0, 10, 11, 1, 1, 1, 11},
        {0, 0, 10, 45, 2, 2, 15, 45},     // several levels in one go
        {0, 0, 1, 500, 1, 1, 20, 30},     // capped at the maximum
        {3, 0, 3, 100, 0, 3, 0, 0},       // already at the maximum
    };
    for (const auto& c : cases) {
        srv::rules::EnchantStep s = srv::rules::applyEnchant(c.enchant, c.exp, c.max, c.gained);
        EXPECT_EQ(s.levels, c.levels) << c.gained;
        EXPECT_EQ(s.enchant, c.newEnchant) << c.gained;
        EXPECT_EQ(s.exp, c.leftover) << c.gained;
        EXPECT_EQ(s.gained, c.capped) << c.gained;
    }
}

TEST(Rules, ShipHitPoints)
{
    srv::Ship s;
    s.hull = {100, 100, 100};
    // The hull sums to 300. In float, 300 x 2.01f rounds to exactly 603; in double it stays just
    // below, and cutting off the fraction would give 602.
    EXPECT_EQ(srv::rules::shipMaxHp(s, 2.01f), 603);
    s.evasion = {50, 0, 0};
    // Hull and evasion together make 350, and 350 / 50 is grade 7.
    EXPECT_EQ(srv::rules::shipGrade(s), 7);
}

TEST(Records, CardAndShipRecordsUseTheWireLayout)
{
    srv::Card c;
    c.cardNo = 77;
    c.character = 12;
    c.cls = 41;
    c.cannon = 9;
    c.formation = 9;
    c.gender = 2;
    c.enchantMax = 15;
    c.enchant = 3;
    c.enchantExp = 8;
    c.levelMax = 40;
    c.level = 6;
    c.exp = 5;
    for (std::size_t i = 0; i < 18; ++i)
        c.stat[i] = static_cast<int>(100 + i);
    // The record starts at 4 rather than 0 to show that writeCard honours its offset.
    wire::BodyWriter b(4 + srv::kCardRecordSize);
    srv::writeCard(b, 4, c);
    wire::PacketReader r(b.data(), b.size());
    const int expected[] = {77, 12, 41, 9, 9, 2};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(r.i32(4 + 4 * i), expected[i]);
    const int tail[] = {15, 3, 8, 40, 6, 5};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(r.i32(4 + 44 + 4 * i), tail[i]);
    EXPECT_EQ(r.i32(4 + 68), 100);
    // The 18 abilities start at 68, so the last is at 68 + 17 x 4 = 136 and holds 100 + 17.
    EXPECT_EQ(r.i32(4 + 136), 117);
    EXPECT_EQ(r.i32(0), 0) << "nothing before the record";

    srv::Ship s;
    s.shipNo = 5;
    s.type = 11;
    s.inUse = 1;
    s.hull = {1, 2, 3};
    s.evasion = {4, 5, 6};
    s.bonusGun1 = 5;
    s.bonusGun2 = 2;
    s.bonusValue1 = 30;
    s.bonusValue2 = 40;
    wire::BodyWriter sb(srv::kShipRecordSize);
    srv::writeShip(sb, 0, s);
    wire::PacketReader sr(sb.data(), sb.size());
    EXPECT_EQ(sr.i32(0), 5);
    EXPECT_EQ(sr.i32(4), 11);
    // The test sets no name on the ship; writeShip supplies it.
    EXPECT_EQ(sr.text(8, 20), "스파크");
    // The numbers resume at 28, after the 20-byte name at 8.
    const int values[] = {1, 1, 2, 3, 4, 5, 6, 5, 2, 30, 40};
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_EQ(sr.i32(28 + 4 * i), values[i]) << "field at " << 28 + 4 * i;
}

} // namespace
