#include "ModelFixtures.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/RecordReaders.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using modeltest::Bytes;

namespace {

const std::string kAssets = std::string(NOVAREN_SOURCE_DIR) + "/assets";

const CardNameTable& names()
{
    static const GameContent content = GameContent::loadFromDirectory(kAssets);
    return content.cardNames;
}

// A card record at `at`: card 9001, character 16, class 23, position 12, slot 4, gender 2,
// enchant max 10, enchant 3, enchant exp 25, level max 60, level 17, exp 44, stats 101..118.
// The name field holds some other text, which the client must not show.
void writeCard(Bytes& b, std::size_t at, int cardNo = 9001)
{
    b.i32(at + 0, cardNo);
    b.i32(at + 4, 16);
    b.i32(at + 8, 23);
    b.i32(at + 12, 12);
    b.i32(at + 16, 4);
    b.i32(at + 20, 2);
    b.text(at + 24, 20, "Impostor");
    b.i32(at + 44, 10);
    b.i32(at + 48, 3);
    b.i32(at + 52, 25);
    b.i32(at + 56, 60);
    b.i32(at + 60, 17);
    b.i32(at + 64, 44);
    for (int i = 0; i < 18; ++i)
        b.i32(at + 68 + 4 * static_cast<std::size_t>(i), 101 + i);
}

TEST(CardRecord, EveryFieldAtItsOffsetAndTheNameFromTheTable)
{
    Bytes b(4 + 2 * 140);
    b.i32(0, 2);
    writeCard(b, 4, 1);
    writeCard(b, 4 + 140, 2);
    wire::PacketReader packet(b.data.data(), b.data.size());

    for (int n = 0; n < 2; ++n) {
        auto c = record::readCard(packet, 4 + static_cast<std::size_t>(n) * 140, names());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->refCount(), 1);
        EXPECT_EQ(c->nCardNo, n + 1);
        EXPECT_EQ(c->nCharacter, 16);
        EXPECT_EQ(c->nClass, 23);
        EXPECT_EQ(c->nCannon, 12);
        EXPECT_EQ(c->nFormation, 4);
        EXPECT_EQ(c->nGender, 2);
        EXPECT_EQ(c->strName, "셀나");
        EXPECT_EQ(c->nEnchantMax, 10);
        EXPECT_EQ(c->nEnchant, 3);
        EXPECT_EQ(c->nEnchantExp, 25);
        EXPECT_EQ(c->nLevelMax, 60);
        EXPECT_EQ(c->nLevel, 17);
        EXPECT_EQ(c->nExp, 44);
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(c->nStat[static_cast<std::size_t>(i)], 101 + i) << "stat " << i;
        // Bases 101 + 104 + ... + 116 = 651: band 14 costs 18.
        EXPECT_EQ(c->getTotalBasicAbility(), 651);
        EXPECT_EQ(c->nCost, 18);
        EXPECT_FALSE(c->rowMark || c->materialMark || c->movedMark || c->drawMark || c->receivedMark);
    }
    EXPECT_FALSE(packet.wasShort());
}

TEST(CardRecord, ShortRecordsReadAsZeros)
{
    const struct { std::size_t arrived; int expectLevel; int expectStats; int expectCost; } cases[] = {
        {140, 17, 18, 18},
        {100, 17, 8, 7},     // stats 0 to 7 arrived (68 + 8 * 4 = 100): bases 101 + 104 + 107
        {68, 17, 0, 1},      // everything up to the stats
        {60, 0, 0, 1},       // the level itself is missing
    };
    for (const auto& t : cases) {
        Bytes b(140);
        writeCard(b, 0);
        wire::PacketReader packet(b.data.data(), t.arrived);
        auto c = record::readCard(packet, 0, names());
        EXPECT_EQ(c->nCardNo, 9001);
        EXPECT_EQ(c->nLevel, t.expectLevel) << t.arrived;
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(c->nStat[static_cast<std::size_t>(i)], i < t.expectStats ? 101 + i : 0)
                << t.arrived << " stat " << i;
        EXPECT_EQ(c->nCost, t.expectCost) << t.arrived;
        EXPECT_EQ(packet.wasShort(), t.arrived < 140) << t.arrived;
    }
}

