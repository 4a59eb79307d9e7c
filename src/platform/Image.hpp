#pragma once
// Decoding of pictures received as bytes (notice board pictures fetched over HTTP).
// Only PNG and JPEG are decoded. The result is always RGBA, 8 bits per channel, rows top to
// bottom.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nv {

class Image {
public:
    // Larger pictures are refused before any pixel memory is reserved: the bytes come from the
    // network, and a few hundred bytes of header can claim gigabytes of pixels.
    static constexpr int kMaxDimension = 4096;
    static constexpr std::size_t kMaxPixels = std::size_t{4096} * 2048;

    struct Result;
    static Result decode(const unsigned char* data, std::size_t size);
    static Result decode(const std::vector<unsigned char>& bytes);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // width() * height() * 4 bytes.
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    // The pixel at (x, y) as 0xRRGGBBAA; (0, 0) is the top-left corner.
    std::uint32_t pixelAt(int x, int y) const;

private:
    Image() = default;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

struct Image::Result {
    std::optional<Image> image;   // set when decoding succeeded
    std::string error;            // why it did not, otherwise empty
    explicit operator bool() const { return image.has_value(); }
};

} // namespace nv
