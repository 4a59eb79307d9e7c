#pragma once
// Layouts of the answers that are not lists of records: where each value of the login, battle
// start, battle result and account level-up answers sits. The client's handlers read and the
// server's handlers write through these names, so the two cannot disagree.

#include "wire/RecordLayouts.hpp"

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

// ---- Crew and ship management (21 to 26, 32 to 39) ----

// Requests 22, 23, 26 and 32: the numbers of the ships or cards offered for sale, 4 bytes each;
// the header's nParam says how many.
namespace saleRequest {
inline constexpr std::size_t kNumbers = 0;
} // namespace saleRequest

// Answers 23 and 32 (the numbers sold) and request 39 (the enchant's materials): a count, then
// that many numbers, 4 bytes each.
namespace numberList {
inline constexpr std::size_t kCount = 0;
inline constexpr std::size_t kNumbers = 4;
inline constexpr std::size_t sizeFor(std::size_t count) noexcept { return kNumbers + 4 * count; }
} // namespace numberList

// Requests 24 and 35 (target, material) and 38 (levels, remaining experience): two numbers.
namespace pairRequest {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kFirst = 0;
inline constexpr std::size_t kSecond = 4;
} // namespace pairRequest

// Requests 25 (card), 34 (material count) and 36 (card): one number.
namespace oneRequest {
inline constexpr std::size_t kSize = 4;
inline constexpr std::size_t kValue = 0;
} // namespace oneRequest

// Answer 24: a ship evolved; `kValue` is 1 to 6 (hull 1 to 3, evasion 4 to 6).
namespace shipUpgrade {
inline constexpr std::size_t kSize = 16;
inline constexpr std::size_t kTarget = 0;
inline constexpr std::size_t kMaterial = 4;
inline constexpr std::size_t kValue = 8;
inline constexpr std::size_t kAmount = 12;
} // namespace shipUpgrade

// Answer 33: what the instant repair added to each of the six weapons.
namespace repairNow {
inline constexpr std::size_t kSize = 24;
inline constexpr std::size_t kGained = 0;           // six values
} // namespace repairNow

// Answer 34: the enchant's price.
namespace enchantPrice {
inline constexpr std::size_t kSize = 4;
inline constexpr std::size_t kPrice = 0;
} // namespace enchantPrice

// Answer 39: the enchant's price and the enchant experience gained.
namespace enchant {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kPrice = 0;
inline constexpr std::size_t kGained = 4;
} // namespace enchant

// Answer 38: the bonus each of the six stat groups gained.
namespace enchantLevelUp {
inline constexpr std::size_t kSize = 24;
inline constexpr std::size_t kGained = 0;           // six values
} // namespace enchantLevelUp

// Answer 35: a card evolved; `kGroup` is 1 to 6.
namespace moveup {
inline constexpr std::size_t kSize = 24;
inline constexpr std::size_t kTarget = 0;
inline constexpr std::size_t kMaterial = 4;
inline constexpr std::size_t kGroup = 8;
inline constexpr std::size_t kAmount = 12;
inline constexpr std::size_t kLevelMaxGain = 16;
inline constexpr std::size_t kEnchantMaxGain = 20;
} // namespace moveup

// Answer 36: the card's new gun position.
namespace positionChange {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kCard = 0;
inline constexpr std::size_t kCannon = 4;
} // namespace positionChange

// ---- Shop (40, 41, 44, 45) ----

// Requests 40, 41, 44 and 45: the catalogue item's amount and the price the player agreed to (the
// item code, or the shop kind, goes in the header).
namespace purchase {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kAmount = 0;
inline constexpr std::size_t kPrice = 4;
} // namespace purchase

// Answers 41, 44 and 45: what was added, and what it cost.
namespace purchased {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kAmount = 0;
inline constexpr std::size_t kPaid = 4;
} // namespace purchased

// Answer 40: a draw. The item code (not read by the client), the price paid, the card count and
// that many card records, then the ship count and that many ship records.
namespace draw {
inline constexpr std::size_t kCode = 0;
inline constexpr std::size_t kPrice = 4;
inline constexpr std::size_t kCardCount = 8;
inline constexpr std::size_t kCards = 12;
inline constexpr std::size_t shipCountAt(std::size_t cards) noexcept { return kCards + cards * CardRecord::kSize; }
inline constexpr std::size_t shipsAt(std::size_t cards) noexcept { return shipCountAt(cards) + 4; }
inline constexpr std::size_t sizeFor(std::size_t cards, std::size_t ships) noexcept
{
    return shipsAt(cards) + ships * ShipRecord::kSize;
}
} // namespace draw

// ---- Starter answers, battle requests, crew experience (10, 30, 14, 15, 16) ----

// Answer 10: the serving crew, always fifteen card records (a missing one stays zero).
namespace starterCards {
inline constexpr std::size_t kCount = 15;
inline constexpr std::size_t kSize = kCount * CardRecord::kSize;
} // namespace starterCards

