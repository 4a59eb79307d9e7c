#pragma once
// The fixed-size records that responses carry, for the client's decoders and the server's
// encoders alike: card (140 bytes), ship (72), shop item (216), gift (176), auction listing (36),
// auction entry of one's own (148) and league ranking row (28). Each layout is one table of
// (offset, field); its decoder and its encoder both walk that table, so the two sides cannot
// disagree.
//
// Numbers only: the text fields are named by offset and size here and converted by the caller
// (the client through its Java side, the server from UTF-8).
//
// A decoder reads a record that arrived whole straight from the packet, after one extent check;
// a record cut short reads its missing fields as zeros and marks the reader short.

#include "wire/BodyWriter.hpp"
#include "wire/PacketReader.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace wire {

// One 4-byte field of a record struct R: its offset in the record and the member it fills.
template <class R>
struct Field {
    std::size_t offset;
    int32_t R::*member;
};

// ---- Reading a record that arrived whole -------------------------------------------------------
// The caller has checked the record's extent once (PacketReader::whole); its fields are then
// loaded straight from the packet's bytes, the table unrolled at compile time.

// The little-endian 4-byte value at `p`.
inline int32_t loadLE32(const unsigned char* p) noexcept
{
    if constexpr (std::endian::native == std::endian::little) {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        return HVUtil::reverseByte4ToInt(p, 0);
    }
}

template <const auto& Table, class R>
inline void readWholeFields(const unsigned char* bytes, R& out) noexcept
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((out.*(Table[I].member) = loadLE32(bytes + Table[I].offset)), ...);
    }(std::make_index_sequence<Table.size()>{});
}

// `N` consecutive values starting at byte `first` of the record.
template <std::size_t N>
inline void readWholeRun(const unsigned char* bytes, std::size_t first, std::array<int32_t, N>& out) noexcept
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((out[I] = loadLE32(bytes + first + 4 * I)), ...);
    }(std::make_index_sequence<N>{});
}

// The same as a value, for building a record in place. On a little-endian CPU the run is the
// array's own bytes: one block copy, which the compiler does with vector moves.
template <std::size_t N>
inline std::array<int32_t, N> loadRun(const unsigned char* bytes, std::size_t first) noexcept
{
    if constexpr (std::endian::native == std::endian::little) {
        std::array<int32_t, N> out;
        std::memcpy(out.data(), bytes + first, sizeof out);
        return out;
    } else {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<int32_t, N>{loadLE32(bytes + first + 4 * I)...};
        }(std::make_index_sequence<N>{});
    }
}

// The offset the layout table gives `member`; a member the table lacks does not compile.
template <const auto& Table, class R>
consteval std::size_t offsetIn(int32_t R::*member)
{
    for (const Field<R>& f : Table)
        if (f.member == member)
            return f.offset;
    throw "the layout table has no such field";
}

// ---- Card (140 bytes) --------------------------------------------------------------------------
struct CardRecord {
    static constexpr std::size_t kSize = 140;
    static constexpr std::size_t kName = 24, kNameSize = 20;   // carried, never read by the client
    static constexpr std::size_t kStats = 68;                   // 18 values: base, growth, bonus per group
    static constexpr std::size_t kStatCount = 18;

    int32_t cardNo = 0;
    int32_t character = 0;
    int32_t cls = 0;
    int32_t cannon = 0;
    int32_t formation = 0;
    int32_t gender = 0;
    int32_t enchantMax = 0;
    int32_t enchant = 0;
    int32_t enchantExp = 0;
    int32_t levelMax = 0;
    int32_t level = 0;
    int32_t exp = 0;
    std::array<int32_t, kStatCount> stat{};
};

inline constexpr std::array<Field<CardRecord>, 12> kCardFields{{
    {0, &CardRecord::cardNo},
    {4, &CardRecord::character},
    {8, &CardRecord::cls},
    {12, &CardRecord::cannon},
    {16, &CardRecord::formation},
    {20, &CardRecord::gender},
    {44, &CardRecord::enchantMax},
    {48, &CardRecord::enchant},
    {52, &CardRecord::enchantExp},
    {56, &CardRecord::levelMax},
    {60, &CardRecord::level},
    {64, &CardRecord::exp},
}};

