// The fast PNG writer and the contact sheet, read back with the general decoder: every pixel
// (alpha included) must come back as it was written.

#include "platform/render/PngWriter.hpp"
#include "platform/render/Renderer.hpp"

#include "../platform/ScratchDir.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using nv::render::PictureQueue;
using nv::render::PngStream;

// SDL allocates surfaces itself, so they must go back through SDL_FreeSurface and not delete.
// unique_ptr skips the deleter when it holds null.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A picture whose every pixel differs from its neighbours in each channel, alpha from 0 to 255.
std::vector<std::uint32_t> pattern(int w, int h, int pitch)
{
    // The pitch counts pixels, not bytes. Columns from w up to the pitch keep the filler value, so
    // a writer that takes padding for picture shows up as wrong pixels.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(pitch) * h, 0xDEADBEEF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For example x = 1, y = 0 gives a = 7, r = 13, g = 1, b = 1, packed as 0x070D0101.
            // Swapped channels or a shifted row therefore change the result.
            const std::uint32_t a = (x * 7 + y * 3) & 0xFF, r = (x * 13) & 0xFF, g = (y * 29 + x) & 0xFF,
                                b = (x ^ y) & 0xFF;
            px[static_cast<std::size_t>(y) * pitch + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return px;
}

// Returns null when the file does not decode. The conversion gives one known pixel layout,
// whichever one the decoder chose, and it is the layout pattern() packs.
Surface readBack(const std::string& file)
{
    Surface loaded(IMG_Load(file.c_str()));
    if (!loaded)
        return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

std::uint32_t at(const SDL_Surface& s, int x, int y)
{
    // SDL's pitch is in bytes, so it is divided by 4 to step in 32-bit pixels. This holds only for
    // surfaces in the format readBack produces, and x and y are not checked.
    return static_cast<const std::uint32_t*>(s.pixels)[static_cast<std::size_t>(y) * (s.pitch / 4) + x];
}

// Equal, pixel by pixel, to `px` (pitch `pitch`); the first difference otherwise.
::testing::AssertionResult samePixels(const SDL_Surface* s, const std::vector<std::uint32_t>& px, int w, int h, int pitch)
{
    if (!s)
        return ::testing::AssertionFailure() << "the file does not decode: " << IMG_GetError();
    // The size is compared before any pixel, because at() would otherwise read outside a smaller
    // surface.
    if (s->w != w || s->h != h)
        return ::testing::AssertionFailure() << "size " << s->w << " x " << s->h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (at(*s, x, y) != px[static_cast<std::size_t>(y) * pitch + x])
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << at(*s, x, y)
                                                     << " instead of " << px[static_cast<std::size_t>(y) * pitch + x];
    return ::testing::AssertionSuccess();
}

TEST(PngWriter, PicturesReadBackExactlyWrittenWholeInBandsOrOnTheWritersThread)
{
    fixture::ScratchDir dir;
    // Wider than one compressor buffer, a pitch wider than the picture, rows in uneven bands.
    constexpr int w = 301, h = 203, pitch = 320;
    const auto px = pattern(w, h, pitch);
    std::string error;

    ASSERT_TRUE(nv::render::writePng(dir.file("whole/a.png"), px.data(), w, h, pitch, error)) << error;
    EXPECT_TRUE(samePixels(readBack(dir.file("whole/a.png")).get(), px, w, h, pitch));

    auto png = PngStream::open(dir.file("bands.png"), w, h, error);
    ASSERT_TRUE(png) << error;
    // 203 rows in bands of 37 make five full bands and a last one of 18, which the min() takes
    // care of.
    for (int y = 0; y < h; y += 37)
        ASSERT_TRUE(png->writeRows(px.data() + static_cast<std::size_t>(y) * pitch, std::min(37, h - y), pitch, error)) << error;
    ASSERT_TRUE(png->finish(error)) << error;
    // The stream is let go before the file is read back.
    png.reset();
    EXPECT_TRUE(samePixels(readBack(dir.file("bands.png")).get(), px, w, h, pitch));

    {
        PictureQueue queue(1);
        auto changing = px;
        for (int i = 0; i < 3; ++i) {
            // The first pixel carries the picture's number, so a file that got another picture's
            // pixels is told apart.
            changing[0] = 0xFF000000u | static_cast<std::uint32_t>(i);
            ASSERT_TRUE(queue.submit(dir.file("queued" + std::to_string(i) + ".png"), changing.data(), w, h, pitch, error))
                << error;
        }
        // The caller's pixels may change once submit returns: each file has its own copy.
        changing[0] = 0;
        // The files are written on another thread, so they may be read only after flush. An empty
        // string means no write failed.
        EXPECT_EQ(queue.flush(), "");
        for (int i = 0; i < 3; ++i) {
            auto expected = px;
            expected[0] = 0xFF000000u | static_cast<std::uint32_t>(i);
            EXPECT_TRUE(samePixels(readBack(dir.file("queued" + std::to_string(i) + ".png")).get(), expected, w, h, pitch))
                << i;
        }
    }
}

TEST(PngWriter, WrongRowCountsAndUnwritablePathsAreFailuresWithAReason)
{
    fixture::ScratchDir dir;
    const auto px = pattern(8, 4, 8);
    std::string error;

    auto png = PngStream::open(dir.file("short.png"), 8, 4, error);
    ASSERT_TRUE(png);
    // The picture has only 4 rows and px holds no more, so the call must be refused before it
    // reads the pixels.
    EXPECT_FALSE(png->writeRows(px.data(), 5, 8, error)) << "more rows than the header";
    EXPECT_NE(error, "");
    error.clear();
    // The refused call must not have counted any rows: these 3 of 4 are accepted, and finish then
    // misses exactly one.
    ASSERT_TRUE(png->writeRows(px.data(), 3, 8, error));
    EXPECT_FALSE(png->finish(error));
    EXPECT_NE(error.find("1 rows missing"), std::string::npos) << error;

    error.clear();
    EXPECT_FALSE(PngStream::open(dir.file("empty.png"), 0, 4, error));
    EXPECT_NE(error, "");

    // A folder that is a file: the queue refuses at once, nothing is left waiting.
    std::ofstream(dir.file("plain")) << "x";
    PictureQueue queue;
    error.clear();
    EXPECT_FALSE(queue.submit(dir.file("plain/x.png"), px.data(), 8, 4, 8, error));
    EXPECT_NE(error.find("plain/x.png"), std::string::npos) << error;
    // The failure was already given to the caller by submit, so flush does not report it a second
    // time.
    EXPECT_EQ(queue.flush(), "");
}

TEST(ContactSheet, CellsInReadingOrderRowByRowWithNonPicturesRefused)
{
    fixture::ScratchDir dir;
    // Four single-colour pictures of two sizes: the cells take the largest, three to a row.
    const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    std::vector<nv::render::SheetEntry> entries;
    std::string error;
    for (int i = 0; i < 4; ++i) {
        // Picture 1 is the largest at 40 x 20, the others are 30 x 16, so the cell size has to
        // come from an entry that is not the first.
        const int w = i == 1 ? 40 : 30, h = i == 1 ? 20 : 16;
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, colours[i]);
        const std::string file = dir.file("p" + std::to_string(i) + ".png");
        ASSERT_TRUE(nv::render::writePng(file, px.data(), w, h, w, error)) << error;
        entries.push_back({file, "p" + std::to_string(i)});
    }
    const std::string out = dir.file("sheet.png");
    // The font path does not exist, yet the sheet must still be written: captions are no condition
    // for success.
    ASSERT_TRUE(nv::render::writeContactSheet(entries, 3, out, error, "/no/such/font.ttf")) << error;
    Surface sheet = readBack(out);
    ASSERT_TRUE(sheet) << IMG_GetError();
    // These repeat the sheet's own layout and must change with it. Three columns give a width of 3
    // * 48 + 8 = 152, two rows a height of 2 * 58 + 8 = 124.
    constexpr int gap = 8, caption = 30, cellW = 40, cellH = 20;
    EXPECT_EQ(sheet->w, 3 * (cellW + gap) + gap);
    EXPECT_EQ(sheet->h, 2 * (cellH + caption + gap) + gap);
    for (int i = 0; i < 4; ++i) {
        // Each probe lies 5 pixels inside its cell. Picture 3 opens the second row, at x = 8 + 5 =
        // 13 and y = 8 + 58 + 5 = 71.
        const int x = gap + (i % 3) * (cellW + gap) + 5, y = gap + (i / 3) * (cellH + caption + gap) + 5;
        EXPECT_EQ(at(*sheet, x, y), colours[i]) << "cell " << i;
    }
    // Between cells and in the empty sixth cell: the sheet's background.
    const std::uint32_t background = at(*sheet, 2, 2);
    EXPECT_EQ(at(*sheet, gap + 2 * (cellW + gap) + 5, gap + (cellH + caption + gap) + 5), background);
    // Without this, a sheet filled with the first picture's colour would pass the check above.
    EXPECT_NE(background, colours[0]);

    std::ofstream(dir.file("text.png")) << "not a picture at all";
    // The four good entries stay in the list, so a single bad one is enough to fail the whole
    // sheet, and the error has to name it.
    entries.push_back({dir.file("text.png"), "text"});
    error.clear();
    EXPECT_FALSE(nv::render::writeContactSheet(entries, 3, dir.file("sheet2.png"), error, "/no/such/font.ttf"));
    EXPECT_NE(error.find("text.png"), std::string::npos) << error;
}

} // namespace
