// The record layouts both sides share. The expected offsets are written out here as numbers, so a
// wrong layout table fails these tests instead of agreeing with itself.

#include "wire/Bodies.hpp"
#include "wire/RecordLayouts.hpp"
#include "wire/Utf16.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

int32_t le32(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

void put32(std::vector<unsigned char>& b, std::size_t at, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

std::string textAt(const std::vector<unsigned char>& b, std::size_t at, std::size_t size)
{
    return wire::utf16leToUtf8(b.data() + at, size);
}

// (offset, value) pairs of the numbers a record carries.
using Expected = std::vector<std::pair<std::size_t, int32_t>>;

void expectNumbers(const std::vector<unsigned char>& b, const Expected& want)
{
    for (const auto& [offset, value] : want)
        EXPECT_EQ(le32(b, offset), value) << "offset " << offset;
}

std::vector<unsigned char> bytesOf(std::size_t size, const Expected& numbers)
{
    std::vector<unsigned char> b(size, 0);
    for (const auto& [offset, value] : numbers)
        put32(b, offset, value);
    return b;
}

} // namespace

TEST(WireRecords, CardEncodesAtItsOffsetsAndDecodesBack)
{
    wire::CardRecord c;
    c.cardNo = 9001; c.character = 16; c.cls = 2; c.cannon = 12; c.formation = 4; c.gender = 2;
    c.enchantMax = 10; c.enchant = 3; c.enchantExp = 25; c.levelMax = 60; c.level = 17; c.exp = 44;
    for (std::size_t i = 0; i < 18; ++i)
        c.stat[i] = 101 + static_cast<int32_t>(i);
    Expected want{{0, 9001}, {4, 16}, {8, 2}, {12, 12}, {16, 4}, {20, 2}, {44, 10},
                  {48, 3},   {52, 25}, {56, 60}, {60, 17}, {64, 44}};
    for (std::size_t i = 0; i < 18; ++i)
        want.emplace_back(68 + 4 * i, 101 + static_cast<int32_t>(i));

    wire::BodyWriter b(8 + 140);
    wire::encodeCard(b, 8, c);
    std::vector<unsigned char> bytes(b.bytes().begin() + 8, b.bytes().end());
    ASSERT_EQ(bytes.size(), 140u);
    expectNumbers(bytes, want);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 24, bytes.begin() + 44), std::vector<unsigned char>(20, 0));

    const std::vector<unsigned char> literal = bytesOf(140, want);
    const wire::CardRecord back = wire::decodeCard(wire::PacketReader(literal.data(), literal.size()), 0);
    EXPECT_EQ(back.cardNo, 9001);
    EXPECT_EQ(back.cannon, 12);
    EXPECT_EQ(back.exp, 44);
    EXPECT_EQ(back.stat, c.stat);
}

TEST(WireRecords, ShipEncodesItsNameAndNumbersAtTheirOffsets)
{
    wire::ShipRecord s;
    s.shipNo = 77; s.type = 3; s.inUse = 1; s.hull = {40, 41, 42}; s.evasion = {5, 6, 7};
    s.bonusGun1 = 2; s.bonusGun2 = 5; s.bonusValue1 = 9; s.bonusValue2 = 11;
    const Expected want{{0, 77}, {4, 3}, {28, 1}, {32, 40}, {36, 41}, {40, 42}, {44, 5},
                        {48, 6}, {52, 7}, {56, 2}, {60, 5}, {64, 9},  {68, 11}};
    wire::BodyWriter b(72);
    wire::encodeShip(b, 0, s, "로보틱");
    expectNumbers(b.bytes(), want);
    EXPECT_EQ(textAt(b.bytes(), 8, 20), "로보틱");

    const std::vector<unsigned char> literal = bytesOf(72, want);
    const wire::ShipRecord back = wire::decodeShip(wire::PacketReader(literal.data(), literal.size()), 0);
    EXPECT_EQ(back.hull, s.hull);
    EXPECT_EQ(back.evasion, s.evasion);
    EXPECT_EQ(back.bonusValue2, 11);
    EXPECT_EQ(back.inUse, 1);
}

