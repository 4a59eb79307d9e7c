/*
 * Converts records between packet bytes and structs, using one field table per record for both
 * directions. A decoder first asks the reader for the whole record: if it is there, the values
 * come from one copy of its bytes, otherwise each field goes through the reader on its own.
 * Encoders write the table's fields, then runs of values, then texts. Decoders fill in numbers
 * only; names and other texts are not read here.
 */
#include "net/wire/Records.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace wire {
namespace {

// A field's place in the packet; an offset so large that it wraps reads as a field that did not
// arrive.
std::size_t at(std::size_t offset, std::size_t field) noexcept
{
    // The subtraction cannot wrap, so the test holds for any offset. With a 32-bit size_t, offset
    // 0xFFFFFFFC and field 8 would add up to 4 and land on unrelated bytes; this gives SIZE_MAX
    // instead.
    return offset <= SIZE_MAX - field ? offset + field : SIZE_MAX;
}

// The 4-byte values of a record that arrived whole, in host order: one copy of its bytes.
template <std::size_t Size>
struct Words {
    std::array<int32_t, Size / 4> v;
    explicit Words(const unsigned char* bytes) noexcept
    {
        // With another size the array would be shorter than Size and the copy below would run past
        // its end.
        static_assert(Size % 4 == 0);
        // Copying instead of casting the pointer means the packet's bytes need no 4-byte
        // alignment.
        std::memcpy(v.data(), bytes, Size);
        // The wire order is little-endian, so such a host keeps the copied bytes as they are and
        // the loop is not compiled in.
        if constexpr (std::endian::native != std::endian::little)
            for (int32_t& w : v)
                w = HVUtil::reverseByte4ToInt(reinterpret_cast<const unsigned char*>(&w), 0);
    }
    // Byte offset 12 is v[3]. The offset has to be a multiple of 4 and below Size: the division
    // drops a remainder and the array access is unchecked.
    int32_t at(std::size_t offset) const noexcept { return v[offset / 4]; }
};

// `N` consecutive values starting at `first`, from a whole record or through the reader.
template <std::size_t Size, std::size_t N>
void readRun(const PacketReader& packet, const Words<Size>* whole, std::size_t offset, std::size_t first,
             std::array<int32_t, N>& out) noexcept
{
    // `first` counts from the record's start. The copy is indexed with it directly, while the
    // reader needs the record's own offset added.
    if (whole) {
        for (std::size_t i = 0; i < N; ++i)
            out[i] = whole->at(first + 4 * i);
        return;
    }
    for (std::size_t i = 0; i < N; ++i)
        out[i] = packet.i32(at(offset, first + 4 * i));
}

// The table's fields of a record of `Size` bytes at `offset`. A record that arrived whole is read
// from one copy of its bytes, the table unrolled at compile time; one cut short reads its missing
// fields as zeros through the reader.
template <std::size_t Size, const auto& Table, class R>
void readFields(const PacketReader& packet, std::size_t offset, const Words<Size>* whole, R& out) noexcept
{
    if (whole) {
        // The fold expands to one assignment per table row. Table is a template argument, so each
        // row's member and offset are constants here.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((out.*(Table[I].member) = whole->at(Table[I].offset)), ...);
        }(std::make_index_sequence<Table.size()>{});
    } else {
        for (const Field<R>& f : Table)
            out.*(f.member) = packet.i32(at(offset, f.offset));
    }
}

// A record's table fields, for the records without runs of values.
template <std::size_t Size, const auto& Table, class R>
void readRecord(const PacketReader& packet, std::size_t offset, R& out) noexcept
{
    if (const unsigned char* bytes = packet.whole(offset, Size)) {
        const Words<Size> words(bytes);
        readFields<Size, Table>(packet, offset, &words, out);
    } else {
        readFields<Size, Table>(packet, offset, static_cast<const Words<Size>*>(nullptr), out);
    }
}

template <class R, std::size_t N>
void writeFields(BodyWriter& body, std::size_t offset, const std::array<Field<R>, N>& table, const R& in)
{
    // Each value goes to the place its row names, so the order of the rows does not affect the
    // layout.
    for (const Field<R>& f : table)
        body.i32(at(offset, f.offset), in.*(f.member));
}

template <std::size_t N>
void writeRun(BodyWriter& body, std::size_t offset, std::size_t first, const std::array<int32_t, N>& values)
{
    for (std::size_t i = 0; i < N; ++i)
        body.i32(at(offset, first + 4 * i), values[i]);
}

} // namespace

CardRecord decodeCard(const PacketReader& packet, std::size_t offset) noexcept
{
    constexpr std::size_t kSize = CardRecord::kSize;
    CardRecord c;
    // The copy serves both the table and the run of stats, which is why this does not go through
    // readRecord: that would keep the copy to itself.
    if (const unsigned char* bytes = packet.whole(offset, kSize)) {
        const Words<kSize> words(bytes);
        readFields<kSize, kCardFields>(packet, offset, &words, c);
        readRun(packet, &words, offset, CardRecord::kStats, c.stat);
    } else {
        readFields<kSize, kCardFields>(packet, offset, static_cast<const Words<kSize>*>(nullptr), c);
        // readRun deduces Size from the pointer's type, so a bare nullptr would not compile.
        readRun(packet, static_cast<const Words<kSize>*>(nullptr), offset, CardRecord::kStats, c.stat);
    }
    return c;
}

void encodeCard(BodyWriter& body, std::size_t offset, const CardRecord& card)
{
    writeFields(body, offset, kCardFields, card);
    writeRun(body, offset, CardRecord::kStats, card.stat);
}

