#pragma once
// Message bodies as field tables. A body is a plain struct with a static `kSize` (its fixed
// bytes) and a static `fields()` that lists where each member sits; encodeBody and decodeBody
// walk that one list, so the side that writes a body and the side that reads it cannot disagree.
//
//   struct FuelCanAnswer {
//       static constexpr std::size_t kSize = 8;
//       int32_t cansUsed = 0;
//       int32_t fuel = 0;
//       static constexpr auto fields()
//       {
//           return std::tuple{I32{0, &FuelCanAnswer::cansUsed}, I32{4, &FuelCanAnswer::fuel}};
//       }
//   };
//
// Reads go through PacketReader: a body cut short reads its missing bytes as zeros and marks the
// reader short. Writes go through BodyWriter: nothing lands past a field or the body.
//
// Text fields travel as bytes (UTF-16, and scrambled where the login and join say so): each side
// converts them its own way (the client through its Java side, the server from and to UTF-8), so
// the table holds the field's bytes and the caller fills or reads them.

#include "wire/BodyWriter.hpp"
#include "wire/PacketReader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace wire {

// The bytes of a text field. On the way out: at most the field's size, already cut where the
// text may be cut; the rest of the field stays zero. On the way in: the whole field.
using FieldBytes = std::vector<unsigned char>;

// A 4-byte integer.
template <class B>
struct I32 {
    std::size_t offset;
    int32_t B::*member;
    static constexpr std::size_t width() { return 4; }
    constexpr std::size_t extent() const { return width(); }
    void read(const PacketReader& in, B& body) const noexcept { body.*member = in.i32(offset); }
    void write(BodyWriter& out, const B& body) const noexcept { out.i32(offset, body.*member); }
};

// `N` consecutive 4-byte values, integers (the six weapons, the six stat groups) or floats.
template <class B, class T, std::size_t N>
struct Run {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float>);
    std::size_t offset;
    std::array<T, N> B::*member;
    constexpr std::size_t extent() const { return 4 * N; }
    void read(const PacketReader& in, B& body) const noexcept
    {
        for (std::size_t i = 0; i < N; ++i) {
            if constexpr (std::is_same_v<T, float>)
                (body.*member)[i] = in.f32(offset + 4 * i);
            else
                (body.*member)[i] = in.i32(offset + 4 * i);
        }
    }
    void write(BodyWriter& out, const B& body) const noexcept
    {
        for (std::size_t i = 0; i < N; ++i) {
            if constexpr (std::is_same_v<T, float>)
                out.f32(offset + 4 * i, (body.*member)[i]);
            else
                out.i32(offset + 4 * i, (body.*member)[i]);
        }
    }
};

// A text field of `size` bytes.
template <class B>
struct Text {
    std::size_t offset;
    std::size_t size;
    FieldBytes B::*member;
    constexpr std::size_t extent() const { return size; }
    void read(const PacketReader& in, B& body) const
    {
        FieldBytes& field = body.*member;
        field.assign(size, 0);
        in.bytes(offset, field.data(), size);
    }
    void write(BodyWriter& out, const B& body) const noexcept
    {
        const FieldBytes& field = body.*member;
        out.raw(offset, size, field.data(), field.size());
    }
};

// `N` text fields of `size` bytes each, one after the other.
template <class B, std::size_t N>
struct TextRun {
    std::size_t offset;
    std::size_t size;
    std::array<FieldBytes, N> B::*member;
    constexpr std::size_t extent() const { return N * size; }
    void read(const PacketReader& in, B& body) const
    {
        for (std::size_t i = 0; i < N; ++i) {
            FieldBytes& field = (body.*member)[i];
            field.assign(size, 0);
            in.bytes(offset + i * size, field.data(), size);
        }
    }
    void write(BodyWriter& out, const B& body) const noexcept
    {
        for (std::size_t i = 0; i < N; ++i) {
            const FieldBytes& field = (body.*member)[i];
            out.raw(offset + i * size, size, field.data(), field.size());
        }
    }
};

