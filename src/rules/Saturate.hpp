#pragma once
// Values from outside (a server's answer, a client's request) meet the game's 32-bit fields
// here. Every amount added to a stored value is summed in 64 bits and clamped to the field's
// range, so no hostile number can overflow; every value that feeds a countdown, an index or
// further arithmetic is brought into its range where it enters.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace rules {

inline constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// `value` clamped to [lo, hi].
constexpr int32_t clampTo(int64_t value, int32_t lo = kIntMin, int32_t hi = kIntMax) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, lo, hi));
}

// `field` + `amount`, summed in 64 bits and clamped to [lo, hi].
constexpr int32_t saturatingAdd(int32_t field, int64_t amount, int32_t lo = kIntMin, int32_t hi = kIntMax) noexcept
{
    // Both operands fit 33 bits at most once the amount is clamped, so the sum cannot overflow.
    const int64_t a = std::clamp<int64_t>(amount, -(int64_t{1} << 40), int64_t{1} << 40);
    return clampTo(int64_t{field} + a, lo, hi);
}

// `field` - `amount`, the same way.
constexpr int32_t saturatingSub(int32_t field, int64_t amount, int32_t lo = kIntMin, int32_t hi = kIntMax) noexcept
{
    const int64_t a = std::clamp<int64_t>(amount, -(int64_t{1} << 40), int64_t{1} << 40);
    return clampTo(int64_t{field} - a, lo, hi);
}

// Adds `amount` to `field` in place with saturation; the account values' one way to change.
constexpr void addTo(int32_t& field, int64_t amount, int32_t lo = kIntMin, int32_t hi = kIntMax) noexcept
{
    field = saturatingAdd(field, amount, lo, hi);
}

// Whether `amount` can be added to `field` whole without passing `hi`: a credit that would pass
// the top of its range is refused with nothing consumed, never cut to fit.
constexpr bool fitsAdd(int32_t field, int64_t amount, int32_t hi = kIntMax) noexcept
{
    const int64_t a = std::clamp<int64_t>(amount, -(int64_t{1} << 40), int64_t{1} << 40);
    return int64_t{field} + a <= hi;
}

// Minerals a battle costs when its result was not believed (the result's penalty flag).
inline constexpr int32_t kPenaltyMinerals = 2;

// Ranges of values that arrive in answers.
// A countdown in seconds: never below 0, so counting it down cannot wrap.
constexpr int32_t countdown(int64_t seconds) noexcept { return clampTo(seconds, 0); }
// A weapon's condition: 0 (worn out) to 100 (new).
inline constexpr int32_t kWeaponHpMin = 0, kWeaponHpMax = 100;
constexpr int32_t weaponHp(int64_t value) noexcept { return clampTo(value, kWeaponHpMin, kWeaponHpMax); }

} // namespace rules
