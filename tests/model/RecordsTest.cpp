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

// The content is loaded on the first call and kept until the program ends, so the returned
// reference stays valid and the files are read once for all tests.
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
    // Two records follow a 4-byte count, at 4 and 144. The second one catches a field read from a
    // fixed position instead of relative to the record's start.
    Bytes b(4 + 2 * 140);
    b.i32(0, 2);
    writeCard(b, 4, 1);
    writeCard(b, 4 + 140, 2);
    wire::PacketReader packet(b.data.data(), b.data.size());

    for (int n = 0; n < 2; ++n) {
        auto c = record::readCard(packet, 4 + static_cast<std::size_t>(n) * 140, names());
        ASSERT_TRUE(c);
        // The caller receives the sole reference; a higher count would mean a card that is never
        // freed.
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

// The buffer is written in full and just the reader's length shrinks, so a read beyond the arrived
// part would bring back real values instead of zeros. The cost follows the stats that made it: 101
// + 104 + 107 = 312 lies in the seventh band of 50 and costs 7, and no stats at all cost 1.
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
    // The 77 stands at the start of the buffer and the record is asked for at its very end, so
    // seeing 77 would mean the offset was ignored. The name is the one the lookup gives for
    // character 0, and a base total of 0 costs 1.
    Bytes b(16);
    b.i32(0, 77);
    wire::PacketReader packet(b.data.data(), b.data.size());
    auto c = record::readCard(packet, 16, names());
    EXPECT_EQ(c->nCardNo, 0);
    EXPECT_EQ(c->nCharacter, 0);
    EXPECT_EQ(c->strName, "한도르");
    EXPECT_EQ(c->nCost, 1);
    EXPECT_TRUE(packet.wasShort());

    // Adding 4 bytes to SIZE_MAX - 2 wraps round to 1, which would pass a naive end check against
    // 16. A new reader is needed because the short flag of the first is already set.
    wire::PacketReader huge(b.data.data(), b.data.size());
    EXPECT_EQ(record::readCard(huge, SIZE_MAX - 2, names())->nCardNo, 0);
    EXPECT_TRUE(huge.wasShort());
}

TEST(CardRecord, ACardHeldElsewhereOutlivesTheListThatReplacedItAndItsNameTable)
{
    auto table = CardNameTable::parse(R"({"names": {"16": "셀나"}})");
    ASSERT_TRUE(table);
    // Replaces the whole content of the list, dropping its references before the new cards are
    // made. It reads through `table`, so it must not be called after the reset below.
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
    // Both the list and the decoder have let go, so the screen's pointer is the last owner. Number
    // 2 shows the card was not rewritten, as the later lists carry 11 to 13 and 21 to 23.
    EXPECT_EQ(held->refCount(), 1);
    EXPECT_EQ(held->nCardNo, 2);
    EXPECT_EQ(held->nStat[17], 118);

    // The names must survive this, so a card has to hold its own text rather than a pointer into
    // the table.
    table.reset();   // the content is loaded again elsewhere
    EXPECT_EQ(held->strName, "셀나");
    EXPECT_EQ(list.at(0)->strName, "셀나");
}

// Every value of two cards, the record's and the client's own.
void expectSameValues(const CardInfo& got, const CardInfo& want)
{
    EXPECT_EQ(got.nCardNo, want.nCardNo);
    EXPECT_EQ(got.nFormation, want.nFormation);
    EXPECT_EQ(got.nCannon, want.nCannon);
    EXPECT_EQ(got.strName, want.strName);
    EXPECT_EQ(got.nCharacter, want.nCharacter);
    EXPECT_EQ(got.nClass, want.nClass);
    EXPECT_EQ(got.nGender, want.nGender);
    EXPECT_EQ(got.nCost, want.nCost);
    EXPECT_EQ(got.nStat, want.nStat);
    EXPECT_EQ(got.nExp, want.nExp);
    EXPECT_EQ(got.nEnchantExp, want.nEnchantExp);
    EXPECT_EQ(got.nEnchantMax, want.nEnchantMax);
    EXPECT_EQ(got.nEnchant, want.nEnchant);
    EXPECT_EQ(got.nLevelMax, want.nLevelMax);
    EXPECT_EQ(got.nLevel, want.nLevel);
    EXPECT_EQ(got.rowMark, want.rowMark);
    EXPECT_EQ(got.materialMark, want.materialMark);
    EXPECT_EQ(got.movedMark, want.movedMark);
    EXPECT_EQ(got.drawMark, want.drawMark);
    EXPECT_EQ(got.receivedMark, want.receivedMark);
    EXPECT_EQ(got.nBattleLevel, want.nBattleLevel);
    EXPECT_EQ(got.nLimit, want.nLimit);
    EXPECT_EQ(got.nAttribute, want.nAttribute);
    EXPECT_EQ(got.nSkill, want.nSkill);
    EXPECT_EQ(got.nSkillChance, want.nSkillChance);
    EXPECT_EQ(got.nHp, want.nHp);
    EXPECT_EQ(got.nPower, want.nPower);
    EXPECT_EQ(got.nYonta, want.nYonta);
    EXPECT_EQ(got.nAction, want.nAction);
    EXPECT_EQ(got.nTradeState, want.nTradeState);
    EXPECT_EQ(got.nTradePrice, want.nTradePrice);
}

