#include "platform/Content.hpp"
#include "platform/Log.hpp"
#include "platform/Paths.hpp"

#include "PngFixture.hpp"
#include "ScratchDir.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the switch, since TearDown has to put this process-wide path back.
        m_previousAssets = nv::Paths::assetDir();
        nv::Paths::setAssetDir(assets.path());
        // Must follow the folder change, or answers from the old folder could remain. Tests write
        // their files after this point, so the size table has to be loaded on first use.
        nv::Content::reset();
        m_previousSink = nv::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override
    {
        // The installed sink captures this fixture, so it has to go before the fixture is
        // destroyed.
        nv::setLogSink(m_previousSink);
        nv::Paths::setAssetDir(m_previousAssets);
        nv::Content::reset();
    }
    fixture::ScratchDir assets;
    std::vector<std::string> logLines;

private:
    std::string m_previousAssets;
    nv::LogSink m_previousSink;
};

TEST_F(ContentTest, SizeComesFromTheRealFileThenThePlaceholderTableThenTheDefault)
{
    // A real file wins over its placeholder entry.
    assets.write("image/blackdot.png", fixture::makePng(3, 2));
    // This path has no table entry, so its size can only come from the file itself.
    assets.write("image/test/real.png", fixture::makePng(37, 21));
    // A file that is not a picture falls back to the placeholder.
    assets.write("image/common/pop_bg.png", std::string("not a picture"));

    // The table says 1 x 1 for this picture, so 3 x 2 proves that the file was read.
    EXPECT_EQ(nv::Content::imageSize("image/blackdot.png"), nv::Size(3, 2));
    EXPECT_EQ(nv::Content::imageSize("image/test/real.png"), nv::Size(37, 21));
    EXPECT_EQ(nv::Content::imageSize("image/common/pop_bg.png"), nv::Size(800, 480));
    EXPECT_EQ(nv::Content::imageSize("image/popup/shadow.png"), nv::Size(800, 480));
    EXPECT_EQ(nv::Content::imageSize("image/nothing/like/this.png"), nv::Content::kDefaultImageSize);

    EXPECT_TRUE(nv::Content::hasPlaceholder("image/popup/shadow.png"));
    EXPECT_FALSE(nv::Content::hasPlaceholder("image/test/real.png"));
}

TEST_F(ContentTest, TheAssetFoldersOwnTableReplacesTheBuiltInOne)
{
    // One entry lacks its height and one has a zero width. Both are dropped and fall to the
    // default size, while the key starting with an underscore is skipped without a report.
    assets.write("image_sizes.json", std::string(R"({
        "_comment": "test table",
        "image/blackdot.png": [9, 4],
        "image/bad_shape.png": [1],
        "image/bad_size.png": [0, 10]
    })"));
    EXPECT_EQ(nv::Content::imageSize("image/blackdot.png"), nv::Size(9, 4));
    EXPECT_EQ(nv::Content::imageSize("image/bad_shape.png"), nv::Content::kDefaultImageSize);
    EXPECT_EQ(nv::Content::imageSize("image/bad_size.png"), nv::Content::kDefaultImageSize);
    // The built-in table has this entry, so its absence shows that the folder's table replaces the
    // whole table and is not merged into it.
    EXPECT_FALSE(nv::Content::hasPlaceholder("image/popup/shadow.png"));
    EXPECT_EQ(logLines.size(), 2u);   // each bad entry is reported
}

