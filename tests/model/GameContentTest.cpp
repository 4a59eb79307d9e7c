/*
 * Checks the loading of the two content tables, card names and shouts, and the lookups made on
 * them. The same parsing is reached in three ways: from the shipped folder, from texts passed in
 * directly, and through the shared instance that loads itself on first use. Bad input is expected
 * to leave a usable table and a log line or problem entry, so many tests capture the log alongside
 * the result. The shared instance and the asset folder are process-wide, and the tests that touch
 * them use a fixture that puts them back.
 */
#include "model/GameContent.hpp"
#include "platform/Content.hpp"
#include "platform/Log.hpp"
#include "platform/Paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Built from the source directory, so the shipped files are found from any working directory.
const std::string kAssets = std::string(NOVAREN_SOURCE_DIR) + "/assets";

// Collects log lines for the life of the object.
struct LogCapture {
    std::vector<std::string> lines;
    // The sink that was active before, kept so that the destructor can put it back.
    nv::LogSink previous;
    // The sink holds a pointer to this object, so a capture must stay where it was created and
    // must not be copied. Captures that overlap have to end in reverse order, which block scope
    // ensures.
    LogCapture() { previous = nv::setLogSink([this](const std::string& l) { lines.push_back(l); }); }
    ~LogCapture() { nv::setLogSink(previous); }
    // Looks for a part of a line, so the tests depend on the file name or key in a message and not
    // on its full wording.
    bool mentions(const std::string& part) const
    {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// The shipped files must load without a single log line, so a damaged entry fails here even if the
// names checked below are intact.
TEST(CardNames, ShippedTableIsCompleteAndHasTheFixedNames)
{
    LogCapture log;
    GameContent content = GameContent::loadFromDirectory(kAssets);
    // The streamed text is evaluated only when the check fails, and then the list has at least one
    // line, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    const CardNameTable& names = content.cardNames;
    ASSERT_TRUE(names.loaded());

    const struct { int character; const char* name; } fixed[] = {
        {1, "샤브리"}, {2, "샐리"}, {16, "셀나"}, {33, "쉐에이"}, {100, "베이더"}, {101, "피콜론"},
        {0, "한도르"}, {51, "한도르"}, {99, "한도르"}, {102, "한도르"}, {-1, "한도르"},
    };
    for (auto [character, name] : fixed)
        EXPECT_EQ(names.displayName(character), name) << character;

    // Every character has its own name, none of them the fallback.
    std::set<std::string> seen;
    // Goes through slots instead of character numbers, because the numbers have a gap between 50
    // and 100.
    for (int slot = 0; slot < CardNameTable::kCount; ++slot) {
        std::string n = names.displayName(CardNameTable::characterAt(slot));
        EXPECT_NE(n, "한도르") << CardNameTable::characterAt(slot);
        // insert() reports false in second when the name was already there, which catches two
        // characters with one name.
        EXPECT_TRUE(seen.insert(n).second) << "duplicate " << n;
    }
}

// Display and search names come from the same file but are separate lists. Slot 15 holds character
// 16 and slot 32 holds character 33, since the slot is one less than the number up to 50.
TEST(CardNames, SearchTableDiffersInExactlyTwoNames)
{
    GameContent content = GameContent::loadFromDirectory(kAssets);
    const auto search = content.cardNames.searchNames();
    std::vector<int> differing;
    for (int slot = 0; slot < CardNameTable::kCount; ++slot) {
        int character = CardNameTable::characterAt(slot);
        if (search[static_cast<std::size_t>(slot)] != content.cardNames.displayName(character))
            differing.push_back(character);
    }
    EXPECT_EQ(differing, (std::vector<int>{16, 33}));
    EXPECT_EQ(search[15], "세레나");
    EXPECT_EQ(search[32], "쉬에이");
}

TEST(CardNames, ReverseLookup)
{
    GameContent content = GameContent::loadFromDirectory(kAssets);
    const auto search = content.cardNames.searchNames();
    const struct { const char* name; int character; } cases[] = {
        {"샤브리", 1}, {"샐리", 2}, {"세레나", 16}, {"쉬에이", 33}, {"베이더", 100}, {"피콜론", 101},
        {"셀나", -1}, {"쉐에이", -1},                 // the display spellings are not searchable
        {"피콜론 ", -1}, {" 샤브리", -1},              // no trimming: exact match only
        {"", -1}, {"한도르", -1}, {"샤", -1},
    };
    for (auto [name, character] : cases)
        EXPECT_EQ(CardNameTable::findCharacter(search, name), character) << "'" << name << "'";

    // The first match wins when two slots carry the same name.
    auto twice = search;
    // Slot 40 belongs to character 41, while the same name already stands in slot 1. The search
    // runs from the front and returns character 2.
    twice[40] = "샐리";
    EXPECT_EQ(CardNameTable::findCharacter(twice, "샐리"), 2);
}

// Characters 1 to 50 take slots 0 to 49, and 100 and 101 follow in 50 and 51. Other numbers have
// no slot and give -1, and characterAt() answers -1 for a slot outside 0 to 51.
TEST(CardNames, SlotsOfCharacterNumbers)
{
    const struct { int character, slot; } cases[] = {
        {1, 0}, {50, 49}, {100, 50}, {101, 51}, {0, -1}, {51, -1}, {99, -1}, {102, -1},
    };
    for (auto [character, slot] : cases) {
        EXPECT_EQ(CardNameTable::slotOf(character), slot) << character;
        // The way back is checked just for real slots, as -1 does not say which number was asked
        // for.
        if (slot >= 0) {
            EXPECT_EQ(CardNameTable::characterAt(slot), character);
        }
    }
    EXPECT_EQ(CardNameTable::characterAt(52), -1);
    EXPECT_EQ(CardNameTable::characterAt(-1), -1);
}

TEST(CardNames, MissingOrDamagedFileFallsBackAndIsLogged)
{
    // Four kinds of failure: no file, JSON cut off in the middle, a root that is not an object,
    // and an object without names.
    const std::optional<std::string> texts[] = {std::nullopt, std::string("{\"names\": [1, 2"), std::string("[]"),
                                                std::string("{\"fallback\": \"x\"}")};
    for (const auto& text : texts) {
        LogCapture log;
        // The shouts text is well formed, so the damage is limited to the card names.
        GameContent content = GameContent::fromTexts(text, std::string("{\"male\": [], \"female\": []}"));
        EXPECT_TRUE(log.mentions("card_names.json")) << text.value_or("(missing)");
        EXPECT_FALSE(content.cardNames.loaded());
        EXPECT_EQ(content.cardNames.displayName(1), "한도르");
        EXPECT_EQ(content.cardNames.displayName(101), "한도르");
        // Nothing is searchable: not even the empty text or the fallback name finds a character.
        const auto search = content.cardNames.searchNames();
        // Slots without a name must not match an empty search text, or a blank input would find
        // the first unnamed character.
        EXPECT_EQ(CardNameTable::findCharacter(search, ""), -1);
        EXPECT_EQ(CardNameTable::findCharacter(search, "한도르"), -1);
    }
}

// One bad entry must not cost the whole table. The rows cover a value of the wrong type, a key
// that is no number, numbers without a slot, a key with a trailing blank and an empty name.
TEST(CardNames, BadEntriesAreSkippedAndTheRestKept)
{
    std::vector<std::string> problems;
    auto table = CardNameTable::parse(R"({
        "fallback": "무명",
        "names": { "1": "하나", "2": 7, "abc": "x", "0": "영", "102": "x", "5 ": "x", "3": "" },
        "searchNames": { "1": "하나둘", "77": "x" }
    })", &problems);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->displayName(1), "하나");
    // A rejected name gives the fallback from the file, not the built-in one.
    EXPECT_EQ(table->displayName(2), "무명");
    EXPECT_EQ(table->displayName(3), "무명");
    EXPECT_EQ(table->displayName(0), "무명");
    const auto search = table->searchNames();
    // A search name replaces the display name in the lookup, so character 1 is found by the new
    // spelling and no longer by the old one.
    EXPECT_EQ(CardNameTable::findCharacter(search, "하나둘"), 1);
    EXPECT_EQ(CardNameTable::findCharacter(search, "하나"), -1);
    auto reported = [&](const std::string& part) {
        for (const auto& p : problems)
            if (p.find(part) != std::string::npos)
                return true;
        return false;
    };
    // Each rejected entry must be named in some problem text. The last part lists the characters
    // left without a name and starts at 2, because character 1 has the only accepted one.
    for (const char* key : {"\"abc\"", "\"0\"", "\"102\"", "\"5 \"", "\"77\"", "of 2 ", "of 3 ",
                            "no name for characters 2, 3, 4, 5, 6,"})
        EXPECT_TRUE(reported(key)) << key;
}

// The draw is reduced modulo the length of the list, so any number picks a line. The lengths are
// checked first because the expected indexes below depend on 15 and 24.
TEST(Shouts, ShippedLinesAndTheDrawThatPicksOne)
{
    LogCapture log;
    GameContent content = GameContent::loadFromDirectory(kAssets);
    EXPECT_TRUE(log.lines.empty());
    const ShoutTable& shouts = content.shouts;
    ASSERT_EQ(shouts.maleLines().size(), 15u);
    ASSERT_EQ(shouts.femaleLines().size(), 24u);
    // Two of the 24 draws share one line.
    std::set<std::string> distinct(shouts.femaleLines().begin(), shouts.femaleLines().end());
    EXPECT_EQ(distinct.size(), 23u);
    EXPECT_EQ(std::set<std::string>(shouts.maleLines().begin(), shouts.maleLines().end()).size(), 15u);
    EXPECT_EQ(shouts.maleLines()[0], "자만하지마!");
    EXPECT_EQ(shouts.femaleLines()[0], "놀라게 해줄게~");

    EXPECT_EQ(shouts.line(1, 0), shouts.maleLines()[0]);
    EXPECT_EQ(shouts.line(1, 17), shouts.maleLines()[2]);      // 17 mod 15
    EXPECT_EQ(shouts.line(2, 25), shouts.femaleLines()[1]);    // 25 mod 24
    EXPECT_EQ(shouts.line(0, 23), shouts.femaleLines()[23]);   // any gender but 1 is the other list
    EXPECT_EQ(shouts.line(1, 2147483647L), shouts.maleLines()[2147483647L % 15]);
    // A negative draw wraps from the end. The plain % operator would give -1 here, which is no
    // valid index.
    EXPECT_EQ(shouts.line(1, -1), shouts.maleLines()[14]);
}

// Unlike names, shouts have no fallback text: without lines the result is an empty string for
// either gender.
TEST(Shouts, MissingOrDamagedFileMeansSilence)
{
    for (const std::optional<std::string>& text : {std::optional<std::string>{}, std::optional<std::string>{"nope"}}) {
        LogCapture log;
        GameContent content = GameContent::fromTexts(std::nullopt, text);
        EXPECT_TRUE(log.mentions("shouts.json"));
        EXPECT_EQ(content.shouts.line(1, 3), "");
        EXPECT_EQ(content.shouts.line(2, 3), "");
    }
    std::vector<std::string> problems;
    // The number is dropped and its neighbours close up, so indexes count accepted lines only.
    auto partial = ShoutTable::parse(R"({"male": ["가", 3, "나"]})", &problems);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->maleLines(), (std::vector<std::string>{"가", "나"}));
    // The list is empty, so the lookup must return before it takes a remainder by zero.
    EXPECT_EQ(partial->line(2, 0), "");
    EXPECT_EQ(problems.size(), 2u);   // the number and the missing list
}

