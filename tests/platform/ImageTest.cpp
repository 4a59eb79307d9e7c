#include "platform/Image.hpp"

#include "PngFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Image, DecodesAPngIntoTopDownRgba)
{
    const auto png = fixture::makePng(5, 3);
    auto result = nv::Image::decode(png);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.error.empty());
    const nv::Image& img = *result.image;
    EXPECT_EQ(img.width(), 5);
    EXPECT_EQ(img.height(), 3);
    ASSERT_EQ(img.pixels().size(), 5u * 3u * 4u);
    EXPECT_EQ(img.pixelAt(0, 0), 0x000007FFu);
    EXPECT_EQ(img.pixelAt(4, 2), 0x040207FFu);
    EXPECT_EQ(img.pixelAt(5, 0), 0u);   // outside the picture
}

TEST(Image, RefusesBytesThatAreNoUsablePicture)
{
    const auto png = fixture::makePng(16, 16);
    const std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    const std::string html = "<html><body>404 Not Found</body></html>";

    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"error page", std::vector<unsigned char>(html.begin(), html.end())},
        {"random bytes", std::vector<unsigned char>(300, 0xA5)},
        {"signature only", std::vector<unsigned char>(png.begin(), png.begin() + 8)},
        {"cut in half", truncated},
    };
    for (const auto& c : cases) {
        auto result = nv::Image::decode(c.bytes);
        EXPECT_FALSE(result) << c.name;
        EXPECT_FALSE(result.image.has_value()) << c.name;
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
    EXPECT_FALSE(nv::Image::decode(nullptr, 10));
}

// Only PNG and JPEG are pictures: the notice board's bytes come over plain HTTP, and the other
// formats the decoder knows are code no picture of ours needs.
TEST(Image, DecodesJpegAndRefusesEveryOtherFormat)
{
    auto jpeg = nv::Image::decode(fixture::makeJpeg(8, 4));
    ASSERT_TRUE(jpeg) << jpeg.error;
    EXPECT_EQ(jpeg.image->width(), 8);
    EXPECT_EQ(jpeg.image->height(), 4);

    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } others[] = {
        {"bmp", fixture::makeBmp(8, 4)},
        {"tga", fixture::makeTga(8, 4)},
        {"16-bit pgm", fixture::makePgm16(8, 4)},
    };
    for (const auto& c : others) {
        auto result = nv::Image::decode(c.bytes);
        EXPECT_FALSE(result) << c.name;
        EXPECT_NE(result.error.find("PNG or JPEG"), std::string::npos) << c.name << ": " << result.error;
    }
}

TEST(Image, RefusesAbsurdDimensionsBeforeDecoding)
{
    // A header alone can claim a huge picture; it must be refused from the header, before any
    // pixel memory is reserved (a header-only file would fail later anyway, so check the reason).
    for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{nv::Image::kMaxDimension + 1, 1},
                        {1, nv::Image::kMaxDimension + 1}, {4096, 4096}}) {
        auto result = nv::Image::decode(fixture::pngHeaderClaiming(w, h));
        EXPECT_FALSE(result) << w << "x" << h;
        EXPECT_NE(result.error.find("dimensions"), std::string::npos) << w << "x" << h << ": " << result.error;
    }
    EXPECT_FALSE(nv::Image::decode(fixture::pngHeaderClaiming(100000, 100000)));
}

} // namespace
