/*
 * Turns untrusted encoded bytes into an RGBA Image in two passes of stb_image: the header is read
 * and its dimensions checked first, and only then are pixels decoded. Failures come back as a
 * Result with an error and no image.
 */
#include "platform/Image.hpp"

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
    // stb_image takes the length as an int, so a larger size would not survive the cast.
    if (size > static_cast<std::size_t>(INT_MAX))
        return failure("image data too large");
    const int len = static_cast<int>(size);

    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp))
        return failure(std::string("not an image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown format"));
    // Both limits matter: 4096x2048 is just allowed, while 4096x4096 passes the side limit and
    // fails the pixel limit.
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension
        || static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > kMaxPixels)
        return failure("image dimensions out of range: " + std::to_string(w) + "x" + std::to_string(h));

    int dw = 0, dh = 0;
    // The 4 forces four channels whatever the file holds; `comp` still reports the file's own
    // count.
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
