#pragma once
// Requests of the shop: the catalogue (50) and the purchases of crew draws (40), gold packs (41),
// crew-cost capacity (44) and fuel cans (45). Every purchase names the item in the header and
// carries its amount and price; the server decides and answers with the goods and the price to
// deduct. GameApp::showItemBuy makes the checks and sends through here.

#include "net/requests/Outbox.hpp"

#include <cstdint>
#include <optional>

class ShopInfoList;

namespace request {

// 50: the catalogue, empty body.
void shopList(Outbox& out);

// How an item code is bought.
struct Purchase {
    int16_t command;        // 40, 41, 44 or 45
    bool paidInMinerals;    // checked against m_nMineral before sending (draws are checked by the shop)
    bool paramIsShopKind;   // nParam = m_nShopKind (draws, gold packs), else the item's nItemNo
};
// Nothing for a code the shop does not sell.
std::optional<Purchase> purchaseFor(int code);

// 40, 41, 44 or 45 as `purchase` says (nParam the shop kind, m_nShopKind, or the item's
// nItemNo); body: the item's nAmount, then its nPrice.
void buyItem(Outbox& out, const ShopInfoList& item, const Purchase& purchase, int32_t shopKind);

} // namespace request
