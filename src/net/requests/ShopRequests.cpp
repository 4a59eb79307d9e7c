/*
 * Maps a shop item's code to the command, currency and header parameter of its purchase, and puts
 * the shop's requests into the Outbox. purchaseFor picks the Purchase and buyItem sends it as
 * given, so code, balance and amount have to be settled before buyItem is called.
 */
#include "net/requests/ShopRequests.hpp"

#include "model/ShopInfoList.hpp"
#include "wire/Bodies.hpp"
#include "net/requests/Senders.hpp"
#include "wire/Commands.hpp"
#include "wire/RecordLayouts.hpp"

namespace request {

namespace {
constexpr const char* kFile = "src/net/requests/ShopRequests.cpp";
constexpr Sender kSenders[] = {
    {CMD_SHOP_LIST, "shopList", kFile},
    {CMD_DRAW, "buyItem", kFile},
    {CMD_BUY_GOLD, "buyItem", kFile},
    {CMD_BUY_COST_MAX, "buyItem", kFile},
    {CMD_BUY_FUEL_CAN, "buyItem", kFile},
};
// Ties the table to the wire layer's list for the shop family while compiling.
static_assert(wire::listsExactly(kSenders, wire::sentBy(wire::Family::Shop)));
} // namespace

std::span<const Sender> shopSenders()
{
    return kSenders;
}

void shopList(Outbox& out)
{
    out.send(CMD_SHOP_LIST);
}

std::optional<Purchase> purchaseFor(int code)
{
    namespace shop = wire::shop;
    if (shop::isDraw(code))
        return Purchase{CMD_DRAW, false, true};   // the shop screen has checked gold or minerals before
    if (shop::isGoldPack(code))
        return Purchase{CMD_BUY_GOLD, true, true};
    if (shop::isCostMax(code))
        return Purchase{CMD_BUY_COST_MAX, true, false};
    if (shop::isFuelCan(code))
        return Purchase{CMD_BUY_FUEL_CAN, true, false};
    return std::nullopt;
}

void buyItem(Outbox& out, const ShopInfoList& item, const Purchase& purchase, int32_t shopKind)
{
    const wire::PurchaseRequest body{item.nAmount, item.nPrice};
    // A fuel can sends nItemNo and ignores shopKind; a gold pack sends shopKind and leaves nItemNo
    // out.
    out.send(purchase.command, wire::encodeBody(body), purchase.paramIsShopKind ? shopKind : item.nItemNo);
}

} // namespace request
