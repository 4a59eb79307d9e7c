// The message bodies both sides encode and decode through one table each. Every expected offset
// and size is written out here as a number, so a wrong table fails instead of agreeing with itself:
// each body is encoded from distinct values and compared byte for byte with bytes placed at the
// literal offsets, and those bytes are decoded back.

#include "wire/Bodies.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Compares encoded bodies with byte buffers filled at literal offsets. For most bodies
// expectLayout does the whole round: it walks the member lists of a Layout, puts the same marker
// values into a body and a zeroed buffer, compares the two and decodes the buffer again. Bodies
// whose parts a Layout cannot name, such as an array of texts, floats, lists and pairs, are
// checked step by step in their own tests. put32 is the base of all expected integers and writes
// the low byte first by shifting, so the result does not depend on the machine's byte order. The
// last two tests take input that does not fit: bodies cut short and texts longer than their field.
// No state is shared, so the tests can run in any order.
void put32(std::vector<unsigned char>& b, std::size_t at, int32_t v)
{
    // The shift is done on the unsigned value so that negative numbers have defined bytes: -1
    // becomes four bytes of 0xFF. The vector must already reach at + 4, since the indexing below
    // does not check.
    const auto u = static_cast<uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

// A value that says where it belongs.
int32_t marker(std::size_t offset)
{
    // The offset sits in the low bytes under a top byte of 1, so no marker is zero and a misplaced
    // member is seen at once. Offset 204 gives 0x010000CC, stored as CC 00 00 01.
    return 0x01000000 + static_cast<int32_t>(offset);
}

// The bytes count up from offset + 1 and wrap after 255. A field at offset 20 starts with 21, so a
// field read from the wrong place gives different bytes; the added 1 keeps a field at offset 0
// from starting with zero.
wire::FieldBytes textMarker(std::size_t offset, std::size_t size)
{
    wire::FieldBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(offset + i + 1);
    return bytes;
}

// Where each member of a body sits, written out by hand.
template <class B>
struct Layout {
    // The size of the whole body, which may be larger than its listed members. Bytes under no
    // entry are expected to be zero.
    std::size_t size;
    // Each entry pairs a byte offset with a pointer to the member stored there. A new member is
    // compared only once it has an entry of its own.
    std::vector<std::pair<std::size_t, int32_t B::*>> ints;
    // The offset is that of the first of six integers in a row, so one entry covers 24 bytes.
    std::vector<std::pair<std::size_t, std::array<int32_t, 6> B::*>> sixes;
    // The order is offset, then size in bytes, then member; the first two have the same type, so
    // swapping them still compiles.
    std::vector<std::tuple<std::size_t, std::size_t, wire::FieldBytes B::*>> texts;
};

template <class B>
void expectLayout(const char* name, const Layout<B>& layout)
{
    // The name is added to every failure below, which would otherwise point only at this shared
    // function and not at the body concerned.
    SCOPED_TRACE(name);
    // Braces start the body from its default values, so the unlisted parts are not left to chance
    // before encoding.
    B body{};
    std::vector<unsigned char> expected(layout.size, 0);
    // Body and buffer get the same marker in the same step, one through the member pointer and one
    // through the literal offset. The two agree after encoding only if the table under test uses
    // that offset.
    for (const auto& [offset, member] : layout.ints) {
        body.*member = marker(offset);
        put32(expected, offset, marker(offset));
    }
    for (const auto& [offset, member] : layout.sixes)
        for (std::size_t i = 0; i < 6; ++i) {
            (body.*member)[i] = marker(offset + 4 * i);
            // The elements follow each other at four bytes each: with the array at offset 8,
            // element 5 is at 28 and ends the body at 32.
            put32(expected, offset + 4 * i, marker(offset + 4 * i));
        }
    for (const auto& [offset, size, member] : layout.texts) {
        body.*member = textMarker(offset, size);
        // The copy does not check the target, so offset plus size must stay within the layout's
        // size.
        std::copy_n((body.*member).begin(), size, expected.begin() + static_cast<std::ptrdiff_t>(offset));
    }

    // Comparing whole vectors checks the length as well as every byte, including the ones that
    // must stay zero.
    EXPECT_EQ(wire::encodeBody(body), expected);

    const wire::PacketReader in(expected.data(), expected.size());
    const B back = wire::decodeBody<B>(in);
    // The reader notes a short read while it decodes, so this has to come after decodeBody. It
    // fails if the table reads past the size given in the layout.
    EXPECT_FALSE(in.wasShort());
    for (const auto& [offset, member] : layout.ints)
        EXPECT_EQ(back.*member, marker(offset)) << "at " << offset;
    for (const auto& [offset, member] : layout.sixes)
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ((back.*member)[i], marker(offset + 4 * i)) << "at " << offset + 4 * i;
    for (const auto& [offset, size, member] : layout.texts)
        EXPECT_EQ(back.*member, textMarker(offset, size)) << "at " << offset;
}

} // namespace

