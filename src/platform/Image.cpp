#include "platform/Image.hpp"

// The decoder is built here for PNG and JPEG only and kept private to this file: the other
// formats it knows are code that bytes from the network must never reach.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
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
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t{m_pixels[i]} << 24) | (std::uint32_t{m_pixels[i + 1]} << 16) | (std::uint32_t{m_pixels[i + 2]} << 8)
           | std::uint32_t{m_pixels[i + 3]};
}

} // namespace nv
