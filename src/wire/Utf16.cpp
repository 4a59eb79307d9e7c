/*
 * Both directions decode one code point at a time, put U+FFFD in place of malformed input and pass
 * the result to a small writer, putUnit or putUtf8. No state outlives a call and no error is
 * reported. A zero character does not survive a round trip: utf8ToUtf16le writes it as a zero
 * unit, where utf16leToUtf8 stops.
 */
#include "wire/Utf16.hpp"

namespace wire {
namespace {

void putUnit(std::vector<unsigned char>& out, uint16_t u)
{
    out.push_back(static_cast<unsigned char>(u & 0xFF));
    out.push_back(static_cast<unsigned char>(u >> 8));
}

// Does not check `cp`: utf16leToUtf8 replaces lone surrogates before calling. U+20AC becomes E2 82
// AC.
void putUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::vector<unsigned char> utf8ToUtf16le(std::string_view s)
{
    std::vector<unsigned char> out;
    // Enough for any input: each byte consumed yields at most two bytes of output.
    out.reserve(s.size() * 2);
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // Kept for a stray continuation byte or a lead of F8 and above, which no branch below
        // takes.
        uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > s.size()) {
                cp = 0xFFFD;
                len = 1;
            } else {
                // Keeps the lead's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
                cp = c & (0x7F >> len);
                bool ok = true;
                for (std::size_t k = 1; k < len; ++k) {
                    auto cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc >> 6) != 0x2) { ok = false; break; }
                    cp = (cp << 6) | (cc & 0x3F);
                }
                // Smallest code point that needs each length; C0 80 decodes to 0, below 0x80, and
                // is refused as overlong.
                static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
                if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    cp = 0xFFFD;
                    // After a bad continuation byte only the lead is skipped, so C3 41 gives
                    // U+FFFD and then 'A'.
                    len = ok ? len : 1;
                }
            }
        }
        i += len;
        // U+1F600 leaves 0xF600, giving D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            putUnit(out, static_cast<uint16_t>(0xD800 + (cp >> 10)));
            putUnit(out, static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            putUnit(out, static_cast<uint16_t>(cp));
        }
    }
    return out;
}

std::string utf16leToUtf8(const unsigned char* bytes, std::size_t length)
{
    std::string out;
    std::size_t units = length / 2;
    for (std::size_t i = 0; i < units; ++i) {
        uint32_t u = static_cast<uint32_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        if (u == 0)
            break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            uint32_t lo = static_cast<uint32_t>(bytes[2 * i + 2] | (bytes[2 * i + 3] << 8));
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                putUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                // The low half is used up as well.
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;
        putUtf8(out, u);
    }
    return out;
}

} // namespace wire
