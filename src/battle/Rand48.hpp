#pragma once
// The 48-bit linear congruential generator of the drand48 family, written out here so that a
// battle seed plays the same battle on every platform and C library:
//   X(n+1) = (a * X(n) + c) mod 2^48,  a = 0x5DEECE66D, c = 0xB
// seed() sets X as srand48 does: the low 32 bits of the seed above the constant 0x330E.
// next() is lrand48 (the high 31 bits of X), nextDouble() is drand48 (X / 2^48).

#include <cstdint>
#include <optional>

class Rand48 {
public:
    static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
    static constexpr uint64_t kIncrement = 0xBULL;
    static constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;
    static constexpr uint64_t kSeedLow = 0x330EULL;

    Rand48() { seed(0); }
    explicit Rand48(uint32_t seedValue) { seed(seedValue); }

    void seed(uint32_t seedValue) { m_state = (static_cast<uint64_t>(seedValue) << 16) | kSeedLow; }
    // A non-negative 31-bit number (lrand48).
    int32_t next()
    {
        advance();
        return static_cast<int32_t>(m_state >> 17);
    }
    // A number in [0, 1) (drand48).
    double nextDouble()
    {
        advance();
        return static_cast<double>(m_state) / static_cast<double>(uint64_t{1} << 48);
    }
    uint64_t state() const { return m_state; }

private:
    void advance() { m_state = (kMultiplier * m_state + kIncrement) & kMask; }
    uint64_t m_state = 0;
};

// The seed a new battle scene uses instead of the processor clock, for replaying a reported battle
// (the desktop runner's --battle-seed N) and for tests. The generator keeps the low 32 bits of
// the value, as srand48 does; the scene logs the seed it used. nullopt goes back to the clock.
void setBattleSeedOverride(std::optional<uint64_t> seed);
std::optional<uint64_t> battleSeedOverride();
// The seed for a battle starting now: the override when one is set, else the processor clock.
uint32_t nextBattleSeed();