TEST(CardRecord, RecordPastTheEndIsAnEmptyCard)
{
    Bytes b(16);
    b.i32(0, 77);
    wire::PacketReader packet(b.data.data(), b.data.size());
    auto c = record::readCard(packet, 16, names());
    EXPECT_EQ(c->nCardNo, 0);
    EXPECT_EQ(c->nCharacter, 0);
    EXPECT_EQ(c->strName, "한도르");
    EXPECT_EQ(c->nCost, 1);
    EXPECT_TRUE(packet.wasShort());

    wire::PacketReader huge(b.data.data(), b.data.size());
    EXPECT_EQ(record::readCard(huge, SIZE_MAX - 2, names())->nCardNo, 0);
    EXPECT_TRUE(huge.wasShort());
}

TEST(CardRecord, ACardHeldElsewhereOutlivesTheListThatReplacedItAndItsNameTable)
{
    auto table = CardNameTable::parse(R"({"names": {"16": "셀나"}})");
    ASSERT_TRUE(table);
    auto decodeList = [&](nv::RefArray<CardInfo>& list, int firstNo) {
        Bytes b(3 * 140);
        for (int i = 0; i < 3; ++i)
            writeCard(b, static_cast<std::size_t>(i) * 140, firstNo + i);
        wire::PacketReader packet(b.data.data(), b.data.size());
        list.clear();
        for (std::size_t i = 0; i < 3; ++i)
            list.add(record::readCard(packet, i * 140, *table));
    };

    nv::RefArray<CardInfo> list;
    decodeList(list, 1);
    nv::RefPtr<CardInfo> held = list.at(1);   // as a screen holds the card it shows
    // The next lists reuse the memory of the cards they replace, never of the held one.
    decodeList(list, 11);
    decodeList(list, 21);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(list.at(i).get(), held.get());
        EXPECT_EQ(list.at(i)->nCardNo, 21 + static_cast<int>(i));
    }
    EXPECT_EQ(held->refCount(), 1);
    EXPECT_EQ(held->nCardNo, 2);
    EXPECT_EQ(held->nStat[17], 118);

    table.reset();   // the content is loaded again elsewhere
    EXPECT_EQ(held->strName, "셀나");
    EXPECT_EQ(list.at(0)->strName, "셀나");
}

TEST(ShipRecord, EveryFieldAtItsOffsetAndTheNameFromTheType)
{
    Bytes b(8 + 72);
    const std::size_t at = 8;
    b.i32(at + 0, 321);
    b.i32(at + 4, 11);
    b.text(at + 8, 20, "크루저");   // some other ship's name: ignored
    b.i32(at + 28, 1);
    b.i32(at + 32, 100);
    b.i32(at + 36, 110);
    b.i32(at + 40, 120);
    b.i32(at + 44, 5);
    b.i32(at + 48, 6);
    b.i32(at + 52, 7);
    b.i32(at + 56, 2);
    b.i32(at + 60, 5);
    b.i32(at + 64, 15);
    b.i32(at + 68, 25);
    wire::PacketReader packet(b.data.data(), b.data.size());

    auto s = record::readShip(packet, at);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->nShipNo, 321);
    EXPECT_EQ(s->nShipType, 11);
    EXPECT_EQ(s->strName, "스파크");
    EXPECT_EQ(s->nInUse, 1);
    EXPECT_EQ(s->nHpStat, (BattleShipInfo::Triple{100, 110, 120}));
    EXPECT_EQ(s->nEvadeStat, (BattleShipInfo::Triple{5, 6, 7}));
    EXPECT_EQ(s->nBonusGun1, 2);
    EXPECT_EQ(s->nBonusGun2, 5);
    EXPECT_EQ(s->nBonusValue1, 15);
    EXPECT_EQ(s->nBonusValue2, 25);
    EXPECT_FALSE(packet.wasShort());

    // Cut after the hull values: evasion and bonuses read as zeros.
    wire::PacketReader cut(b.data.data(), at + 44);
    auto partial = record::readShip(cut, at);
    EXPECT_EQ(partial->nHpStat, (BattleShipInfo::Triple{100, 110, 120}));
    EXPECT_EQ(partial->nEvadeStat, (BattleShipInfo::Triple{0, 0, 0}));
    EXPECT_EQ(partial->nBonusValue2, 0);
    EXPECT_TRUE(cut.wasShort());
}

} // namespace
