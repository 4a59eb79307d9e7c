#include "rules/Formulas.hpp"

#include "rules/Saturate.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace rules {

int gradeOfAbility(int64_t total)
{
    // Clamped before the arithmetic so that no total can overflow it.
    const int64_t t = std::clamp<int64_t>(total, kIntMin, kIntMax);
    return static_cast<int>(std::clamp<int64_t>((t - 1) / 50 + 1, 1, kMaxGrade));
}

int colorBandOfGrade(int grade)
{
    return (std::clamp(grade, 1, kMaxGrade) - 1) / 5 + 1;
}

int starCountOfGrade(int grade)
{
    const int stars = grade % 5;
    return stars <= 0 ? 5 : stars;
}

int totalAbility(const CardStats& stats)
{
    return clampTo(std::accumulate(stats.begin(), stats.end(), int64_t{0}));
}

int totalStat(const CardStats& stats, int group)
{
    if (group < 1 || group > 5)
        group = 6;
    const auto base = static_cast<std::size_t>((group - 1) * 3);
    return clampTo(int64_t{stats[base]} + stats[base + 1] + stats[base + 2]);
}

namespace {
// Step added to the experience need for level index i.
int64_t levelStep(int64_t i)
{
    if (i <= 3)
        return 1;
    if (i <= 118)
        return (i + 1) / 5 + 1;
    if (i <= 198)
        return (i + 1) / 5 + 5;   // the curve jumps from 24 to 29 here, on purpose
    return 45;
}
} // namespace

int cardLevelNeed(int level)
{
    const int64_t n = std::max<int64_t>(int64_t{level} - 1, 0);
    // Steps stay at 45 from i = 199 on, so only the first 199 need a loop.
    int64_t need = 3;
    const int64_t looped = std::min<int64_t>(n, 199);
    for (int64_t i = 0; i < looped; ++i)
        need += levelStep(i);
    need += 45 * (n - looped);
    return clampTo(need);
}

int enchantNeed(int enchant)
{
    // 10 * (1 + sum over i < n of (i / 5 + 1)), in closed form so a damaged level cannot stall.
    const int64_t n = std::max<int64_t>(enchant, 0);
    const int64_t q = n / 5, r = n % 5;
    const int64_t floors = 5 * q * (q - 1) / 2 + r * q;
    return clampTo(10 * (1 + floors + n));
}

int gunType(int cannon)
{
    // A negative position leaves a negative remainder, which reads as the front gun like 0, so
    // every caller gets 1 to 5 and may index a table of five with it.
    const int type = cannon % 5;
    return type <= 0 ? 5 : type;
}

int cannonSide(int cannon)
{
    // Callers index a table of three sides with it; the side names read anything else as left.
    if (cannon < 1 || cannon > 15)
        return 0;
    return (cannon - 1) / 5;
}

int accountExpNeed(int level)
{
    const int64_t l = level;
    const int64_t tens = (l / 10) * 10;
    int64_t offset;
    switch (tens) {
    case 0: offset = 20; break;
    case 10: offset = 120; break;
    case 20: offset = 320; break;
    case 30: offset = 620; break;
    case 40: offset = 1020; break;
    case 50: offset = 1520; break;
    case 60: offset = 2120; break;
    case 70: offset = 2820; break;
    case 80: offset = 3620; break;
    default: offset = 4520; break;
    }
    // At most about 2^31 x 2^31: inside 64 bits for every level a record can carry.
    const int64_t need = (tens + 20) * l - offset;
    return clampTo(need);
}

std::string battleShipName(int type)
{
    switch (type) {
    case 2: return "크루저";
    case 3: return "로보틱";
    case 4: return "샤크";
    case 10: return "크로우";
    case 11: return "스파크";
    default: return "나이트";
    }
}

int shipTotal(const ShipTriple& hull, const ShipTriple& evasion)
{
    int64_t sum = 0;
    for (int32_t v : hull)
        sum += v;
    for (int32_t v : evasion)
        sum += v;
    return clampTo(sum);
}

int shipMaxHp(const ShipTriple& hull, float rate)
{
    // Summed in float in this order: the battle's HP arithmetic is single precision throughout.
    float hp = rate * static_cast<float>(hull[0]);
    hp += rate * static_cast<float>(hull[1]);
    hp += rate * static_cast<float>(hull[2]);
    if (std::isnan(hp))
        return 0;
    if (hp >= 2147483648.0f)
        return kIntMax;
    if (hp < -2147483648.0f)
        return kIntMin;
    return static_cast<int>(hp);
}

} // namespace rules