// Answer 30: the ship in use, one ship record.
namespace starterShip {
inline constexpr std::size_t kSize = ShipRecord::kSize;
} // namespace starterShip

// Request 14: whether the battle was skipped, and the damage dealt (the win goes in the header).
namespace battleResultRequest {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kSkip = 0;
inline constexpr std::size_t kDamage = 4;
} // namespace battleResultRequest

// Requests 15 and 16: up to fifteen card numbers, 4 bytes each.
namespace cardNumbers {
inline constexpr std::size_t kMax = 15;
inline constexpr std::size_t kNumbers = 0;
inline constexpr std::size_t sizeFor(std::size_t count) noexcept { return kNumbers + 4 * count; }
} // namespace cardNumbers

// Answers 15 and 16: (card number, value) pairs, the value the experience (15) or the stat group
// raised (16); the header's nParam says how many.
namespace cardPairs {
inline constexpr std::size_t kPairSize = 8;
inline constexpr std::size_t kCardNo = 0;
inline constexpr std::size_t kValue = 4;
inline constexpr std::size_t pairAt(std::size_t i) noexcept { return kPairSize * i; }
} // namespace cardPairs

// Answer 3: the notice board. Whether it shows, then six UTF-16 fields of 200 bytes in the order
// link 1, picture 1, link 2, picture 2, link 3, picture 3.
namespace notice {
inline constexpr std::size_t kFieldCount = 6, kFieldSize = 200;
inline constexpr std::size_t kSize = 4 + kFieldCount * kFieldSize;
inline constexpr std::size_t kFlag = 0;
inline constexpr std::size_t kFields = 4;
inline constexpr std::size_t fieldAt(std::size_t i) noexcept { return kFields + i * kFieldSize; }
inline constexpr std::size_t linkAt(std::size_t i) noexcept { return fieldAt(2 * i); }
inline constexpr std::size_t pictureAt(std::size_t i) noexcept { return fieldAt(2 * i + 1); }
} // namespace notice

// ---- Sign-in requests (1, 4, 27, 28, 2) ----

// Request 1: scrambled id and password, the scrambled device identity, the device's model name.
namespace loginRequest {
inline constexpr std::size_t kSize = 180;
inline constexpr std::size_t kCredentialSize = 20;
inline constexpr std::size_t kId = 0;
inline constexpr std::size_t kPassword = 20;
inline constexpr std::size_t kUdid = 40, kUdidSize = 100;
inline constexpr std::size_t kModel = 140, kModelSize = 40;
} // namespace loginRequest

// Request 28: the new account's scrambled id and password.
namespace joinRequest {
inline constexpr std::size_t kSize = 40;
inline constexpr std::size_t kCredentialSize = 20;
inline constexpr std::size_t kId = 0;
inline constexpr std::size_t kPassword = 20;
} // namespace joinRequest

// Request 27: the captain name to check, UTF-16.
namespace nameCheckRequest {
inline constexpr std::size_t kSize = 20;
inline constexpr std::size_t kName = 0, kNameSize = 20;
} // namespace nameCheckRequest

// Request 2: the captain's number and name, UTF-16.
namespace captainRequest {
inline constexpr std::size_t kSize = 28;
inline constexpr std::size_t kReserved = 0;
inline constexpr std::size_t kCaptainNo = 4;
inline constexpr std::size_t kName = 8, kNameSize = 20;
} // namespace captainRequest

// Request 4: the push key's length in bytes, then the key, UTF-16, at most 400 bytes.
namespace pushKeyRequest {
inline constexpr std::size_t kSize = 404;
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kKey = 4, kKeySize = 400;
} // namespace pushKeyRequest

// ---- Auction house (57 to 62) ----

// Request 57: the search. The card name, the sort key and order, the price range, the gun
// position and the page.
namespace auctionSearch {
inline constexpr std::size_t kSize = 28;
inline constexpr std::size_t kNameId = 0;
inline constexpr std::size_t kSortKey = 4;
inline constexpr std::size_t kSortOrder = 8;
inline constexpr std::size_t kMaxPrice = 12;
inline constexpr std::size_t kMinPrice = 16;
inline constexpr std::size_t kCannon = 20;
inline constexpr std::size_t kPage = 24;
} // namespace auctionSearch

// Requests 58 and 59 (the price goes in the header) and answer 59 (the fee goes in the header):
// the card's number.
namespace auctionCard {
inline constexpr std::size_t kSize = 4;
inline constexpr std::size_t kCardNo = 0;
} // namespace auctionCard

// Answer 62: the sale's price and the fee kept from it.
namespace auctionProceeds {
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kPrice = 0;
inline constexpr std::size_t kFee = 4;
} // namespace auctionProceeds

} // namespace wire
