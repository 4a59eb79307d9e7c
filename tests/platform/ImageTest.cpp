#include "platform/Image.hpp"

#include "PngFixture.hpp"

#include <gtest/gtest.h>

#include <cstring>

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
    // Column 4 of row 2 packs as red 04, green 02, blue 07, alpha FF. Were the rows stored
    // bottom-up, the green byte would be 00 here.
    EXPECT_EQ(img.pixelAt(4, 2), 0x040207FFu);
    EXPECT_EQ(img.pixelAt(5, 0), 0u);   // outside the picture
}

TEST(Image, RefusesBytesThatAreNoUsablePicture)
{
    const auto png = fixture::makePng(16, 16);
    // Signature and opening bytes are genuine, so the decoder has to notice that the data ends too
    // early.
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
    // A null pointer with a length of 10 must be refused before anything is read.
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

// A scan that reads a Huffman table no table segment defined would send the decoder through
// memory it never filled: such a picture is refused before decoding.
TEST(Image, RefusesAJpegWhoseScanReadsAnUndefinedHuffmanTable)
{
    const std::vector<unsigned char> good = fixture::makeJpeg(16, 16);
    ASSERT_TRUE(nv::Image::decode(good));
    std::size_t dht = 0;
    for (std::size_t i = 2; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC4) {
            dht = i;
            break;
        }
    ASSERT_NE(dht, 0u) << "the writer's picture has a table segment";
    const std::size_t length = (std::size_t{good[dht + 2]} << 8) | good[dht + 3];

    // The first table (DC 0) renumbered DC 2: the scan's DC 0 was never defined.
    std::vector<unsigned char> renumbered = good;
    ASSERT_EQ(renumbered[dht + 4], 0x00);
    renumbered[dht + 4] = 0x02;
    // The table segment left out altogether.
    std::vector<unsigned char> without(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(dht));
    without.insert(without.end(), good.begin() + static_cast<std::ptrdiff_t>(dht + 2 + length), good.end());
    for (const auto* bytes : {&renumbered, &without}) {
        auto result = nv::Image::decode(*bytes);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find("never defined"), std::string::npos) << result.error;
    }
}

// A data chunk that claims more bytes than came would have the decoder reserve what it claims.
TEST(Image, RefusesAPngWhoseChunkRunsPastTheEnd)
{
    std::vector<unsigned char> png = fixture::makePng(8, 4);
    ASSERT_TRUE(nv::Image::decode(png));
    std::size_t idat = 0;
    for (std::size_t i = 8; i + 8 <= png.size(); ++i)
        if (std::memcmp(png.data() + i + 4, "IDAT", 4) == 0) {
            idat = i;
            break;
        }
    ASSERT_NE(idat, 0u);
    for (const unsigned char claim : {0x7Fu, 0x00u}) {
        std::vector<unsigned char> bad = png;
        bad[idat] = claim;   // 2 GB, or a length just past the picture's end
        if (claim == 0x00) {
            const std::size_t past = png.size() - idat - 8 - 4 + 1;
            bad[idat] = 0;
            bad[idat + 1] = static_cast<unsigned char>(past >> 16);
            bad[idat + 2] = static_cast<unsigned char>(past >> 8);
            bad[idat + 3] = static_cast<unsigned char>(past);
        }
        auto result = nv::Image::decode(bad);
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find("runs past the end"), std::string::npos) << result.error;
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
        // Each size has to fail for its dimensions. A decoder that first tried to read the absent
        // pixel data would also fail, but with another reason, and that is what this line catches.
        EXPECT_NE(result.error.find("dimensions"), std::string::npos) << w << "x" << h << ": " << result.error;
    }
    EXPECT_FALSE(nv::Image::decode(fixture::pngHeaderClaiming(100000, 100000)));
}

} // namespace
