#include "battle/Rand48.hpp"

#include "platform/SessionTap.hpp"

#include <ctime>

namespace {

std::optional<uint64_t> g_seedOverride;

} // namespace

void setBattleSeedOverride(std::optional<uint64_t> seed)
{
    g_seedOverride = seed;
}

std::optional<uint64_t> battleSeedOverride()
{
    return g_seedOverride;
}

uint32_t nextBattleSeed()
{
    if (g_seedOverride)
        return static_cast<uint32_t>(*g_seedOverride & 0xFFFFFFFFULL);
    // The processor clock is outside input: a recording keeps it, a replay answers it back.
    const auto clock = static_cast<uint32_t>(std::clock());
    if (nv::SessionTap* tap = nv::sessionTap())
        return static_cast<uint32_t>(tap->drawn(nv::TapValue::BattleSeed, clock));
    return clock;
}