TEST(WireBodies, SignInBodiesSitAtTheirOffsets)
{
    using wire::LoginAnswer;
    // The four texts follow one another without gaps: 20 + 20 + 100 + 40 = 180.
    expectLayout<wire::LoginRequest>("login request",
                                     {180,
                                      {},
                                      {},
                                      {{0, 20, &wire::LoginRequest::id},
                                       {20, 20, &wire::LoginRequest::password},
                                       {40, 100, &wire::LoginRequest::udid},
                                       {140, 40, &wire::LoginRequest::model}}});
    // The entries are grouped by kind, not by position: the URL fills bytes 0 to 199, the name 208
    // to 227, and the six HP values 300 to 323, just before the last integer. That integer ends
    // the body at 328.
    expectLayout<LoginAnswer>("login answer",
                              {328,
                               {{200, &LoginAnswer::userKey},     {204, &LoginAnswer::captainNo},
                                {228, &LoginAnswer::battleCount}, {232, &LoginAnswer::winCount},
                                {236, &LoginAnswer::score},       {240, &LoginAnswer::loseCount},
                                {244, &LoginAnswer::vipLevel},    {248, &LoginAnswer::level},
                                {252, &LoginAnswer::exp},         {256, &LoginAnswer::expNeed},
                                {260, &LoginAnswer::reserved},    {264, &LoginAnswer::gold},
                                {268, &LoginAnswer::mineral},     {272, &LoginAnswer::crewCostMax},
                                {276, &LoginAnswer::fuel},        {280, &LoginAnswer::fuelMax},
                                {284, &LoginAnswer::fuelCan},     {288, &LoginAnswer::crewMax},
                                {292, &LoginAnswer::shipMax},     {296, &LoginAnswer::league},
                                {324, &LoginAnswer::pushKeyKnown}},
                               {{300, &LoginAnswer::weaponHp}},
                               {{0, 200, &LoginAnswer::updateUrl}, {208, 20, &LoginAnswer::captainName}}});
    // The length comes first and the key field always takes its full 400 bytes, however short the
    // key is.
    expectLayout<wire::PushKeyRequest>(
        "push key", {404, {{0, &wire::PushKeyRequest::length}}, {}, {{4, 400, &wire::PushKeyRequest::key}}});
    expectLayout<wire::JoinRequest>(
        "join", {40, {}, {}, {{0, 20, &wire::JoinRequest::id}, {20, 20, &wire::JoinRequest::password}}});
    expectLayout<wire::NameCheckRequest>("name check", {20, {}, {}, {{0, 20, &wire::NameCheckRequest::name}}});
    // The name starts at 8, after both integers; the first of these is reserved but still takes
    // its four bytes.
    expectLayout<wire::CaptainRequest>("captain",
                                       {28,
                                        {{0, &wire::CaptainRequest::reserved}, {4, &wire::CaptainRequest::captainNo}},
                                        {},
                                        {{8, 20, &wire::CaptainRequest::name}}});
    EXPECT_EQ(wire::StarterCardsAnswer::kCount, 15u);
    // Fifteen cards of 140 bytes each.
    EXPECT_EQ(wire::StarterCardsAnswer::kSize, 2100u);
    EXPECT_EQ(wire::StarterShipAnswer::kSize, 72u);
}

