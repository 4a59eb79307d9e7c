/*
 * Checks the record types behind ship, shop, auction and league rows, built directly from values
 * without any packet. The constructors take long runs of integers, so the tests pass mostly
 * different numbers and read the fields back to catch swapped arguments. For ships they also check
 * the values derived on request from the stored hull and evasion numbers: hit points, grade,
 * stars, block chance and the bonus columns. The choice of the battle ship is made over a whole
 * list and depends on its order.
 */
#include "model/AuctionInfo.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/LeagueInfo.hpp"
#include "model/ShopInfoList.hpp"

#include <gtest/gtest.h>

namespace {

// Fixes what the derived values under test do not need, so a case states just its hull and evasion
// numbers; both bonus guns are 0, meaning none.
nv::RefPtr<BattleShipInfo> ship(BattleShipInfo::Triple hp, BattleShipInfo::Triple evade)
{
    return nv::makeRef<BattleShipInfo>(1, 2, "크루저", 1, hp, evade, 0, 0, 0, 0);
}

// The total is 1 + 2 + 3 + 4 + 5 + 6 = 21, so the bonus values 20 and 30 stay out of it. The
// picture path follows the ship type 11, not the ship number 7.
TEST(BattleShipInfo, ConstructorsFillRecordOrder)
{
    BattleShipInfo empty;
    EXPECT_TRUE(empty.strName.empty());
    EXPECT_EQ(empty.getTotalStat(), 0);
    EXPECT_EQ(empty.nInUse, 0);
    EXPECT_FALSE(empty.rowMark || empty.sellMark || empty.movedMark || empty.drawMark || empty.receivedMark);

    BattleShipInfo s(7, 11, "스파크", 1, {1, 2, 3}, {4, 5, 6}, 3, 5, 20, 30);
    EXPECT_EQ(s.nShipNo, 7);
    EXPECT_EQ(s.nShipType, 11);
    EXPECT_EQ(s.strName, "스파크");
    EXPECT_EQ(s.nInUse, 1);
    EXPECT_EQ(s.nHpStat, (BattleShipInfo::Triple{1, 2, 3}));
    EXPECT_EQ(s.nEvadeStat, (BattleShipInfo::Triple{4, 5, 6}));
    EXPECT_EQ(s.nBonusGun1, 3);
    EXPECT_EQ(s.nBonusGun2, 5);
    EXPECT_EQ(s.nBonusValue1, 20);
    EXPECT_EQ(s.nBonusValue2, 30);
    EXPECT_EQ(s.getTotalStat(), 21);
    EXPECT_EQ(s.getPath_Picture(), "image/card/11.png");
    EXPECT_FALSE(s.rowMark || s.sellMark || s.movedMark || s.drawMark || s.receivedMark);
}

// The three hull values are added, multiplied by the rate and cut to a whole number: 300 points
// giving 603 means 2.01 a point. In the last row the sum alone, 4,000,000,000, exceeds an int, so
// it must be formed in a wider type and the result held at the int maximum.
TEST(BattleShipInfo, MaxHpIsTheWeightedHullSumTruncated)
{
    const struct { BattleShipInfo::Triple hull; float rate; int hp; } cases[] = {
        {{100, 100, 100}, BattleShipInfo::kDefaultHpRate, 603},
        {{0, 0, 0}, BattleShipInfo::kDefaultHpRate, 0},
        {{1, 1, 1}, BattleShipInfo::kDefaultHpRate, 6},     // 6.03 truncated
        {{1, 0, 0}, 0.99f, 0},                              // below 1 truncates to 0
        {{100, 100, 100}, 0.5f, 150},
        {{2000000000, 2000000000, 0}, 2.0f, 2147483647},    // no out-of-range conversion
    };
    for (const auto& t : cases)
        EXPECT_EQ(ship(t.hull, {0, 0, 0})->getMaxHp(t.rate), t.hp) << t.hull[0] << " @ " << t.rate;
}

// The six values are summed and every started 50 points make a grade: 250 is grade 5, 251 grade 6.
// Five grades make a band, so grade 6 is band 2 with one star. A sum of 0 still gives grade 1, and
// 3000 gives 45 rather than 60. The image number is the band, not the star count.
TEST(BattleShipInfo, GradeAndStarsFromTheSixValues)
{
    const struct { BattleShipInfo::Triple hp, evade; int grade, band, stars; const char* star; } cases[] = {
        {{100, 100, 50}, {0, 0, 0}, 5, 1, 5, "image/card/star_1.png"},
        {{100, 100, 50}, {0, 0, 1}, 6, 2, 1, "image/card/star_2.png"},
        {{0, 0, 0}, {0, 0, 0}, 1, 1, 1, "image/card/star_1.png"},
        {{1000, 1000, 1000}, {0, 0, 0}, 45, 9, 5, "image/card/star_9.png"},
    };
    for (const auto& t : cases) {
        auto s = ship(t.hp, t.evade);
        EXPECT_EQ(s->getGrade(), t.grade);
        EXPECT_EQ(s->getCardColor(), t.band);
        EXPECT_EQ(s->getStarCount(), t.stars);
        EXPECT_EQ(s->getPath_GradeStar(), t.star);
    }
}

// The evasion sum times the rate is a percentage: 300 * 0.02 = 6, while 7500 * 0.02 = 150 is held
// at 100. The comparison allows for float rounding, since 0.02 has no exact binary form.
TEST(BattleShipInfo, BlockChanceIsClampedToOneToHundred)
{
    const struct { BattleShipInfo::Triple evade; float chance; } cases[] = {
        {{5, 5, 5}, 1.0f},           // 0.3 still blocks 1 in 100
        {{0, 0, 0}, 1.0f},
        {{100, 100, 100}, 6.0f},
        {{2500, 2500, 2500}, 100.0f},
    };
    for (const auto& t : cases)
        EXPECT_FLOAT_EQ(ship({0, 0, 0}, t.evade)->getBlockChance(0.02f), t.chance) << t.evade[0];
}

// The gun type decides, not the stored value: column 1 holds 25 but shows 0 while its gun is 0. A
// gun of -1 is treated the same way, and the two columns are judged independently.
TEST(BattleShipInfo, BonusColumnsShowNothingWithoutAGunType)
{
    BattleShipInfo none(1, 2, "", 0, {}, {}, 0, 4, 25, 15);
    EXPECT_EQ(none.getBonusGunName(1), "없음");
    EXPECT_EQ(none.getBonusShownValue(1), 0);
    EXPECT_EQ(none.getBonusGunName(2), "우측포");
    EXPECT_EQ(none.getBonusShownValue(2), 15);

    BattleShipInfo both(1, 2, "", 0, {}, {}, 1, -1, 25, 15);
    EXPECT_EQ(both.getBonusGunName(1), "상단포");
    EXPECT_EQ(both.getBonusShownValue(1), 25);
    EXPECT_EQ(both.getBonusGunName(2), "없음");
    EXPECT_EQ(both.getBonusShownValue(2), 0);
}

TEST(BattleShipInfo, TheBattleShipIsTheFirstInUse)
{
    nv::RefArray<BattleShipInfo> ships;
    EXPECT_FALSE(BattleShipInfo::firstInUse(ships));
    // The empty triples are spelled out with their type because makeRef is a template and cannot
    // deduce an argument from bare braces, as the direct constructor calls above can.
    auto spare = nv::makeRef<BattleShipInfo>(1, 2, "", 0, BattleShipInfo::Triple{}, BattleShipInfo::Triple{}, 0, 0, 0, 0);
    auto broken = nv::makeRef<BattleShipInfo>(2, 2, "", -1, BattleShipInfo::Triple{}, BattleShipInfo::Triple{}, 0, 0, 0, 0);
    ships.add(spare);
    ships.add(broken);
    EXPECT_FALSE(BattleShipInfo::firstInUse(ships));   // no ship in use: no battle ship
    auto first = nv::makeRef<BattleShipInfo>(3, 3, "", 1, BattleShipInfo::Triple{}, BattleShipInfo::Triple{}, 0, 0, 0, 0);
    // In use means greater than zero, so 2 qualifies as well as 1, while 0 and -1 do not. With two
    // candidates the earlier one in the list wins.
    auto second = nv::makeRef<BattleShipInfo>(4, 4, "", 2, BattleShipInfo::Triple{}, BattleShipInfo::Triple{}, 0, 0, 0, 0);
    ships.add(first);
    ships.add(second);
    EXPECT_EQ(BattleShipInfo::firstInUse(ships), first);
}

TEST(RowRecords, ShopAuctionAndLeagueConstructors)
{
    ShopInfoList priced(3, 500, "연료", "연료 10");
    EXPECT_EQ(priced.nItemNo, 3);
    EXPECT_EQ(priced.nPrice, 500);
    EXPECT_EQ(priced.nAmount, 0);
    EXPECT_EQ(priced.nPrice2, 0);
    EXPECT_EQ(priced.strItemName, "연료");
    EXPECT_EQ(priced.strItemText, "연료 10");
    EXPECT_TRUE(priced.strItemCaption.empty());
    EXPECT_FALSE(priced.rowMark || priced.shopMark2);

    // The five-argument form puts the amount before the price, and it also copies the price into
    // nPrice2, which the four-argument form leaves at 0.
    ShopInfoList amount(4, 10, 900, "골드", "골드 10개");
    EXPECT_EQ(amount.nAmount, 10);
    EXPECT_EQ(amount.nPrice, 900);
    EXPECT_EQ(amount.nPrice2, 900);
    EXPECT_FALSE(amount.rowMark || amount.shopMark2);

    AuctionInfo emptyRow;
    EXPECT_EQ(emptyRow.nAuctionKey, 0);
    EXPECT_EQ(emptyRow.nStarCount, 0);
    EXPECT_TRUE(emptyRow.strName.empty() && emptyRow.strStarImage.empty());

    // This constructor takes no name, so strName stays empty until someone fills it in.
    AuctionInfo row(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, "image/card/star_2.png", 3);
    EXPECT_EQ(row.nAuctionKey, 1);
    EXPECT_EQ(row.nCardNo, 2);
    EXPECT_EQ(row.nCharacter, 3);
    EXPECT_EQ(row.nAbility, 4);
    EXPECT_EQ(row.nLevel, 5);
    EXPECT_EQ(row.nEnchant, 6);
    EXPECT_EQ(row.nClass, 7);
    EXPECT_EQ(row.nCannon, 8);
    EXPECT_EQ(row.nPrice, 9);
    EXPECT_EQ(row.nRowNo, 10);
    EXPECT_EQ(row.strStarImage, "image/card/star_2.png");
    EXPECT_EQ(row.nStarCount, 3);
    EXPECT_TRUE(row.strName.empty());

    LeagueInfo emptyRank;
    EXPECT_EQ(emptyRank.nRank, 0);
    EXPECT_EQ(emptyRank.nScore, 0);
    LeagueInfo rank("선장", 4, 1200);
    EXPECT_EQ(rank.strName, "선장");
    EXPECT_EQ(rank.nRank, 4);
    EXPECT_EQ(rank.nScore, 1200);
}

} // namespace
