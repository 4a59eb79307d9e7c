#pragma once
// The client's objects from the two records that many responses share: the 140-byte card record
// and the 72-byte ship record. Their layouts live in wire/RecordLayouts (shared with the server);
// bytes that did not arrive read as zeros.
//
// The name fields of both records are ignored: a card's name comes from the character name
// table, a ship's from its type. A decoded card already carries its crew cost.

#include "wire/PacketReader.hpp"
#include "wire/RecordLayouts.hpp"
#include "platform/Ref.hpp"

#include <cstddef>
#include <cstdint>

class CardInfo;
class CardNameTable;
class BattleShipInfo;

namespace record {

// Record sizes, from the one layout table the server's encoders use too.
inline constexpr std::size_t kCardSize = wire::CardRecord::kSize;
inline constexpr std::size_t kShipSize = wire::ShipRecord::kSize;

// The card record at `offset` of `packet`, named from `names`, with its cost set.
nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset, const CardNameTable& names);
// The same, named from the game's shared name table (GameContent::shared()).
nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset);

// Replaces `list` with the card records from `offset` on: `announced` of them, as far as whole
// records arrived (the rest of the list is dropped). Each card is what readCard gives; a card
// of the old list that only the list holds is overwritten in place for the record at its
// position, so a card a screen still holds keeps its values. Returns how many cards the list
// holds now.
std::size_t readCardList(nv::RefArray<CardInfo>& list, const wire::PacketReader& packet, std::size_t offset,
                         int64_t announced, const CardNameTable& names);

// The ship record at `offset` of `packet`, named from its type.
nv::RefPtr<BattleShipInfo> readShip(const wire::PacketReader& packet, std::size_t offset);

} // namespace record
