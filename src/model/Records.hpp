#pragma once
// Decoding of the two records that many responses share: the 140-byte card record and the
// 72-byte ship record. This is the only place on the client that knows their field offsets.
// Reads go through PacketReader, so bytes that did not arrive read as zeros.
//
// The name fields of both records are ignored: a card's name comes from the character name
// table, a ship's from its type. A decoded card already carries its crew cost.

#include "net/wire/PacketReader.hpp"
#include "platform/Ref.hpp"

#include <cstddef>

class CardInfo;
class CardNameTable;
class BattleShipInfo;

namespace record {

inline constexpr std::size_t kCardSize = 140;
inline constexpr std::size_t kShipSize = 72;

// Field offsets inside a card record.
namespace card {
inline constexpr std::size_t kCardNo = 0;
inline constexpr std::size_t kCharacter = 4;
inline constexpr std::size_t kClass = 8;
inline constexpr std::size_t kCannon = 12;
inline constexpr std::size_t kFormation = 16;
inline constexpr std::size_t kGender = 20;
inline constexpr std::size_t kName = 24;       // 20 bytes of UTF-16, not read
inline constexpr std::size_t kNameSize = 20;
inline constexpr std::size_t kEnchantMax = 44;
inline constexpr std::size_t kEnchant = 48;
inline constexpr std::size_t kEnchantExp = 52;
inline constexpr std::size_t kLevelMax = 56;
inline constexpr std::size_t kLevel = 60;
inline constexpr std::size_t kExp = 64;
inline constexpr std::size_t kStats = 68;      // 18 values, group by group: base, growth, bonus
} // namespace card

// Field offsets inside a ship record.
namespace ship {
inline constexpr std::size_t kShipNo = 0;
inline constexpr std::size_t kShipType = 4;
inline constexpr std::size_t kName = 8;        // 20 bytes of UTF-16, not read
inline constexpr std::size_t kNameSize = 20;
inline constexpr std::size_t kInUse = 28;
inline constexpr std::size_t kHpStats = 32;    // three values
inline constexpr std::size_t kEvadeStats = 44; // three values
inline constexpr std::size_t kBonusGun1 = 56;
inline constexpr std::size_t kBonusGun2 = 60;
inline constexpr std::size_t kBonusValue1 = 64;
inline constexpr std::size_t kBonusValue2 = 68;
} // namespace ship

// The card record at `offset` of `packet`, named from `names`, with its cost set.
nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset, const CardNameTable& names);
// The same, named from the game's shared name table (GameContent::shared()).
nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset);

// The ship record at `offset` of `packet`, named from its type.
nv::RefPtr<BattleShipInfo> readShip(const wire::PacketReader& packet, std::size_t offset);

} // namespace record
