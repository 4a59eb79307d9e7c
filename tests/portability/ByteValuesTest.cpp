// Bytes 0x80-0xFF through every place the protocol reads or writes bytes. Plain char is signed on
// x86-64 and unsigned on the phones' ARM CPUs, so a char that slips into a byte path reads these
// values differently on the two; each case here gives the same answer on both.

#include "net/NetFixture.hpp"

#include "net/XOREncrypt.hpp"
#include "wire/KeyTable.hpp"
#include "wire/PackHeader.hpp"
#include "wire/PacketReader.hpp"
#include "wire/RecordLayouts.hpp"
#include "wire/Utf16.hpp"
#include "wire/Xor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every byte value with its top bit set.
std::vector<unsigned> highBytes()
{
    std::vector<unsigned> v;
    for (unsigned b = 0x80; b <= 0xFF; ++b)
        v.push_back(b);
    return v;
}

// The UTF-8 form of a code point below U+0800, written out by hand.
std::string utf8Of(unsigned cp)
{
    if (cp < 0x80)
        return std::string(1, static_cast<char>(cp));
    return {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
}

} // namespace

TEST(HighByteTest, TheReadersGiveEachByteItsUnsignedValue)
{
    for (unsigned b : highBytes()) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<unsigned char>(b);
        const unsigned char low[4] = {byte, 0, 0, 0};
        const unsigned char high[4] = {0, 0, 0, byte};
        wire::PacketReader lowReader(low, sizeof low), highReader(high, sizeof high);

        EXPECT_EQ(lowReader.u8(0), b);
        EXPECT_EQ(lowReader.i16(0), static_cast<int16_t>(b));              // a low byte never sign-extends
        EXPECT_EQ(lowReader.i32(0), static_cast<int32_t>(b));
        EXPECT_EQ(highReader.i16(2), static_cast<int16_t>(static_cast<int>(b) - 256) * 256);
        EXPECT_EQ(highReader.i32(0), static_cast<int32_t>(static_cast<int64_t>(b) * 0x1000000 - 0x100000000));
        EXPECT_EQ(HVUtil::reverseByte4ToInt(low, 0), static_cast<int32_t>(b));
        EXPECT_EQ(HVUtil::reverseByte2ToShort(low, 0), static_cast<int16_t>(b));

        // The header's one-byte fields, and a count field whose bytes are all high.
        unsigned char header[wire::kHeaderSize] = {};
        header[wire::kPosVersion] = byte;
        header[wire::kPosFlag] = byte;
        for (int i = 0; i < 4; ++i)
            header[wire::kPosParam + i] = byte;
        const auto h = _PACK_HEADER::decode(header, sizeof header);
        EXPECT_EQ(h.cVersion, b);
        EXPECT_EQ(h.cFlag, b);
        EXPECT_EQ(h.nParam, static_cast<int32_t>(static_cast<int64_t>(b) * 0x01010101 - 0x100000000));
        EXPECT_EQ(wire::PacketReader(header, sizeof header).fitCount(0, 1, h.nParam), 0u);   // negative count

        // Written back, the same bytes come out.
        unsigned char out[wire::kHeaderSize] = {};
        h.encode(out);
        EXPECT_EQ(out[wire::kPosVersion], byte);
        EXPECT_EQ(out[wire::kPosParam + 3], byte);
    }
}

TEST(HighByteTest, RecordFieldsOfHighBytesAreNegativeNumbersOnEveryCpu)
{
    for (unsigned b : highBytes()) {
        SCOPED_TRACE(b);
        const int32_t expected = static_cast<int32_t>(static_cast<int64_t>(b) * 0x01010101 - 0x100000000);
        std::vector<unsigned char> bytes(wire::CardRecord::kSize, static_cast<unsigned char>(b));
        const wire::PacketReader packet(bytes.data(), bytes.size());
        const auto card = wire::decodeCard(packet, 0);
        EXPECT_EQ(card.cardNo, expected);
        EXPECT_EQ(card.level, expected);
        EXPECT_EQ(card.stat.back(), expected);
        // Cut short by one byte: the record reads through the checked path, with the same values.
        const auto cut = wire::decodeCard(wire::PacketReader(bytes.data(), bytes.size() - 1), 0);
        EXPECT_EQ(cut.cardNo, expected);
        EXPECT_EQ(cut.stat[16], expected);
        EXPECT_EQ(wire::decodeShip(packet, 0).bonusValue2, expected);
        EXPECT_EQ(wire::decodeAuction(packet, 0).price, expected);
    }
}

