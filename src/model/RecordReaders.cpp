#include "model/RecordReaders.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/GameRules.hpp"

#include <algorithm>
#include <type_traits>
#include <vector>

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

namespace {

// The record's values of a card whose 140 bytes all arrived, and the cost derived from them,
// as the constructor below sets them; every other value is left alone. Internal, so that the
// list loop has it inline (the library is position-independent, and g++ inlines no function
// that other code could replace).
inline void takeRecord(CardInfo& card, const unsigned char* bytes) noexcept
{
    using R = wire::CardRecord;
    constexpr auto& T = wire::kCardFields;
    card.nCardNo = cardField(bytes, wire::offsetIn<T>(&R::cardNo));
    card.nFormation = cardField(bytes, wire::offsetIn<T>(&R::formation));
    card.nCannon = cardField(bytes, wire::offsetIn<T>(&R::cannon));
    card.nCharacter = cardField(bytes, wire::offsetIn<T>(&R::character));
    card.nClass = cardField(bytes, wire::offsetIn<T>(&R::cls));
    card.nGender = cardField(bytes, wire::offsetIn<T>(&R::gender));
    card.nStat = wire::loadRun<R::kStatCount>(bytes, R::kStats);
    card.nExp = cardField(bytes, wire::offsetIn<T>(&R::exp));
    card.nEnchantExp = cardField(bytes, wire::offsetIn<T>(&R::enchantExp));
    card.nEnchantMax = cardField(bytes, wire::offsetIn<T>(&R::enchantMax));
    card.nEnchant = cardField(bytes, wire::offsetIn<T>(&R::enchant));
    card.nLevelMax = cardField(bytes, wire::offsetIn<T>(&R::levelMax));
    card.nLevel = cardField(bytes, wire::offsetIn<T>(&R::level));
    card.nCost = rules::crewCost(rules::totalBasicAbility(card.nStat));
}

// Puts the card of a whole record into `slot`, as makeRef<CardInfo>(record, name) would. The
// card already there is overwritten in place when nothing but the slot holds it (no one else
// can see it change); a card held elsewhere too (a screen showing it, a battle's copy) keeps
// its values, and a new card takes the slot.
inline void reuseFor(nv::RefPtr<CardInfo>& slot, const unsigned char* bytes, const nv::SharedText& name)
{
    CardInfo* card = slot.get();
    if (!card || card->refCount() != 1) {
        slot = nv::makeRef<CardInfo>(CardInfo::WholeRecord{bytes}, name);
        return;
    }
    // Exactly what the constructor leaves: the record's values, the name, every local value at
    // its default.
    takeRecord(*card, bytes);
    card->strName = name;
    card->resetLocalValues();
}

} // namespace

// Every field in the member initialisers, so none is cleared first and written again (g++
// keeps those stores when the body assigns them: a list answer while a screen holds all its
// cards took 8 % longer). takeRecord above writes the same fields for a card reused in place.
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

std::size_t readCardList(nv::RefArray<CardInfo>& list, const wire::PacketReader& packet, std::size_t offset,
                         int64_t announced, const CardNameTable& names)
{
    using R = wire::CardRecord;
    const std::size_t n = packet.fitCount(offset, R::kSize, announced);
    // One extent check for the whole run: every record in it arrived whole.
    const unsigned char* run = packet.whole(offset, n * R::kSize);
    std::vector<nv::RefPtr<CardInfo>>& cards = list.items();
    if (!run) {
        cards.clear();
        return 0;
    }
    if (cards.size() > n)
        cards.resize(n);
    cards.reserve(n);
    const std::size_t kept = cards.size();
    constexpr std::size_t kCharacter = wire::offsetIn<wire::kCardFields>(&R::character);
    for (std::size_t i = 0; i < kept; ++i) {
        const unsigned char* bytes = run + i * R::kSize;
        reuseFor(cards[i], bytes, names.displayName(cardField(bytes, kCharacter)));
    }
    for (std::size_t i = kept; i < n; ++i) {
        const unsigned char* bytes = run + i * R::kSize;
        cards.push_back(nv::makeRef<CardInfo>(CardInfo::WholeRecord{bytes}, names.displayName(cardField(bytes, kCharacter))));
    }
    return n;
}

nv::RefPtr<BattleShipInfo> readShip(const wire::PacketReader& packet, std::size_t offset)
{
    const wire::ShipRecord r = wire::decodeShip(packet, offset);
    return nv::makeRef<BattleShipInfo>(r.shipNo, r.type, rules::battleShipName(r.type), r.inUse, r.hull, r.evasion,
                                       r.bonusGun1, r.bonusGun2, r.bonusValue1, r.bonusValue2);
}

} // namespace record