// A card record whose 140 bytes all arrived (`bytes` points at its first byte). Built member by
// member in place, offsets from the table: a list answer decodes hundreds of these, and clearing
// a record first only to overwrite all of it cost more than reading its fields.
inline CardRecord decodeWholeCard(const unsigned char* bytes) noexcept
{
    constexpr auto& T = kCardFields;
    return CardRecord{
        .cardNo = loadLE32(bytes + offsetIn<T>(&CardRecord::cardNo)),
        .character = loadLE32(bytes + offsetIn<T>(&CardRecord::character)),
        .cls = loadLE32(bytes + offsetIn<T>(&CardRecord::cls)),
        .cannon = loadLE32(bytes + offsetIn<T>(&CardRecord::cannon)),
        .formation = loadLE32(bytes + offsetIn<T>(&CardRecord::formation)),
        .gender = loadLE32(bytes + offsetIn<T>(&CardRecord::gender)),
        .enchantMax = loadLE32(bytes + offsetIn<T>(&CardRecord::enchantMax)),
        .enchant = loadLE32(bytes + offsetIn<T>(&CardRecord::enchant)),
        .enchantExp = loadLE32(bytes + offsetIn<T>(&CardRecord::enchantExp)),
        .levelMax = loadLE32(bytes + offsetIn<T>(&CardRecord::levelMax)),
        .level = loadLE32(bytes + offsetIn<T>(&CardRecord::level)),
        .exp = loadLE32(bytes + offsetIn<T>(&CardRecord::exp)),
        .stat = loadRun<CardRecord::kStatCount>(bytes, CardRecord::kStats),
    };
}
// The table holds exactly the twelve members named above (each looked up there); the stats are
// the rest of the record.
static_assert(kCardFields.size() == 12 && sizeof(CardRecord) == 4 * (12 + CardRecord::kStatCount));
// A card record cut short: its missing fields read as zeros and mark the reader short.
CardRecord decodeCutCard(const PacketReader& packet, std::size_t offset) noexcept;

inline CardRecord decodeCard(const PacketReader& packet, std::size_t offset) noexcept
{
    if (const unsigned char* bytes = packet.whole(offset, CardRecord::kSize))
        return decodeWholeCard(bytes);
    return decodeCutCard(packet, offset);
}
void encodeCard(BodyWriter& body, std::size_t offset, const CardRecord& card);

// ---- Ship (72 bytes) ---------------------------------------------------------------------------
struct ShipRecord {
    static constexpr std::size_t kSize = 72;
    static constexpr std::size_t kName = 8, kNameSize = 20;   // the client names ships by type
    static constexpr std::size_t kHull = 32;                  // three values
    static constexpr std::size_t kEvasion = 44;               // three values

    int32_t shipNo = 0;
    int32_t type = 0;
    int32_t inUse = 0;
    std::array<int32_t, 3> hull{};
    std::array<int32_t, 3> evasion{};
    int32_t bonusGun1 = 0;
    int32_t bonusGun2 = 0;
    int32_t bonusValue1 = 0;
    int32_t bonusValue2 = 0;
};

inline constexpr std::array<Field<ShipRecord>, 7> kShipFields{{
    {0, &ShipRecord::shipNo},
    {4, &ShipRecord::type},
    {28, &ShipRecord::inUse},
    {56, &ShipRecord::bonusGun1},
    {60, &ShipRecord::bonusGun2},
    {64, &ShipRecord::bonusValue1},
    {68, &ShipRecord::bonusValue2},
}};

ShipRecord decodeShip(const PacketReader& packet, std::size_t offset) noexcept;
// `name` (UTF-8) goes into the name field, cut at its size.
void encodeShip(BodyWriter& body, std::size_t offset, const ShipRecord& ship, std::string_view name);

// ---- Shop item (216 bytes, one per catalogue entry of answer 50) --------------------------------
struct ShopItemRecord {
    static constexpr std::size_t kSize = 216;
    static constexpr std::size_t kName = 16, kNameSize = 40;
    static constexpr std::size_t kText = 56, kTextSize = 120;
    static constexpr std::size_t kCaption = 176, kCaptionSize = 40;

    int32_t code = 0;
    int32_t price = 0;
    int32_t amount = 0;
    int32_t currency = 0;   // 1 gold, 2 minerals; the client knows it by code
};

inline constexpr std::array<Field<ShopItemRecord>, 4> kShopItemFields{{
    {0, &ShopItemRecord::code},
    {4, &ShopItemRecord::price},
    {8, &ShopItemRecord::amount},
    {12, &ShopItemRecord::currency},
}};

ShopItemRecord decodeShopItem(const PacketReader& packet, std::size_t offset) noexcept;
void encodeShopItem(BodyWriter& body, std::size_t offset, const ShopItemRecord& item, std::string_view name,
                    std::string_view text, std::string_view caption);

// ---- Gift (176 bytes, answer 53) ---------------------------------------------------------------
struct GiftRecord {
    static constexpr std::size_t kSize = 176;
    static constexpr std::size_t kName = 16, kNameSize = 40;
    static constexpr std::size_t kText = 56, kTextSize = 120;

    int32_t kind = 0;     // a GiftKind
    int32_t giftNo = 0;
    int32_t amount = 0;
    int32_t price = 0;    // sent back when the gift is taken: the server puts the gift's number here
};

inline constexpr std::array<Field<GiftRecord>, 4> kGiftFields{{
    {0, &GiftRecord::kind},
    {4, &GiftRecord::giftNo},
    {8, &GiftRecord::amount},
    {12, &GiftRecord::price},
}};

GiftRecord decodeGift(const PacketReader& packet, std::size_t offset) noexcept;
void encodeGift(BodyWriter& body, std::size_t offset, const GiftRecord& gift, std::string_view name,
                std::string_view text);

