#include "model/Records.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/GameRules.hpp"

#include <cstdint>

namespace record {

namespace {
// Reads one 4-byte field of the record at `offset`. Reading through the caller's reader keeps its
// short mark truthful; an offset so large that it wraps reads as a field that did not arrive.
int32_t field(const wire::PacketReader& packet, std::size_t offset, std::size_t field)
{
    return packet.i32(offset <= SIZE_MAX - kCardSize ? offset + field : SIZE_MAX);
}
} // namespace

nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset, const CardNameTable& names)
{
    auto at = [&](std::size_t f) { return field(packet, offset, f); };
    CardInfo::Stats stats{};
    for (std::size_t i = 0; i < stats.size(); ++i)
        stats[i] = at(card::kStats + 4 * i);
    const int character = at(card::kCharacter);
    auto c = nv::makeRef<CardInfo>(at(card::kCardNo), character, at(card::kClass), at(card::kCannon),
                                   at(card::kFormation), at(card::kGender), names.displayName(character),
                                   at(card::kEnchantMax), at(card::kEnchant), at(card::kEnchantExp),
                                   at(card::kLevelMax), at(card::kLevel), at(card::kExp), stats);
    c->nCost = rules::crewCost(*c);
    return c;
}

nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset)
{
    return readCard(packet, offset, GameContent::shared().cardNames);
}

nv::RefPtr<BattleShipInfo> readShip(const wire::PacketReader& packet, std::size_t offset)
{
    auto at = [&](std::size_t f) { return field(packet, offset, f); };
    const int type = at(ship::kShipType);
    return nv::makeRef<BattleShipInfo>(
        at(ship::kShipNo), type, rules::battleShipName(type), at(ship::kInUse),
        BattleShipInfo::Triple{at(ship::kHpStats), at(ship::kHpStats + 4), at(ship::kHpStats + 8)},
        BattleShipInfo::Triple{at(ship::kEvadeStats), at(ship::kEvadeStats + 4), at(ship::kEvadeStats + 8)},
        at(ship::kBonusGun1), at(ship::kBonusGun2), at(ship::kBonusValue1), at(ship::kBonusValue2));
}

} // namespace record
