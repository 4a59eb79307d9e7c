#pragma once
// Small builders shared by the model tests.

#include "model/CardInfo.hpp"
#include "wire/HVUtil.hpp"
#include "wire/Utf16.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace modeltest {

// A card whose total basic ability is `basic` (all in the first group's base component).
inline nv::RefPtr<CardInfo> cardWithBasic(int basic)
{
    CardInfo::Stats stats{};
    stats[0] = basic;
    return nv::makeRef<CardInfo>(1, 1, 1, 1, 0, 1, "", 0, 0, 0, 0, 1, 0, stats);
}

// A card on a gun port with a formation slot and a class (for the buff count).
inline nv::RefPtr<CardInfo> crew(int cannon, int formation, int cls)
{
    auto c = nv::makeRef<CardInfo>();
    c->nCannon = cannon;
    c->nFormation = formation;
    c->nClass = cls;
    return c;
}

// Little-endian byte image of records as the server writes them.
struct Bytes {
    std::vector<unsigned char> data;
    explicit Bytes(std::size_t size) : data(size, 0) {}
    void i32(std::size_t at, int value) { HVUtil::reverseIntToByte4(data.data(), value, static_cast<int>(at)); }
    void text(std::size_t at, std::size_t field, const std::string& utf8)
    {
        auto units = wire::utf8ToUtf16le(utf8);
        std::copy_n(units.begin(), std::min(units.size(), field), data.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

} // namespace modeltest
