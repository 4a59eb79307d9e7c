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

// A field of a card record that arrived whole, at the offset the shared layout table gives it
// (looked up where it is named: clang 14 cannot look it up for a member given as a template
// argument).
inline int cardField(const unsigned char* bytes, std::size_t offset) noexcept
{
    return wire::loadLE32(bytes + offset);
}

} // namespace

// Every field in the member initialisers, so none is cleared first and written again.
CardInfo::CardInfo(WholeRecord record, const nv::SharedText& name)
    : nCardNo(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::cardNo)))
    , nFormation(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::formation)))
    , nCannon(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::cannon)))
    , strName(name)
    , nCharacter(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::character)))
    , nClass(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::cls)))
    , nGender(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::gender)))
    , nStat(wire::loadRun<wire::CardRecord::kStatCount>(record.bytes, wire::CardRecord::kStats))
    , nExp(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::exp)))
    , nEnchantExp(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::enchantExp)))
    , nEnchantMax(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::enchantMax)))
    , nEnchant(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::enchant)))
    , nLevelMax(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::levelMax)))
    , nLevel(cardField(record.bytes, wire::offsetIn<wire::kCardFields>(&wire::CardRecord::level)))
{
    nCost = rules::crewCost(rules::totalBasicAbility(nStat));
}

namespace record {

nv::RefPtr<CardInfo> readCard(const wire::PacketReader& packet, std::size_t offset, const CardNameTable& names)
{
    using R = wire::CardRecord;
    if (const unsigned char* bytes = packet.whole(offset, R::kSize))
        return nv::makeRef<CardInfo>(CardInfo::WholeRecord{bytes}, names.displayName(cardField(bytes, wire::offsetIn<wire::kCardFields>(&R::character))));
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