// The deduction guides let a table name its fields without repeating the body's type.
template <class B>
I32(std::size_t, int32_t B::*) -> I32<B>;
template <class B, class T, std::size_t N>
Run(std::size_t, std::array<T, N> B::*) -> Run<B, T, N>;
template <class B>
Text(std::size_t, std::size_t, FieldBytes B::*) -> Text<B>;
template <class B, std::size_t N>
TextRun(std::size_t, std::size_t, std::array<FieldBytes, N> B::*) -> TextRun<B, N>;

// True when every field of B's table lies inside its kSize bytes and no two overlap.
template <class B>
consteval bool fieldsFit()
{
    constexpr auto table = B::fields();
    constexpr std::size_t n = std::tuple_size_v<decltype(table)>;
    std::array<std::size_t, n> begin{}, end{};
    std::size_t i = 0;
    std::apply([&](const auto&... f) { ((begin[i] = f.offset, end[i] = f.offset + f.extent(), ++i), ...); }, table);
    for (std::size_t a = 0; a < n; ++a) {
        if (end[a] > B::kSize || end[a] <= begin[a])
            return false;
        for (std::size_t b = a + 1; b < n; ++b)
            if (begin[a] < end[b] && begin[b] < end[a])
                return false;
    }
    return true;
}

// Where B's table puts the text member `member`: its offset and size, for those who must find a
// field in raw bytes (the session recorder masks the password). A member the table lacks does not
// compile.
template <class B>
consteval std::pair<std::size_t, std::size_t> textFieldOf(FieldBytes B::*member)
{
    std::pair<std::size_t, std::size_t> place{0, 0};
    bool found = false;
    std::apply(
        [&](const auto&... f) {
            auto visit = [&](const auto& field) {
                if constexpr (std::is_same_v<std::decay_t<decltype(field)>, Text<B>>)
                    if (field.member == member) {
                        place = {field.offset, field.size};
                        found = true;
                    }
            };
            (visit(f), ...);
        },
        B::fields());
    if (!found)
        throw "the body's table has no such text field";
    return place;
}

// Writes B's fields into `out`, whose first byte is the body's (the body may go on with records).
template <class B>
void encodeBodyInto(BodyWriter& out, const B& body)
{
    static_assert(fieldsFit<B>(), "a field of the table lies outside the body or over another");
    std::apply([&](const auto&... f) { (f.write(out, body), ...); }, B::fields());
}

// B's fixed bytes, zero where a field leaves them.
template <class B>
std::vector<unsigned char> encodeBody(const B& body)
{
    BodyWriter out(B::kSize);
    encodeBodyInto(out, body);
    return out.take();
}

// B's fields from a received body; a field that did not arrive reads as zeros.
template <class B>
B decodeBody(const PacketReader& in)
{
    static_assert(fieldsFit<B>(), "a field of the table lies outside the body or over another");
    B body{};
    std::apply([&](const auto&... f) { (f.read(in, body), ...); }, B::fields());
    return body;
}

// ---- Lists of 4-byte numbers ------------------------------------------------------------------

// `numbers` from `offset` on, 4 bytes each, in a body of exactly their size plus `offset`.
inline std::vector<unsigned char> encodeNumbers(std::span<const int32_t> numbers, std::size_t offset = 0)
{
    BodyWriter out(offset + 4 * numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        out.i32(offset + 4 * i, numbers[i]);
    return out.take();
}

// Up to `claimed` numbers from `offset` on, as many as arrived whole.
inline std::vector<int32_t> decodeNumbers(const PacketReader& in, std::size_t offset, int64_t claimed)
{
    const std::size_t n = in.fitCount(offset, 4, claimed);
    std::vector<int32_t> numbers(n);
    for (std::size_t i = 0; i < n; ++i)
        numbers[i] = in.i32(offset + 4 * i);
    return numbers;
}

} // namespace wire
