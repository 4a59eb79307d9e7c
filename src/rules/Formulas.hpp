#pragma once
// The formulas that client and server compute alike, on plain integers: the client derives these
// from the records it receives and the server checks requests against the very same numbers.
// Every sum is taken in 64 bits and clamped, so a damaged or hostile record cannot overflow.

#include "rules/Saturate.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rules {

// A card's 18 values: six groups of (base, growth, bonus).
using CardStats = std::array<int32_t, 18>;
// A ship's three hull or three evasion values.
using ShipTriple = std::array<int32_t, 3>;

// ---- Grades ------------------------------------------------------------------------------------
inline constexpr int kMaxGrade = 45;
// Grade of a total: 1 to 50 is grade 1, 51 to 100 grade 2, ..., 2201 and above 45; 0 and below 1.
int gradeOfAbility(int64_t total);
// Colour band 1 to 9 of a grade: grades 1 to 5 give 1, ..., 41 to 45 give 9.
int colorBandOfGrade(int grade);
// Coloured stars shown for a grade: grade mod 5, 5 when that is 0.
int starCountOfGrade(int grade);

// ---- Cards -------------------------------------------------------------------------------------
// Sum of the six base values. Inline, like the cost below: every decoded card computes both.
constexpr int totalBasicAbility(const CardStats& stats) noexcept
{
    int64_t sum = 0;
    for (std::size_t g = 0; g < 6; ++g)
        sum += stats[3 * g];
    return clampTo(sum);
}
// Sum of all 18 values.
int totalAbility(const CardStats& stats);
// Sum of one group's three values; groups 1 to 5, any other argument is group 6.
int totalStat(const CardStats& stats, int group);
// Crew cost of a total basic ability (1 for 0 or below, 125 above 2200).
constexpr int crewCost(int64_t basicAbility) noexcept
{
    if (basicAbility <= 0)
        return 1;
    if (basicAbility > 2200)
        return 125;
    // Bands of 50: 1 to 50 is band 1, 51 to 100 band 2, ..., 2151 to 2200 band 44.
    const int band = static_cast<int>((basicAbility + 49) / 50);
    if (band <= 10)
        return band;
    if (band <= 20)
        return 10 + 2 * (band - 10);
    if (band <= 30)
        return 30 + 3 * (band - 20);
    if (band <= 40)
        return 60 + 4 * (band - 30);
    return 100 + 5 * (band - 40);
}
// Experience a card at `level` needs for its next level.
int cardLevelNeed(int level);
// Enchant experience needed at enchant level `enchant`.
int enchantNeed(int enchant);

// ---- Gun ports ---------------------------------------------------------------------------------
// Gun type of a position: position mod 5 with 0 (and a negative remainder) read as 5
// (1 upper ... 5 front).
int gunType(int cannon);
// Side of a position: (position - 1) / 5, 0 left, 1 middle, 2 right; a position outside 1 to 15
// counts as the left side.
int cannonSide(int cannon);

// ---- Account -----------------------------------------------------------------------------------
// Account experience needed for the next account level at `level`.
int accountExpNeed(int level);

// ---- Ships -------------------------------------------------------------------------------------
// A ship's name by type ("나이트" for any type without one of its own).
std::string battleShipName(int type);
// Sum of the three hull and three evasion values.
int shipTotal(const ShipTriple& hull, const ShipTriple& evasion);
// Whether an evolution may consume the ship: never the ship in use, which the fleet sails on.
constexpr bool shipConsumable(int inUse) noexcept
{
    return inUse <= 0;
}
// Battle HP: rate x hull 1 + rate x hull 2 + rate x hull 3 in single precision, truncated; a
// result outside the 32-bit range is clamped, NaN is 0.
int shipMaxHp(const ShipTriple& hull, float rate);

} // namespace rules