TEST(WireBodies, TheNoticeBoardsSixTextsFollowItsFlag)
{
    using wire::NoticeAnswer;
    NoticeAnswer notice;
    notice.flag = 7;
    // The texts are elements of an array, which a Layout cannot point to, so this test fills them
    // itself. They start at 4, 204, 404, 604, 804 and 1004, and the last ends at 1204. Their first
    // bytes all differ, so two swapped fields would be noticed.
    for (std::size_t i = 0; i < 6; ++i)
        notice.texts[i] = textMarker(4 + 200 * i, 200);
    std::vector<unsigned char> expected(1204, 0);
    put32(expected, 0, 7);
    for (std::size_t i = 0; i < 6; ++i)
        std::copy_n(notice.texts[i].begin(), 200, expected.begin() + static_cast<std::ptrdiff_t>(4 + 200 * i));
    EXPECT_EQ(wire::encodeBody(notice), expected);

    const NoticeAnswer back = wire::decodeBody<NoticeAnswer>(wire::PacketReader(expected.data(), expected.size()));
    EXPECT_EQ(back.flag, 7);
    EXPECT_EQ(back.texts, notice.texts);
    // Link 1, picture 1, link 2, ... : picture 2 is the fourth field, at 604.
    EXPECT_EQ(back.texts[NoticeAnswer::pictureAt(1)], textMarker(604, 200));
    // The index passed in counts from zero and links take the even places: link 2 is text 4, and 4
    // + 200 * 4 = 804.
    EXPECT_EQ(back.texts[NoticeAnswer::linkAt(2)], textMarker(804, 200));
}

TEST(WireBodies, AccountStateBodiesSitAtTheirOffsets)
{
    // Here the HP values follow the countdown directly at 4. In the repair tick below they start
    // at 8, because the applied flag comes in between.
    expectLayout<wire::StatusAnswer>(
        "status", {28, {{0, &wire::StatusAnswer::repairCountdown}}, {{4, &wire::StatusAnswer::weaponHp}}, {}});
    expectLayout<wire::FuelTimerAnswer>("fuel timer", {4, {{0, &wire::FuelTimerAnswer::countdown}}, {}, {}});
    expectLayout<wire::RepairTickAnswer>(
        "repair tick",
        {32, {{0, &wire::RepairTickAnswer::countdown}, {4, &wire::RepairTickAnswer::applied}}, {{8, &wire::RepairTickAnswer::gained}}, {}});
    expectLayout<wire::FuelTickAnswer>("fuel tick",
                                       {12,
                                        {{0, &wire::FuelTickAnswer::countdown},
                                         {4, &wire::FuelTickAnswer::applied},
                                         {8, &wire::FuelTickAnswer::gained}},
                                        {},
                                        {}});
    expectLayout<wire::FuelCanAnswer>(
        "fuel can", {8, {{0, &wire::FuelCanAnswer::cansUsed}, {4, &wire::FuelCanAnswer::fuel}}, {}, {}});
    expectLayout<wire::GiftTakeRequest>(
        "gift taken", {8, {{0, &wire::GiftTakeRequest::amount}, {4, &wire::GiftTakeRequest::number}}, {}, {}});
    // The tick handlers compare the applied field with this value, so a change here changes which
    // ticks count.
    EXPECT_EQ(wire::kTickApplied, 1);

    // The four battle constants, floats at 0, 4, 8 and 12.
    wire::GameConstantsAnswer constants;
    // All four values are exact in a 32-bit float, so equality is a fair test after encoding and
    // decoding.
    constants.value = {0.5f, 1.25f, 300.0f, -2.0f};
    const std::vector<unsigned char> bytes = wire::encodeBody(constants);
    ASSERT_EQ(bytes.size(), 16u);
    const wire::PacketReader in(bytes.data(), bytes.size());
    EXPECT_EQ(in.f32(0), 0.5f);
    EXPECT_EQ(in.f32(4), 1.25f);
    EXPECT_EQ(in.f32(8), 300.0f);
    EXPECT_EQ(in.f32(12), -2.0f);
    EXPECT_EQ(wire::decodeBody<wire::GameConstantsAnswer>(in).value, constants.value);
}

