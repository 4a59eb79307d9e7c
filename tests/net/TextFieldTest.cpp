// Text fields of bodies through the bridge's conversions: the 2 x UTF-8 length copy rule, the
// cut at the field, conversion failures, and reading with the trailing-blank rule.

#include "NetFixture.hpp"

#include "net/TextField.hpp"

class TextFieldTest : public BridgeTest {};

TEST_F(TextFieldTest, WritingCopiesTwiceTheUtf8LengthOfTheEncodingBuffer)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t field;
        std::size_t written;
    } cases[] = {
        {"ascii is exactly its UTF-16", "pilot", 20, 10},
        {"ascii cut at the field", "abcdefghijklmnop", 20, 20},
        // 3 letters: 9 UTF-8 bytes -> 18 bytes copied: 6 of UTF-16, then zeros from the buffer.
        {"korean copies zeros after the text", "\xEC\x84\xA0\xEC\x9E\xA5\xEB\x8B\x98", 20, 18},
        {"korean cut at the field", "\xEC\x84\xA0\xEC\x9E\xA5\xEB\x8B\x98\xEC\x84\xA0", 20, 20},
        {"empty", "", 20, 0},
    };
    for (const auto& c : cases) {
        // Four bytes longer than the 20 that each case passes as the field size, so bytes 20 to 23
        // are a guard. The 0xCC fill also proves the zeroing: a byte the call left alone would
        // read 0xCC, not 0.
        unsigned char field[24];
        std::memset(field, 0xCC, sizeof field);
        EXPECT_EQ(writeTextField(*bridge, field, c.field, c.text), c.written) << c.what;
        auto plain = utf16(c.text);
        for (std::size_t i = 0; i < c.field; ++i) {
            // Text bytes are expected only where both limits allow. The three Korean letters give
            // 6 bytes of UTF-16 and a count of 18: bytes 0 to 5 are text, 6 to 17 are zeros within
            // the count, and 18 and 19 are zeros beyond it.
            unsigned char expected = i < c.written && i < plain.size() ? plain[i] : 0;
            EXPECT_EQ(field[i], expected) << c.what << " byte " << i;
        }
        for (std::size_t i = c.field; i < sizeof field; ++i)
            EXPECT_EQ(field[i], 0xCC) << c.what << ": wrote past the field at " << i;
    }
}

TEST_F(TextFieldTest, CutNeverSplitsASurrogatePair)
{
    // 9 letters then U+1F600: the pair would occupy bytes 18..21 of a 20-byte field.
    unsigned char field[20];
    // The UTF-8 length is 13, so twice that is 26 and the field is the limit, not the copy rule. A
    // plain cut at 20 would keep the first half of the pair in bytes 18 and 19; the count drops to
    // 18 and both bytes must be zero.
    std::string text = "abcdefghi\xF0\x9F\x98\x80";
    EXPECT_EQ(writeTextField(*bridge, field, sizeof field, text), 18u);
    EXPECT_EQ(field[18], 0);
    EXPECT_EQ(field[19], 0);
    EXPECT_EQ(readTextField(*bridge, wire::PacketReader(field, sizeof field), 0, 20), "abcdefghi");
}

TEST_F(TextFieldTest, BodyFieldsStayInsideFieldAndBody)
{
    // 40 bytes of text and one number right behind it. The 50 letters need 100 bytes, so the 77 at
    // offset 40 survives only if the cut at the field holds. It has to be checked before the next
    // write, which puts "xy" over it.
    wire::BodyWriter body(44);
    body.i32(40, 77);
    EXPECT_EQ(writeTextField(*bridge, body, 0, 40, std::string(50, 'm')), 40u);
    EXPECT_EQ(HVUtil::reverseByte4ToInt(body.data(), 40), 77);
    EXPECT_EQ(writeTextField(*bridge, body, 40, 40, "xyz"), 4u);   // the body ends 4 bytes in
    EXPECT_EQ(writeTextField(*bridge, body, 44, 40, "xyz"), 0u);
}

TEST_F(TextFieldTest, FailedConversionLeavesAZeroField)
{
    side->setMissing(ScriptedJavaSide::Method::UtfEncoding);
    unsigned char field[20];
    std::memset(field, 0xCC, sizeof field);
    EXPECT_EQ(writeTextField(*bridge, field, sizeof field, "abc"), 0u);
    EXPECT_TRUE(std::all_of(field, field + 20, [](unsigned char b) { return b == 0; }));

    // Here the bytes are valid text, so the empty result can only come from the failed conversion.
    side->setMissing(ScriptedJavaSide::Method::UtfDecoding);
    auto bytes = utf16("abc");
    EXPECT_EQ(readTextField(*bridge, wire::PacketReader(bytes.data(), bytes.size()), 0, 6), "");
}

TEST_F(TextFieldTest, ReadingDecodesTheWholeFieldWithZerosPastWhatArrived)
{
    auto bytes = utf16("Captain Kim");
    // The 11 letters take 22 bytes and zeros fill the other 18.
    bytes.resize(40, 0);
    // Only 10 bytes of a 20-byte field arrived.
    wire::PacketReader r(bytes.data(), 10);
    EXPECT_EQ(readTextField(*bridge, r, 0, 20), "Capta");
    wire::PacketReader whole(bytes.data(), bytes.size());
    EXPECT_EQ(readTextField(*bridge, whole, 0, 40), "Captain Kim");
    EXPECT_EQ(readTextField(*bridge, whole, 100, 20), "");
}

TEST_F(TextFieldTest, TrimmingRemovesTrailingBlanksUnlessAllAreBlank)
{
    // Space, tab, vertical tab and newline count as blanks, but a carriage return does not, so it
    // stays and ends the trimming. Leading and inner blanks are kept.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"name  ", "name"}, {"name\t\v\n ", "name"}, {"  name", "  name"}, {"a b ", "a b"},
        {"   ", "   "}, {"", ""}, {"name\r", "name\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimTrailingBlanks(c.in), c.out) << '"' << c.in << '"';
        auto bytes = utf16(c.in);
        bytes.resize(40, 0);
        // The same pairs through a zero-filled field: the zeros have to be gone before the
        // trimming, or the blanks would not be at the end.
        EXPECT_EQ(readTextField(*bridge, wire::PacketReader(bytes.data(), bytes.size()), 0, 40, TextTrim::Trailing), c.out);
    }
}
