/*
 * Turns numbers, texts and byte runs into one flat byte vector and back, with no tags or padding
 * between fields, so a decoder must ask for the same widths in the same order as the encoder wrote
 * them. Integers wider than a byte are split in put(), and floating-point values travel as their
 * bit patterns. On the way back every read passes through take(), the one place that checks the
 * bounds and moves the position.
 */
#pragma once
// Little-endian writing and checked reading for the session file. The reader never reads past
// its span: a read that does not fit marks it failed and answers zero or empty, and every later
// read fails too, so a decoder checks ok() once at its end.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace rec {

// Appends to a vector the caller owns, which must outlive the writer; what it already holds stays
// in front.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    void u8(std::uint8_t v) { m_out.push_back(v); }
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
    void f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void bytes(std::span<const std::uint8_t> b) { m_out.insert(m_out.end(), b.begin(), b.end()); }
    // Texts carry their length: 16 bits for names, 32 bits for bodies.
    void str16(const std::string& s)
    {
        // A longer text is cut to 65,535 bytes, so the length always fits its 16-bit field.
        const std::size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
        u16(static_cast<std::uint16_t>(n));
        m_out.insert(m_out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void str32(const std::string& s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        m_out.insert(m_out.end(), s.begin(), s.end());
    }
    void blob32(std::span<const std::uint8_t> b)
    {
        u32(static_cast<std::uint32_t>(b.size()));
        bytes(b);
    }

private:
    // Lowest byte first: put(0x1234, 2) appends 0x34, then 0x12.
    void put(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::vector<std::uint8_t>& m_out;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> in) : m_in(in) {}

    bool ok() const { return m_ok; }
    std::size_t offset() const { return m_pos; }
    std::size_t left() const { return m_ok ? m_in.size() - m_pos : 0; }
    // False after a failed read, even if the position had reached the end.
    bool atEnd() const { return m_ok && m_pos == m_in.size(); }
    void fail() { m_ok = false; }

    std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
    std::uint64_t u64() { return get(8); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32()
    {
        const std::uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double f64()
    {
        const std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // The answer is a view into the input, not a copy, so it is valid only as long as the input
    // is.
    std::span<const std::uint8_t> bytes(std::size_t n)
    {
        if (!take(n))
            return {};
        return m_in.subspan(m_pos - n, n);
    }
    std::string str16() { return text(u16()); }
    std::string str32() { return text(u32()); }
    std::vector<std::uint8_t> blob32()
    {
        // The length is checked against the bytes left before anything is copied, so a wrong
        // length allocates nothing.
        auto b = bytes(u32());
        return {b.begin(), b.end()};
    }
    // The rest of the span.
    std::span<const std::uint8_t> rest() { return bytes(left()); }

private:
    bool take(std::size_t n)
    {
        // Compared by subtraction because m_pos + n could overflow for a huge n; m_pos never
        // exceeds the size, so the difference cannot wrap.
        if (!m_ok || n > m_in.size() - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }
    // take() has already moved m_pos, so the value starts n bytes behind it.
    std::uint64_t get(int n)
    {
        if (!take(static_cast<std::size_t>(n)))
            return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(m_in[m_pos - static_cast<std::size_t>(n) + static_cast<std::size_t>(i)]) << (8 * i);
        return v;
    }
    std::string text(std::size_t n)
    {
        auto b = bytes(n);
        return {b.begin(), b.end()};
    }

    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace rec
