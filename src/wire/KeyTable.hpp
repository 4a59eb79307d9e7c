#pragma once
// The 320-byte scramble table that client and server share. It is a setting, never part of the
// code: both sides load the same file. Its bytes are never shown or logged; error messages name
// only the file and its size.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace wire {

struct KeyTableLoad;

class KeyTable {
public:
    static constexpr std::size_t kSize = 320;

    KeyTable() = default;   // all zero: scrambles nothing; only for tests and as a placeholder
    explicit KeyTable(const std::array<unsigned char, kSize>& bytes) noexcept : m_bytes(bytes) {}

    const unsigned char* data() const noexcept { return m_bytes.data(); }
    unsigned char operator[](std::size_t i) const noexcept { return m_bytes[i % kSize]; }
    bool operator==(const KeyTable&) const = default;

    // Reads the table from a file of exactly kSize bytes. A missing, unreadable or wrongly sized
    // file is an error; there is no built-in fallback table.
    static KeyTableLoad load(const std::string& path);

    // Fills `out` with `size` random bytes. Supplied by the caller so this library stays free
    // of any particular random source.
    using RandomFill = std::function<void(unsigned char* out, std::size_t size)>;

    // Writes a fresh table to `path` (through a temporary file and a rename, readable by the
    // owner only). Returns an empty text on success, else the error.
    static std::string generate(const std::string& path, const RandomFill& fill);

private:
    std::array<unsigned char, kSize> m_bytes{};
};

struct KeyTableLoad {
    std::optional<KeyTable> table;
    std::string error;   // empty on success
    explicit operator bool() const noexcept { return table.has_value(); }
};

} // namespace wire
