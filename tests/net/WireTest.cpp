// The byte-level pieces shared with the server: number order, the header layout, the command
// catalogue, bounds-checked reads and fixed-size body writes.

#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/HVUtil.hpp"
#include "wire/PackHeader.hpp"
#include "wire/PacketReader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

// Pins the wire format at byte level, from single numbers up to whole bodies. HVUtil turns numbers
// into bytes, the header places them in sixteen bytes, PacketReader reads within what arrived and
// BodyWriter writes within a fixed size. The tests share no state and can run in any order. Most
// of their inputs sit on a boundary: the last offset that fits, the first that does not, and
// offsets whose sum would wrap.
TEST(HVUtilTest, SixteenBitValueGoesLowByteFirst)
{
    // The value goes to offset 1, so the 0xEE bytes on either side reveal a write outside its two
    // bytes. 4660 is 0x1234, hence 34 then 12.
    unsigned char b[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    HVUtil::reverseIntToByte2(4660, b, 1);
    EXPECT_EQ(b[0], 0xEE);
    EXPECT_EQ(b[1], 0x34);
    EXPECT_EQ(b[2], 0x12);
    EXPECT_EQ(b[3], 0xEE);
    EXPECT_EQ(HVUtil::reverseByte2ToShort(b, 1), 4660);
}

TEST(HVUtilTest, IntegersAndFloatsAreLittleEndian)
{
    unsigned char b[8] = {};
    // The argument order differs from the two-byte call: here the buffer comes first, then the
    // value and the offset.
    HVUtil::reverseIntToByte4(b, -2, 0);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(HVUtil::reverseByte4ToInt(b, 0), -2);
    // 0.47 has no exact binary form, yet exact equality is right here because the float's bits
    // must come back unchanged.
    HVUtil::reverseFloatToByte4(b, 0.47f, 4);
    EXPECT_EQ(HVUtil::reverseByte4ToFloat(b, 4), 0.47f);
    // IEEE-754 0.5f = 0x3F000000.
    HVUtil::reverseFloatToByte4(b, 0.5f, 4);
    EXPECT_EQ(std::vector<unsigned char>(b + 4, b + 8), (std::vector<unsigned char>{0x00, 0x00, 0x00, 0x3F}));
}

TEST(PackHeaderTest, FieldsSitAtTheirPositions)
{
    _PACK_HEADER h;
    h.nId = 0x01020304;
    h.nLength = 180;
    h.nCommand = CMD_LOGIN;
    h.cVersion = wire::kProtocolVersion;
    h.cFlag = 1;
    h.nParam = -7;
    unsigned char b[16];
    // The fill is not zero, so a byte that encode failed to set would show up as 0xAA.
    std::memset(b, 0xAA, sizeof b);
    h.encode(b);
    // Id in bytes 0 to 3, length in 4 to 7, command in 8 and 9, version in 10, flag in 11 and
    // parameter in 12 to 15. -7 is 0xFFFFFFF9, so F9 comes first.
    const std::vector<unsigned char> expected{0x04, 0x03, 0x02, 0x01, 180, 0, 0, 0, 1, 0, 11, 1, 0xF9, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<unsigned char>(b, b + 16), expected);

    auto back = _PACK_HEADER::decode(b, sizeof b);
    EXPECT_EQ(back.nId, h.nId);
    EXPECT_EQ(back.nLength, 180);
    EXPECT_EQ(back.nCommand, CMD_LOGIN);
    EXPECT_EQ(back.cVersion, 11);
    EXPECT_EQ(back.cFlag, 1);
    EXPECT_EQ(back.nParam, -7);
}

TEST(PackHeaderTest, ShortHeaderDecodesMissingFieldsAsZero)
{
    // Ten bytes end right after the command, so the version and the parameter have nothing to
    // read.
    const unsigned char b[10] = {1, 0, 0, 0, 5, 0, 0, 0, 80, 0};
    auto h = _PACK_HEADER::decode(b, sizeof b);
    EXPECT_EQ(h.nId, 1);
    EXPECT_EQ(h.nLength, 5);
    EXPECT_EQ(h.nCommand, 80);
    EXPECT_EQ(h.cVersion, 0);
    EXPECT_EQ(h.nParam, 0);
}

TEST(PackHeaderTest, BodyLengthLimits)
{
    EXPECT_EQ(wire::kReceiveBufferSize, 57344u);
    EXPECT_TRUE(wire::bodyLengthFits(0));
    // The 16 bytes of the header count against the same buffer: a body of 57328 bytes still fits
    // and one of 57329 does not.
    EXPECT_TRUE(wire::bodyLengthFits(57344 - 16));
    EXPECT_FALSE(wire::bodyLengthFits(57344 - 15));
    EXPECT_FALSE(wire::bodyLengthFits(-1));
}

TEST(CommandsTest, CatalogueNamesAndCodes)
{
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {1, "CMD_LOGIN"}, {4, "CMD_PUSH_KEY"}, {17, "CMD_ACCOUNT_GET_EXP"}, {28, "CMD_JOIN"},
        {48, "CMD_GAME_CONSTANTS"}, {65, "CMD_AUCTION_CANCEL"}, {81, "CMD_REPAIR_TICK"},
        {0, "CMD_UNKNOWN"}, {12, "CMD_UNKNOWN"}, {63, "CMD_UNKNOWN"}, {-1, "CMD_UNKNOWN"},
    };
    // The names are compared as text, not as pointers. Codes in the gaps, such as 12 and 63, must
    // give the unknown name just as negative ones do.
    for (const auto& c : cases)
        EXPECT_STREQ(wire::commandName(c.code), c.name) << c.code;

    auto all = wire::allCommands();
    // A new command changes this count and also needs its row in the full table of the next test.
    EXPECT_EQ(all.size(), 54u);
    // A set drops duplicates, so equal sizes prove that no code is listed twice.
    std::set<int16_t> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size());
    for (int16_t code : all) {
        EXPECT_TRUE(wire::isKnownCommand(code));
        EXPECT_STRNE(wire::commandName(code), "CMD_UNKNOWN");
    }
}

