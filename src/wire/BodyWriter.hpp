#pragma once
// Building a request or response body in a fixed-size, zero-filled buffer. Every write is
// checked against the field and the buffer: a write that does not fit is cut (texts) or refused
// (numbers), never spilled into the next field or past the end.

#include "wire/HVUtil.hpp"
#include "wire/Utf16.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wire {

// The longest prefix of a UTF-16LE byte string that fits `limit` bytes and ends on a whole
// unit that does not split a surrogate pair. `available` is the number of bytes at `utf16`.
inline std::size_t utf16CutLength(const unsigned char* utf16, std::size_t available, std::size_t limit) noexcept
{
    std::size_t n = std::min(available, limit) & ~static_cast<std::size_t>(1);
    if (n >= 2 && utf16) {
        unsigned unit = static_cast<unsigned>(utf16[n - 2] | (utf16[n - 1] << 8));
        bool cutPair = unit >= 0xD800 && unit <= 0xDBFF;   // a high surrogate whose partner was cut
        if (cutPair)
            n -= 2;
    }
    return n;
}

class BodyWriter {
public:
    explicit BodyWriter(std::size_t size) : m_bytes(size, 0) {}

    std::size_t size() const noexcept { return m_bytes.size(); }
    const unsigned char* data() const noexcept { return m_bytes.data(); }
    unsigned char* data() noexcept { return m_bytes.data(); }
    const std::vector<unsigned char>& bytes() const noexcept { return m_bytes; }
    std::vector<unsigned char> take() noexcept { return std::move(m_bytes); }

    // A 4-byte little-endian integer; false (nothing written) when it would not fit.
    bool i32(std::size_t offset, int32_t value) noexcept
    {
        if (!fits(offset, 4))
            return false;
        HVUtil::reverseIntToByte4(m_bytes.data(), value, static_cast<int>(offset));
        return true;
    }
    bool f32(std::size_t offset, float value) noexcept
    {
        if (!fits(offset, 4))
            return false;
        HVUtil::reverseFloatToByte4(m_bytes.data(), value, static_cast<int>(offset));
        return true;
    }

    // UTF-16LE bytes into a field of `fieldBytes` bytes at `offset`; a longer text is cut at the
    // field's size at a whole unit. The rest of the field stays as it was (zero in a fresh body).
    // Returns the number of bytes written.
    std::size_t text(std::size_t offset, std::size_t fieldBytes, const unsigned char* utf16, std::size_t length) noexcept
    {
        std::size_t room = roomAt(offset, fieldBytes);
        std::size_t n = utf16CutLength(utf16, length, room);
        if (n)
            std::copy_n(utf16, n, m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return n;
    }
    std::size_t text(std::size_t offset, std::size_t fieldBytes, const std::vector<unsigned char>& utf16) noexcept
    {
        return text(offset, fieldBytes, utf16.data(), utf16.size());
    }
    // Convenience for the server and tests: encodes UTF-8 first.
    std::size_t textUtf8(std::size_t offset, std::size_t fieldBytes, std::string_view utf8)
    {
        return text(offset, fieldBytes, utf8ToUtf16le(utf8));
    }

    // Raw bytes (e.g. an already scrambled field); cut at the field and the buffer.
    std::size_t raw(std::size_t offset, std::size_t fieldBytes, const unsigned char* src, std::size_t length) noexcept
    {
        std::size_t n = std::min(length, roomAt(offset, fieldBytes));
        if (n)
            std::copy_n(src, n, m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        return n;
    }

private:
    bool fits(std::size_t offset, std::size_t width) const noexcept
    {
        return offset <= m_bytes.size() && width <= m_bytes.size() - offset;
    }
    std::size_t roomAt(std::size_t offset, std::size_t fieldBytes) const noexcept
    {
        if (offset >= m_bytes.size())
            return 0;
        return std::min(fieldBytes, m_bytes.size() - offset);
    }

    std::vector<unsigned char> m_bytes;
};

} // namespace wire
