#include "net/requests/AuctionRequests.hpp"

#include "app/GameApp.hpp"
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

void sendOne(GameApp& app, int16_t command, int nParam, int value, CallSite caller)
{
    wire::BodyWriter body(wire::auctionCard::kSize);
    body.i32(wire::auctionCard::kCardNo, value);
    send(app, command, body, nParam, caller);
}

} // namespace

std::span<const Sender> auctionSenders()
{
    return kSenders;
}

void auctionSearch(GameApp& app, const AuctionSearch& search)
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
    send(app, CMD_AUCTION_LIST, body);
}

void auctionDetail(GameApp& app, int cardNo) { send(app, CMD_AUCTION_DETAIL, nullptr, cardNo); }
void auctionBuy(GameApp& app, int price, int cardNo) { sendOne(app, CMD_AUCTION_BUY, price, cardNo, CallSite::current()); }
void auctionRegister(GameApp& app, int price, int cardNo)
{
    sendOne(app, CMD_AUCTION_REGISTER, price, cardNo, CallSite::current());
}
void auctionMyList(GameApp& app) { send(app, CMD_AUCTION_MY_LIST); }
void auctionCancel(GameApp& app, int cardNo) { send(app, CMD_AUCTION_CANCEL, nullptr, cardNo); }
void auctionProceeds(GameApp& app, int cardNo) { send(app, CMD_AUCTION_PROCEEDS, nullptr, cardNo); }
void auctionReceive(GameApp& app, int cardNo) { send(app, CMD_AUCTION_RECEIVE, nullptr, cardNo); }

} // namespace request
