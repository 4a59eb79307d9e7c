// The record decoders: card, ship, shop item, gift, auction listing and entry, league head and
// row, at any offset of a packet of any length; the client's card and ship objects built from
// them with the game's own tables, and a card list answer read into a list kept between inputs.
// A decoded record encodes back to the same values.
//
// Input: byte 0 picks the record, byte 1 the offset; the rest is the packet body.

#include "FuzzCheck.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "model/RecordReaders.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/PacketReader.hpp"
#include "wire/RecordLayouts.hpp"
#include "platform/Log.hpp"
#include "platform/Paths.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// decode -> encode -> decode gives the same values for every field of the layout table.
template <class R, std::size_t N, class Decode, class Encode>
void roundTrip(const wire::PacketReader& packet, std::size_t offset, const std::array<wire::Field<R>, N>& fields,
               Decode decode, Encode encode)
{
    // The offset may lie partly or wholly past the end of the packet; whatever values the decoder
    // gives then are the ones that must survive the trip.
    const R first = decode(packet, offset);
    wire::BodyWriter body(R::kSize);
    encode(body, first);
    // The encoders write at offset 0 of a body of exactly R::kSize bytes, so the second decode
    // starts at 0 whatever the first offset was.
    const R again = decode(wire::PacketReader(body.data(), body.size()), 0);
    // Values are compared member by member, not as bytes: several encoders are handed fixed texts
    // in place of those in the packet, so the two bodies may differ there.
    for (const auto& f : fields)
        FUZZ_CHECK(first.*f.member == again.*f.member);
}

