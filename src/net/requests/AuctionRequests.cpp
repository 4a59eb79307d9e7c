/*
 * Builds the auction house requests and hands each to the Outbox, which puts it on the shared
 * header. The search sends its conditions as a body, and the requests that name a price put it in
 * nParam with the card in the body. Those that name only a card carry its number in nParam without
 * a body.
 */
#include "net/requests/AuctionRequests.hpp"

#include "net/requests/Senders.hpp"
#include "wire/Bodies.hpp"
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

// With a price of 500 and card 42, nParam is 500 and the body holds 42.
void sendOne(Outbox& out, int16_t command, int nParam, int value)
{
    out.send(command, wire::encodeBody(wire::AuctionCardBody{value}), nParam);
}

} // namespace

std::span<const Sender> auctionSenders()
{
    return kSenders;
}

void auctionSearch(Outbox& out, const AuctionSearch& search)
{
    // The values are matched by position, and all are plain integers: the maximum price comes
    // before the minimum, and a swap would still compile.
    const wire::AuctionSearchRequest body{search.nameId,   search.sortKey, search.sortOrder, search.maxPrice,
                                          search.minPrice, search.cannon,  search.page};
    // nParam keeps its earlier value: the server reads only the body.
    out.send(CMD_AUCTION_LIST, wire::encodeBody(body));
}

// A null body writer makes the Outbox set the length to 0 and send no body.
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
