#pragma once
// Prices, fees and limits that the server decides and the client shows or checks before it
// sends. The server reads its own copy from its settings file and a server test holds the
// shipped file to these, so the client never shows a price the server will not charge nor
// offers what the server refuses.

#include "rules/Saturate.hpp"

#include <cstdint>

namespace rules {

// Gold for the instant repair of every weapon ([repair] instant_price).
inline constexpr int32_t kInstantRepairPrice = 2500;
// Minerals for a card evolution, a gun-position change and a ship evolution ([training]
// evolve_price and position_price, [ship_evolution] price).
inline constexpr int32_t kCardEvolvePrice = 200;
inline constexpr int32_t kPositionChangePrice = 200;
inline constexpr int32_t kShipEvolvePrice = 200;

// Fuel a league battle costs ([battle] fuel_cost); the client starts one only with more than it.
inline constexpr int32_t kBattleFuelCost = 8;
constexpr bool fuelForBattle(int64_t fuel) noexcept { return fuel > kBattleFuelCost; }

// Cards or ships in one sale ([sale] max_per_sale) and material cards in one enchant
// ([training] max_materials).
inline constexpr int32_t kMaxPerSale = 10;
inline constexpr int32_t kMaxEnchantMaterials = 10;

// Auction: the listing fee and the fee on a completed sale, in percent of the price, and the
// prices a listing or a search may name ([auction] fee_percent, sale_fee_percent, min_price,
// max_price).
inline constexpr int32_t kAuctionFeePercent = 10;
inline constexpr int32_t kAuctionSaleFeePercent = 20;
inline constexpr int32_t kAuctionMinPrice = 10;
inline constexpr int32_t kAuctionMaxPrice = 9999;

// Seconds between weapon repair ticks and between fuel refills ([repair] and [fuel]
// interval_seconds): the lobby counts these until the server's first countdown arrives.
inline constexpr int32_t kRepairIntervalSeconds = 60;
inline constexpr int32_t kFuelIntervalSeconds = 300;

// The highest account level: at it no account level-up is asked for or granted.
inline constexpr int32_t kMaxAccountLevel = 100;

// Evolution: the target must stay below level 100 and enchant 100, and both the target and its
// material need a total (card ability or ship stats) of 100 or more.
inline constexpr int32_t kEvolveLevelLimit = 100;
inline constexpr int32_t kEvolveEnchantLimit = 100;
inline constexpr int32_t kEvolveMinTotal = 100;
constexpr bool canEvolveFurther(int64_t level, int64_t enchant) noexcept
{
    return level < kEvolveLevelLimit && enchant < kEvolveEnchantLimit;
}

// `percent` per cent of an amount, truncated toward zero (the auction's fees).
constexpr int32_t percentOf(int64_t amount, int32_t percent) noexcept
{
    // An amount from outside may be anything; the product of two 32-bit values fits 64 bits.
    return clampTo(clampTo(amount) * int64_t{percent} / 100);
}

} // namespace rules
