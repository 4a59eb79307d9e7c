// The list readers of the settings reader: a list is taken whole or not at all, and a refused one
// leaves its field as it was, with the key and the rule in the report.

#include "config/TomlReader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The refused lists each break one rule. The out-of-range and mixed ones start with a valid item,
// so a reader that stored items as it went would leave a partial list behind and be caught.
const char* const kLists = R"(
ranges = [[1, 5], [7, 9]]
ranges_empty = []
ranges_reversed = [[1, 5], [9, 7]]
ranges_flat = [1, 2]
ints = [3, 4]
ints_empty = []
ints_out_of_range = [3, 400]
ints_mixed = [3, "x"]
texts = ["a", "b"]
texts_empty = []
texts_mixed = ["a", 1]
texts_short = ["a"]
not_a_list = 5
)";

} // namespace

TEST(TomlLists, AListIsTakenWholeOrLeavesItsFieldAsItWas)
{
    conf::Parsed parsed = conf::parse(kLists, "lists.toml");
    // Stops the test here on a parse error, because the section below reads from parsed.root.
    ASSERT_EQ(parsed.error, "");
    conf::Report report(conf::Report::Mode::ListAll);
    conf::Section s(&parsed.root, "", report);

    // The pair lies within the bounds 0..100 but in none of the lists, so a kept field can't be
    // mistaken for one that was cleared or filled.
    const std::vector<conf::IntRange> keptRanges{{42, 43}};
    struct RangeCase {
        const char* key;
        std::vector<conf::IntRange> want;
    } rangeCases[] = {
        {"ranges", {{1, 5}, {7, 9}}},
        {"ranges_empty", keptRanges},
        {"ranges_reversed", keptRanges},
        {"ranges_flat", keptRanges},
        {"not_a_list", keptRanges},
    };
    for (const auto& c : rangeCases) {
        // A fresh copy for each key, so a list accepted in one round can't affect the next.
        std::vector<conf::IntRange> v = keptRanges;
        s.ranges(c.key, v, 0, 100);
        EXPECT_EQ(v, c.want) << c.key;
    }

    const std::vector<int> keptInts{42};
    struct IntCase {
        const char* key;
        std::vector<int> want;
    } intCases[] = {
        {"ints", {3, 4}}, {"ints_empty", keptInts}, {"ints_out_of_range", keptInts}, {"ints_mixed", keptInts},
    };
    for (const auto& c : intCases) {
        std::vector<int> v = keptInts;
        s.integers(c.key, v, 0, 100);
        EXPECT_EQ(v, c.want) << c.key;
    }

    const std::vector<std::string> keptTexts{"kept"};
    struct TextCase {
        const char* key;
        // 0 asks for no particular count: "texts" passes with two items and "texts_empty" with
        // none. With 2, the single item of "texts_short" is refused.
        std::size_t exactCount;
        std::vector<std::string> want;
    } textCases[] = {
        {"texts", 0, {"a", "b"}},
        {"texts_empty", 0, {}},   // an empty list of texts is a value of its own
        {"texts_mixed", 0, keptTexts},
        {"texts_short", 2, keptTexts},
    };
    for (const auto& c : textCases) {
        std::vector<std::string> v = keptTexts;
        s.texts(c.key, v, c.exactCount);
        EXPECT_EQ(v, c.want) << c.key;
    }
    // Called once all three groups have been read and before the problems are collected. By then
    // every key of kLists has been asked for once.
    s.finish();

    std::vector<std::string> messages;
    for (const auto& p : report.problems())
        messages.push_back(p.message);
    // The order is that of the reads, not of the document: not_a_list is the last key in kLists
    // but is read with the ranges. Of 13 keys, the four accepted ones leave no message, which
    // gives these nine.
    const std::vector<std::string> want{
        "ranges_empty must be a non-empty list of [low, high] pairs within 0..100",
        "ranges_reversed must be a non-empty list of [low, high] pairs within 0..100",
        "ranges_flat must be a non-empty list of [low, high] pairs within 0..100",
        "not_a_list must be a non-empty list of [low, high] pairs within 0..100",
        "ints_empty must be a non-empty list of integers within 0..100",
        "ints_out_of_range must be a non-empty list of integers within 0..100",
        "ints_mixed must be a non-empty list of integers within 0..100",
        "texts_mixed must be a list of strings",
        "texts_short must hold exactly 2 strings",
    };
    EXPECT_EQ(messages, want);
}
