#pragma once
// The scramble of login texts: byte i XOR table byte (i mod 320). Applying it twice restores
// the input, so client and server use the same function in both directions.

#include "wire/KeyTable.hpp"

#include <cstddef>

namespace wire {

inline void xorWithTable(unsigned char* data, std::size_t length, const KeyTable& table) noexcept
{
    const unsigned char* key = table.data();
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<unsigned char>(data[i] ^ key[i % KeyTable::kSize]);
}

} // namespace wire
