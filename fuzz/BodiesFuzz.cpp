// The message body decoders both sides use: every body of wire/Bodies.hpp and the number lists,
// from a packet of any length. What a body decodes to encodes into its fixed size, and decodes
// again to the same bytes; a list never yields more numbers than arrived whole.
//
// Input: byte 0 picks the body; the rest is the packet body.

#include "FuzzCheck.hpp"

#include "wire/Bodies.hpp"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// Compares the two encodings, not the input with the first one: the packet may be shorter or
// longer than the body, so only the first encoding has the fixed size a second pass can be held
// to.
template <class B>
void roundTrip(const wire::PacketReader& packet)
{
    const std::vector<unsigned char> first = wire::encodeBody(wire::decodeBody<B>(packet));
    FUZZ_CHECK(first.size() == B::kSize);
    const std::vector<unsigned char> again =
        wire::encodeBody(wire::decodeBody<B>(wire::PacketReader(first.data(), first.size())));
    FUZZ_CHECK(again == first);
}

using Bodies = std::tuple<wire::LoginRequest, wire::LoginAnswer, wire::PushKeyRequest, wire::JoinRequest,
                          wire::NameCheckRequest, wire::CaptainRequest, wire::NoticeAnswer, wire::GameConstantsAnswer,
                          wire::StatusAnswer, wire::FuelTimerAnswer, wire::RepairTickAnswer, wire::FuelTickAnswer,
                          wire::FuelCanAnswer, wire::GiftTakeRequest, wire::BattleStartAnswer,
                          wire::BattleResultRequest, wire::BattleResultAnswer, wire::AccountLevelUpAnswer,
                          wire::PairRequest, wire::OneRequest, wire::ShipUpgradeAnswer, wire::RepairNowAnswer,
                          wire::EnchantPriceAnswer, wire::EnchantAnswer, wire::EnchantLevelUpAnswer,
                          wire::MoveupAnswer, wire::PositionChangeAnswer, wire::PurchaseRequest,
                          wire::PurchasedAnswer, wire::DrawAnswer, wire::AuctionSearchRequest,
                          wire::AuctionCardBody, wire::AuctionProceedsAnswer>;
// Also the selector value that stands for the number lists. Adding or reordering types above
// changes which body the first byte of an existing input picks.
constexpr std::size_t kBodies = std::tuple_size_v<Bodies>;

// Turns the run-time index into a type by trying I = 0, 1, 2 and so on until it equals `which`.
template <std::size_t I = 0>
void roundTripBody(std::size_t which, const wire::PacketReader& packet)
{
    // Ends the recursion at compile time; without it tuple_element_t would be instantiated past
    // the last type and fail to build.
    if constexpr (I < kBodies) {
        if (which == I)
            roundTrip<std::tuple_element_t<I, Bodies>>(packet);
        else
            roundTripBody<I + 1>(which, packet);
    }
}

void lists(const wire::PacketReader& packet)
{
    const std::vector<int32_t> counted = wire::decodeCountedNumbers(packet);
    // An empty list still leaves the head on the left side, so a packet shorter than 4 bytes needs
    // the floor of 4.
    FUZZ_CHECK(wire::kCountedNumbersHead + 4 * counted.size() <= std::max<std::size_t>(packet.size(), 4));
    // The count comes from the packet and may be negative; cast unclamped, -1 would become a huge
    // size and the check would pass for any list.
    FUZZ_CHECK(counted.size() <= static_cast<std::size_t>(std::max(wire::countedNumbersCount(packet), 0)));
    const std::vector<unsigned char> bytes = wire::encodeCountedNumbers(counted);
    FUZZ_CHECK(wire::decodeCountedNumbers(wire::PacketReader(bytes.data(), bytes.size())) == counted);

    const std::vector<int32_t> plain = wire::decodeNumbers(packet, 0, wire::kBattleCardNumbersMax);
    // Only whole numbers count: 11 bytes allow at most two.
    FUZZ_CHECK(4 * plain.size() <= packet.size() && plain.size() <= wire::kBattleCardNumbersMax);
    const std::vector<unsigned char> again = wire::encodeNumbers(plain);
    // The limit here must not fall below kBattleCardNumbersMax, or a full list would come back cut
    // and fail the comparison.
    FUZZ_CHECK(wire::decodeNumbers(wire::PacketReader(again.data(), again.size()), 0, 1000) == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // With 33 bodies the modulus is 34: byte 33 picks the lists and 34 wraps round to
    // LoginRequest.
    const std::size_t which = data[0] % (kBodies + 1);
    const wire::PacketReader packet(data + 1, size - 1);
    if (which == kBodies)
        lists(packet);
    else
        roundTripBody(which, packet);
    return 0;
}
