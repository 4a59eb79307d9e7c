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

namespace {

// A field of a card record that arrived whole, at the offset the shared layout table gives it.
template <int32_t wire::CardRecord::*Member>
inline int cardField(const unsigned char* bytes) noexcept
{
    return wire::loadLE32(bytes + wire::offsetIn<wire::kCardFields>(Member));
}

} // namespace

// Every field in the member initialisers, so none is cleared first and written again.
CardInfo::CardInfo(WholeRecord record, const nv::SharedText& name)
    : nCardNo(cardField<&wire::CardRecord::cardNo>(record.bytes))
    , nFormation(cardField<&wire::CardRecord::formation>(record.bytes))
    , nCannon(cardField<&wire::CardRecord::cannon>(record.bytes))
    , strName(name)
    , nCharacter(cardField<&wire::CardRecord::character>(record.bytes))
    , nClass(cardField<&wire::CardRecord::cls>(record.bytes))
    , nGender(cardField<&wire::CardRecord::gender>(record.bytes))
    , nStat(wire::loadRun<wire::CardRecord::kStatCount>(record.bytes, wire::CardRecord::kStats))
    , nExp(cardField<&wire::CardRecord::exp>(record.bytes))
    , nEnchantExp(cardField<&wire::CardRecord::enchantExp>(record.bytes))
    , nEnchantMax(cardField<&wire::CardRecord::enchantMax>(record.bytes))
    , nEnchant(cardField<&wire::CardRecord::enchant>(record.bytes))
    , nLevelMax(cardField<&wire::CardRecord::levelMax>(record.bytes))
    , nLevel(cardField<&wire::CardRecord::level>(record.bytes))
{
    nCost = rules::crewCost(rules::totalBasicAbility(nStat));
}

namespace record {

nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset, const CardNameTable& names)
{
    using R = wire::CardRecord;
    if (const unsigned char* bytes = packet.whole(offset, R::kSize))
        return nv::makeRef<CardInfo>(CardInfo::WholeRecord{bytes}, names.displayName(cardField<&R::character>(bytes)));
    const wire::CardRecord r = wire::decodeCutCard(packet, offset);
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