// ---- Auction listing (36 bytes, one row of answer 57) ------------------------------------------
struct AuctionRecord {
    static constexpr std::size_t kSize = 36;

    int32_t seller = 0;
    int32_t cardNo = 0;
    int32_t character = 0;
    int32_t basicAbility = 0;
    int32_t level = 0;
    int32_t enchant = 0;
    int32_t cls = 0;
    int32_t cannon = 0;
    int32_t price = 0;
};

inline constexpr std::array<Field<AuctionRecord>, 9> kAuctionFields{{
    {0, &AuctionRecord::seller},
    {4, &AuctionRecord::cardNo},
    {8, &AuctionRecord::character},
    {12, &AuctionRecord::basicAbility},
    {16, &AuctionRecord::level},
    {20, &AuctionRecord::enchant},
    {24, &AuctionRecord::cls},
    {28, &AuctionRecord::cannon},
    {32, &AuctionRecord::price},
}};

AuctionRecord decodeAuction(const PacketReader& packet, std::size_t offset) noexcept;
void encodeAuction(BodyWriter& body, std::size_t offset, const AuctionRecord& listing);

// ---- One's own auction entry (148 bytes, answer 60): a card record, then status and price -------
struct AuctionEntryRecord {
    static constexpr std::size_t kSize = 148;
    static constexpr std::size_t kCard = 0;

    CardRecord card;
    int32_t status = 0;
    int32_t price = 0;
};

inline constexpr std::array<Field<AuctionEntryRecord>, 2> kAuctionEntryFields{{
    {140, &AuctionEntryRecord::status},
    {144, &AuctionEntryRecord::price},
}};

AuctionEntryRecord decodeAuctionEntry(const PacketReader& packet, std::size_t offset) noexcept;
void encodeAuctionEntry(BodyWriter& body, std::size_t offset, const AuctionEntryRecord& entry);

// ---- League ranking (answer 37): a 16-byte head, then rows of 28 bytes --------------------------
struct LeagueHeadRecord {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kWinRate = 8;   // a float, read and written apart

    int32_t league = 0;
    int32_t place = 0;
    int32_t score = 0;
};

inline constexpr std::array<Field<LeagueHeadRecord>, 3> kLeagueHeadFields{{
    {0, &LeagueHeadRecord::league},
    {4, &LeagueHeadRecord::place},
    {12, &LeagueHeadRecord::score},
}};

struct LeagueRowRecord {
    static constexpr std::size_t kSize = 28;
    static constexpr std::size_t kName = 4, kNameSize = 20;

    int32_t rank = 0;
    int32_t score = 0;
};

inline constexpr std::array<Field<LeagueRowRecord>, 2> kLeagueRowFields{{
    {0, &LeagueRowRecord::rank},
    {24, &LeagueRowRecord::score},
}};

LeagueHeadRecord decodeLeagueHead(const PacketReader& packet, float& winRate) noexcept;
void encodeLeagueHead(BodyWriter& body, const LeagueHeadRecord& head, float winRate);
LeagueRowRecord decodeLeagueRow(const PacketReader& packet, std::size_t offset) noexcept;
void encodeLeagueRow(BodyWriter& body, std::size_t offset, const LeagueRowRecord& row, std::string_view name);

// ---- Codes both sides name ---------------------------------------------------------------------
// Kinds of a gift (and of a received thing on the lobby's item window).
enum GiftKind : int32_t { kGiftMinerals = 1, kGiftGold = 2, kGiftCard = 3, kGiftShip = 4, kGiftFuelCans = 5 };

// Shop item codes by family.
namespace shop {
inline constexpr int32_t kGoldDraw = 1001, kMineralDraw = 1002, kGoldDraw10 = 1004, kMineralDraw10 = 1005,
                         kRedDraw = 1008, kRedDraw10 = 1009;
inline constexpr int32_t kFirstGoldPack = 1020, kLastGoldPack = 1025;
inline constexpr int32_t kFirstCostMax = 1037, kLastCostMax = 1039;
inline constexpr int32_t kFirstFuelCan = 1040, kLastFuelCan = 1041;

constexpr bool isDraw(int32_t code) noexcept
{
    return code == kGoldDraw || code == kMineralDraw || code == kGoldDraw10 || code == kMineralDraw10 ||
           code == kRedDraw || code == kRedDraw10;
}
constexpr bool isDrawPaidInGold(int32_t code) noexcept { return code == kGoldDraw || code == kGoldDraw10; }
constexpr bool isGoldPack(int32_t code) noexcept { return code >= kFirstGoldPack && code <= kLastGoldPack; }
constexpr bool isCostMax(int32_t code) noexcept { return code >= kFirstCostMax && code <= kLastCostMax; }
constexpr bool isFuelCan(int32_t code) noexcept { return code >= kFirstFuelCan && code <= kLastFuelCan; }
// Currency of an item as the catalogue record names it: 1 gold, 2 minerals.
constexpr int32_t currencyOf(int32_t code) noexcept { return isDrawPaidInGold(code) ? 1 : 2; }
} // namespace shop

} // namespace wire
