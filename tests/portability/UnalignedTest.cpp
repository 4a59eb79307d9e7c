// Packed records read from any byte position. A packet's records follow a header and each other
// at offsets that are rarely multiples of four, and 32-bit ARM faults or misreads where a 4-byte
// load meets an address that is not; every position here must read the same values.

#include "wire/PackHeader.hpp"
#include "wire/PacketReader.hpp"
#include "wire/RecordLayouts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// `record` copied to byte `shift` of a buffer whose start is aligned for any type.
struct Shifted {
    Shifted(const std::vector<unsigned char>& record, std::size_t shift) : storage(record.size() + 16)
    {
        std::memcpy(bytes() + shift, record.data(), record.size());
        size = shift + record.size();
    }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(storage.data()); }
    wire::PacketReader reader() { return wire::PacketReader(bytes(), size); }

    std::vector<std::max_align_t> storage;
    std::size_t size = 0;
};

void putLE32(std::vector<unsigned char>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

TEST(UnalignedTest, EveryReaderGivesTheSameValueAtEveryPosition)
{
    const std::vector<unsigned char> bytes = {0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xC0, 0xBF};
    for (std::size_t shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE(shift);
        Shifted s(bytes, shift);
        auto r = s.reader();
        EXPECT_EQ(r.i32(shift), 0x12345678);
        EXPECT_EQ(r.i16(shift + 1), 0x3456);
        EXPECT_EQ(r.f32(shift + 4), -1.5f);
        EXPECT_EQ(HVUtil::reverseByte4ToInt(s.bytes() + shift, 0), 0x12345678);
        EXPECT_EQ(wire::loadLE32(s.bytes() + shift + 1), 0x00123456);
    }
}

TEST(UnalignedTest, RecordsDecodeTheSameAtEveryPosition)
{
    std::vector<unsigned char> card(wire::CardRecord::kSize, 0);
    putLE32(card, 0, 9001);         // card number
    putLE32(card, 60, 37);          // level
    putLE32(card, 68, 0x81828384);  // first stat
    putLE32(card, 136, 77);         // last stat
    std::vector<unsigned char> ship(wire::ShipRecord::kSize, 0);
    putLE32(ship, 0, 12);           // ship number
    putLE32(ship, 32, 4400);        // first hull value
    putLE32(ship, 68, 0xFFFFFFFE);  // second bonus value
    std::vector<unsigned char> entry(wire::AuctionEntryRecord::kSize, 0);
    putLE32(entry, 0, 555);         // the card's number
    putLE32(entry, 144, 123456);    // price

    for (std::size_t shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE(shift);
        Shifted c(card, shift);
        for (const auto& decoded : {wire::decodeCard(c.reader(), shift),
                                    wire::decodeCard(c.reader().sub(shift, wire::CardRecord::kSize), 0)}) {
            EXPECT_EQ(decoded.cardNo, 9001);
            EXPECT_EQ(decoded.level, 37);
            EXPECT_EQ(decoded.stat.front(), static_cast<int32_t>(0x81828384));
            EXPECT_EQ(decoded.stat.back(), 77);
        }
        Shifted sh(ship, shift);
        const auto decodedShip = wire::decodeShip(sh.reader(), shift);
        EXPECT_EQ(decodedShip.shipNo, 12);
        EXPECT_EQ(decodedShip.hull[0], 4400);
        EXPECT_EQ(decodedShip.bonusValue2, -2);
        Shifted e(entry, shift);
        const auto decodedEntry = wire::decodeAuctionEntry(e.reader(), shift);
        EXPECT_EQ(decodedEntry.card.cardNo, 555);
        EXPECT_EQ(decodedEntry.price, 123456);
    }
}

TEST(UnalignedTest, AHeaderDecodesAndEncodesAtAnOddAddress)
{
    std::vector<unsigned char> header(wire::kHeaderSize, 0);
    putLE32(header, wire::kPosId, 0xA1B2C3D4);
    putLE32(header, wire::kPosLength, 216);
    header[wire::kPosCommand] = 50;
    header[wire::kPosVersion] = wire::kProtocolVersion;
    putLE32(header, wire::kPosParam, 7);
    for (std::size_t shift : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(shift);
        Shifted s(header, shift);
        const auto h = _PACK_HEADER::decode(s.bytes() + shift, wire::kHeaderSize);
        EXPECT_EQ(h.nId, static_cast<int32_t>(0xA1B2C3D4));
        EXPECT_EQ(h.nLength, 216);
        EXPECT_EQ(h.nCommand, 50);
        EXPECT_EQ(h.nParam, 7);
        std::vector<unsigned char> out(wire::kHeaderSize + 8, 0);
        h.encode(out.data() + shift);
        EXPECT_EQ(std::vector<unsigned char>(out.begin() + static_cast<std::ptrdiff_t>(shift),
                                             out.begin() + static_cast<std::ptrdiff_t>(shift + wire::kHeaderSize)),
                  header);
    }
}