TEST(WireBodies, BattleBodiesSitAtTheirOffsets)
{
    using wire::BattleStartAnswer;
    // Only the head of the answer has named members. The cards and the ship behind it are in no
    // entry, so the encoder must leave their bytes zero and still produce the full 2216.
    expectLayout<BattleStartAnswer>("battle start",
                                    {2216,
                                     {{0, &BattleStartAnswer::fuelCost},
                                      {24, &BattleStartAnswer::myRank},
                                      {28, &BattleStartAnswer::enemyRank},
                                      {32, &BattleStartAnswer::enemyWins},
                                      {36, &BattleStartAnswer::enemyLosses},
                                      {40, &BattleStartAnswer::enemyLevel}},
                                     {},
                                     {{4, 20, &BattleStartAnswer::enemyName}}});
    EXPECT_EQ(BattleStartAnswer::kEnemyCards, 44u);
    EXPECT_EQ(BattleStartAnswer::kEnemyCardCount, 15u);
    // The ship begins where the cards end, 44 + 15 * 140 = 2144, and its 72 bytes bring the body
    // to 2216.
    EXPECT_EQ(BattleStartAnswer::kEnemyShip, 2144u);

    using wire::BattleResultAnswer;
    // Five integers take 20 bytes and the six wear values 24, which makes 44.
    expectLayout<BattleResultAnswer>("battle result",
                                     {44,
                                      {{0, &BattleResultAnswer::penalty},
                                       {4, &BattleResultAnswer::gold},
                                       {8, &BattleResultAnswer::minerals},
                                       {12, &BattleResultAnswer::crewExp},
                                       {16, &BattleResultAnswer::accountExp}},
                                      {{20, &BattleResultAnswer::wear}},
                                      {}});
    // The request and the answer of the battle result are different bodies: this one is just two
    // integers.
    expectLayout<wire::BattleResultRequest>(
        "battle result request",
        {8, {{0, &wire::BattleResultRequest::skip}, {4, &wire::BattleResultRequest::damage}}, {}, {}});
    using wire::AccountLevelUpAnswer;
    expectLayout<AccountLevelUpAnswer>("account level-up",
                                       {16,
                                        {{0, &AccountLevelUpAnswer::gold},
                                         {4, &AccountLevelUpAnswer::minerals},
                                         {8, &AccountLevelUpAnswer::costIncrease},
                                         {12, &AccountLevelUpAnswer::fuel}},
                                        {},
                                        {}});
    EXPECT_EQ(wire::kBattleCardNumbersMax, 15u);
}

TEST(WireBodies, FleetBodiesSitAtTheirOffsets)
{
    // Requests that need only one or two numbers share these two bodies, so moving a field here
    // affects every command that uses them.
    expectLayout<wire::PairRequest>("pair", {8, {{0, &wire::PairRequest::first}, {4, &wire::PairRequest::second}}, {}, {}});
    expectLayout<wire::OneRequest>("one", {4, {{0, &wire::OneRequest::value}}, {}, {}});
    using wire::ShipUpgradeAnswer;
    expectLayout<ShipUpgradeAnswer>("ship upgrade",
                                    {16,
                                     {{0, &ShipUpgradeAnswer::target},
                                      {4, &ShipUpgradeAnswer::material},
                                      {8, &ShipUpgradeAnswer::value},
                                      {12, &ShipUpgradeAnswer::amount}},
                                     {},
                                     {}});
    // There is no countdown or flag in front: the six gains start at byte 0, unlike those of the
    // repair tick.
    expectLayout<wire::RepairNowAnswer>("repair now", {24, {}, {{0, &wire::RepairNowAnswer::gained}}, {}});
    expectLayout<wire::EnchantPriceAnswer>("enchant price", {4, {{0, &wire::EnchantPriceAnswer::price}}, {}, {}});
    expectLayout<wire::EnchantAnswer>(
        "enchant", {8, {{0, &wire::EnchantAnswer::price}, {4, &wire::EnchantAnswer::gained}}, {}, {}});
    expectLayout<wire::EnchantLevelUpAnswer>("enchant level-up", {24, {}, {{0, &wire::EnchantLevelUpAnswer::gained}}, {}});
    using wire::MoveupAnswer;
    // This body is also 24 bytes, but its six numbers are separate members with separate meanings.
    // The markers differ, so exchanging two of them in the table fails the test.
    expectLayout<MoveupAnswer>("moveup",
                               {24,
                                {{0, &MoveupAnswer::target},
                                 {4, &MoveupAnswer::material},
                                 {8, &MoveupAnswer::group},
                                 {12, &MoveupAnswer::amount},
                                 {16, &MoveupAnswer::levelMaxGain},
                                 {20, &MoveupAnswer::enchantMaxGain}},
                                {},
                                {}});
    expectLayout<wire::PositionChangeAnswer>(
        "position change", {8, {{0, &wire::PositionChangeAnswer::card}, {4, &wire::PositionChangeAnswer::cannon}}, {}, {}});
}

