/*
 * Pins down the values that a card record derives from its plain public fields: sums, grade,
 * experience, gun position, texts and picture paths. Most tests are tables of input and expected
 * result that set one or two fields and call the getter, with rows on both sides of each
 * threshold. Out-of-range rows matter as much as ordinary ones, since the getters are expected to
 * return a usable value for any integer. The tests share no state, so they can run in any order.
 */
#include "ModelFixtures.hpp"

#include "model/CardInfo.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

using modeltest::cardWithBasic;

namespace {

// A default record is the baseline for the tests below that set one field and leave the others
// alone.
TEST(CardInfo, EmptyRecordCostsOneAndHoldsZeros)
{
    CardInfo c;
    EXPECT_EQ(c.nCost, 1);
    EXPECT_TRUE(c.strName.empty());
    EXPECT_EQ(c.getTotalAbility(), 0);
    EXPECT_EQ(c.nLevel, 0);
    EXPECT_FALSE(c.rowMark || c.materialMark || c.movedMark || c.drawMark || c.receivedMark);
}

// The numeric arguments are all different, so two swapped parameters cannot cancel out. Level 12
// lies above the maximum of 10 and is still stored unchanged: the constructor does not clamp.
TEST(CardInfo, FullConstructorTakesRecordOrder)
{
    CardInfo::Stats stats{};
    for (int i = 0; i < 18; ++i)
        stats[static_cast<std::size_t>(i)] = i + 1;
    CardInfo c(11, 22, 3, 14, 5, 1, "이름", 7, 8, 9, 10, 12, 13, stats);
    EXPECT_EQ(c.nCardNo, 11);
    EXPECT_EQ(c.nCharacter, 22);
    EXPECT_EQ(c.nClass, 3);
    EXPECT_EQ(c.nCannon, 14);
    EXPECT_EQ(c.nFormation, 5);
    EXPECT_EQ(c.nGender, 1);
    EXPECT_EQ(c.strName, "이름");
    EXPECT_EQ(c.nEnchantMax, 7);
    EXPECT_EQ(c.nEnchant, 8);
    EXPECT_EQ(c.nEnchantExp, 9);
    EXPECT_EQ(c.nLevelMax, 10);
    EXPECT_EQ(c.nLevel, 12);
    EXPECT_EQ(c.nExp, 13);
    EXPECT_EQ(c.nStat, stats);
    EXPECT_EQ(c.nCost, 1);   // the receiver sets the cost, not the constructor
    EXPECT_EQ(c.nLimit, 0);
    EXPECT_EQ(c.nBattleLevel, 0);
}

// The 18 stats are six groups of three. With values 1 to 18, group g sums to 9g - 3, so group 2
// gives 4 + 5 + 6 = 15, and the whole is 18 * 19 / 2 = 171. The basic ability takes the first
// value of each group.
TEST(CardInfo, SumsOfStatGroups)
{
    CardInfo::Stats stats{};
    for (int i = 0; i < 18; ++i)
        stats[static_cast<std::size_t>(i)] = i + 1;   // group g holds 3g-2, 3g-1, 3g
    CardInfo c(1, 1, 1, 1, 0, 1, "", 0, 0, 0, 0, 1, 0, stats);
    EXPECT_EQ(c.getTotalBasicAbility(), 1 + 4 + 7 + 10 + 13 + 16);
    EXPECT_EQ(c.getTotalAbility(), 171);
    // A group number outside 1 to 6 reads as group 6, which is why 0, 7 and -3 all give 16 + 17 +
    // 18 = 51.
    const struct { int group; int sum; } cases[] = {
        {1, 6}, {2, 15}, {5, 42}, {6, 51}, {0, 51}, {7, 51}, {-3, 51},
    };
    for (auto [group, sum] : cases)
        EXPECT_EQ(c.getTotalStat(group), sum) << "group " << group;
}

// The grade is the basic total divided by 50, rounded up and held between 1 and 45. The band is
// (grade - 1) / 5 + 1 and the star count (grade - 1) % 5 + 1. For 2200 that is grade 44, band 43 /
// 5 + 1 = 9 and 43 % 5 + 1 = 4 stars.
TEST(CardInfo, GradeColourBandAndStarsAtBandEdges)
{
    const struct { int basic, grade, band, stars; const char* star; } cases[] = {
        {-100, 1, 1, 1, "image/card/star_1.png"},   // a damaged total still has a picture
        {0, 1, 1, 1, "image/card/star_1.png"},
        {50, 1, 1, 1, "image/card/star_1.png"},
        {51, 2, 1, 2, "image/card/star_1.png"},
        {250, 5, 1, 5, "image/card/star_1.png"},
        {251, 6, 2, 1, "image/card/star_2.png"},
        {500, 10, 2, 5, "image/card/star_2.png"},
        {501, 11, 3, 1, "image/card/star_3.png"},
        {2000, 40, 8, 5, "image/card/star_8.png"},
        {2001, 41, 9, 1, "image/card/star_9.png"},
        {2200, 44, 9, 4, "image/card/star_9.png"},
        {2201, 45, 9, 5, "image/card/star_9.png"},
        {INT_MAX, 45, 9, 5, "image/card/star_9.png"},
    };
    for (const auto& t : cases) {
        // The basic total is the only input here; all four getters must agree on the grade it
        // leads to.
        auto c = cardWithBasic(t.basic);
        EXPECT_EQ(c->getGrade(), t.grade) << t.basic;
        EXPECT_EQ(c->getCardColor(), t.band) << t.basic;
        EXPECT_EQ(c->getStarCount(), t.stars) << t.basic;
        EXPECT_EQ(c->getPath_GradeStar(), t.star) << t.basic;
    }
}

// The need starts at 3 and grows by one step for each level above the first, so level n adds the
// steps i = 0 to n - 2. Level 6 is 3 + 4 * 1 + 2 = 9. Levels below 1 add no step and stay at 3.
TEST(CardInfo, ExperienceForTheNextLevel)
{
    // Steps: 1 for i = 0..3, then (i + 1) / 5 + 1 up to i = 118, then (i + 1) / 5 + 5 (the jump from
    // 24 to 29 at i = 119), and 45 from i = 199 on.
    const struct { int level, need; } cases[] = {
        {-5, 3}, {0, 3}, {1, 3}, {2, 4}, {5, 7}, {6, 9}, {10, 17},
        {119, 1478},
        {120, 1502},   // its last step (i = 118) is still 24
        {121, 1531},   // i = 119 adds 29: the jump
        {122, 1560},
        {200, 4422},
        {201, 4467},   // the first step of 45
        {202, 4512},
        {INT_MAX, INT_MAX},   // a damaged level neither hangs nor overflows
    };
    for (auto [level, need] : cases) {
        auto c = cardWithBasic(0);
        c->nLevel = level;
        EXPECT_EQ(c->getRemainEXP(), need) << "level " << level;
    }
}

// The need is 10 at enchant 0, and each level e adds 10 times e / 5 rounded up: 10 for levels 1 to
// 5, 20 for 6 to 10, then 30 at 11. At 100 that makes 10 + 50 * (1 + 2 + ... + 20) = 10510.
// Negative levels count as 0, and the result stops at INT_MAX instead of wrapping.
TEST(CardInfo, EnchantExperienceForTheNextEnchantLevel)
{
    const struct { int enchant, need; } cases[] = {
        {-3, 10}, {0, 10}, {1, 20}, {5, 60}, {6, 80}, {10, 160}, {11, 190}, {100, 10510}, {INT_MAX, INT_MAX},
    };
    for (auto [enchant, need] : cases) {
        auto c = cardWithBasic(0);
        c->nEnchant = enchant;
        EXPECT_EQ(c->getNeedEnchantExp(), need) << "enchant " << enchant;
    }
}

// Positions come in three sides of five. The type is the remainder by 5, with anything outside 1
// to 4 read as 5, so 10 gives type 5 and 6 gives type 1. Sides change after 5 and after 10.
TEST(CardInfo, GunTypeAndSideOfEveryKindOfPosition)
{
    const struct { int cannon, type, side; std::string weapon; } cases[] = {
        {1, 1, 0, "image/card/weapon/w_1.png"},  {3, 3, 0, "image/card/weapon/w_3.png"},
        {5, 5, 0, "image/card/weapon/w_5.png"},  {6, 1, 1, "image/card/weapon/w_1.png"},
        {10, 5, 1, "image/card/weapon/w_5.png"}, {11, 1, 2, "image/card/weapon/w_1.png"},
        {15, 5, 2, "image/card/weapon/w_5.png"},
        // Positions a server should never send: negative remainders read as the front gun, and
        // the side as the left one.
        {-1, 5, 0, "image/card/weapon/w_5.png"}, {-4, 5, 0, "image/card/weapon/w_5.png"},
        {-5, 5, 0, "image/card/weapon/w_5.png"}, {16, 1, 0, "image/card/weapon/w_1.png"},
        {2147483647, 2, 0, "image/card/weapon/w_2.png"}, {-2147483647, 5, 0, "image/card/weapon/w_5.png"},
    };
    for (const auto& t : cases) {
        CardInfo c;
        c.nCannon = t.cannon;
        EXPECT_EQ(c.getGunType(), t.type) << t.cannon;
        EXPECT_EQ(c.getSide(), t.side) << t.cannon;
        // The weapon picture carries the type number and ignores the side, so positions 1, 6 and
        // 11 share one picture.
        EXPECT_EQ(c.getPath_Weapon(), t.weapon) << t.cannon;
    }
}

// The starting text depends on the sign of the formation alone: zero and below give one word, and
// a positive number gives the other.
TEST(CardInfo, TextsOfFormationAndLimits)
{
    CardInfo c;
    EXPECT_EQ(c.getChar_Starting(), "후보");
    c.nFormation = -1;
    EXPECT_EQ(c.getChar_Starting(), "후보");
    c.nFormation = 7;
    EXPECT_EQ(c.getChar_Starting(), "선발");
    EXPECT_EQ(c.getChar_FormationNum(), "3열");

    // The text is MAX once the value reaches or passes the limit. A fresh record with 0 of 0
    // therefore already counts as full. Below the limit the result is a single space, not an empty
    // string.
    const struct { int value, limit; const char* text; } limits[] = {
        {0, 0, "MAX"}, {0, 1, " "}, {4, 5, " "}, {5, 5, "MAX"}, {6, 5, "MAX"},
    };
    for (const auto& t : limits) {
        // One limit serves both getters, so the battle level and the enchant level get the same
        // value and must give the same text.
        c.nLimit = t.limit;
        c.nBattleLevel = t.value;
        c.nEnchant = t.value;
        EXPECT_EQ(c.getChar_BattleMax(), t.text) << t.value << "/" << t.limit;
        EXPECT_EQ(c.getChar_EnchantMax(), t.text) << t.value << "/" << t.limit;
    }
}

// The named skills are not contiguous, so the test checks the listed numbers first and then sweeps
// the range around them for the default text.
TEST(CardInfo, EverySkillName)
{
    const struct { int skill; const char* name; } cases[] = {
        {1, "흡혈"},    {2, "쇼크"},    {3, "버블"},     {4, "출혈"},    {5, "중독"},     {6, "치유"},
        {7, "사슬"},    {8, "희생"},    {21, "검기1"},   {22, "돌파1"},  {23, "대회전1"}, {24, "가르기1"},
        {25, "불단지1"}, {26, "저격1"},  {27, "속사1"},   {28, "음파1"},  {41, "검기2"},   {42, "돌파2"},
        {43, "대회전2"}, {44, "가르기2"}, {45, "불단지2"}, {46, "저격2"},  {47, "속사2"},   {48, "음파2"},
        {61, "뇌전"},   {64, "독약"},   {66, "환각"},
    };
    std::set<int> named;
    for (auto [skill, name] : cases) {
        CardInfo c;
        c.nSkill = skill;
        EXPECT_EQ(c.getChar_SkillName(), name) << skill;
        named.insert(skill);
    }
    // A number entered twice in the table would leave fewer than 27 entries in the set and show up
    // here.
    EXPECT_EQ(named.size(), 27u);
    // The sweep starts below zero and ends past 66, the highest named skill, so it covers the gaps
    // such as 9 to 20 and 62 as well as both ends.
    for (int skill = -2; skill <= 70; ++skill) {
        if (named.count(skill))
            continue;
        CardInfo c;
        c.nSkill = skill;
        EXPECT_EQ(c.getChar_SkillName(), "없음") << skill;
    }
}

// Literal examples of the frame and plate rules, written out in full so that they do not depend on
// the computed expectation in the next test. The last rows are classes without an entry of their
// own, which get the boss frame and the default plate.
TEST(CardInfo, FrameAndNamePlateByClassAndCharacter)
{
    const struct { int cls, character; const char* frame; const char* plate; } cases[] = {
        {1, 1, "image/card/card_1.png", "image/card/text_s_1.png"},
        {1, 2, "image/card/card_3.png", "image/card/text_s_2.png"},
        {2, 3, "image/card/card_1.png", "image/card/text_l_3.png"},
        {4, 7, "image/card/card_1.png", "image/card/text_sa_4.png"},
        {5, 2, "image/card/card_6.png", "image/card/text_c_2.png"},
        {6, 9, "image/card/card_6.png", "image/card/text_gun_4.png"},
        {7, 100, "image/card/card_6.png", "image/card/text_bow_4.png"},
        {41, 101, "image/card/card_3.png", "image/card/text_s_4.png"},
        {48, 3, "image/card/card_1.png", "image/card/text_m_3.png"},
        {21, 1, "image/card/card_2.png", "image/card/text_s_3.png"},
        {22, 5, "image/card/card_2.png", "image/card/text_l_1.png"},
        {25, 1, "image/card/card_4.png", "image/card/text_c_3.png"},
        {26, 1, "image/card/card_5.png", "image/card/text_gun_1.png"},
        {28, 2, "image/card/card_3.png", "image/card/text_m_1.png"},
        {11, 1, "image/card/card_boss.png", "image/card/text_bo_2.png"},
        {13, 1, "image/card/card_boss.png", "image/card/text_bo_6.png"},
        {37, 2, "image/card/card_boss.png", "image/card/text_bo_8.png"},
        {38, 2, "image/card/card_boss.png", "image/card/text_bo_5.png"},
        {51, 1, "image/card/card_h.png", "image/card/text_h_1.png"},
        {58, 1, "image/card/card_h.png", "image/card/text_h_1.png"},
        {59, 1, "image/card/card_h.png", "image/card/text_m_3.png"},
        {61, 1, "image/card/card_h.png", "image/card/text_h_9.png"},
        {64, 1, "image/card/card_h.png", "image/card/text_h_11.png"},
        {66, 1, "image/card/card_h.png", "image/card/text_h_10.png"},
        {68, 1, "image/card/card_h.png", "image/card/text_m_3.png"},
        {0, 1, "image/card/card_boss.png", "image/card/text_m_3.png"},
        {9, 1, "image/card/card_boss.png", "image/card/text_m_3.png"},
        {20, 1, "image/card/card_boss.png", "image/card/text_m_3.png"},
        {69, 1, "image/card/card_boss.png", "image/card/text_m_3.png"},
        {-1, 1, "image/card/card_boss.png", "image/card/text_m_3.png"},
    };
    // Frame and plate are checked together because they do not fall back together: class 59 has
    // its own frame but the default plate.
    for (const auto& t : cases) {
        CardInfo c;
        c.nClass = t.cls;
        c.nCharacter = t.character;
        EXPECT_EQ(c.getPath_BG(), t.frame) << "class " << t.cls << " character " << t.character;
        EXPECT_EQ(c.getPath_Name(), t.plate) << "class " << t.cls << " character " << t.character;
    }
}

// Builds the expected paths for 72 classes and 7 characters from compact tables and compares each
// pair. Class 44 with character 9, for example, uses row 3 and the last column, which gives frame
// 1 and plate sa_4.
TEST(CardInfo, EveryFrameAndNamePlate)
{
    // Classes 1 to 8 and 41 to 48: frame by class mod 10 (row) and character 1, 2, 3, other;
    // plate prefix by class mod 10, number the character when 1 to 3, else 4.
    const int frameGrid[8][4] = {
        {1, 3, 2, 3}, {2, 3, 1, 2}, {3, 1, 2, 3}, {2, 3, 1, 1},
        {1, 6, 4, 2}, {5, 7, 6, 6}, {2, 3, 1, 6}, {3, 2, 1, 1},
    };
    // Indexed like the grid rows, by the last digit of the class minus one.
    const char* prefixes[8] = {"s", "l", "a", "sa", "c", "gun", "bow", "m"};
    // Covers the three characters with a column of their own, then values above, at and below the
    // edge that must share the fourth column.
    const int characters[] = {1, 2, 3, 4, 0, 9, -1};
    // Maps characters 1 to 3 to columns 0 to 2 and everything else, zero and negatives included,
    // to column 3.
    auto column = [](int character) { return character >= 1 && character <= 3 ? character - 1 : 3; };

    // Fixed entries: frame number and plate for classes 21 to 28; plates of classes 11 to 18 and
    // 31 to 38 by their last digit.
    const struct { int cls, frame; const char* plate; } fixed[] = {
        {21, 2, "s_3"}, {22, 2, "l_1"}, {23, 3, "a_1"}, {24, 1, "sa_3"},
        {25, 4, "c_3"}, {26, 5, "gun_1"}, {27, 1, "bow_3"}, {28, 3, "m_1"},
    };
    const char* bossPlates[8] = {"bo_2", "bo_4", "bo_6", "bo_7", "bo_1", "bo_3", "bo_8", "bo_5"};

    for (int cls = -1; cls <= 70; ++cls) {
        for (int character : characters) {
            // Both paths start at the fallback, and the branches below overwrite what differs. A
            // class that matches no branch keeps both.
            std::string frame = "image/card/card_boss.png";
            std::string plate = "image/card/text_m_3.png";
            // The row is negative for classes such as 20 or -1. It is used as an index only inside
            // branches whose classes end in 1 to 8, so it stays within 0 to 7 there.
            const int row = cls % 10 - 1;
            if ((cls >= 1 && cls <= 8) || (cls >= 41 && cls <= 48)) {
                frame = "image/card/card_" + std::to_string(frameGrid[row][column(character)]) + ".png";
                const int number = character >= 1 && character <= 3 ? character : 4;
                plate = std::string("image/card/text_") + prefixes[row] + "_" + std::to_string(number) + ".png";
            } else if (cls >= 21 && cls <= 28) {
                frame = "image/card/card_" + std::to_string(fixed[cls - 21].frame) + ".png";
                plate = std::string("image/card/text_") + fixed[cls - 21].plate + ".png";
            } else if ((cls >= 11 && cls <= 18) || (cls >= 31 && cls <= 38)) {
                // Only the plate changes here, because these classes use the boss frame already
                // set as the default.
                plate = std::string("image/card/text_") + bossPlates[row] + ".png";
            } else if (cls >= 51 && cls <= 68) {
                frame = "image/card/card_h.png";
                // Classes 51 to 58 share one plate, while above them just 61, 64 and 66 have their
                // own. The others up to 68 keep the default plate with the new frame.
                if (cls <= 58)
                    plate = "image/card/text_h_1.png";
                else if (cls == 61)
                    plate = "image/card/text_h_9.png";
                else if (cls == 64)
                    plate = "image/card/text_h_11.png";
                else if (cls == 66)
                    plate = "image/card/text_h_10.png";
            }
            CardInfo c;
            c.nClass = cls;
            c.nCharacter = character;
            EXPECT_EQ(c.getPath_BG(), frame) << "class " << cls << " character " << character;
            EXPECT_EQ(c.getPath_Name(), plate) << "class " << cls << " character " << character;
        }
    }
}

// The icon number follows the last digit of the class, with digits 9 and 0 read as 8, so classes
// 9, 10 and 40 all show number 8. The suffix grows with the class range: none, then a, then aa.
TEST(CardInfo, ClassIconBackgroundAndAttributePictures)
{
    const struct { int cls; const char* icon; const char* background; } classes[] = {
        {1, "image/card/job_1.png", "image/card/card_bg_1.png"},
        {9, "image/card/job_8.png", "image/card/card_bg_1.png"},
        {10, "image/card/job_8.png", "image/card/card_bg_1.png"},
        {15, "image/card/job_5.png", "image/card/card_bg_1.png"},
        {21, "image/card/job_1a.png", "image/card/card_bg_1.png"},
        {38, "image/card/job_8a.png", "image/card/card_bg_1.png"},
        {40, "image/card/job_8aa.png", "image/card/card_bg_1.png"},
        {41, "image/card/job_1aa.png", "image/card/card_bg_1a.png"},
        {67, "image/card/job_7aa.png", "image/card/card_bg_1a.png"},
    };
    for (const auto& t : classes) {
        CardInfo c;
        c.nClass = t.cls;
        EXPECT_EQ(c.getPath_Class(), t.icon) << t.cls;
        EXPECT_EQ(c.getPath_class20BG(), t.background) << t.cls;
    }
    // Values on both sides of the range 1 to 3 share a single default picture.
    const struct { int attribute; const char* picture; } attributes[] = {
        {1, "image/card/stone_red.png"}, {2, "image/card/stone_blue.png"},
        {3, "image/card/stone_green.png"}, {0, "image/card/star_2.png"}, {4, "image/card/star_2.png"},
    };
    for (const auto& t : attributes) {
        CardInfo c;
        c.nAttribute = t.attribute;
        EXPECT_EQ(c.getPath_Attribute(), t.picture) << t.attribute;
    }
    CardInfo c;
    // Character and class get different numbers, so a path built from the wrong field is noticed.
    c.nCharacter = 17;
    c.nClass = 45;
    EXPECT_EQ(c.getPath_Portrait(), "image/card/cardImg/card_17.png");
    EXPECT_EQ(c.getPath_ClassBadge(), "image/card/card_c_45.png");
    EXPECT_EQ(c.getPath_GradeBG(), "image/card/card_bg_2.png");
    EXPECT_EQ(c.getPath_Character(), "image/card/boss_1.png");
}

// A clone is a new record with its own reference count, not a second handle on the source. The
// source is filled with non-default values so that a field the clone skips cannot pass by chance.
TEST(CardInfo, CloneKeepsServerValuesAndCostButNotMarks)
{
    CardInfo::Stats stats{};
    // The first and the last stat are set, so a copy that stops short of either end fails the
    // comparison.
    stats[0] = 600;
    stats[17] = 9;
    auto src = nv::makeRef<CardInfo>(5, 16, 21, 7, 3, 2, "셀나", 4, 2, 30, 50, 12, 40, stats);
    // The constructor leaves the cost at 1, so finding 14 in the copy shows that cloning carries
    // the cost over in addition to the constructor arguments.
    src->nCost = 14;
    src->rowMark = src->materialMark = src->movedMark = src->drawMark = true;
    // Battle level and skill are not constructor arguments either, but unlike the cost they are
    // expected to be back at 0 in the copy.
    src->nBattleLevel = 3;
    src->nSkill = 6;

    auto copy = src->clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), src.get());
    // The local handle is the one owner of the copy, so the clone is released when that handle
    // goes out of scope.
    EXPECT_EQ(copy->refCount(), 1);
    EXPECT_EQ(copy->nCardNo, 5);
    EXPECT_EQ(copy->nCharacter, 16);
    EXPECT_EQ(copy->nClass, 21);
    EXPECT_EQ(copy->nCannon, 7);
    EXPECT_EQ(copy->nFormation, 3);
    EXPECT_EQ(copy->nGender, 2);
    EXPECT_EQ(copy->strName, "셀나");
    EXPECT_EQ(copy->nEnchantMax, 4);
    EXPECT_EQ(copy->nEnchant, 2);
    EXPECT_EQ(copy->nEnchantExp, 30);
    EXPECT_EQ(copy->nLevelMax, 50);
    EXPECT_EQ(copy->nLevel, 12);
    EXPECT_EQ(copy->nExp, 40);
    EXPECT_EQ(copy->nStat, stats);
    EXPECT_EQ(copy->nCost, 14);
    EXPECT_FALSE(copy->rowMark || copy->materialMark || copy->movedMark || copy->drawMark);
    EXPECT_EQ(copy->nBattleLevel, 0);
    EXPECT_EQ(copy->nSkill, 0);
    EXPECT_EQ(src->refCount(), 1);   // cloning takes no reference on the source
}

} // namespace
