#pragma once
// Layouts of the answers that are not lists of records: where each value of the login, battle
// start, battle result and account level-up answers sits. The client's handlers read and the
// server's handlers write through these names, so the two cannot disagree.

#include "net/wire/Records.hpp"

#include <cstddef>
#include <cstdint>

namespace wire {

// Answer 1: the account after a successful login (328 bytes).
namespace login {
inline constexpr std::size_t kSize = 328;
inline constexpr std::size_t kUpdateUrl = 0, kUpdateUrlSize = 200;
inline constexpr std::size_t kUserKey = 200;
inline constexpr std::size_t kCaptainNo = 204;
inline constexpr std::size_t kCaptainName = 208, kCaptainNameSize = 20;
inline constexpr std::size_t kBattleCount = 228;
inline constexpr std::size_t kWinCount = 232;
inline constexpr std::size_t kScore = 236;          // not read by the client
inline constexpr std::size_t kLoseCount = 240;
inline constexpr std::size_t kVipLevel = 244;
inline constexpr std::size_t kLevel = 248;
inline constexpr std::size_t kExp = 252;
inline constexpr std::size_t kExpNeed = 256;        // not read by the client
inline constexpr std::size_t kReserved = 260;
inline constexpr std::size_t kGold = 264;
inline constexpr std::size_t kMineral = 268;
inline constexpr std::size_t kCrewCostMax = 272;
inline constexpr std::size_t kFuel = 276;
inline constexpr std::size_t kFuelMax = 280;
inline constexpr std::size_t kFuelCan = 284;
inline constexpr std::size_t kCrewMax = 288;
inline constexpr std::size_t kShipMax = 292;
inline constexpr std::size_t kLeague = 296;
inline constexpr std::size_t kWeaponHp = 300;       // six values
inline constexpr std::size_t kPushKeyKnown = 324;
} // namespace login

// Answer 13: the opponent of a league battle (2,216 bytes).
namespace battleStart {
inline constexpr std::size_t kSize = 2216;
inline constexpr std::size_t kFuelCost = 0;
inline constexpr std::size_t kEnemyName = 4, kEnemyNameSize = 20;
inline constexpr std::size_t kMyRank = 24;
inline constexpr std::size_t kEnemyRank = 28;
inline constexpr std::size_t kEnemyWins = 32;
inline constexpr std::size_t kEnemyLosses = 36;
inline constexpr std::size_t kEnemyLevel = 40;
inline constexpr std::size_t kEnemyCards = 44;      // fifteen card records
inline constexpr std::size_t kEnemyCardCount = 15;
inline constexpr std::size_t kEnemyShip = kEnemyCards + kEnemyCardCount * CardRecord::kSize;
static_assert(kEnemyShip + ShipRecord::kSize == kSize);
} // namespace battleStart

// Answer 14: the battle's rewards (44 bytes).
namespace battleResult {
inline constexpr std::size_t kSize = 44;
inline constexpr std::size_t kPenalty = 0;
inline constexpr std::size_t kGold = 4;
inline constexpr std::size_t kMinerals = 8;
inline constexpr std::size_t kCrewExp = 12;
inline constexpr std::size_t kAccountExp = 16;
inline constexpr std::size_t kWear = 20;            // six values
} // namespace battleResult

// Answer 18: the account level-up's rewards (16 bytes).
namespace accountLevelUp {
inline constexpr std::size_t kSize = 16;
inline constexpr std::size_t kGold = 0;
inline constexpr std::size_t kMinerals = 4;
inline constexpr std::size_t kCostIncrease = 8;
inline constexpr std::size_t kFuel = 12;
} // namespace accountLevelUp

// Answer 48: the four battle constants, floats.
namespace gameConstants {
inline constexpr std::size_t kCount = 4;
inline constexpr std::size_t kSize = 4 * kCount;
inline constexpr std::size_t kValue = 0;            // four floats
} // namespace gameConstants

// Answer 80: the repair countdown, then the six weapon conditions (read by tools and logs only).
namespace status {
inline constexpr std::size_t kSize = 28;
inline constexpr std::size_t kRepairCountdown = 0;
inline constexpr std::size_t kWeaponHp = 4;         // six values
} // namespace status

// Answer 49: the fuel countdown.
namespace fuelTimer {
inline constexpr std::size_t kSize = 4;
inline constexpr std::size_t kCountdown = 0;
} // namespace fuelTimer

// Answer 81: a repair tick; the six weapon gains count only when `kApplied` holds `kAppliedYes`.
namespace repairTick {
inline constexpr std::size_t kSize = 32;
inline constexpr std::size_t kCountdown = 0;
inline constexpr std::size_t kApplied = 4;
inline constexpr std::size_t kGained = 8;           // six values
inline constexpr int32_t kAppliedYes = 1;
} // namespace repairTick

// Answer 51: a fuel tick; the gain counts only when `kApplied` holds `kAppliedYes`.
namespace fuelTick {
inline constexpr std::size_t kSize = 12;
inline constexpr std::size_t kCountdown = 0;
inline constexpr std::size_t kApplied = 4;
inline constexpr std::size_t kGained = 8;
inline constexpr int32_t kAppliedYes = 1;
} // namespace fuelTick

// Answer 47: a fuel can used (the header's flag 1 refuses, with a zeroed body).
namespace fuelCan {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kCansUsed = 0;
inline constexpr std::size_t kFuel = 4;
} // namespace fuelCan

// Requests 54, 55 and 56: a gift taken (the kind goes in the header), named by its amount and
// the number the gift answer carried in its price field.
namespace giftTake {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kAmount = 0;
inline constexpr std::size_t kNumber = 4;
} // namespace giftTake

} // namespace wire