TEST(WireBodies, ShopAndAuctionBodiesSitAtTheirOffsets)
{
    expectLayout<wire::PurchaseRequest>(
        "purchase", {8, {{0, &wire::PurchaseRequest::amount}, {4, &wire::PurchaseRequest::price}}, {}, {}});
    expectLayout<wire::PurchasedAnswer>(
        "purchased", {8, {{0, &wire::PurchasedAnswer::amount}, {4, &wire::PurchasedAnswer::paid}}, {}, {}});
    // The 12 bytes are only the fixed head. Cards, ship count and ships follow at places that
    // depend on the number of cards, so they are computed by the functions checked below.
    expectLayout<wire::DrawAnswer>(
        "draw head",
        {12, {{0, &wire::DrawAnswer::code}, {4, &wire::DrawAnswer::price}, {8, &wire::DrawAnswer::cardCount}}, {}, {}});
    // Two cards (140 bytes each), then the ship count, then one ship (72 bytes).
    EXPECT_EQ(wire::DrawAnswer::kCards, 12u);
    // 12 + 2 * 140 = 292 for the ship count; the ships start four bytes later at 296, and one ship
    // ends the body at 368.
    EXPECT_EQ(wire::DrawAnswer::shipCountAt(2), 292u);
    EXPECT_EQ(wire::DrawAnswer::shipsAt(2), 296u);
    EXPECT_EQ(wire::DrawAnswer::sizeFor(2, 1), 368u);
    // The ship count is present even when nothing was drawn, so the smallest body is 12 + 4 = 16
    // bytes.
    EXPECT_EQ(wire::DrawAnswer::sizeFor(0, 0), 16u);

    using wire::AuctionSearchRequest;
    // The maximum price comes before the minimum. Both are plain integers, so only the offsets
    // tell them apart.
    expectLayout<AuctionSearchRequest>("auction search",
                                       {28,
                                        {{0, &AuctionSearchRequest::nameId},
                                         {4, &AuctionSearchRequest::sortKey},
                                         {8, &AuctionSearchRequest::sortOrder},
                                         {12, &AuctionSearchRequest::maxPrice},
                                         {16, &AuctionSearchRequest::minPrice},
                                         {20, &AuctionSearchRequest::cannon},
                                         {24, &AuctionSearchRequest::page}},
                                        {},
                                        {}});
    expectLayout<wire::AuctionCardBody>("auction card", {4, {{0, &wire::AuctionCardBody::cardNo}}, {}, {}});
    // Price and fee travel as two numbers; the body holds no net amount.
    expectLayout<wire::AuctionProceedsAnswer>(
        "auction proceeds",
        {8, {{0, &wire::AuctionProceedsAnswer::price}, {4, &wire::AuctionProceedsAnswer::fee}}, {}, {}});
}

