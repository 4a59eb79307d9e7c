#pragma once
// Bounds-checked reads from a received packet. Every handler reads through this class, so no
// handler can read past the bytes that arrived: a read past the end gives zeros (the same as the
// zero-filled receive buffer would) and marks the reader as short.

#include "wire/HVUtil.hpp"
#include "wire/Utf16.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace wire {

class PacketReader {
public:
    PacketReader(const unsigned char* data, std::size_t size) noexcept : m_data(data), m_size(data ? size : 0) {}

    std::size_t size() const noexcept { return m_size; }
    bool has(std::size_t offset, std::size_t width) const noexcept
    {
        return offset <= m_size && width <= m_size - offset;
    }
    // True once any read asked for bytes that did not arrive.
    bool wasShort() const noexcept { return m_short; }

    // The bytes of a field that arrived whole, or null: a caller that checks a record's extent
    // once can then read its fields straight from the packet.
    const unsigned char* whole(std::size_t offset, std::size_t width) const noexcept
    {
        return has(offset, width) ? m_data + offset : nullptr;
    }

    int32_t i32(std::size_t offset) const noexcept
    {
        if (has(offset, 4))
            return HVUtil::reverseByte4ToInt(m_data + offset, 0);
        unsigned char b[4] = {};
        copy(offset, b, 4);
        return HVUtil::reverseByte4ToInt(b, 0);
    }
    int16_t i16(std::size_t offset) const noexcept
    {
        unsigned char b[2] = {};
        copy(offset, b, 2);
        return HVUtil::reverseByte2ToShort(b, 0);
    }
    uint8_t u8(std::size_t offset) const noexcept
    {
        unsigned char b[1] = {};
        copy(offset, b, 1);
        return b[0];
    }
    float f32(std::size_t offset) const noexcept
    {
        unsigned char b[4] = {};
        copy(offset, b, 4);
        return HVUtil::reverseByte4ToFloat(b, 0);
    }
    // A fixed-size UTF-16LE text field; the part that did not arrive reads as zeros.
    std::string text(std::size_t offset, std::size_t fieldBytes) const
    {
        std::string buf(fieldBytes, '\0');
        copy(offset, reinterpret_cast<unsigned char*>(buf.data()), fieldBytes);
        return utf16leToUtf8(reinterpret_cast<const unsigned char*>(buf.data()), fieldBytes);
    }
    // Raw bytes of a field, zero-filled past the end of what arrived.
    void bytes(std::size_t offset, unsigned char* out, std::size_t width) const noexcept { copy(offset, out, width); }

    // How many records of `recordSize` bytes starting at `offset` actually arrived, at most `claimed`.
    // Record counts from a header must go through this before a loop reads records.
    std::size_t fitCount(std::size_t offset, std::size_t recordSize, int64_t claimed) const noexcept
    {
        if (claimed <= 0 || recordSize == 0 || offset >= m_size)
            return 0;
        const std::size_t fit = (m_size - offset) / recordSize;
        // Compared at 64 bits: a claim past 2^32 must not wrap to a small count where size_t is 32 bits.
        return static_cast<uint64_t>(claimed) < fit ? static_cast<std::size_t>(claimed) : fit;
    }

    // A reader over a sub-range, for one record. Bytes outside this reader stay unreachable.
    PacketReader sub(std::size_t offset, std::size_t width) const noexcept
    {
        if (offset >= m_size)
            return PacketReader(nullptr, 0);
        return PacketReader(m_data + offset, std::min(width, m_size - offset));
    }

private:
    void copy(std::size_t offset, unsigned char* out, std::size_t width) const noexcept
    {
        std::memset(out, 0, width);
        if (offset >= m_size) {
            if (width)
                m_short = true;
            return;
        }
        std::size_t n = std::min(width, m_size - offset);
        std::memcpy(out, m_data + offset, n);
        if (n < width)
            m_short = true;
    }

    const unsigned char* m_data;
    std::size_t m_size;
    mutable bool m_short = false;
};

} // namespace wire