TEST(HighByteTest, Utf16UnitsWithHighBytesDecodeToTheirCodePoints)
{
    for (unsigned b : highBytes()) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<unsigned char>(b);
        // U+0080-U+00FF: the high byte is the unit's low byte.
        const unsigned char latin[4] = {byte, 0x00, 'A', 0x00};
        EXPECT_EQ(wire::utf16leToUtf8(latin, sizeof latin), utf8Of(b) + "A");
        // A text field read from a packet goes through the same conversion.
        EXPECT_EQ(wire::PacketReader(latin, sizeof latin).text(0, 4), utf8Of(b) + "A");
        // U+bb00 + 0x.. : the high byte as the unit's high byte; D8-DF are unpaired surrogates.
        const unsigned char upper[2] = {0x41, byte};
        const std::string decoded = wire::utf16leToUtf8(upper, sizeof upper);
        if (b >= 0xD8 && b <= 0xDF) {
            EXPECT_EQ(decoded, "\xEF\xBF\xBD");
        } else {
            const unsigned cp = b << 8 | 0x41;
            const std::string three = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                                       static_cast<char>(0x80 | (cp & 0x3F))};
            EXPECT_EQ(decoded, three);
        }
    }
}

TEST(HighByteTest, Utf8BytesWithTheTopBitSetEncodeToUtf16)
{
    for (unsigned b : highBytes()) {
        SCOPED_TRACE(b);
        // The two-byte UTF-8 form of U+0080-U+00FF becomes the unit (b, 0).
        EXPECT_EQ(wire::utf8ToUtf16le(utf8Of(b)), (std::vector<unsigned char>{static_cast<unsigned char>(b), 0}));
        // A high byte alone is never text: one replacement character each, the next byte kept.
        const std::string lone = {static_cast<char>(b), 'z'};
        EXPECT_EQ(wire::utf8ToUtf16le(lone), (std::vector<unsigned char>{0xFD, 0xFF, 'z', 0}));
    }
    // A valid three-byte letter after high bytes still decodes: 선 is EC 84 A0.
    EXPECT_EQ(wire::utf8ToUtf16le("\xEC\x84\xA0"), (std::vector<unsigned char>{0x20, 0xC1}));
}

TEST(HighByteTest, TheScrambleOfHighBytesIsTheirExclusiveOrAndUndoesItself)
{
    std::array<unsigned char, wire::KeyTable::kSize> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>(0xFF - (i % 0x80));   // 0xFF down to 0x80
    const wire::KeyTable table(key);

    std::vector<unsigned char> data;
    for (unsigned b : highBytes())
        data.push_back(static_cast<unsigned char>(b));
    const auto plain = data;
    wire::xorWithTable(data.data(), data.size(), table);
    for (std::size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(data[i], (0x80 + i) ^ (0xFF - i)) << i;   // both high: the result is below 0x80
    wire::xorWithTable(data.data(), data.size(), table);
    EXPECT_EQ(data, plain);
}

class HighByteBridgeTest : public BridgeTest {};

TEST_F(HighByteBridgeTest, LoginTextsWithHighBytesAreScrambledFromTheirUtf16Bytes)
{
    std::array<unsigned char, wire::KeyTable::kSize> key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<unsigned char>(0x80 | (i * 7));
    XOREncrypt scrambler(*bridge, wire::KeyTable(key));

    std::string text;
    for (unsigned b : highBytes())
        text += utf8Of(b);
    // Each letter is one UTF-16 unit (b, 0); the field covers twice the UTF-8 length.
    const auto out = scrambler.DoXOR(text, 2 * text.size());
    ASSERT_EQ(out.size(), 512u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const unsigned plain = i < 256 ? (i % 2 == 0 ? 0x80 + i / 2 : 0) : 0;
        EXPECT_EQ(out[i], plain ^ key[i % key.size()]) << i;
    }
    // The bridge's decoding gives the same text back.
    const auto encoded = wire::utf8ToUtf16le(text);
    EXPECT_EQ(std::string(bridge->UTF16Decoding(encoded.data(), encoded.size())), text);
}

TEST_F(HighByteBridgeTest, AKeyTableFileOfHighBytesLoadsByteForByte)
{
    const auto path = dir() / "table.bin";
    {
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < wire::KeyTable::kSize; ++i)
            out.put(static_cast<char>(0x80 + i % 0x80));
    }
    const auto load = wire::KeyTable::load(path.string());
    ASSERT_TRUE(load) << load.error;
    for (std::size_t i = 0; i < wire::KeyTable::kSize; ++i)
        EXPECT_EQ((*load.table)[i], 0x80 + i % 0x80) << i;
}
