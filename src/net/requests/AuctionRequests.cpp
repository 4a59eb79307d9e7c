#include "net/requests/AuctionRequests.hpp"

#include "net/requests/Senders.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"

namespace request {

namespace {

constexpr const char* kFile = "src/net/requests/AuctionRequests.cpp";
constexpr Sender kSenders[] = {
    {CMD_AUCTION_LIST, "auctionSearch", kFile},
    {CMD_AUCTION_DETAIL, "auctionDetail", kFile},
    {CMD_AUCTION_BUY, "auctionBuy", kFile},
    {CMD_AUCTION_REGISTER, "auctionRegister", kFile},
    {CMD_AUCTION_MY_LIST, "auctionMyList", kFile},
    {CMD_AUCTION_CANCEL, "auctionCancel", kFile},
    {CMD_AUCTION_PROCEEDS, "auctionProceeds", kFile},
    {CMD_AUCTION_RECEIVE, "auctionReceive", kFile},
};
static_assert(wire::listsExactly(kSenders, wire::sentBy(wire::Family::Auction)));

void sendOne(Outbox& out, int16_t command, int nParam, int value)
{
    wire::BodyWriter body(wire::auctionCard::kSize);
    body.i32(wire::auctionCard::kCardNo, value);
    out.send(command, body, nParam);
}

} // namespace

std::span<const Sender> auctionSenders()
{
    return kSenders;
}

void auctionSearch(Outbox& out, const AuctionSearch& search)
{
    namespace f = wire::auctionSearch;
    wire::BodyWriter body(f::kSize);
    body.i32(f::kNameId, search.nameId);
    body.i32(f::kSortKey, search.sortKey);
    body.i32(f::kSortOrder, search.sortOrder);
    body.i32(f::kMaxPrice, search.maxPrice);
    body.i32(f::kMinPrice, search.minPrice);
    body.i32(f::kCannon, search.cannon);
    body.i32(f::kPage, search.page);
    // nParam keeps its earlier value: the server reads only the body.
    out.send(CMD_AUCTION_LIST, body);
}

void auctionDetail(Outbox& out, int cardNo) { out.send(CMD_AUCTION_DETAIL, nullptr, cardNo); }
void auctionBuy(Outbox& out, int price, int cardNo) { sendOne(out, CMD_AUCTION_BUY, price, cardNo); }
void auctionRegister(Outbox& out, int price, int cardNo)
{
    sendOne(out, CMD_AUCTION_REGISTER, price, cardNo);
}
void auctionMyList(Outbox& out) { out.send(CMD_AUCTION_MY_LIST); }
void auctionCancel(Outbox& out, int cardNo) { out.send(CMD_AUCTION_CANCEL, nullptr, cardNo); }
void auctionProceeds(Outbox& out, int cardNo) { out.send(CMD_AUCTION_PROCEEDS, nullptr, cardNo); }
void auctionReceive(Outbox& out, int cardNo) { out.send(CMD_AUCTION_RECEIVE, nullptr, cardNo); }

} // namespace request
