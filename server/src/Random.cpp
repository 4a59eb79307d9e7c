/*
 * Produces 64-bit numbers from four words of state and reduces them to ranges, chances and
 * weighted picks. The helpers all draw through next, so adding or removing one call shifts the
 * results of those after it.
 */
#include "Random.hpp"

namespace srv {
namespace {

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t splitmix(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void Random::reseed(uint64_t seed)
{
    uint64_t s = seed;
    for (auto& word : m_s)
        word = splitmix(s);
}

uint64_t Random::next()
{
    uint64_t result = rotl(m_s[1] * 5, 7) * 9;
    uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
}

int64_t Random::between(int64_t lo, int64_t hi)
{
    if (hi <= lo)
        return lo;
    uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t v;
    // limit is a multiple of span. For 0 to 999 the top 616 values of the 64-bit range are drawn
    // again.
    do {
        v = next();
    } while (v >= limit);
    return lo + static_cast<int64_t>(v % span);
}

bool Random::chance(int permille)
{
    if (permille <= 0)
        return false;
    if (permille >= 1000)
        return true;
    // With permille 250, the draws 0 to 249 succeed.
    return between(0, 999) < permille;
}

int Random::weighted(std::span<const int> weights)
{
    int64_t total = 0;
    for (int w : weights)
        if (w > 0)
            total += w;
    if (total <= 0)
        return -1;
    // Weights {2, 0, 3} total 5. A pick of 3 is not below 2, drops to 1, skips the zero and lands
    // on index 2.
    int64_t pick = between(0, total - 1);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] <= 0)
            continue;
        if (pick < weights[i])
            return static_cast<int>(i);
        pick -= weights[i];
    }
    return -1;
}

} // namespace srv
