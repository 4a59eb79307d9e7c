#include "net/requests/AuctionRequests.hpp"

#include "app/GameApp.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"

namespace {

void sendOne(GameApp& app, int16_t command, int nParam, int value)
{
    wire::BodyWriter body(4);
    body.i32(0, value);
    app.sendRequest(command, body, nParam);
}

} // namespace

namespace request {

void auctionSearch(GameApp& app, const AuctionSearch& search)
{
    wire::BodyWriter body(28);
    body.i32(0, search.nameId);
    body.i32(4, search.sortKey);
    body.i32(8, search.sortOrder);
    body.i32(12, search.maxPrice);
    body.i32(16, search.minPrice);
    body.i32(20, search.cannon);
    body.i32(24, search.page);
    // nParam keeps its earlier value: the server reads only the body.
    app.sendRequest(CMD_AUCTION_LIST, body);
}

void auctionDetail(GameApp& app, int cardNo) { app.sendRequest(CMD_AUCTION_DETAIL, nullptr, 0, cardNo); }
void auctionBuy(GameApp& app, int price, int cardNo) { sendOne(app, CMD_AUCTION_BUY, price, cardNo); }
void auctionRegister(GameApp& app, int price, int cardNo) { sendOne(app, CMD_AUCTION_REGISTER, price, cardNo); }
void auctionMyList(GameApp& app) { app.sendRequest(CMD_AUCTION_MY_LIST); }
void auctionCancel(GameApp& app, int cardNo) { app.sendRequest(CMD_AUCTION_CANCEL, nullptr, 0, cardNo); }
void auctionProceeds(GameApp& app, int cardNo) { app.sendRequest(CMD_AUCTION_PROCEEDS, nullptr, 0, cardNo); }
void auctionReceive(GameApp& app, int cardNo) { app.sendRequest(CMD_AUCTION_RECEIVE, nullptr, 0, cardNo); }

} // namespace request