TEST(CommandsTest, EveryCodeOfTheCatalogue)
{
    const struct { int code; const char* name; } catalogue[] = {
        {1, "CMD_LOGIN"}, {2, "CMD_CAPTAIN_CREATE"}, {3, "CMD_NOTICE"},
        {4, "CMD_PUSH_KEY"}, {10, "CMD_STARTER_CARDS"}, {11, "CMD_CARD_LIST"},
        {13, "CMD_BATTLE_START"}, {14, "CMD_BATTLE_RESULT"}, {15, "CMD_CARD_EXP"},
        {16, "CMD_CARD_LEVELUP"}, {17, "CMD_ACCOUNT_GET_EXP"}, {18, "CMD_ACCOUNT_LEVELUP"},
        {19, "CMD_CARD_FLIP"}, {21, "CMD_SHIP_CHANGE"}, {22, "CMD_SHIP_SELL_PRICE"},
        {23, "CMD_SHIP_SELL"}, {24, "CMD_SHIP_UPGRADE"}, {25, "CMD_CREW_CHANGE"},
        {26, "CMD_CREW_SELL_PRICE"}, {27, "CMD_NAME_CHECK"}, {28, "CMD_JOIN"},
        {30, "CMD_STARTER_SHIP"}, {31, "CMD_SHIP_LIST"}, {32, "CMD_CREW_SELL"},
        {33, "CMD_REPAIR_NOW"}, {34, "CMD_ENCHANT_PRICE"}, {35, "CMD_MOVEUP"},
        {36, "CMD_POSITION_CHANGE"}, {37, "CMD_LEAGUE_RANK"}, {38, "CMD_ENCHANT_LEVELUP"},
        {39, "CMD_ENCHANT"}, {40, "CMD_DRAW"}, {41, "CMD_BUY_GOLD"},
        {44, "CMD_BUY_COST_MAX"}, {45, "CMD_BUY_FUEL_CAN"}, {47, "CMD_USE_FUEL_CAN"},
        {48, "CMD_GAME_CONSTANTS"}, {49, "CMD_FUEL_TIMER"}, {50, "CMD_SHOP_LIST"},
        {51, "CMD_FUEL_TICK"}, {53, "CMD_GIFT_CHECK"}, {54, "CMD_GIFT_ACCEPT"},
        {55, "CMD_GIFT_CARD"}, {56, "CMD_GIFT_SHIP"}, {57, "CMD_AUCTION_LIST"},
        {58, "CMD_AUCTION_BUY"}, {59, "CMD_AUCTION_REGISTER"}, {60, "CMD_AUCTION_MY_LIST"},
        {61, "CMD_AUCTION_RECEIVE"}, {62, "CMD_AUCTION_PROCEEDS"}, {64, "CMD_AUCTION_DETAIL"},
        {65, "CMD_AUCTION_CANCEL"}, {80, "CMD_STATUS"}, {81, "CMD_REPAIR_TICK"},
    };
    // The codes are gathered in table order and compared as a sequence, so a missing, extra or
    // misplaced code fails. Rows must therefore stay in ascending order.
    std::vector<int16_t> codes;
    for (const auto& c : catalogue) {
        EXPECT_STREQ(wire::commandName(c.code), c.name) << c.code;
        codes.push_back(static_cast<int16_t>(c.code));
    }
    const auto all = wire::allCommands();
    EXPECT_EQ(std::vector<int16_t>(all.begin(), all.end()), codes) << "the catalogue, in code order";
}

