#pragma once
// The server's view of crew cards and battleships, and its encoders for the fixed-size wire
// records that many responses carry (card 140 bytes, ship 72 bytes).

#include <array>
#include <cstdint>
#include <string>

#include "wire/RecordLayouts.hpp"

namespace srv {

inline constexpr std::size_t kCardRecordSize = wire::CardRecord::kSize;
inline constexpr std::size_t kShipRecordSize = wire::ShipRecord::kSize;

// Where a card is: in its owner's collection, listed at the auction house (owner = seller), or
// bought and waiting for its new owner to take delivery.
// Gone: sold to the shop or spent as material while an auction listing still names it; the row
// stays for the listing (the seller's list shows what was sold, proceeds are collected by its
// number), counted nowhere.
enum class CardPlace : int { Collection = 0, Listed = 1, Bought = 2, Gone = 3 };

struct Card {
    int64_t cardNo = 0;
    int64_t owner = 0;
    CardPlace place = CardPlace::Collection;
    int character = 1;
    int cls = 1;
    int cannon = 1;                  // gun-port position 1..15
    int formation = 0;               // 0 bench, above 0 serving its position
    int gender = 1;
    int enchantMax = 10;
    int enchant = 0;
    int enchantExp = 0;
    int levelMax = 30;
    int level = 1;
    int exp = 0;
    std::array<int, 18> stat{};      // six groups of (base, growth, bonus)
    int64_t rev = 0;                 // the stored row's revision this copy was read at

    int& base(int group) { return stat[static_cast<std::size_t>(3 * (group - 1))]; }
    int& growth(int group) { return stat[static_cast<std::size_t>(3 * (group - 1) + 1)]; }
    int& bonus(int group) { return stat[static_cast<std::size_t>(3 * (group - 1) + 2)]; }
    bool deployed() const noexcept { return formation > 0; }
};

struct Ship {
    int64_t shipNo = 0;
    int64_t owner = 0;
    int type = 1;
    int inUse = 0;
    std::array<int, 3> hull{};
    std::array<int, 3> evasion{};
    int bonusGun1 = 0;
    int bonusGun2 = 0;
    int bonusValue1 = 0;
    int bonusValue2 = 0;
    int64_t rev = 0;                 // the stored row's revision this copy was read at

    // Ship value p (1..6): the three hull values, then the three evasion values.
    int& value(int p) { return p <= 3 ? hull[static_cast<std::size_t>(p - 1)] : evasion[static_cast<std::size_t>(p - 4)]; }
};

// The wire records of a card and a ship. Card numbers and ship numbers are 64-bit in the
// database but never leave the 32-bit range (the database refuses to hand out larger ones).
wire::CardRecord toRecord(const Card& card);
wire::ShipRecord toRecord(const Ship& ship);
void writeCard(wire::BodyWriter& body, std::size_t offset, const Card& card);
void writeShip(wire::BodyWriter& body, std::size_t offset, const Ship& ship);

// Ship names by type; the client shows its own, the record carries the same text.
std::string shipName(int type);

} // namespace srv
