#include "model/RecordReaders.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/GameRules.hpp"

#include <algorithm>
#include <type_traits>

// Here rather than with the other constructors: built where the record is decoded, the record's
// fields go straight into the card.
CardInfo::CardInfo(const wire::CardRecord& r, const nv::SharedText& name)
    : nCardNo(r.cardNo)
    , nFormation(r.formation)
    , nCannon(r.cannon)
    , strName(name)
    , nCharacter(r.character)
    , nClass(r.cls)
    , nGender(r.gender)
    , nCost(rules::crewCost(rules::totalBasicAbility(r.stat)))
    , nStat(r.stat)
    , nExp(r.exp)
    , nEnchantExp(r.enchantExp)
    , nEnchantMax(r.enchantMax)
    , nEnchant(r.enchant)
    , nLevelMax(r.levelMax)
    , nLevel(r.level)
{
    static_assert(std::is_same_v<Stats, decltype(r.stat)>);
}

namespace record {

nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset, const CardNameTable& names)
{
    const wire::CardRecord r = wire::decodeCard(packet, offset);
    return nv::makeRef<CardInfo>(r, names.displayName(r.character));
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
