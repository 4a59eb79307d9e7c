// The battle generator against the definition of the 48-bit generator and against the C
// library's drand48 family (glibc uses the same constants), and the battle seed override.

#include "battle/Rand48.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Rand48Test, FollowsTheDefinitionFromTheSeed)
{
    // srand48(seed): X = seed << 16 | 0x330E; then X = (a X + c) mod 2^48 and lrand48 = X >> 17.
    // The product is taken mod 2^64 first, which leaves its low 48 bits as they are.
    const uint32_t seed = 0xDEADBEEF;
    Rand48 r(seed);
    uint64_t x = (uint64_t{seed} << 16) | 0x330E;
    for (int i = 0; i < 1000; ++i) {
        x = (x * 0x5DEECE66DULL + 0xB) % (uint64_t{1} << 48);
        ASSERT_EQ(r.next(), static_cast<int32_t>(x >> 17)) << "draw " << i;
    }
}

TEST(Rand48Test, MatchesTheCLibrary)
{
    for (long seed : {0L, 1L, 42L, 20240611L, 0x7FFFFFFFL}) {
        Rand48 mine(static_cast<uint32_t>(seed));
        srand48(seed);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(mine.next(), static_cast<int32_t>(lrand48())) << "seed " << seed << " draw " << i;

        Rand48 again(static_cast<uint32_t>(seed));
        srand48(seed);
        for (int i = 0; i < 50; ++i)
            ASSERT_DOUBLE_EQ(again.nextDouble(), drand48()) << "seed " << seed << " draw " << i;
    }
}

TEST(Rand48Test, KnownFirstDrawsOfSeedZero)
{
    // lrand48 after srand48(0) on any conforming C library.
    Rand48 r(0);
    EXPECT_EQ(r.next(), 366850414);
    EXPECT_EQ(r.next(), 1610402240);
    EXPECT_EQ(r.next(), 206956554);
}

TEST(Rand48Test, DrawsAreNonNegative31BitNumbers)
{
    Rand48 r(977);
    for (int i = 0; i < 10000; ++i) {
        int32_t v = r.next();
        ASSERT_GE(v, 0);
    }
}

TEST(Rand48Test, SeedOverrideKeepsTheLow32BitsAndCanBeCleared)
{
    setBattleSeedOverride(12345);
    EXPECT_EQ(nextBattleSeed(), 12345u);
    EXPECT_EQ(nextBattleSeed(), 12345u);   // every battle replays the same seed
    setBattleSeedOverride((uint64_t{7} << 32) | 99);
    EXPECT_EQ(nextBattleSeed(), 99u);
    setBattleSeedOverride(std::nullopt);
    EXPECT_FALSE(battleSeedOverride().has_value());
}

} // namespace