TEST(PacketReaderTest, FitCountClampsToWhatArrived)
{
    // Two records of 140 bytes fit into 300. From offset 21 only 279 bytes are left, one short of
    // two records, so the count drops to 1.
    std::vector<unsigned char> bytes(300);
    wire::PacketReader r(bytes.data(), bytes.size());
    struct Case {
        std::size_t offset, record;
        // The claim is signed and 64 bits wide, so it can be negative or far beyond the buffer;
        // both must end in a count that is within the data.
        int64_t claimed;
        std::size_t expected;
    } cases[] = {
        {0, 140, 2, 2},         // exactly what arrived
        {0, 140, 5, 2},         // claims more than arrived
        {12, 140, 3, 2},        // records after a prefix
        {21, 140, 3, 1},        // the second record is one byte short
        {0, 140, 0, 0},
        {0, 140, -3, 0},        // a negative count from a header
        {300, 4, 1, 0},         // offset at the end
        {400, 4, 1, 0},         // offset past the end
        {0, 0, 9, 0},           // no record size
        {0, 1, 1'000'000'000'000, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.fitCount(c.offset, c.record, c.claimed), c.expected)
            << "offset " << c.offset << " record " << c.record << " claimed " << c.claimed;
}

TEST(PacketReaderTest, ReadsPastTheEndGiveZerosAndMarkShort)
{
    const unsigned char bytes[6] = {1, 0, 0, 0, 0x78, 0x56};
    wire::PacketReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.i32(0), 1);
    // This has to be asked before the next read, which runs past the end and sets the mark.
    EXPECT_FALSE(r.wasShort());
    EXPECT_EQ(r.i32(4), 0x5678);   // two bytes arrived, two read as zero
    EXPECT_TRUE(r.wasShort());
    EXPECT_EQ(r.i32(100), 0);
}

TEST(BodyWriterTest, NumbersOutsideTheBodyAreRefused)
{
    wire::BodyWriter body(8);
    // 4 + 4 is exactly the body size, the last offset where a number fits.
    EXPECT_TRUE(body.i32(4, 0x11223344));
    EXPECT_FALSE(body.i32(5, 1));
    EXPECT_FALSE(body.i32(8, 1));
    // SIZE_MAX - 1 plus 4 wraps to 2, which a check by plain addition would take for a position
    // inside the body.
    EXPECT_FALSE(body.i32(SIZE_MAX - 1, 1));
    // A refused number leaves no part of itself behind: the one tried at offset 5 would have shown
    // in byte 5.
    EXPECT_EQ(body.bytes(), (std::vector<unsigned char>{0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
}

TEST(BodyWriterTest, TextIsCutAtTheFieldOnAWholeUnit)
{
    // U+1F600 is a surrogate pair (4 bytes); 가 is one unit.
    struct Case {
        const char* what;
        std::string text;
        // Field and written sizes are in bytes. Nine letters take 18 of 20, and a pair needs 4, so
        // it is dropped whole and 18 are written; after eight letters, 16 + 4 fills the field.
        std::size_t field;
        std::size_t written;
    } cases[] = {
        {"fits", "abc", 20, 6},
        {"exactly fills", "abcdefghij", 20, 20},
        {"longer than the field", "abcdefghijk", 20, 20},
        {"odd field size", "abc", 5, 4},
        {"pair would straddle the end", "abcdefghi\xF0\x9F\x98\x80", 20, 18},
        {"pair fits exactly", "abcdefgh\xF0\x9F\x98\x80", 20, 20},
        {"korean", "\xEA\xB0\x80\xEA\xB0\x80", 2, 2},
    };
    for (const auto& c : cases) {
        // Four bytes follow the field to hold a guard number, which a text running over its field
        // would damage.
        wire::BodyWriter body(c.field + 4);
        body.i32(c.field, 0x7F7F7F7F);   // the next field must stay untouched
        auto encoded = wire::utf8ToUtf16le(c.text);
        EXPECT_EQ(body.text(0, c.field, encoded), c.written) << c.what;
        EXPECT_TRUE(std::equal(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(c.written), body.data()))
            << c.what;
        // What the text does not use must be zero, including the odd last byte of a 5-byte field.
        for (std::size_t i = c.written; i < c.field; ++i)
            EXPECT_EQ(body.data()[i], 0) << c.what << " byte " << i;
        EXPECT_EQ(HVUtil::reverseByte4ToInt(body.data(), static_cast<int>(c.field)), 0x7F7F7F7F) << c.what;
    }
}

TEST(BodyWriterTest, FieldsAreCutAtTheBodyEnd)
{
    wire::BodyWriter body(10);
    auto encoded = wire::utf8ToUtf16le("abcdefgh");
    // Ten minus six leaves four bytes, room for two letters, although the field itself claims 20.
    EXPECT_EQ(body.text(6, 20, encoded), 4u);
    EXPECT_EQ(body.text(10, 20, encoded), 0u);
    // Here the offset lies beyond the end, where body size minus offset would wrap to a huge room
    // if it were not tested first.
    EXPECT_EQ(body.text(50, 20, encoded), 0u);
    const unsigned char raw[6] = {1, 2, 3, 4, 5, 6};
    // Only the first two source bytes fit at 8 and 9, so byte 9 holds the second one.
    EXPECT_EQ(body.raw(8, 6, raw, sizeof raw), 2u);
    EXPECT_EQ(body.data()[9], 2);
}
