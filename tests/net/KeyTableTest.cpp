// The scramble table as a setting: loading, the errors a player's install can hit, generating a
// fresh one, and the scramble itself on the login texts.

#include "NetFixture.hpp"

#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "wire/KeyTable.hpp"
#include "wire/Xor.hpp"

#include <fstream>
#include <sys/stat.h>

namespace {

// 13 is odd, so the first 256 values all differ and an index that is off by one shows up at once.
// Byte 0 is 0x5A; byte 1 is 0x5A ^ 0x0D = 0x57.
std::array<unsigned char, wire::KeyTable::kSize> patternBytes()
{
    std::array<unsigned char, wire::KeyTable::kSize> b{};
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>(0x5A ^ (i * 13));
    return b;
}

// A size of 0 still creates the file, which makes an empty table a different case from a missing
// one.
void writeFile(const std::filesystem::path& p, std::size_t size, unsigned char fill = 0x42)
{
    std::ofstream out(p, std::ios::binary);
    std::vector<char> bytes(size, static_cast<char>(fill));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// The tests on this class work on files and settings alone, so they take the plain fixture without
// a bridge.
class KeyTableTest : public NetTest {};

TEST_F(KeyTableTest, MissingFileIsAnErrorNamingTheFile)
{
    // The folder was created empty for this test, so the file can't exist.
    auto path = (dir() / "nope.bin").string();
    auto load = wire::KeyTable::load(path);
    EXPECT_FALSE(load);
    EXPECT_NE(load.error.find(path), std::string::npos);
    EXPECT_NE(load.error.find("missing"), std::string::npos);

    EXPECT_FALSE(wire::KeyTable::load(""));
    EXPECT_FALSE(wire::KeyTable::load(dir().string()));   // a folder is not a table
}

TEST_F(KeyTableTest, WronglySizedFilesAreRefused)
{
    // 319 and 321 are one byte off on either side, and 640 is exactly two tables: a longer file is
    // refused, not read up to its first 320 bytes.
    for (std::size_t size : {0u, 1u, 319u, 321u, 640u}) {
        auto path = dir() / ("table-" + std::to_string(size));
        writeFile(path, size);
        auto load = wire::KeyTable::load(path.string());
        EXPECT_FALSE(load) << size;
        EXPECT_NE(load.error.find(std::to_string(size) + " bytes, expected 320"), std::string::npos) << load.error;
    }
}

TEST_F(KeyTableTest, ExactSizeLoadsItsBytes)
{
    auto bytes = patternBytes();
    auto path = dir() / "table.bin";
    {
        // The inner block closes the stream, so the bytes are on disk before load opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto load = wire::KeyTable::load(path.string());
    ASSERT_TRUE(load) << load.error;
    EXPECT_EQ(*load.table, wire::KeyTable(bytes));
    EXPECT_TRUE(load.error.empty());
}

TEST_F(KeyTableTest, GenerateWritesAPrivateTableFromTheSuppliedSource)
{
    // The folder "sub" does not exist yet; generate has to create it.
    auto path = (dir() / "sub" / "keytable.bin").string();
    int calls = 0;
    auto error = wire::KeyTable::generate(path, [&](unsigned char* out, std::size_t n) {
        ++calls;
        // A failed ASSERT returns from this lambda only, not from the test, so a wrong size would
        // also show up in the checks that follow.
        ASSERT_EQ(n, 320u);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>(i * 3 + 1);
    });
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(calls, 1);
    auto load = wire::KeyTable::load(path);
    ASSERT_TRUE(load) << load.error;
    for (std::size_t i = 0; i < 320; ++i)
        ASSERT_EQ((*load.table)[i], static_cast<unsigned char>(i * 3 + 1)) << i;

    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask keeps just the permission bits. 0600 means the owner may read and write, and nobody
    // else has access.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second generate replaces the table as a whole.
    ASSERT_TRUE(wire::KeyTable::generate(path, [](unsigned char* out, std::size_t n) { std::memset(out, 9, n); }).empty());
    EXPECT_EQ((*wire::KeyTable::load(path).table)[17], 9);
    // Nothing is left behind next to it.
    std::size_t files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir() / "sub"))
        ++files;
    // A temporary file forgotten by either generate would be counted here as a second entry.
    EXPECT_EQ(files, 1u);

    // Without a source of bytes generate returns an error text instead of calling the empty
    // function.
    EXPECT_FALSE(wire::KeyTable::generate(path, nullptr).empty());
}

TEST_F(KeyTableTest, ConfiguredRelativePathResolvesAgainstTheDataFolder)
{
    AppConfig config;
    config.keyTableFile = "keys/table.bin";
    EXPECT_EQ(config.keyTablePath(), nv::Paths::dataPath("keys/table.bin"));
    config.keyTableFile = "/etc/novaren/table.bin";
    // An absolute path is used as it stands, without the data folder in front.
    EXPECT_EQ(config.keyTablePath(), "/etc/novaren/table.bin");
}

// The scrambler on a bridge with the scripted Java side.
class ScrambleTest : public BridgeTest {
protected:
    // Built from the same bytes as patternBytes, so the tests can work out each expected byte as
    // plain ^ table[i].
    wire::KeyTable table{patternBytes()};
};

TEST_F(ScrambleTest, FourLetterIdIsEightScrambledBytesInAZeroField)
{
    XOREncrypt scrambler(*bridge, table);
    unsigned char field[20];
    // The 0xCC fill proves that the bytes after the text are written as zeros and weren't zero to
    // begin with.
    std::memset(field, 0xCC, sizeof field);
    EXPECT_EQ(writeScrambledField(scrambler, field, sizeof field, "abcd"), 8u);
    const unsigned char plain[8] = {'a', 0, 'b', 0, 'c', 0, 'd', 0};
    // For example, 'a' is 0x61 and table[0] is 0x5A, so field[0] becomes 0x3B.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(field[i], plain[i] ^ table[i]) << i;
    // The rest of the field holds plain zeros. DoXOR differs: it scrambles the padding it adds, as
    // the next test shows.
    for (std::size_t i = 8; i < 20; ++i)
        EXPECT_EQ(field[i], 0) << i;
}

TEST_F(ScrambleTest, DoXorCoversTwiceTheUtf8LengthAndWrapsTheTable)
{
    XOREncrypt scrambler(*bridge, table);
    // Korean: 3 UTF-8 bytes, 2 UTF-16 bytes per letter, so the tail is scrambled zeros.
    std::string text = "\xEC\x84\xA0\xEC\x9E\xA5";   // 선장
    // The two letters are 6 UTF-8 bytes, so 12 bytes are asked for, but their UTF-16 form has just
    // 4. Bytes 4 to 11 are zeros scrambled with table[4] to table[11].
    auto out = scrambler.DoXOR(text, 2 * text.size());
    ASSERT_EQ(out.size(), 12u);
    auto plain = utf16(text);
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], (i < plain.size() ? plain[i] : 0) ^ table[i]) << i;

    // Past 320 bytes the table starts over.
    std::string longText(200, 'x');
    auto longOut = scrambler.DoXOR(longText, 400);
    ASSERT_EQ(longOut.size(), 400u);
    // 330 - 320 = 10, so the table is at index 10 again. Even offsets hold the low byte of a unit,
    // odd ones the high byte, which is zero for 'x'.
    EXPECT_EQ(longOut[330], 'x' ^ table[10]);   // low byte of an 'x' unit
    EXPECT_EQ(longOut[331], 0 ^ table[11]);

    // Scrambling twice gives the plain encoding back.
    wire::xorWithTable(longOut.data(), longOut.size(), table);
    EXPECT_EQ(longOut, utf16(longText));
}