// A start resets the content, but the table file is parsed again only when it changed.
TEST_F(ContentTest, AResetParsesTheTableAgainOnlyWhenItsFileChanged)
{
    assets.write("image_sizes.json", std::string(R"({"image/blackdot.png": [9, 4], "image/bad.png": [1]})"));
    EXPECT_EQ(nv::Content::imageSize("image/blackdot.png"), nv::Size(9, 4));
    EXPECT_EQ(logLines.size(), 1u);
    nv::Content::reset();
    EXPECT_EQ(nv::Content::imageSize("image/blackdot.png"), nv::Size(9, 4));
    EXPECT_EQ(logLines.size(), 1u) << "the unchanged table was parsed again";

    assets.write("image_sizes.json", std::string(R"({"image/blackdot.png": [12, 5], "image/bad.png": [2]})"));
    EXPECT_EQ(nv::Content::imageSize("image/blackdot.png"), nv::Size(9, 4)) << "sizes hold until a reset";
    nv::Content::reset();
    EXPECT_EQ(nv::Content::imageSize("image/blackdot.png"), nv::Size(12, 5));
    EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(ContentTest, ABrokenAssetTableFallsBackToTheBuiltInOne)
{
    assets.write("image_sizes.json", std::string("{ this is not json"));
    EXPECT_EQ(nv::Content::imageSize("image/blackdot.png"), nv::Size(1, 1));
}

TEST_F(ContentTest, ResetForgetsCachedSizes)
{
    // This lookup comes before the file exists, so the default is what reset has to forget.
    EXPECT_EQ(nv::Content::imageSize("image/late.png"), nv::Content::kDefaultImageSize);
    assets.write("image/late.png", fixture::makePng(12, 8));
    nv::Content::reset();
    EXPECT_EQ(nv::Content::imageSize("image/late.png"), nv::Size(12, 8));
}

// The cache a harness rerunning the game keeps: sizes learned before the mark stay cached, later
// ones are looked up again (here, from files that appeared meanwhile).
TEST_F(ContentTest, ForgettingSizesGoesBackToTheMark)
{
    EXPECT_EQ(nv::Content::imageSize("image/kept.png"), nv::Content::kDefaultImageSize);
    const std::uint64_t mark = nv::Content::sizeCacheMark();
    nv::Content::forgetSizesSince(mark);   // nothing learned since: nothing to forget
    EXPECT_EQ(nv::Content::imageSize("image/later.png"), nv::Content::kDefaultImageSize);

    assets.write("image/kept.png", fixture::makePng(5, 6));
    assets.write("image/later.png", fixture::makePng(7, 8));
    nv::Content::forgetSizesSince(mark);
    EXPECT_EQ(nv::Content::imageSize("image/kept.png"), nv::Content::kDefaultImageSize);
    EXPECT_EQ(nv::Content::imageSize("image/later.png"), nv::Size(7, 8));

    // Learned again after the mark, so forgotten again.
    assets.write("image/later.png", fixture::makePng(9, 10));
    nv::Content::forgetSizesSince(mark);
    EXPECT_EQ(nv::Content::imageSize("image/later.png"), nv::Size(9, 10));
}

TEST_F(ContentTest, ReadsTextAndBytesAndReportsMissingFiles)
{
    const std::string terms = "제1조 (목적)\n이 약관은...\n";
    assets.write("agreement.txt", terms);
    assets.write("tmp/raw.bin", std::vector<unsigned char>{0, 1, 2, 0xFF});
    // Longer than the blocks a file is read in, and not a multiple of them.
    std::string longText;
    for (int i = 0; longText.size() < 10'000; ++i)
        longText += std::to_string(i) + ' ';
    assets.write("long.txt", longText);

    EXPECT_EQ(nv::Content::readText("agreement.txt"), terms);
    EXPECT_EQ(nv::Content::readText("long.txt"), longText);
    EXPECT_EQ(nv::Content::readBytes("tmp/raw.bin"), (std::vector<unsigned char>{0, 1, 2, 0xFF}));
    EXPECT_EQ(nv::Content::readText("missing.txt"), std::nullopt);
    EXPECT_EQ(nv::Content::readBytes("tmp"), std::nullopt);   // a folder is not a file
}

// The table in the repository is what the library carries: every entry must be usable.
TEST_F(ContentTest, EveryEntryOfTheRepositoryTableIsAUsableSize)
{
    std::ifstream in(std::string(NOVAREN_SOURCE_DIR) + "/assets/image_sizes.json");
    ASSERT_TRUE(in);
    // The arguments turn exceptions off and allow comments. A failed parse then yields a discarded
    // value, which the is_object check below catches.
    const auto doc = nlohmann::json::parse(in, nullptr, false, true);
    ASSERT_TRUE(doc.is_object());
    std::size_t pictures = 0;
    for (const auto& [key, value] : doc.items()) {
        if (key.rfind("_", 0) == 0)
            continue;   // comment keys
        ++pictures;
        // A fatal check, because the lines below index both elements.
        ASSERT_TRUE(value.is_array() && value.size() == 2) << key;
        EXPECT_GT(value[0].get<double>(), 0) << key;
        EXPECT_GT(value[1].get<double>(), 0) << key;
        // The scratch folder has no table, so this asks the built-in copy: an entry added to the
        // JSON file must reach that copy too.
        EXPECT_TRUE(nv::Content::hasPlaceholder(key)) << key << " is missing from the built-in copy";
    }
    // Guards against a nearly empty table, which would pass the loop with little checked.
    EXPECT_GT(pictures, 300u);

    // Full-screen pictures must cover the 800 x 480 screen, and the dot is scaled by the screens.
    for (const char* full : {"image/popup/shadow.png", "image/common/pop_bg.png"})
        EXPECT_EQ(nv::Content::imageSize(full), nv::Size(800, 480)) << full;
    EXPECT_EQ(nv::Content::imageSize("image/blackdot.png"), nv::Size(1, 1));
}

} // namespace