// For tests that go through the shared instance. It is destroyed before each test so that the next
// call to shared() loads again, and the asset folder is restored afterwards.
class SharedContent : public ::testing::Test {
protected:
    void SetUp() override { GameContent::destroyInstance(); }
    void TearDown() override
    {
        GameContent::destroyInstance();
        nv::Paths::setAssetDir("assets");
        nv::Content::reset();
    }
};

TEST_F(SharedContent, LoadsFromTheAssetFolderOnFirstUse)
{
    // The folder has to be set before the first call to shared(), because that call does the
    // loading.
    nv::Paths::setAssetDir(kAssets);
    nv::Content::reset();
    EXPECT_EQ(GameContent::shared().cardNames.displayName(2), "샐리");
    EXPECT_EQ(GameContent::shared().shouts.maleLines().size(), 15u);
}

TEST_F(SharedContent, EmptyAssetFolderFallsBackAndInstallReplaces)
{
    // An existing but empty folder, so the files are missing while the path itself is valid.
    auto empty = std::filesystem::temp_directory_path() / "novaren-model-empty-assets";
    std::filesystem::create_directories(empty);
    nv::Paths::setAssetDir(empty.string());
    nv::Content::reset();
    {
        LogCapture log;
        // This first call triggers the load, so it has to happen while the capture is alive.
        EXPECT_EQ(GameContent::shared().cardNames.displayName(2), "한도르");
        EXPECT_TRUE(log.mentions("card_names.json"));
    }
    LogCapture quiet;   // the hand-made table below is incomplete on purpose
    GameContent mine = GameContent::fromTexts(std::string(R"({"names": {"2": "둘"}})"), std::nullopt);
    // Replaces an instance that is already loaded, so later calls to shared() see the new table
    // without a reload.
    GameContent::install(std::move(mine));
    EXPECT_EQ(GameContent::shared().cardNames.displayName(2), "둘");
    std::filesystem::remove_all(empty);
}

} // namespace
