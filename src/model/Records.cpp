/*
 * Turns card and ship records inside a received packet into reference-counted model objects. Both
 * kinds are first decoded into a plain wire struct, whose fields then go to the object's
 * constructor. Numbers come from the packet, display names from lookups by character or ship type.
 */
#include "model/Records.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/GameRules.hpp"

#include <algorithm>

namespace record {

nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset, const CardNameTable& names)
{
    const wire::CardRecord r = wire::decodeCard(packet, offset);
    CardInfo::Stats stats{};
    // std::copy checks no bounds, so the two arrays must agree in size at compile time.
    static_assert(stats.size() == wire::CardRecord::kStatCount);
    std::copy(r.stat.begin(), r.stat.end(), stats.begin());
    auto c = nv::makeRef<CardInfo>(r.cardNo, r.character, r.cls, r.cannon, r.formation, r.gender,
                                   names.displayName(r.character), r.enchantMax, r.enchant, r.enchantExp,
                                   r.levelMax, r.level, r.exp, stats);
    // The cost rule reads a finished card, so this has to follow construction.
    c->nCost = rules::crewCost(*c);
    return c;
}

nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset)
{
    return readCard(packet, offset, GameContent::shared().cardNames);
}

nv::RefPtr<BattleShipInfo> readShip(const wire::PacketReader& packet, std::size_t offset)
{
    const wire::ShipRecord r = wire::decodeShip(packet, offset);
    return nv::makeRef<BattleShipInfo>(r.shipNo, r.type, rules::battleShipName(r.type), r.inUse, r.hull, r.evasion,
                                       r.bonusGun1, r.bonusGun2, r.bonusValue1, r.bonusValue2);
}

} // namespace record