// Runs once for the process, not per input, so the shared game content is prepared a single time.
// The asset folder is set before that content is first asked for; keep this order.
const bool kSetUp = [] {
    // Log messages are dropped, since odd records may come by the thousand in a run.
    nv::setLogSink([](const std::string&) {});
    nv::Paths::setAssetDir(std::string(NOVAREN_SOURCE_DIR) + "/assets");
    (void)GameContent::shared();
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    (void)kSetUp;
    if (size < 2)
        return 0;
    const int kind = data[0] % 9;
    const std::size_t offset = data[1];
    const wire::PacketReader packet(data + 2, size - 2);
    using namespace wire;
    switch (kind) {
    case 0:
        roundTrip(packet, offset, kCardFields, decodeCard,
                  [](BodyWriter& b, const CardRecord& r) { encodeCard(b, 0, r); });
        break;
    case 1:
        roundTrip(packet, offset, kShipFields, decodeShip,
                  [](BodyWriter& b, const ShipRecord& r) { encodeShip(b, 0, r, "크루저"); });
        break;
    case 2:
        roundTrip(packet, offset, kShopItemFields, decodeShopItem,
                  [](BodyWriter& b, const ShopItemRecord& r) { encodeShopItem(b, 0, r, "상품", "설명", "표시"); });
        break;
    case 3:
        roundTrip(packet, offset, kGiftFields, decodeGift,
                  [](BodyWriter& b, const GiftRecord& r) { encodeGift(b, 0, r, "선물", "설명"); });
        break;
    case 4:
        roundTrip(packet, offset, kAuctionFields, decodeAuction,
                  [](BodyWriter& b, const AuctionRecord& r) { encodeAuction(b, 0, r); });
        break;
    case 5:
        roundTrip(packet, offset, kAuctionEntryFields, decodeAuctionEntry,
                  [](BodyWriter& b, const AuctionEntryRecord& r) { encodeAuctionEntry(b, 0, r); });
        break;
    case 6: {
        float rate = 0;
        const LeagueHeadRecord head = decodeLeagueHead(packet, rate);
        BodyWriter b(LeagueHeadRecord::kSize);
        encodeLeagueHead(b, head, rate);
        float again = 0;
        const LeagueHeadRecord back = decodeLeagueHead(PacketReader(b.data(), b.size()), again);
        for (const auto& f : kLeagueHeadFields)
            FUZZ_CHECK(head.*f.member == back.*f.member);
        FUZZ_CHECK(std::memcmp(&rate, &again, sizeof rate) == 0 || (std::isnan(rate) && std::isnan(again)));
        roundTrip(packet, offset, kLeagueRowFields, decodeLeagueRow,
                  [](BodyWriter& w, const LeagueRowRecord& r) { encodeLeagueRow(w, 0, r, "선장"); });
        break;
    }
    case 7: {
        // The client's card, named and costed from the game's tables, then its views' values.
        nv::RefPtr<CardInfo> card = record::readCard(packet, offset);
        FUZZ_CHECK(card != nullptr);
        (void)card->getTotalBasicAbility();
        (void)card->getTotalAbility();
        for (int group = 0; group < 6; ++group)
            (void)card->getTotalStat(group);
        FUZZ_CHECK(card->getGrade() >= 1 && card->getGrade() <= 45);
        FUZZ_CHECK(card->getCardColor() >= 1 && card->getCardColor() <= 9);
        FUZZ_CHECK(card->getStarCount() >= 1 && card->getStarCount() <= 5);
        FUZZ_CHECK(card->getGunType() >= 1 && card->getGunType() <= 5);
        (void)card->getSide();
        (void)card->getRemainEXP();
        (void)card->getNeedEnchantExp();
        (void)card->getChar_Starting();
        (void)card->getChar_FormationNum();
        (void)card->getChar_SkillName();
        (void)card->getChar_BattleMax();
        (void)card->getChar_EnchantMax();
        (void)card->getPath_GradeStar();
        (void)card->getPath_GradeBG();
        (void)card->getPath_Character();
        (void)card->getPath_class20BG();
        (void)card->getPath_Attribute();
        (void)card->getPath_Class();
        (void)card->getPath_BG();
        (void)card->getPath_Name();
        (void)card->getPath_Portrait();
        (void)card->getPath_ClassBadge();
        (void)card->getPath_Weapon();

        // The packet as a list answer of `offset` cards, then the same answer from its second
        // record on into the same list (its cards reused in place) while a screen holds one card:
        // each card is what readCard gives, and the held card keeps its values.
        nv::RefArray<CardInfo> list;
        nv::RefPtr<CardInfo> held;
        const CardNameTable& names = GameContent::shared().cardNames;
        for (const std::size_t start : {std::size_t{0}, record::kCardSize}) {
            const std::size_t n = record::readCardList(list, packet, start, static_cast<int64_t>(offset), names);
            FUZZ_CHECK(n == packet.fitCount(start, record::kCardSize, static_cast<int64_t>(offset)) && list.count() == n);
            if (held)
                FUZZ_CHECK(held->nCardNo == packet.i32(0) && held->materialMark);
            for (std::size_t i = 0; i < n; ++i) {
                const CardInfo& got = *list.at(i);
                const nv::RefPtr<CardInfo> want = record::readCard(packet, start + i * record::kCardSize);
                FUZZ_CHECK(got.nCardNo == want->nCardNo && got.nStat == want->nStat && got.nLevel == want->nLevel);
                FUZZ_CHECK(got.nCost == want->nCost && got.strName == want->strName);
                FUZZ_CHECK(!got.materialMark && got.nTradePrice == 0);
                list.at(i)->materialMark = true;
            }
            if (n > 0 && !held)
                held = list.at(0);
        }
        break;
    }
    default: {
        nv::RefPtr<BattleShipInfo> ship = record::readShip(packet, offset);
        FUZZ_CHECK(ship != nullptr);
        (void)ship->getMaxHp(BattleShipInfo::kDefaultHpRate);
        (void)ship->getMaxHp(1.5f);
        (void)ship->getBlockChance(0.5f);
        (void)ship->getTotalStat();
        FUZZ_CHECK(ship->getGrade() >= 1 && ship->getGrade() <= 45);
        FUZZ_CHECK(ship->getCardColor() >= 1 && ship->getCardColor() <= 9);
        FUZZ_CHECK(ship->getStarCount() >= 1 && ship->getStarCount() <= 5);
        (void)ship->getPath_GradeStar();
        (void)ship->getPath_Picture();
        for (int which = 0; which <= 3; ++which) {
            (void)ship->getBonusGunName(which);
            (void)ship->getBonusShownValue(which);
        }
        break;
    }
    }
    return 0;
}