// What the screens and battles change on the cards of a list.
void touchEverything(CardInfo& c)
{
    c.nFormation = 9;
    c.nExp += 1000;
    c.strName = "바뀐 이름";
    c.rowMark = c.materialMark = c.movedMark = c.drawMark = c.receivedMark = true;
    c.nBattleLevel = c.nLimit = c.nAttribute = c.nSkill = c.nSkillChance = 7;
    c.nHp = c.nPower = c.nYonta = c.nAction = {1, 2, 3};
    c.nTradeState = 2;
    c.nTradePrice = 500;
}

// A list answer overwrites in place the cards only the list held, and each comes out exactly as
// a new card of its record would (nothing the screens changed on the old card survives); a card
// a screen holds keeps its values and its slot gets a new card. The names come from the table
// of this answer, even when the content was loaded again since.
TEST(CardList, OnlyTheCardsNoOneElseHoldsAreReusedAndEachIsLikeANewOne)
{
    auto first = CardNameTable::parse(R"({"names": {"16": "셀나", "3": "미르"}})");
    auto second = CardNameTable::parse(R"({"names": {"16": "셀나2", "3": "미르2"}})");
    ASSERT_TRUE(first && second);
    nv::RefArray<CardInfo> list;
    Bytes one(3 * 140);
    for (int i = 0; i < 3; ++i)
        writeCard(one, static_cast<std::size_t>(i) * 140, 1 + i);
    ASSERT_EQ(record::readCardList(list, wire::PacketReader(one.data.data(), one.data.size()), 0, 3, *first), 3u);

    const nv::RefPtr<CardInfo> held = list.at(1);   // as a screen holds the card it shows
    const CardInfo* slots[3] = {list.at(0).get(), list.at(1).get(), list.at(2).get()};
    for (const auto& c : list)
        touchEverything(*c);

    Bytes two(4 + 4 * 140);
    for (int i = 0; i < 4; ++i)
        writeCard(two, 4 + static_cast<std::size_t>(i) * 140, 11 + i);
    two.i32(4 + 140 + 4, 3);        // the second card is of another character
    two.i32(4 + 2 * 140 + 68, 900);  // the third another cost
    const wire::PacketReader packet(two.data.data(), two.data.size());
    first.reset();   // the content is loaded again elsewhere
    ASSERT_EQ(record::readCardList(list, packet, 4, 4, *second), 4u);

    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list.at(0).get(), slots[0]) << "reused in place";
    EXPECT_EQ(list.at(2).get(), slots[2]) << "reused in place";
    EXPECT_NE(list.at(1).get(), held.get()) << "a held card is never overwritten";
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.at(i)->refCount(), 1);
        expectSameValues(*list.at(i), *record::readCard(packet, 4 + i * 140, *second));
    }
    EXPECT_EQ(list.at(1)->strName, "미르2");
    EXPECT_EQ(list.at(2)->strName, "셀나2");
    EXPECT_NE(list.at(2)->nCost, list.at(0)->nCost);

    EXPECT_EQ(held->refCount(), 1);
    EXPECT_EQ(held->nCardNo, 2);
    EXPECT_EQ(held->nFormation, 9);
    EXPECT_EQ(held->strName, "바뀐 이름");
    EXPECT_TRUE(held->materialMark);
    EXPECT_EQ(held->nTradePrice, 500);
}

// The list holds exactly the records that arrived whole, whatever it held before: longer,
// shorter, empty, or with an empty slot.
TEST(CardList, TheListBecomesTheWholeRecordsOfTheAnswer)
{
    struct Case {
        std::size_t before;
        bool emptySlot;
        int64_t announced;
        std::size_t bodyBytes;
        std::size_t offset;
        std::size_t cards;
    };
    const Case cases[] = {
        {5, false, 3, 3 * 140, 0, 3},
        {2, false, 4, 4 * 140, 0, 4},
        {2, true, 3, 3 * 140, 0, 3},
        {3, false, 5, 2 * 140 + 70, 0, 2},     // half a record is no card
        {3, false, 2, 5 * 140, 0, 2},          // more records than announced
        {3, false, 0, 3 * 140, 0, 0},
        {3, false, -1, 3 * 140, 0, 0},
        {3, false, 3, 3 * 140, 3 * 140 + 8, 0},   // an offset past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced * 1000 + static_cast<int64_t>(c.before));
        nv::RefArray<CardInfo> list;
        for (std::size_t i = 0; i < c.before; ++i)
            list.add(c.emptySlot && i == 1 ? nullptr : nv::makeRef<CardInfo>());
        Bytes b(c.bodyBytes);
        for (std::size_t i = 0; (i + 1) * 140 <= c.bodyBytes; ++i)
            writeCard(b, i * 140, 100 + static_cast<int>(i));
        const wire::PacketReader packet(b.data.data(), b.data.size());
        EXPECT_EQ(record::readCardList(list, packet, c.offset, c.announced, names()), c.cards);
        ASSERT_EQ(list.count(), c.cards);
        for (std::size_t i = 0; i < c.cards; ++i) {
            ASSERT_NE(list.at(i), nullptr);
            EXPECT_EQ(list.at(i)->nCardNo, 100 + static_cast<int>(i));
            EXPECT_EQ(list.at(i)->strName, "셀나");
        }
        EXPECT_FALSE(packet.wasShort()) << "nothing is read past the records that arrived";
    }
}

TEST(ShipRecord, EveryFieldAtItsOffsetAndTheNameFromTheType)
{
    // The record starts at 8 and takes 72 bytes, which leaves leading bytes that a reader ignoring
    // `at` would pick up as zeros.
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
