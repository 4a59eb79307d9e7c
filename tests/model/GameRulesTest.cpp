/*
 * Checks pure game calculations by running tables of inputs through the rules functions and
 * comparing the results: costs, experience needs, gun buffs, display names, text checks and guide
 * flags. Inputs are plain values or small cards built by the modeltest helpers, and no test relies
 * on what another leaves behind. Many rows sit on both sides of a limit, where a wrong comparison
 * would first show. The text streamed after a check names the failing row, since one loop covers a
 * whole table.
 */
#include "ModelFixtures.hpp"

#include "model/GameRules.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using modeltest::cardWithBasic;
using modeltest::crew;

namespace {

// Bands are 50 points wide and include their upper edge: 50 still costs 1, 51 costs 2. The step
// per band grows with the total, as 500 to 501 adds 2, 1000 to 1001 adds 3 and 2000 to 2001 adds
// 5. Totals of zero or less cost 1, and from 2201 up the cost stays at 125.
TEST(GameRules, CrewCostAtEveryBandEdge)
{
    const struct { int basic, cost; } cases[] = {
        {INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3},
        {500, 10}, {501, 12}, {1000, 30}, {1001, 33}, {1500, 60}, {1501, 64},
        {2000, 100}, {2001, 105}, {2200, 120}, {2201, 125}, {INT_MAX, 125},
    };
    for (auto [basic, cost] : cases)
        EXPECT_EQ(rules::crewCost(basic), cost) << "total " << basic;
}

// The total must be 500 + 1 = 501, just over the edge, so the cost is 12. Ignoring the second
// group would give 10, and counting growth and bonus would put the total at 1301, in a dearer
// band.
TEST(GameRules, CrewCostCountsOnlyTheBaseComponents)
{
    auto card = cardWithBasic(500);
    card->nStat[1] = 400;    // growth
    card->nStat[2] = 400;    // bonus
    card->nStat[3] = 1;      // base of group 2
    EXPECT_EQ(rules::crewCost(*card), 12);
}

// The rise per level changes at the tens: level 9 to 10 adds 20, levels 10 to 19 add 30 each (180
// + 9 * 30 = 450), and 19 to 20 adds 30 before steps of 40 begin. The last step, 99 to 100, jumps
// by 1110.
TEST(GameRules, AccountExperienceNeededPerLevel)
{
    const struct { int level, need; } cases[] = {
        {1, 0}, {2, 20}, {9, 160}, {10, 180}, {19, 450}, {20, 480}, {29, 840}, {30, 880},
        {89, 5280}, {90, 5380}, {95, 5930}, {99, 6370}, {100, 7480},
    };
    for (auto [level, need] : cases)
        EXPECT_EQ(rules::accountExpNeed(level), need) << "level " << level;
    EXPECT_EQ(rules::accountExpNeed(INT_MAX), INT_MAX);   // clamped, no overflow
}

// One row of the buff table: the cards handed to the rule and the buff kind it must return. The
// cards are shared pointers, so `self` can stand in several rows.
struct BuffCase {
    const char* what;
    std::vector<nv::RefPtr<CardInfo>> side;
    int expected;
};

// Class 1, class 2 and the remaining classes are counted apart; two cards give the smaller count's
// buff and three or more the next. Precedence beats numbers: two class-2 cards win over three of
// class 1. Classes 5 and 21 differ but count together as "other", and so does class 0.
TEST(GameRules, GunGroupBuffCountsDeployedCrewsOfTheSameGunType)
{
    // The card asked about serves the upper gun of the left side (position 1); positions 6 and 11
    // share its gun type, position 2 does not.
    auto self = crew(1, 1, 1);
    const BuffCase cases[] = {
        {"nobody", {}, rules::kBuffNone},
        {"one class-1", {self}, rules::kBuffNone},
        {"two class-1", {self, crew(6, 2, 1)}, rules::kBuffGunnery1},
        {"three class-1", {self, crew(6, 2, 1), crew(11, 3, 1)}, rules::kBuffGunnery2},
        {"four class-1", {self, crew(6, 2, 1), crew(11, 3, 1), crew(6, 4, 1)}, rules::kBuffGunnery2},
        {"bench crew not counted", {self, crew(6, 0, 1)}, rules::kBuffNone},
        {"negative slot is bench", {self, crew(6, -1, 1)}, rules::kBuffNone},
        {"other gun type not counted", {self, crew(2, 2, 1), crew(7, 3, 1)}, rules::kBuffNone},
        {"the card itself counts only when listed", {crew(6, 2, 1), crew(11, 3, 1)}, rules::kBuffGunnery1},
        {"class 2 overrides class 1",
         {crew(1, 1, 1), crew(6, 2, 1), crew(11, 3, 2), crew(6, 4, 2), crew(11, 5, 2)}, rules::kBuffAim2},
        {"two class-2 override three class-1",
         {crew(1, 1, 1), crew(6, 2, 1), crew(11, 3, 1), crew(6, 4, 2), crew(11, 5, 2)}, rules::kBuffAim1},
        {"other classes override both",
         {crew(1, 1, 2), crew(6, 2, 2), crew(11, 3, 2), crew(6, 4, 5), crew(11, 5, 21)}, rules::kBuffEvade1},
        {"three of other classes", {crew(1, 1, 3), crew(6, 2, 41), crew(11, 3, 0)}, rules::kBuffEvade2},
        {"front guns share type 5 (mod 0)", {crew(5, 1, 1), crew(10, 2, 1)}, rules::kBuffNone},
    };
    for (const auto& t : cases) {
        nv::RefArray<CardInfo> side;
        for (const auto& c : t.side)
            side.add(c);
        EXPECT_EQ(rules::buffKind(*self, side), t.expected) << t.what;
    }

    // Front guns (position mod 5 = 0) group together like any other gun type.
    nv::RefArray<CardInfo> front;
    // The card asked about sits at position 15 with class 7 and is not in the list, so its own
    // class plays no part: the two listed class-1 cards decide.
    front.add(crew(5, 1, 1));
    front.add(crew(10, 2, 1));
    EXPECT_EQ(rules::buffKind(*crew(15, 3, 7), front), rules::kBuffGunnery1);
}

TEST(GameRules, BuffLabels)
{
    const char* labels[] = {"버프없음", "포술 + 2%", "포술 + 1%", "조준 + 2%", "조준 + 1%", "회피 + 2%", "회피 + 1%"};
    for (int kind = 0; kind <= 6; ++kind)
        EXPECT_EQ(rules::buffLabel(kind), labels[kind]) << kind;
    // Kinds outside 0 to 6 fall back to the label of kind 0 instead of indexing past the table.
    EXPECT_EQ(rules::buffLabel(7), "버프없음");
    EXPECT_EQ(rules::buffLabel(-1), "버프없음");
}

// Both lookups are total: a ship type without its own name, negative ones included, gets the
// default name, and a gun type outside 1 to 5 reads as none.
TEST(GameRules, ShipNamesAndGunTypeNames)
{
    const struct { int type; const char* name; } ships[] = {
        {2, "크루저"}, {3, "로보틱"}, {4, "샤크"}, {10, "크로우"}, {11, "스파크"},
        {0, "나이트"}, {1, "나이트"}, {5, "나이트"}, {12, "나이트"}, {-2, "나이트"},
    };
    for (auto [type, name] : ships)
        EXPECT_EQ(rules::battleShipName(type), name) << type;
    const struct { int type; const char* name; } guns[] = {
        {1, "상단포"}, {2, "하단포"}, {3, "좌측포"}, {4, "우측포"}, {5, "전방포"}, {0, "없음"}, {6, "없음"},
    };
    for (auto [type, name] : guns)
        EXPECT_EQ(rules::gunTypeName(type), name) << type;
}

TEST(GameRules, DigitCheck)
{
    // An empty text passes because it holds no character that could fail. The row with the
    // embedded NUL needs its explicit length of 3; built from a plain C string it would end at "1"
    // and pass.
    const struct { std::string text; int mode; bool ok; } cases[] = {
        {"", 4, true},
        {"0123456789", 4, true},
        {"12a", 4, false},
        {" 12", 4, false},
        {"-12", 4, false},
        {"1.5", 4, false},
        {"\xd9\xa1", 4, false},        // a digit of another script is not 0 to 9
        {std::string("1\0002", 3), 4, false},
        {"123", 1, false},             // no other mode is defined
    };
    for (const auto& t : cases)
        EXPECT_EQ(rules::strCheck(t.text, t.mode), t.ok) << "'" << t.text << "' mode " << t.mode;
}

// Each function works on its own end and leaves inner blanks alone. Space, tab, vertical tab and
// newline count as blanks. A text of nothing else comes back whole, not empty, so callers can't
// use trimming to detect blank input.
TEST(GameRules, Trimming)
{
    const struct { std::string text, left, right; } cases[] = {
        {"", "", ""},
        {"abc", "abc", "abc"},
        {"  abc  ", "abc  ", "  abc"},
        {"\t\v\n x", "x", "\t\v\n x"},
        {"x \t\v\n", "x \t\v\n", "x"},
        {"a b", "a b", "a b"},
        {"셀나 ", "셀나 ", "셀나"},
        {"x\r", "x\r", "x\r"},          // carriage return and form feed are not blanks here
        {"\fx", "\fx", "\fx"},
        {"   ", "   ", "   "},          // only blanks: unchanged
        {" \t\n", " \t\n", " \t\n"},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(rules::trimLeft(t.text), t.left) << "'" << t.text << "'";
        EXPECT_EQ(rules::trimRight(t.text), t.right) << "'" << t.text << "'";
    }
}

TEST(GameRules, FirstVisitGuideReadsTheFlagOfItsOwnMenu)
{
    const rules::FirstVisitFlags unseen{};
    for (int menu = 1; menu <= 7; ++menu) {
        EXPECT_TRUE(rules::firstVisitGuideDue(menu, unseen)) << menu;
        // Mark only this menu's screen as seen: only its guide stops being due.
        rules::FirstVisitFlags flags{};
        // The order of this array is the menu numbering, 1 for league up to 7 for shop. It points
        // into the fresh `flags` of this pass, so it has to be rebuilt each time round.
        int* fields[] = {&flags.league, &flags.ship, &flags.crew, &flags.repair,
                         &flags.training, &flags.rank, &flags.shop};
        *fields[menu - 1] = 1;
        for (int other = 1; other <= 7; ++other)
            EXPECT_EQ(rules::firstVisitGuideDue(other, flags), other != menu) << menu << " seen, asking " << other;
    }
    // Numbers without a guide of their own must give false even though nothing has been seen yet.
    for (int menu : {-1, 0, 8, 9, 10})
        EXPECT_FALSE(rules::firstVisitGuideDue(menu, unseen)) << menu;
}

} // namespace
