// The record layouts both sides share. The expected offsets are written out here as numbers, so a
// wrong layout table fails these tests instead of agreeing with itself.

#include "wire/Bodies.hpp"
#include "wire/RecordLayouts.hpp"
#include "wire/Utf16.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Checks the record encoders and decoders against offsets written out by hand. put32 and le32 do
// their own byte arithmetic: bytesOf builds decoder input with the first, and expectNumbers reads
// encoder output with the second, so numbers are judged without the code under test. Text is the
// exception, since textAt goes through the wire conversion. The later tests cover input that ends
// early, a body too small for its record, and the shop code ranges.
int32_t le32(const std::vector<unsigned char>& b, std::size_t at)
{
    // Each byte is widened to uint32_t before its shift, because a plain unsigned char promotes to
    // int and a top byte of 0x80 or more would shift into the sign bit. FE FF FF FF gives
    // 0xFFFFFFFE, which reads as -2.
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

void put32(std::vector<unsigned char>& b, std::size_t at, int32_t v)
{
    // The shifts below work on an unsigned copy, so a negative value splits into its two's
    // complement bytes. 9001 is 0x2329 and is stored as 29 23 00 00.
    const auto u = static_cast<uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

std::string textAt(const std::vector<unsigned char>& b, std::size_t at, std::size_t size)
{
    // The size is that of the whole field in bytes, not of the text. Comparing the result with a
    // short literal holds only if the conversion leaves out the field's zero fill.
    return wire::utf16leToUtf8(b.data() + at, size);
}

// (offset, value) pairs of the numbers a record carries.
using Expected = std::vector<std::pair<std::size_t, int32_t>>;

void expectNumbers(const std::vector<unsigned char>& b, const Expected& want)
{
    // Only the listed offsets are checked, so a gap in a layout needs a check of its own. Each
    // offset must leave four bytes in the vector, as le32 does not test bounds.
    for (const auto& [offset, value] : want)
        EXPECT_EQ(le32(b, offset), value) << "offset " << offset;
}

std::vector<unsigned char> bytesOf(std::size_t size, const Expected& numbers)
{
    // Bytes that no pair covers stay zero, so a text field left out of the list reaches the
    // decoder empty.
    std::vector<unsigned char> b(size, 0);
    for (const auto& [offset, value] : numbers)
        put32(b, offset, value);
    return b;
}

} // namespace

TEST(WireRecords, CardEncodesAtItsOffsetsAndDecodesBack)
{
    wire::CardRecord c;
    c.cardNo = 9001; c.character = 16; c.cls = 2; c.cannon = 12; c.formation = 4; c.gender = 2;
    c.enchantMax = 10; c.enchant = 3; c.enchantExp = 25; c.levelMax = 60; c.level = 17; c.exp = 44;
    // The stats run from 101 to 118, all different, so two swapped or shifted stats cannot pass.
    for (std::size_t i = 0; i < 18; ++i)
        c.stat[i] = 101 + static_cast<int32_t>(i);
    Expected want{{0, 9001}, {4, 16}, {8, 2}, {12, 12}, {16, 4}, {20, 2}, {44, 10},
                  {48, 3},   {52, 25}, {56, 60}, {60, 17}, {64, 44}};
    // The last stat lands at 68 + 4 * 17 = 136 and ends at 140, the size of the record.
    for (std::size_t i = 0; i < 18; ++i)
        want.emplace_back(68 + 4 * i, 101 + static_cast<int32_t>(i));

    // The card goes in at offset 8 and the prefix is cut off again, which catches an encoder that
    // ignores its base offset.
    wire::BodyWriter b(8 + 140);
    wire::encodeCard(b, 8, c);
    std::vector<unsigned char> bytes(b.bytes().begin() + 8, b.bytes().end());
    ASSERT_EQ(bytes.size(), 140u);
    expectNumbers(bytes, want);
    // Offsets 24 to 43 carry no number and must go out as zeros.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 24, bytes.begin() + 44), std::vector<unsigned char>(20, 0));

    // The decoder gets bytes built from the table, not the encoder's output, so a mistake made the
    // same way in both cannot cancel out.
    const std::vector<unsigned char> literal = bytesOf(140, want);
    const wire::CardRecord back = wire::decodeCard(wire::PacketReader(literal.data(), literal.size()), 0);
    EXPECT_EQ(back.cardNo, 9001);
    EXPECT_EQ(back.cannon, 12);
    EXPECT_EQ(back.exp, 44);
    EXPECT_EQ(back.stat, c.stat);
}

TEST(WireRecords, ShipEncodesItsNameAndNumbersAtTheirOffsets)
{
    wire::ShipRecord s;
    s.shipNo = 77; s.type = 3; s.inUse = 1; s.hull = {40, 41, 42}; s.evasion = {5, 6, 7};
    s.bonusGun1 = 2; s.bonusGun2 = 5; s.bonusValue1 = 9; s.bonusValue2 = 11;
    // Offsets 8 to 27 are missing here because they hold the name, which is passed beside the
    // record and checked as text.
    const Expected want{{0, 77}, {4, 3}, {28, 1}, {32, 40}, {36, 41}, {40, 42}, {44, 5},
                        {48, 6}, {52, 7}, {56, 2}, {60, 5}, {64, 9},  {68, 11}};
    wire::BodyWriter b(72);
    wire::encodeShip(b, 0, s, "로보틱");
    expectNumbers(b.bytes(), want);
    EXPECT_EQ(textAt(b.bytes(), 8, 20), "로보틱");

    const std::vector<unsigned char> literal = bytesOf(72, want);
    const wire::ShipRecord back = wire::decodeShip(wire::PacketReader(literal.data(), literal.size()), 0);
    EXPECT_EQ(back.hull, s.hull);
    EXPECT_EQ(back.evasion, s.evasion);
    EXPECT_EQ(back.bonusValue2, 11);
    EXPECT_EQ(back.inUse, 1);
}

TEST(WireRecords, ShopGiftAuctionAndLeagueLayouts)
{
    {
        // Four numbers take 16 bytes and the texts 40, 120 and 40, which makes 216.
        wire::BodyWriter b(216);
        wire::encodeShopItem(b, 0, {1020, 10, 42000, 2}, "골드", "설명", "캡션");
        expectNumbers(b.bytes(), {{0, 1020}, {4, 10}, {8, 42000}, {12, 2}});
        EXPECT_EQ(textAt(b.bytes(), 16, 40), "골드");
        EXPECT_EQ(textAt(b.bytes(), 56, 120), "설명");
        EXPECT_EQ(textAt(b.bytes(), 176, 40), "캡션");
        // This reads back the encoder's own output, so it shows only that the two agree; the
        // offsets are settled by the checks above.
        const auto back = wire::decodeShopItem(wire::PacketReader(b.data(), b.size()), 0);
        EXPECT_EQ(back.amount, 42000);
    }
    {
        wire::BodyWriter b(176);
        wire::encodeGift(b, 0, {wire::kGiftCard, 31, 1, 31}, "선물", "카드");
        expectNumbers(b.bytes(), {{0, 3}, {4, 31}, {8, 1}, {12, 31}});
        EXPECT_EQ(textAt(b.bytes(), 16, 40), "선물");
        EXPECT_EQ(textAt(b.bytes(), 56, 120), "카드");
    }
    {
        wire::BodyWriter b(36);
        wire::encodeAuction(b, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        expectNumbers(b.bytes(), {{0, 1}, {4, 2}, {8, 3}, {12, 4}, {16, 5}, {20, 6}, {24, 7}, {28, 8}, {32, 9}});
    }
    {
        wire::AuctionEntryRecord e;
        e.card.cardNo = 55;
        // The last stat sits at 136, right before the status at 140, so an entry that placed its
        // own numbers too early would overwrite it.
        e.card.stat[17] = 99;
        e.status = 2;
        e.price = 700;
        wire::BodyWriter b(148);
        wire::encodeAuctionEntry(b, 0, e);
        expectNumbers(b.bytes(), {{0, 55}, {136, 99}, {140, 2}, {144, 700}});
        const auto back = wire::decodeAuctionEntry(wire::PacketReader(b.data(), b.size()), 0);
        EXPECT_EQ(back.card.stat[17], 99);
        EXPECT_EQ(back.price, 700);
    }
    {
        wire::BodyWriter b(16 + 28);
        // The rate is not in the list of numbers below, which skips offset 8; it is checked by
        // decoding it back.
        wire::encodeLeagueHead(b, {3, 12, 450}, 62.5f);
        // The row starts at 16, so its name is at 16 + 4 = 20 and its last number at 16 + 24 = 40,
        // ending the body at 44.
        wire::encodeLeagueRow(b, 16, {1, 980}, "선장");
        expectNumbers(b.bytes(), {{0, 3}, {4, 12}, {12, 450}, {16, 1}, {40, 980}});
        EXPECT_EQ(textAt(b.bytes(), 20, 20), "선장");
        float rate = 0;
        const auto head = wire::decodeLeagueHead(wire::PacketReader(b.data(), b.size()), rate);
        EXPECT_EQ(head.place, 12);
        EXPECT_EQ(rate, 62.5f);
    }
}

TEST(WireRecords, ARecordCutShortReadsItsMissingFieldsAsZeroAndMarksTheReader)
{
    // A card cut inside its stats: fields before the cut keep their values, the rest read zero.
    // Values with four non-zero bytes, so a field cut inside still differs from a whole one.
    constexpr int32_t kNo = 0x01020304, kCannon = 0x05060708, kStat = 0x11111111;
    Expected numbers{{0, kNo}, {12, kCannon}};
    for (std::size_t i = 0; i < 18; ++i)
        numbers.emplace_back(68 + 4 * i, kStat);
    const std::vector<unsigned char> bytes = bytesOf(140, numbers);
    // The buffer stays whole and only the length told to the reader shrinks. At 139 the missing
    // byte is still 0x11 in memory, so a reader that ignored its limit would return the full stat
    // and fail.
    for (std::size_t arrived : {0u, 3u, 16u, 100u, 139u, 140u}) {
        wire::PacketReader packet(bytes.data(), arrived);
        const wire::CardRecord c = wire::decodeCard(packet, 0);
        // Each threshold is the end of the field: 0 + 4, 12 + 4, 68 + 4 and 136 + 4. With three
        // bytes the card number reads 0x00020304, which differs from the whole value.
        EXPECT_EQ(c.cardNo == kNo, arrived >= 4) << arrived;
        EXPECT_EQ(c.cannon == kCannon, arrived >= 16) << arrived;
        EXPECT_EQ(c.stat[0] == kStat, arrived >= 72) << arrived;
        EXPECT_EQ(c.stat[17] == kStat, arrived >= 140) << arrived;
        EXPECT_EQ(packet.wasShort(), arrived < 140) << arrived;
    }
    // An offset that would wrap reads nothing.
    wire::PacketReader packet(bytes.data(), bytes.size());
    // SIZE_MAX - 2 plus 4 wraps to 1, so a bounds check that simply added the two would let this
    // read through.
    EXPECT_EQ(wire::decodeCard(packet, SIZE_MAX - 2).cardNo, 0);
    EXPECT_EQ(wire::decodeShip(packet, SIZE_MAX - 2).shipNo, 0);
}

TEST(WireRecords, EncodersNeverWritePastTheBody)
{
    wire::CardRecord c;
    // -1 is 0xFF in every byte, which tells a written stat from the body's zeros.
    c.stat.fill(-1);
    wire::BodyWriter b(100);   // shorter than one card
    wire::encodeCard(b, 0, c);
    // The fields that fit are written whole: the first eight stats (68 to 99), nothing past 100.
    for (std::size_t i = 68; i < 100; ++i)
        ASSERT_EQ(b.bytes()[i], 0xFF) << i;
    // An empty ship at 90 overwrites the tail of the card's stats, and only two bytes remain for
    // the name at 98.
    wire::encodeShip(b, 90, {}, "나이트");
    EXPECT_EQ(b.size(), 100u);
    // The ship's number and type (90 to 97) and of its name what fits: its first UTF-16 unit.
    const std::vector<unsigned char> firstUnit = wire::utf8ToUtf16le("나");
    for (std::size_t i = 90; i < 98; ++i)
        EXPECT_EQ(b.bytes()[i], 0) << i;
    EXPECT_EQ(b.bytes()[98], firstUnit[0]);
    EXPECT_EQ(b.bytes()[99], firstUnit[1]);
    // Byte 89 belongs to the stat at 88 to 91, whose second half the ship replaced; it shows that
    // nothing before the ship's offset was touched.
    EXPECT_EQ(b.bytes()[89], 0xFF);
}

TEST(WireRecords, ShopCodesByFamily)
{
    struct Case {
        int32_t code;
        bool draw, gold, pack, costMax, fuelCan;
    };
    // The rows sit on and next to the edges of the ranges: 1025 is still a gold pack and 1026 is
    // not, while 1003 lies among the draws without being one.
    const Case cases[] = {
        {1001, true, true, false, false, false},  {1002, true, false, false, false, false},
        {1004, true, true, false, false, false},  {1009, true, false, false, false, false},
        {1003, false, false, false, false, false}, {1020, false, false, true, false, false},
        {1025, false, false, true, false, false}, {1026, false, false, false, false, false},
        {1037, false, false, false, true, false}, {1039, false, false, false, true, false},
        {1040, false, false, false, false, true}, {1041, false, false, false, false, true},
        {1042, false, false, false, false, false},
    };
    // Every code is put to all five predicates, so a code claimed by a second family fails too.
    for (const Case& t : cases) {
        EXPECT_EQ(wire::shop::isDraw(t.code), t.draw) << t.code;
        EXPECT_EQ(wire::shop::isDrawPaidInGold(t.code), t.gold) << t.code;
        EXPECT_EQ(wire::shop::isGoldPack(t.code), t.pack) << t.code;
        EXPECT_EQ(wire::shop::isCostMax(t.code), t.costMax) << t.code;
        EXPECT_EQ(wire::shop::isFuelCan(t.code), t.fuelCan) << t.code;
    }
}
