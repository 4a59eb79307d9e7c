/*
 * Walks UTF-8 text one character at a time without reading past its end. sequenceLength decides
 * where a character stops; the counting, splitting, cutting and decoding functions all build on
 * it, so they agree on the boundaries in malformed text too.
 */
#include "platform/Utf8.hpp"

namespace nv::utf8 {

namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
} // namespace

// Returns 0 only at or past the end; inside the text the result is at least 1, which lets the
// loops below finish. Bytes C0, C1 and F5 to FF count alone, like a continuation byte without a
// lead.
std::size_t sequenceLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t want = 1;
    if (lead >= 0xF0 && lead <= 0xF4)
        want = 4;
    else if (lead >= 0xE0)
        want = lead <= 0xEF ? 3 : 1;
    else if (lead >= 0xC2)
        want = 2;
    if (want == 1)
        return 1;
    if (pos + want > text.size())
        return 1;   // cut short: the stray lead byte counts alone
    for (std::size_t i = 1; i < want; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[pos + i])))
            return 1;
    return want;
}

char32_t decodeAt(std::string_view text, std::size_t pos)
{
    const std::size_t n = sequenceLength(text, pos);
    if (n == 0)
        return 0;
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (n == 1)
        return lead < 0x80 ? char32_t(lead) : char32_t(0xFFFD);
    // The mask keeps the lead byte's payload and each further byte adds six bits: E2 80 A2 gives
    // 2, then 0x80, then 0x2022.
    char32_t cp = lead & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    return cp;
}

std::size_t length(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += sequenceLength(text, pos))
        ++count;
    return count;
}

std::vector<std::string> split(std::string_view text)
{
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t n = sequenceLength(text, pos);
        out.emplace_back(text.substr(pos, n));
        pos += n;
    }
    return out;
}

std::string prefix(std::string_view text, std::size_t count)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i)
        pos += sequenceLength(text, pos);
    return std::string(text.substr(0, pos));
}

std::string dropLast(std::string_view text)
{
    if (text.empty())
        return {};
    // The scan runs from the front so that malformed bytes are grouped exactly as length() groups
    // them.
    std::size_t last = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += sequenceLength(text, pos))
        last = pos;
    return std::string(text.substr(0, last));
}

} // namespace nv::utf8