TEST(WireBodies, NumberListsAndPairs)
{
    // Without a count (sales, crew experience): the numbers from byte 0.
    const std::vector<int32_t> numbers{7, -1, 300};
    std::vector<unsigned char> plain(12, 0);
    put32(plain, 0, 7);
    put32(plain, 4, -1);
    put32(plain, 8, 300);
    EXPECT_EQ(wire::encodeNumbers(numbers), plain);
    // The list carries no count of its own, so the caller gives the start and the number of
    // entries.
    EXPECT_EQ(wire::decodeNumbers(wire::PacketReader(plain.data(), plain.size()), 0, 3), numbers);

    // With a count first (sold numbers, enchant materials).
    std::vector<unsigned char> counted(16, 0);
    put32(counted, 0, 3);
    put32(counted, 4, 7);
    put32(counted, 8, -1);
    put32(counted, 12, 300);
    // The count takes the first four bytes and moves each number along by four, so three numbers
    // need 16 bytes.
    EXPECT_EQ(wire::encodeCountedNumbers(numbers), counted);
    EXPECT_EQ(wire::decodeCountedNumbers(wire::PacketReader(counted.data(), counted.size())), numbers);

    // Pairs of (card number, value), eight bytes each.
    const std::vector<wire::CardPair> pairs{{11, 5}, {12, 6}};
    std::vector<unsigned char> pairBytes(16, 0);
    put32(pairBytes, 0, 11);
    put32(pairBytes, 4, 5);
    put32(pairBytes, 8, 12);
    put32(pairBytes, 12, 6);
    EXPECT_EQ(wire::encodeCardPairs(pairs), pairBytes);
    const wire::PacketReader in(pairBytes.data(), pairBytes.size());
    // The index counts pairs from zero, so pair 1 starts at byte 8 and gives 12 and 6.
    EXPECT_EQ(wire::decodeCardPair(in, 1).cardNo, 12);
    EXPECT_EQ(wire::decodeCardPair(in, 1).value, 6);
}

TEST(WireBodies, ABodyCutShortReadsZerosAndAListOnlyWhatArrived)
{
    // A repair tick of 10 bytes: countdown and flag arrived, the first gain half.
    std::vector<unsigned char> bytes(10, 0);
    put32(bytes, 0, 60);
    put32(bytes, 4, 1);
    // Only the two low bytes of the first gain arrive. As the low byte comes first, filling the
    // rest with zeros still gives 5.
    bytes[8] = 0x05;
    bytes[9] = 0x00;
    const wire::PacketReader in(bytes.data(), bytes.size());
    const auto tick = wire::decodeBody<wire::RepairTickAnswer>(in);
    // The flag is the only sign that something was missing: the values alone look like those of a
    // full answer with gains of zero.
    EXPECT_TRUE(in.wasShort());
    EXPECT_EQ(tick.countdown, 60);
    EXPECT_EQ(tick.applied, 1);
    EXPECT_EQ(tick.gained[0], 5);   // the bytes that arrived, zeros after
    EXPECT_EQ(tick.gained[5], 0);

    // A counted list that claims more than arrived gives only the whole numbers.
    std::vector<unsigned char> counted(10, 0);
    // The count claims 50, but only six bytes follow it. They hold one whole number, 9, and two
    // bytes over, which are dropped rather than filled up with zeros as in a fixed body.
    put32(counted, 0, 50);
    put32(counted, 4, 9);
    EXPECT_EQ(wire::decodeCountedNumbers(wire::PacketReader(counted.data(), counted.size())), std::vector<int32_t>{9});

    // A text field cut short: the missing bytes are zero.
    std::vector<unsigned char> name(10, 'a');
    const auto check = wire::decodeBody<wire::NameCheckRequest>(wire::PacketReader(name.data(), name.size()));
    // The field keeps its full size of 20 although ten bytes arrived, so index 10 can be read and
    // gives zero.
    ASSERT_EQ(check.name.size(), 20u);
    EXPECT_EQ(check.name[9], 'a');
    EXPECT_EQ(check.name[10], 0);
}

TEST(WireBodies, ATextLongerThanItsFieldIsCutThere)
{
    // The server fills text fields from UTF-8: cut at the field's size, at a whole unit.
    const wire::FieldBytes name = wire::utf16Field("abcdefghijklmnop", 20);
    EXPECT_EQ(name.size(), 20u);
    EXPECT_EQ(wire::utf8Of(name), "abcdefghij");

    // Bytes handed to an encoder beyond the field never reach the next one.
    wire::CaptainRequest captain;
    // The field holds 20 bytes and gets 40. The name is the last field, so the surplus would
    // lengthen the body, and the size of 28 shows that it was cut.
    captain.name = wire::FieldBytes(40, 'x');
    const std::vector<unsigned char> bytes = wire::encodeBody(captain);
    ASSERT_EQ(bytes.size(), 28u);
    // Byte 27 is the last of the name, so the field was filled to its end. Byte 7 is the last one
    // before the name and must stay untouched.
    EXPECT_EQ(bytes[27], 'x');
    EXPECT_EQ(bytes[7], 0);
}
