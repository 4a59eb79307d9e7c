/*
 * Keeps one seed override for the whole process and gives each battle its seed: the override's low
 * 32 bits, else the processor clock.
 */
#include "battle/Rand48.hpp"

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
    return static_cast<uint32_t>(std::clock());
}
