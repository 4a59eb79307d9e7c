#pragma once
// The scramble table of the fuzz targets and of the sessions their seeds were recorded from
// (scripts/record-seeds writes the same bytes), so a recorded login still unscrambles.

#include "wire/KeyTable.hpp"

#include <array>
#include <cstddef>

namespace fuzzkeys {

inline std::array<unsigned char, wire::KeyTable::kSize> bytes()
{
    std::array<unsigned char, wire::KeyTable::kSize> b{};
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>((i * 37 + 11) & 0xFF);
    return b;
}

} // namespace fuzzkeys
