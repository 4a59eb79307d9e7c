#pragma once
// The server's one source of random choices (opponents, draws, the reward box, gains, wear).
// A fixed algorithm (xoshiro256**, seeded through splitmix64) with our own range reduction, so
// the same seed gives the same game on every compiler and standard library.

#include <cstdint>
#include <span>

namespace srv {

class Random {
public:
    explicit Random(uint64_t seed = 0) { reseed(seed); }
    void reseed(uint64_t seed);

    uint64_t next();
    // Uniform integer in [lo, hi]; lo when hi < lo.
    int64_t between(int64_t lo, int64_t hi);
    // True with probability permille / 1000.
    bool chance(int permille);
    // Index chosen with probability weight[i] / sum; -1 when every weight is 0 or below.
    int weighted(std::span<const int> weights);

private:
    uint64_t m_s[4]{};
};

} // namespace srv