TEST_F(ScrambleTest, NoTableOrFailedEncodingScramblesNothing)
{
    XOREncrypt withoutTable(*bridge);
    EXPECT_FALSE(withoutTable.hasKeyTable());
    EXPECT_TRUE(withoutTable.DoXOR("abcd", 8).empty());
    unsigned char field[20];
    std::memset(field, 0xCC, sizeof field);
    // A return of 0 tells the caller that nothing was written, yet the field is still cleared:
    // none of the 0xCC bytes remain.
    EXPECT_EQ(writeScrambledField(withoutTable, field, sizeof field, "abcd"), 0u);
    EXPECT_TRUE(std::all_of(field, field + 20, [](unsigned char b) { return b == 0; }));

    XOREncrypt scrambler(*bridge, table);
    // The method goes missing after the scrambler was built, so the failure has to be noticed
    // during the call itself. Having a table doesn't help when there is no encoded text.
    side->setMissing(ScriptedJavaSide::Method::UtfEncoding);
    EXPECT_TRUE(scrambler.DoXOR("abcd", 8).empty());
}

TEST_F(ScrambleTest, ConfiguredTableLoadsAndItsBytesNeverReachTheLog)
{
    AppConfig::instance().keyTableFile = "table.bin";
    XOREncrypt scrambler(*bridge);
    // useTable hands back the error of the load it was given; an empty string means the table was
    // taken.
    std::string error = scrambler.useTable(AppConfig::instance().loadKeyTable());
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_TRUE(logged(nv::Paths::dataPath("table.bin")));
    EXPECT_FALSE(scrambler.hasKeyTable());

    auto bytes = patternBytes();
    {
        // Written where the relative setting resolves to, so the same configuration that failed
        // above now loads.
        std::ofstream out(nv::Paths::dataPath("table.bin"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(scrambler.useTable(AppConfig::instance().loadKeyTable()).empty());
    ASSERT_TRUE(scrambler.hasKeyTable());
    EXPECT_EQ(*scrambler.uiKeyTable, table);
    // Run once so that whatever scrambling logs is part of the lines searched below.
    scrambler.DoXOR("abcd", 8);

    // No line carries a run of the table's bytes, in raw or hex form.
    std::string raw(reinterpret_cast<const char*>(bytes.data()), 8);
    // Eight bytes make 16 hex digits, plus the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5], bytes[6], bytes[7]);
    for (const auto& line : logLines()) {
        EXPECT_EQ(line.find(raw), std::string::npos) << line;
        EXPECT_EQ(line.find(hex), std::string::npos) << line;
    }
}
