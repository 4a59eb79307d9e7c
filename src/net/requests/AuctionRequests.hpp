#pragma once
// Requests of the auction house (57 to 62, 64, 65). All go on the shared header; the callers show
// the waiting dialog, except for the listing detail (64), which the list opens without one.
// Cards are named by nCardNo.


#include "net/requests/Outbox.hpp"

namespace request {

// The conditions of one search page, in body order.
struct AuctionSearch {
    int nameId = 0;     // 0 = any name
    int sortKey = 2;
    int sortOrder = 1;
    int maxPrice = 9999;
    int minPrice = 10;
    int cannon = 0;     // gun-port position 1 to 15; 0 = any
    int page = 1;
};

void auctionSearch(Outbox& out, const AuctionSearch& search);   // 57, 28-byte body
void auctionDetail(Outbox& out, int cardNo);                    // 64, the card in nParam
void auctionBuy(Outbox& out, int price, int cardNo);            // 58
void auctionRegister(Outbox& out, int price, int cardNo);       // 59
void auctionMyList(Outbox& out);                                // 60
void auctionCancel(Outbox& out, int cardNo);                    // 65
void auctionProceeds(Outbox& out, int cardNo);                  // 62
void auctionReceive(Outbox& out, int cardNo);                   // 61

} // namespace request
