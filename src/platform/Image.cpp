#include "platform/Image.hpp"

// The decoder is built here for PNG and JPEG only and kept private to this file: the other
// formats it knows are code that bytes from the network must never reach.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// The decoder's state starts cleared: a field it reads before a picture sets it then holds no
// leftovers of an earlier picture (fuzzing found decodes that went wrong only after others).
#define STBI_MALLOC(size) std::calloc(1, (size))
#define STBI_REALLOC(p, size) std::realloc((p), (size))
#define STBI_FREE(p) std::free(p)
#include <cstdlib>
#include <stb_image.h>

#include <climits>
#include <cstring>
#include <memory>

namespace nv {
namespace {

Image::Result failure(std::string why)
{
    Image::Result r;
    r.error = std::move(why);
    return r;
}

// The decoder knows many formats; only these two are pictures of ours, and the others are
// decoder code that bytes from the network need never reach.
bool pngOrJpeg(const unsigned char* data, std::size_t size)
{
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
    return (size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0)
           || (size >= sizeof kJpeg && std::memcmp(data, kJpeg, sizeof kJpeg) == 0);
}

// The decoder of this version builds each JPEG Huffman table in a 257-entry array without
// checking that the table's code counts sum to 256 at most, so a crafted table writes past it.
// Every table it could read is checked here first: it finds a table at any FF C4 pair (it skips
// other bytes between segments) and reads past the end as zeros, and so does this check.
bool jpegTablesFit(const unsigned char* data, std::size_t size)
{
    auto at = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };
    for (std::size_t p = 0; p + 1 < size; ++p) {
        if (data[p] != 0xFF || data[p + 1] != 0xC4)
            continue;
        long left = static_cast<long>((at(p + 2) << 8) | at(p + 3)) - 2;
        std::size_t i = p + 4;
        while (left > 0) {
            ++i;   // table class and number
            long codes = 0;
            for (int k = 0; k < 16; ++k)
                codes += at(i++);
            if (codes > 256)
                return false;
            i += static_cast<std::size_t>(codes);
            left -= 17 + codes;
        }
    }
    return true;
}

// The decoder also reads a scan's Huffman tables without checking that they were ever defined
// (their memory is then whatever the allocator left, and its code search runs off the table's
// end). The segments are walked as the decoder walks them, and every table a scan will read
// must have come in a table segment before it. A segment whose length runs past the end is
// refused.
bool jpegScansUseDefinedTables(const unsigned char* data, std::size_t size)
{
    auto at = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };
    bool defined[2][4] = {};   // [DC, AC][table number]
    bool progressive = false;
    std::size_t p = 2;         // after the start-of-image marker
    while (p + 1 < size) {
        if (data[p] != 0xFF) {
            ++p;   // the decoder steps over stray bytes between segments one at a time too
            continue;
        }
        while (p < size && data[p] == 0xFF)
            ++p;   // fill bytes
        if (p >= size)
            return false;
        const unsigned marker = data[p++];
        if (marker == 0xD9)
            return true;   // end of image
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;      // segments without a length
        const std::size_t length = (at(p) << 8) | at(p + 1);
        if (length < 2 || p + length > size)
            return false;
        const std::size_t body = p + 2, end = p + length;
        if (marker == 0xC4) {
            for (std::size_t i = body; i < end;) {
                const unsigned tc = at(i) >> 4, th = at(i) & 15;
                if (tc > 1 || th > 3)
                    return false;
                std::size_t codes = 0;
                for (int k = 0; k < 16; ++k)
                    codes += at(i + 1 + static_cast<std::size_t>(k));
                defined[tc][th] = true;
                i += 17 + codes;
            }
        } else if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            progressive = marker == 0xC2;
        } else if (marker == 0xDA) {
            const std::size_t n = at(body);
            const std::size_t tail = body + 1 + 2 * n;   // spectral start, end, approximation
            const unsigned ss = at(tail), ah = at(tail + 2) >> 4;
            for (std::size_t c = 0; c < n; ++c) {
                const unsigned q = at(body + 2 + 2 * c), dc = q >> 4, ac = q & 15;
                if (dc > 3 || ac > 3)
                    return false;
                // A sequential scan reads both tables of each component; a progressive one its
                // DC table in a first DC scan, its AC table in any AC scan, none in a DC
                // refinement.
                const bool needsDc = !progressive || (ss == 0 && ah == 0);
                const bool needsAc = !progressive || ss != 0;
                if ((needsDc && !defined[0][dc]) || (needsAc && !defined[1][ac]))
                    return false;
            }
            // The entropy-coded data runs to the next marker that is not a stuffed zero or a
            // restart.
            p = end;
            while (p + 1 < size && !(data[p] == 0xFF && data[p + 1] != 0x00 && !(data[p + 1] >= 0xD0 && data[p + 1] <= 0xD7)))
                ++p;
            continue;
        }
        p = end;
    }
    return true;   // cut short: the decoder fails on it by itself
}

