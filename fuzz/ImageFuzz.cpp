// The notice board's picture decoder over any bytes, as a server or anyone on the plain HTTP path
// may send them: only a PNG or JPEG signature ever decodes, a decoded picture stays within the
// bounds with exactly width x height x 4 bytes, and a refusal says why.
//
// Input: the bytes of one HTTP answer's body.

#include "FuzzCheck.hpp"

#include "platform/Image.hpp"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Claims between this and the decoder's own bound run the same decoding over more rows, at
// tens of milliseconds an input; they are skipped so the fuzzer stays fast. Claims beyond the
// bound are still fed: their refusal from the header is the path that matters.
constexpr std::size_t kFuzzPixels = 512 * 512;

bool slowClaim(const uint8_t* data, std::size_t size)
{
    int w = 0, h = 0, comp = 0;
    if (size > static_cast<std::size_t>(INT_MAX) || !stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp))
        return false;
    const std::size_t pixels = static_cast<std::size_t>(w > 0 ? w : 0) * static_cast<std::size_t>(h > 0 ? h : 0);
    return pixels > kFuzzPixels && pixels <= nv::Image::kMaxPixels && w <= nv::Image::kMaxDimension &&
           h <= nv::Image::kMaxDimension;
}

bool pngOrJpegSignature(const uint8_t* data, std::size_t size)
{
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    return (size >= sizeof kPng && std::memcmp(data, kPng, sizeof kPng) == 0) ||
           (size >= sizeof kJpeg && std::memcmp(data, kJpeg, sizeof kJpeg) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (slowClaim(data, size))
        return 0;
    const nv::Image::Result result = nv::Image::decode(data, size);
    if (!result) {
        FUZZ_CHECK(!result.error.empty());
        return 0;
    }
    FUZZ_CHECK(result.error.empty());
    FUZZ_CHECK(pngOrJpegSignature(data, size));
    const nv::Image& image = *result.image;
    FUZZ_CHECK(image.width() > 0 && image.width() <= nv::Image::kMaxDimension);
    FUZZ_CHECK(image.height() > 0 && image.height() <= nv::Image::kMaxDimension);
    const std::size_t pixels = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
    FUZZ_CHECK(pixels <= nv::Image::kMaxPixels);
    FUZZ_CHECK(image.pixels().size() == pixels * 4);
    FUZZ_CHECK(image.pixelAt(image.width(), 0) == 0 && image.pixelAt(0, image.height()) == 0);
    return 0;
}
