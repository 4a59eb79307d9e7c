#pragma once
// Small PNG pictures made on the spot for the image and content tests.

#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// A w x h RGBA picture; pixel (x, y) is (x, y, 7, 255) so tests can check where each byte went.
inline std::vector<unsigned char> makeRgba(int w, int h)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = 7;
            p[3] = 255;
        }
    return rgba;
}

inline void appendTo(void* ctx, void* data, int size)
{
    auto* o = static_cast<std::vector<unsigned char>*>(ctx);
    auto* b = static_cast<unsigned char*>(data);
    o->insert(o->end(), b, b + size);
}

inline std::vector<unsigned char> makePng(int w, int h)
{
    const auto rgba = makeRgba(w, h);
    std::vector<unsigned char> out;
    stbi_write_png_to_func(appendTo, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

inline std::vector<unsigned char> makeJpeg(int w, int h)
{
    const auto rgba = makeRgba(w, h);
    std::vector<unsigned char> out;
    stbi_write_jpg_to_func(appendTo, &out, w, h, 4, rgba.data(), 90);
    return out;
}

// The same picture in formats the notice board must not decode.
inline std::vector<unsigned char> makeBmp(int w, int h)
{
    const auto rgba = makeRgba(w, h);
    std::vector<unsigned char> out;
    stbi_write_bmp_to_func(appendTo, &out, w, h, 4, rgba.data());
    return out;
}

inline std::vector<unsigned char> makeTga(int w, int h)
{
    const auto rgba = makeRgba(w, h);
    std::vector<unsigned char> out;
    stbi_write_tga_to_func(appendTo, &out, w, h, 4, rgba.data());
    return out;
}

// A binary grey map, 16 bits a sample.
inline std::vector<unsigned char> makePgm16(int w, int h)
{
    const std::string head = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n65535\n";
    std::vector<unsigned char> out(head.begin(), head.end());
    out.resize(out.size() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2, 0x80);
    return out;
}

// Only the signature and the header chunk of a PNG that claims w x h pixels.
inline std::vector<unsigned char> pngHeaderClaiming(std::uint32_t w, std::uint32_t h)
{
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<unsigned char>(v >> shift));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});   // 8-bit RGBA, then a (zero) checksum
    return b;
}

} // namespace fixture