TEST(WireRecords, ShopGiftAuctionAndLeagueLayouts)
{
    {
        wire::BodyWriter b(216);
        wire::encodeShopItem(b, 0, {1020, 10, 42000, 2}, "골드", "설명", "캡션");
        expectNumbers(b.bytes(), {{0, 1020}, {4, 10}, {8, 42000}, {12, 2}});
        EXPECT_EQ(textAt(b.bytes(), 16, 40), "골드");
        EXPECT_EQ(textAt(b.bytes(), 56, 120), "설명");
        EXPECT_EQ(textAt(b.bytes(), 176, 40), "캡션");
        const auto back = wire::decodeShopItem(wire::PacketReader(b.data(), b.size()), 0);
        EXPECT_EQ(back.amount, 42000);
    }
    {
        wire::BodyWriter b(176);
        wire::encodeGift(b, 0, {wire::kGiftCard, 31, 1, 31}, "선물", "카드");
        expectNumbers(b.bytes(), {{0, 3}, {4, 31}, {8, 1}, {12, 31}});
        EXPECT_EQ(textAt(b.bytes(), 16, 40), "선물");
        EXPECT_EQ(textAt(b.bytes(), 56, 120), "카드");
    }
    {
        wire::BodyWriter b(36);
        wire::encodeAuction(b, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        expectNumbers(b.bytes(), {{0, 1}, {4, 2}, {8, 3}, {12, 4}, {16, 5}, {20, 6}, {24, 7}, {28, 8}, {32, 9}});
    }
    {
        wire::AuctionEntryRecord e;
        e.card.cardNo = 55;
        e.card.stat[17] = 99;
        e.status = 2;
        e.price = 700;
        wire::BodyWriter b(148);
        wire::encodeAuctionEntry(b, 0, e);
        expectNumbers(b.bytes(), {{0, 55}, {136, 99}, {140, 2}, {144, 700}});
        const auto back = wire::decodeAuctionEntry(wire::PacketReader(b.data(), b.size()), 0);
        EXPECT_EQ(back.card.stat[17], 99);
        EXPECT_EQ(back.price, 700);
    }
    {
        wire::BodyWriter b(16 + 28);
        wire::encodeLeagueHead(b, {3, 12, 450}, 62.5f);
        wire::encodeLeagueRow(b, 16, {1, 980}, "선장");
        expectNumbers(b.bytes(), {{0, 3}, {4, 12}, {12, 450}, {16, 1}, {40, 980}});
        EXPECT_EQ(textAt(b.bytes(), 20, 20), "선장");
        float rate = 0;
        const auto head = wire::decodeLeagueHead(wire::PacketReader(b.data(), b.size()), rate);
        EXPECT_EQ(head.place, 12);
        EXPECT_EQ(rate, 62.5f);
    }
}

TEST(WireRecords, ARecordCutShortReadsItsMissingFieldsAsZeroAndMarksTheReader)
{
    // A card cut inside its stats: fields before the cut keep their values, the rest read zero.
    // Values with four non-zero bytes, so a field cut inside still differs from a whole one.
    constexpr int32_t kNo = 0x01020304, kCannon = 0x05060708, kStat = 0x11111111;
    Expected numbers{{0, kNo}, {12, kCannon}};
    for (std::size_t i = 0; i < 18; ++i)
        numbers.emplace_back(68 + 4 * i, kStat);
    const std::vector<unsigned char> bytes = bytesOf(140, numbers);
    for (std::size_t arrived : {0u, 3u, 16u, 100u, 139u, 140u}) {
        wire::PacketReader packet(bytes.data(), arrived);
        const wire::CardRecord c = wire::decodeCard(packet, 0);
        EXPECT_EQ(c.cardNo == kNo, arrived >= 4) << arrived;
        EXPECT_EQ(c.cannon == kCannon, arrived >= 16) << arrived;
        EXPECT_EQ(c.stat[0] == kStat, arrived >= 72) << arrived;
        EXPECT_EQ(c.stat[17] == kStat, arrived >= 140) << arrived;
        EXPECT_EQ(packet.wasShort(), arrived < 140) << arrived;
    }
    // An offset that would wrap reads nothing.
    wire::PacketReader packet(bytes.data(), bytes.size());
    EXPECT_EQ(wire::decodeCard(packet, SIZE_MAX - 2).cardNo, 0);
    EXPECT_EQ(wire::decodeShip(packet, SIZE_MAX - 2).shipNo, 0);
}

TEST(WireRecords, EncodersNeverWritePastTheBody)
{
    wire::CardRecord c;
    c.stat.fill(-1);
    wire::BodyWriter b(100);   // shorter than one card
    wire::encodeCard(b, 0, c);
    // The fields that fit are written whole: the first eight stats (68 to 99), nothing past 100.
    for (std::size_t i = 68; i < 100; ++i)
        ASSERT_EQ(b.bytes()[i], 0xFF) << i;
    wire::encodeShip(b, 90, {}, "나이트");
    EXPECT_EQ(b.size(), 100u);
    // The ship's number and type (90 to 97) and of its name what fits: its first UTF-16 unit.
    const std::vector<unsigned char> firstUnit = wire::utf8ToUtf16le("나");
    for (std::size_t i = 90; i < 98; ++i)
        EXPECT_EQ(b.bytes()[i], 0) << i;
    EXPECT_EQ(b.bytes()[98], firstUnit[0]);
    EXPECT_EQ(b.bytes()[99], firstUnit[1]);
    EXPECT_EQ(b.bytes()[89], 0xFF);
}

TEST(WireRecords, ShopCodesByFamily)
{
    struct Case {
        int32_t code;
        bool draw, gold, pack, costMax, fuelCan;
    };
    const Case cases[] = {
        {1001, true, true, false, false, false},  {1002, true, false, false, false, false},
        {1004, true, true, false, false, false},  {1009, true, false, false, false, false},
        {1003, false, false, false, false, false}, {1020, false, false, true, false, false},
        {1025, false, false, true, false, false}, {1026, false, false, false, false, false},
        {1037, false, false, false, true, false}, {1039, false, false, false, true, false},
        {1040, false, false, false, false, true}, {1041, false, false, false, false, true},
        {1042, false, false, false, false, false},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(wire::shop::isDraw(t.code), t.draw) << t.code;
        EXPECT_EQ(wire::shop::isDrawPaidInGold(t.code), t.gold) << t.code;
        EXPECT_EQ(wire::shop::isGoldPack(t.code), t.pack) << t.code;
        EXPECT_EQ(wire::shop::isCostMax(t.code), t.costMax) << t.code;
        EXPECT_EQ(wire::shop::isFuelCan(t.code), t.fuelCan) << t.code;
    }
}

// Every offset of the answer and request bodies that are not record lists, against the numbers
// the two sides have always sent.
TEST(WireRecords, BodyLayoutsSitAtTheirOffsets)
{
    struct Field {
        const char* name;
        std::size_t actual;
        std::size_t expected;
    };
    const Field fields[] = {
        // 48
        {"gameConstants::kSize", wire::gameConstants::kSize, 16},
        {"gameConstants::kValue", wire::gameConstants::kValue, 0},
        // 80
        {"status::kSize", wire::status::kSize, 28},
        {"status::kRepairCountdown", wire::status::kRepairCountdown, 0},
        {"status::kWeaponHp", wire::status::kWeaponHp, 4},
        // 49
        {"fuelTimer::kSize", wire::fuelTimer::kSize, 4},
        {"fuelTimer::kCountdown", wire::fuelTimer::kCountdown, 0},
        // 81
        {"repairTick::kSize", wire::repairTick::kSize, 32},
        {"repairTick::kCountdown", wire::repairTick::kCountdown, 0},
        {"repairTick::kApplied", wire::repairTick::kApplied, 4},
        {"repairTick::kGained", wire::repairTick::kGained, 8},
        // 51
        {"fuelTick::kSize", wire::fuelTick::kSize, 12},
        {"fuelTick::kCountdown", wire::fuelTick::kCountdown, 0},
        {"fuelTick::kApplied", wire::fuelTick::kApplied, 4},
        {"fuelTick::kGained", wire::fuelTick::kGained, 8},
        // 47
        {"fuelCan::kSize", wire::fuelCan::kSize, 8},
        {"fuelCan::kCansUsed", wire::fuelCan::kCansUsed, 0},
        {"fuelCan::kFuel", wire::fuelCan::kFuel, 4},
        // 54 to 56 (requests)
        {"giftTake::kSize", wire::giftTake::kSize, 8},
        {"giftTake::kAmount", wire::giftTake::kAmount, 0},
        {"giftTake::kNumber", wire::giftTake::kNumber, 4},
        // 22, 23, 26, 32 (requests); 23, 32 (answers) and 39 (request)
        {"saleRequest::kNumbers", wire::saleRequest::kNumbers, 0},
        {"numberList::kCount", wire::numberList::kCount, 0},
        {"numberList::kNumbers", wire::numberList::kNumbers, 4},
        {"numberList::sizeFor(3)", wire::numberList::sizeFor(3), 16},
        // 24, 35, 38 and 25, 34, 36 (requests)
        {"pairRequest::kSize", wire::pairRequest::kSize, 8},
        {"pairRequest::kFirst", wire::pairRequest::kFirst, 0},
        {"pairRequest::kSecond", wire::pairRequest::kSecond, 4},
        {"oneRequest::kSize", wire::oneRequest::kSize, 4},
        {"oneRequest::kValue", wire::oneRequest::kValue, 0},
        // 24
        {"shipUpgrade::kSize", wire::shipUpgrade::kSize, 16},
        {"shipUpgrade::kTarget", wire::shipUpgrade::kTarget, 0},
        {"shipUpgrade::kMaterial", wire::shipUpgrade::kMaterial, 4},
        {"shipUpgrade::kValue", wire::shipUpgrade::kValue, 8},
        {"shipUpgrade::kAmount", wire::shipUpgrade::kAmount, 12},
        // 33, 34, 39, 38
        {"repairNow::kSize", wire::repairNow::kSize, 24},
        {"repairNow::kGained", wire::repairNow::kGained, 0},
        {"enchantPrice::kSize", wire::enchantPrice::kSize, 4},
        {"enchantPrice::kPrice", wire::enchantPrice::kPrice, 0},
        {"enchant::kSize", wire::enchant::kSize, 8},
        {"enchant::kPrice", wire::enchant::kPrice, 0},
        {"enchant::kGained", wire::enchant::kGained, 4},
        {"enchantLevelUp::kSize", wire::enchantLevelUp::kSize, 24},
        {"enchantLevelUp::kGained", wire::enchantLevelUp::kGained, 0},
        // 35
        {"moveup::kSize", wire::moveup::kSize, 24},
        {"moveup::kTarget", wire::moveup::kTarget, 0},
        {"moveup::kMaterial", wire::moveup::kMaterial, 4},
        {"moveup::kGroup", wire::moveup::kGroup, 8},
        {"moveup::kAmount", wire::moveup::kAmount, 12},
        {"moveup::kLevelMaxGain", wire::moveup::kLevelMaxGain, 16},
        {"moveup::kEnchantMaxGain", wire::moveup::kEnchantMaxGain, 20},
        // 36
        {"positionChange::kSize", wire::positionChange::kSize, 8},
        {"positionChange::kCard", wire::positionChange::kCard, 0},
        {"positionChange::kCannon", wire::positionChange::kCannon, 4},
        // 40, 41, 44, 45 (requests and answers)
        {"purchase::kSize", wire::purchase::kSize, 8},
        {"purchase::kAmount", wire::purchase::kAmount, 0},
        {"purchase::kPrice", wire::purchase::kPrice, 4},
        {"purchased::kSize", wire::purchased::kSize, 8},
        {"purchased::kAmount", wire::purchased::kAmount, 0},
        {"purchased::kPaid", wire::purchased::kPaid, 4},
        // 40: two cards (140 bytes each) and one ship (72 bytes)
        {"draw::kCode", wire::draw::kCode, 0},
        {"draw::kPrice", wire::draw::kPrice, 4},
        {"draw::kCardCount", wire::draw::kCardCount, 8},
        {"draw::kCards", wire::draw::kCards, 12},
        {"draw::shipCountAt(2)", wire::draw::shipCountAt(2), 292},
        {"draw::shipsAt(2)", wire::draw::shipsAt(2), 296},
        {"draw::sizeFor(2, 1)", wire::draw::sizeFor(2, 1), 368},
        {"draw::sizeFor(0, 0)", wire::draw::sizeFor(0, 0), 16},
        // 10, 30
        {"starterCards::kCount", wire::starterCards::kCount, 15},
        {"starterCards::kSize", wire::starterCards::kSize, 2100},
        {"starterShip::kSize", wire::starterShip::kSize, 72},
        // 14 (request)
        {"battleResultRequest::kSize", wire::battleResultRequest::kSize, 8},
        {"battleResultRequest::kSkip", wire::battleResultRequest::kSkip, 0},
        {"battleResultRequest::kDamage", wire::battleResultRequest::kDamage, 4},
        // 15, 16 (requests and answers)
        {"cardNumbers::kMax", wire::cardNumbers::kMax, 15},
        {"cardNumbers::kNumbers", wire::cardNumbers::kNumbers, 0},
        {"cardNumbers::sizeFor(15)", wire::cardNumbers::sizeFor(15), 60},
        {"cardPairs::kPairSize", wire::cardPairs::kPairSize, 8},
        {"cardPairs::kCardNo", wire::cardPairs::kCardNo, 0},
        {"cardPairs::kValue", wire::cardPairs::kValue, 4},
        {"cardPairs::pairAt(2)", wire::cardPairs::pairAt(2), 16},
        // 3
        {"notice::kSize", wire::notice::kSize, 1204},
        {"notice::kFlag", wire::notice::kFlag, 0},
        {"notice::kFieldSize", wire::notice::kFieldSize, 200},
        {"notice::linkAt(0)", wire::notice::linkAt(0), 4},
        {"notice::pictureAt(0)", wire::notice::pictureAt(0), 204},
        {"notice::linkAt(2)", wire::notice::linkAt(2), 804},
        {"notice::pictureAt(2)", wire::notice::pictureAt(2), 1004},
        // 1, 28, 27, 2, 4 (requests)
        {"loginRequest::kSize", wire::loginRequest::kSize, 180},
        {"loginRequest::kId", wire::loginRequest::kId, 0},
        {"loginRequest::kPassword", wire::loginRequest::kPassword, 20},
        {"loginRequest::kCredentialSize", wire::loginRequest::kCredentialSize, 20},
        {"loginRequest::kUdid", wire::loginRequest::kUdid, 40},
        {"loginRequest::kUdidSize", wire::loginRequest::kUdidSize, 100},
        {"loginRequest::kModel", wire::loginRequest::kModel, 140},
        {"loginRequest::kModelSize", wire::loginRequest::kModelSize, 40},
        {"joinRequest::kSize", wire::joinRequest::kSize, 40},
        {"joinRequest::kId", wire::joinRequest::kId, 0},
        {"joinRequest::kPassword", wire::joinRequest::kPassword, 20},
        {"nameCheckRequest::kSize", wire::nameCheckRequest::kSize, 20},
        {"nameCheckRequest::kName", wire::nameCheckRequest::kName, 0},
        {"captainRequest::kSize", wire::captainRequest::kSize, 28},
        {"captainRequest::kCaptainNo", wire::captainRequest::kCaptainNo, 4},
        {"captainRequest::kName", wire::captainRequest::kName, 8},
        {"captainRequest::kNameSize", wire::captainRequest::kNameSize, 20},
        {"pushKeyRequest::kSize", wire::pushKeyRequest::kSize, 404},
        {"pushKeyRequest::kLength", wire::pushKeyRequest::kLength, 0},
        {"pushKeyRequest::kKey", wire::pushKeyRequest::kKey, 4},
        {"pushKeyRequest::kKeySize", wire::pushKeyRequest::kKeySize, 400},
        // 57 (request), 58 and 59 (requests, answer 59), 62 (answer)
        {"auctionSearch::kSize", wire::auctionSearch::kSize, 28},
        {"auctionSearch::kNameId", wire::auctionSearch::kNameId, 0},
        {"auctionSearch::kSortKey", wire::auctionSearch::kSortKey, 4},
        {"auctionSearch::kSortOrder", wire::auctionSearch::kSortOrder, 8},
        {"auctionSearch::kMaxPrice", wire::auctionSearch::kMaxPrice, 12},
        {"auctionSearch::kMinPrice", wire::auctionSearch::kMinPrice, 16},
        {"auctionSearch::kCannon", wire::auctionSearch::kCannon, 20},
        {"auctionSearch::kPage", wire::auctionSearch::kPage, 24},
        {"auctionCard::kSize", wire::auctionCard::kSize, 4},
        {"auctionCard::kCardNo", wire::auctionCard::kCardNo, 0},
        {"auctionProceeds::kSize", wire::auctionProceeds::kSize, 8},
        {"auctionProceeds::kPrice", wire::auctionProceeds::kPrice, 0},
        {"auctionProceeds::kFee", wire::auctionProceeds::kFee, 4},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.actual, f.expected) << f.name;
    EXPECT_EQ(wire::repairTick::kAppliedYes, 1);
    EXPECT_EQ(wire::fuelTick::kAppliedYes, 1);
}