// The decoder makes room for a PNG data chunk at the length its header claims before reading
// it, so a few bytes that claim two gigabytes reserve them. A picture whose chunks do not all lie
// inside the bytes that came is refused first.
bool pngChunksFit(const unsigned char* data, std::size_t size)
{
    std::size_t p = 8;   // after the signature
    while (p + 8 <= size) {
        const std::size_t length = (std::size_t{data[p]} << 24) | (std::size_t{data[p + 1]} << 16) |
                                   (std::size_t{data[p + 2]} << 8) | data[p + 3];
        if (length > size - p - 8 || size - p - 8 - length < 4)
            return false;   // the chunk's data and its check value run past the end
        if (std::memcmp(data + p + 4, "IEND", 4) == 0)
            return true;
        p += 12 + length;
    }
    return true;   // cut short between chunks: the decoder fails on it by itself
}

// Lets unique_ptr return the pixels to stb_image on every way out of decode().
struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

} // namespace

Image::Result Image::decode(const std::vector<unsigned char>& bytes)
{
    return decode(bytes.data(), bytes.size());
}

Image::Result Image::decode(const unsigned char* data, std::size_t size)
{
    if (!data || size == 0)
        return failure("no image data");
    if (size > static_cast<std::size_t>(INT_MAX))
        return failure("image data too large");
    if (!pngOrJpeg(data, size))
        return failure("not a PNG or JPEG picture");
    if (data[0] == 0xFF && !jpegTablesFit(data, size))
        return failure("damaged JPEG: a Huffman table holds more than 256 codes");
    if (data[0] == 0x89 && !pngChunksFit(data, size))
        return failure("damaged PNG: a chunk runs past the end of the picture");
    if (data[0] == 0xFF && !jpegScansUseDefinedTables(data, size))
        return failure("damaged JPEG: a scan reads a Huffman table that was never defined");
    const int len = static_cast<int>(size);

    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp))
        return failure(std::string("not an image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown format"));
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension
        || static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > kMaxPixels)
        return failure("image dimensions out of range: " + std::to_string(w) + "x" + std::to_string(h));

    int dw = 0, dh = 0;
    std::unique_ptr<unsigned char, StbFree> pixels(stbi_load_from_memory(data, len, &dw, &dh, &comp, 4));
    if (!pixels)
        return failure(std::string("image could not be decoded: ") + (stbi_failure_reason() ? stbi_failure_reason() : "damaged data"));
    if (dw != w || dh != h)
        return failure("image header and data disagree");

    Image img;
    img.m_width = w;
    img.m_height = h;
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    img.m_pixels.assign(pixels.get(), pixels.get() + bytes);
    Result r;
    r.image = std::move(img);
    return r;
}

std::uint32_t Image::pixelAt(int x, int y) const
{
    // Outside the picture the result is 0, the same as a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t{m_pixels[i]} << 24) | (std::uint32_t{m_pixels[i + 1]} << 16) | (std::uint32_t{m_pixels[i + 2]} << 8)
           | std::uint32_t{m_pixels[i + 3]};
}

} // namespace nv
