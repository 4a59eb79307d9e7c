// The scrambler of the login texts, as the client writes a field and the server reads it back.
// Input: the first 320 bytes are the table (zero-padded when shorter), the rest the typed text.
// Scrambling twice restores the bytes; the client's scrambled field read back through the
// server's rule (XOR, then the UTF-16 field decoded) gives the typed text cut at its field.

#include "FuzzBridge.hpp"
#include "FuzzCheck.hpp"

#include "app/AppConfig.hpp"
#include "net/TextField.hpp"
#include "net/XOREncrypt.hpp"
#include "wire/KeyTable.hpp"
#include "wire/Utf16.hpp"
#include "wire/Xor.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::array<unsigned char, wire::KeyTable::kSize> tableBytes{};
    const std::size_t tableLength = std::min(size, tableBytes.size());
    std::copy_n(data, tableLength, tableBytes.begin());
    const wire::KeyTable table(tableBytes);
    std::string typed(reinterpret_cast<const char*>(data) + tableLength, size - tableLength);

    // Twice restores, over any length (the table repeats every 320 bytes).
    const std::vector<unsigned char> original(data + tableLength, data + size);
    std::vector<unsigned char> bytes = original;
    wire::xorWithTable(bytes.data(), bytes.size(), table);
    wire::xorWithTable(bytes.data(), bytes.size(), table);
    FUZZ_CHECK(bytes == original);

    // The client's scrambled id field (20 bytes), read back as the server does.
    XOREncrypt scrambler(fuzzbridge::bridge(), table);
    constexpr std::size_t kField = 20;
    std::array<unsigned char, kField + 2> field{};
    field[kField] = field[kField + 1] = 0xEE;
    std::size_t n = writeScrambledField(scrambler, field.data(), kField, typed);
    FUZZ_CHECK(n <= kField);
    FUZZ_CHECK(field[kField] == 0xEE && field[kField + 1] == 0xEE);
    wire::xorWithTable(field.data(), n, table);
    std::vector<unsigned char> expect = wire::utf8ToUtf16le(typed);
    expect.resize(std::min(expect.size(), 2 * typed.size()));
    expect.resize(std::min(expect.size(), kField));
    for (std::size_t i = 0; i < n; ++i)
        FUZZ_CHECK(field[i] == (i < expect.size() ? expect[i] : 0));
    return 0;
}