ShipRecord decodeShip(const PacketReader& packet, std::size_t offset) noexcept
{
    constexpr std::size_t kSize = ShipRecord::kSize;
    ShipRecord s;
    if (const unsigned char* bytes = packet.whole(offset, kSize)) {
        // One copy for the table and both runs; it lives only in this branch, and the values are
        // assigned out of it before it goes.
        const Words<kSize> words(bytes);
        readFields<kSize, kShipFields>(packet, offset, &words, s);
        readRun(packet, &words, offset, ShipRecord::kHull, s.hull);
        readRun(packet, &words, offset, ShipRecord::kEvasion, s.evasion);
    } else {
        const Words<kSize>* none = nullptr;
        readFields<kSize, kShipFields>(packet, offset, none, s);
        readRun(packet, none, offset, ShipRecord::kHull, s.hull);
        readRun(packet, none, offset, ShipRecord::kEvasion, s.evasion);
    }
    return s;
}

void encodeShip(BodyWriter& body, std::size_t offset, const ShipRecord& ship, std::string_view name)
{
    writeFields(body, offset, kShipFields, ship);
    writeRun(body, offset, ShipRecord::kHull, ship.hull);
    writeRun(body, offset, ShipRecord::kEvasion, ship.evasion);
    // The name is a separate argument because the struct's table holds numbers only. The field's
    // size goes along with its place, as the text has a fixed room in the record.
    body.textUtf8(at(offset, ShipRecord::kName), ShipRecord::kNameSize, name);
}

ShopItemRecord decodeShopItem(const PacketReader& packet, std::size_t offset) noexcept
{
    ShopItemRecord r;
    // A shop item has no runs of values, so the table alone fills the result. The name, text and
    // caption that encodeShopItem writes are left out of it.
    readRecord<ShopItemRecord::kSize, kShopItemFields>(packet, offset, r);
    return r;
}

void encodeShopItem(BodyWriter& body, std::size_t offset, const ShopItemRecord& item, std::string_view name,
                    std::string_view text, std::string_view caption)
{
    writeFields(body, offset, kShopItemFields, item);
    body.textUtf8(at(offset, ShopItemRecord::kName), ShopItemRecord::kNameSize, name);
    body.textUtf8(at(offset, ShopItemRecord::kText), ShopItemRecord::kTextSize, text);
    body.textUtf8(at(offset, ShopItemRecord::kCaption), ShopItemRecord::kCaptionSize, caption);
}

GiftRecord decodeGift(const PacketReader& packet, std::size_t offset) noexcept
{
    GiftRecord r;
    readRecord<GiftRecord::kSize, kGiftFields>(packet, offset, r);
    return r;
}

void encodeGift(BodyWriter& body, std::size_t offset, const GiftRecord& gift, std::string_view name,
                std::string_view text)
{
    writeFields(body, offset, kGiftFields, gift);
    body.textUtf8(at(offset, GiftRecord::kName), GiftRecord::kNameSize, name);
    body.textUtf8(at(offset, GiftRecord::kText), GiftRecord::kTextSize, text);
}

AuctionRecord decodeAuction(const PacketReader& packet, std::size_t offset) noexcept
{
    AuctionRecord r;
    readRecord<AuctionRecord::kSize, kAuctionFields>(packet, offset, r);
    return r;
}

void encodeAuction(BodyWriter& body, std::size_t offset, const AuctionRecord& listing)
{
    writeFields(body, offset, kAuctionFields, listing);
}

AuctionEntryRecord decodeAuctionEntry(const PacketReader& packet, std::size_t offset) noexcept
{
    AuctionEntryRecord r;
    // The card is checked for completeness on its own. An entry cut short behind its card still
    // gets the card from one copy, while the entry's other fields go through the reader.
    r.card = decodeCard(packet, at(offset, AuctionEntryRecord::kCard));
    readRecord<AuctionEntryRecord::kSize, kAuctionEntryFields>(packet, offset, r);
    return r;
}

void encodeAuctionEntry(BodyWriter& body, std::size_t offset, const AuctionEntryRecord& entry)
{
    // The card's place is the entry's offset plus kCard, and encodeCard adds its own field offsets
    // to that, so the card layout is the same here as in a plain card record.
    encodeCard(body, at(offset, AuctionEntryRecord::kCard), entry.card);
    writeFields(body, offset, kAuctionEntryFields, entry);
}

LeagueHeadRecord decodeLeagueHead(const PacketReader& packet, float& winRate) noexcept
{
    LeagueHeadRecord r;
    readRecord<LeagueHeadRecord::kSize, kLeagueHeadFields>(packet, 0, r);
    // The table's members are read as integers, so the float is read by itself and handed back
    // through the parameter. The head starts the packet, so its field offsets are packet offsets.
    winRate = packet.f32(LeagueHeadRecord::kWinRate);
    return r;
}

void encodeLeagueHead(BodyWriter& body, const LeagueHeadRecord& head, float winRate)
{
    writeFields(body, 0, kLeagueHeadFields, head);
    body.f32(LeagueHeadRecord::kWinRate, winRate);
}

LeagueRowRecord decodeLeagueRow(const PacketReader& packet, std::size_t offset) noexcept
{
    LeagueRowRecord r;
    // `offset` is the row's start in the packet; the caller works it out for each row.
    readRecord<LeagueRowRecord::kSize, kLeagueRowFields>(packet, offset, r);
    return r;
}

void encodeLeagueRow(BodyWriter& body, std::size_t offset, const LeagueRowRecord& row, std::string_view name)
{
    writeFields(body, offset, kLeagueRowFields, row);
    body.textUtf8(at(offset, LeagueRowRecord::kName), LeagueRowRecord::kNameSize, name);
}

} // namespace wire
