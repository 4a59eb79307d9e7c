/*
 * Turns the fixed-layout records of packet bodies into structs and back. One field table per
 * record drives both directions, so reading and writing agree on the offsets. Most decoders check
 * once whether the record arrived whole and then read straight from its bytes; for a cut record
 * each value goes through PacketReader, which supplies zeros for what is missing. Encoders write
 * the table fields first, then runs of values and texts where the record has them. Texts are only
 * written here; no decoder returns them.
 */
#include "wire/RecordLayouts.hpp"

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
    // With field 8, offset 100 gives 108, while offset SIZE_MAX - 3 gives SIZE_MAX; a plain sum
    // would wrap to 4 and read unrelated bytes near the start of the packet.
    return offset <= SIZE_MAX - field ? offset + field : SIZE_MAX;
}

// `N` consecutive values starting at `first`, from a record that arrived whole (`whole` is its
// first byte) or through the reader.
template <std::size_t N>
void readRun(const PacketReader& packet, const unsigned char* whole, std::size_t offset, std::size_t first,
             std::array<int32_t, N>& out) noexcept
{
    // The pointer already stands at the record, so offset is not added on this path.
    if (whole) {
        readWholeRun(whole, first, out);
        return;
    }
    // Values are 4 bytes apart: with offset 100 and first 20, element 2 is read at 128. A value
    // that is cut keeps the low bytes that came, with zeros above them.
    for (std::size_t i = 0; i < N; ++i)
        out[i] = packet.i32(at(offset, first + 4 * i));
}

// The table's fields of a record at `offset`: straight from its bytes when it arrived whole,
// otherwise through the reader, which reads the missing fields as zeros.
template <const auto& Table, class R>
void readFields(const PacketReader& packet, std::size_t offset, const unsigned char* whole, R& out) noexcept
{
    if (whole) {
        readWholeFields<Table>(whole, out);
    } else {
        for (const Field<R>& f : Table)
            out.*(f.member) = packet.i32(at(offset, f.offset));
    }
}

// A record's table fields, for the records without runs of values.
template <std::size_t Size, const auto& Table, class R>
void readRecord(const PacketReader& packet, std::size_t offset, R& out) noexcept
{
    // One extent check over Size bytes picks the path for all the fields; whole gives null for a
    // cut record.
    readFields<Table>(packet, offset, packet.whole(offset, Size), out);
}

// Counterpart of readFields: it writes only the places the table names, so runs and texts need
// their own calls.
template <class R, std::size_t N>
void writeFields(BodyWriter& body, std::size_t offset, const std::array<Field<R>, N>& table, const R& in)
{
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

// Passes null as the whole pointer, so each value takes the bounds-checked path even if the card
// did arrive complete.
CardRecord decodeCutCard(const PacketReader& packet, std::size_t offset) noexcept
{
    CardRecord c;
    readFields<kCardFields>(packet, offset, nullptr, c);
    readRun(packet, nullptr, offset, CardRecord::kStats, c.stat);
    return c;
}

void encodeCard(BodyWriter& body, std::size_t offset, const CardRecord& card)
{
    writeFields(body, offset, kCardFields, card);
    writeRun(body, offset, CardRecord::kStats, card.stat);
}

ShipRecord decodeShip(const PacketReader& packet, std::size_t offset) noexcept
{
    ShipRecord s;
    // One check serves the fields and both runs, so all three take the same path.
    const unsigned char* whole = packet.whole(offset, ShipRecord::kSize);
    readFields<kShipFields>(packet, offset, whole, s);
    readRun(packet, whole, offset, ShipRecord::kHull, s.hull);
    readRun(packet, whole, offset, ShipRecord::kEvasion, s.evasion);
    return s;
}

void encodeShip(BodyWriter& body, std::size_t offset, const ShipRecord& ship, std::string_view name)
{
    writeFields(body, offset, kShipFields, ship);
    writeRun(body, offset, ShipRecord::kHull, ship.hull);
    writeRun(body, offset, ShipRecord::kEvasion, ship.evasion);
    // decodeShip does not return the name, so whoever needs it has to read the field at kName
    // separately.
    body.textUtf8(at(offset, ShipRecord::kName), ShipRecord::kNameSize, name);
}

ShopItemRecord decodeShopItem(const PacketReader& packet, std::size_t offset) noexcept
{
    ShopItemRecord r;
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
    // The card sits inside the entry at kCard and its own offsets count from there, while the
    // entry's table counts from the entry's start.
    r.card = decodeCard(packet, at(offset, AuctionEntryRecord::kCard));
    readRecord<AuctionEntryRecord::kSize, kAuctionEntryFields>(packet, offset, r);
    return r;
}

void encodeAuctionEntry(BodyWriter& body, std::size_t offset, const AuctionEntryRecord& entry)
{
    encodeCard(body, at(offset, AuctionEntryRecord::kCard), entry.card);
    writeFields(body, offset, kAuctionEntryFields, entry);
}

LeagueHeadRecord decodeLeagueHead(const PacketReader& packet, float& winRate) noexcept
{
    LeagueHeadRecord r;
    // The head stands at the start of the body, hence offset 0.
    readRecord<LeagueHeadRecord::kSize, kLeagueHeadFields>(packet, 0, r);
    // The table reads handle only 32-bit integers, so the float is passed beside the struct; it is
    // 0 when its bytes did not arrive.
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
    readRecord<LeagueRowRecord::kSize, kLeagueRowFields>(packet, offset, r);
    return r;
}

void encodeLeagueRow(BodyWriter& body, std::size_t offset, const LeagueRowRecord& row, std::string_view name)
{
    writeFields(body, offset, kLeagueRowFields, row);
    body.textUtf8(at(offset, LeagueRowRecord::kName), LeagueRowRecord::kNameSize, name);
}

} // namespace wire
