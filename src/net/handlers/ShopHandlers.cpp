// Responses of the shop messages: the catalogue (50) that opens the shop screen, and the
// purchases: a draw (40), gold (41), crew-cost capacity (44) and fuel cans (45). The server
// decides what a purchase yields and what it costs; these apply what the answers carry.

#include "net/Dispatcher.hpp"
#include "net/handlers/HandlerSupport.hpp"

#include "app/GameApp.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/RecordReaders.hpp"
#include "model/ShopInfoList.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/views/Screens.hpp"
#include "net/views/ShopView.hpp"
#include "wire/Bodies.hpp"
#include "wire/Commands.hpp"
#include "wire/RecordLayouts.hpp"
#include "platform/Log.hpp"
#include "rules/Saturate.hpp"

namespace {

using handlers::redrawLobby;
using handlers::toast;
using wire::ShopItemRecord;
namespace shop = wire::shop;

// The shop screen may be gone when the answer arrives; the purchase is then already booked and
// there is no tab to show again.
void rerunShopTab(GameApp& app, ShopView::Tab tab)
{
    if (ShopView* shop = app.screens().shop())
        shop->showShopTab(tab);
}

void onShopList(GameApp& app, const ReceivedPacket& packet)
{
    const wire::PacketReader body = packet.bodyReader();
    // Only whole item records are counted, so each field offset used in the loop lies inside a
    // record that arrived.
    const std::size_t n = body.fitCount(0, ShopItemRecord::kSize, packet.header.nParam);
    handlers::noteCutList("shop list", "items", packet.header.nParam, n);
    app.m_pShopList->clear();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = i * ShopItemRecord::kSize;
        const ShopItemRecord r = wire::decodeShopItem(body, at);
        // Field offsets are relative to the record. For the second item, i is 1 and at equals
        // kSize, so its name is read from kSize + kName.
        auto text = [&](std::size_t field, std::size_t size) {
            return readTextField(*app.m_pNetwork, body, at + field, size, TextTrim::Trailing);
        };
        auto item = nv::makeRef<ShopInfoList>(r.code, r.amount, r.price, text(ShopItemRecord::kName, ShopItemRecord::kNameSize),
                                              text(ShopItemRecord::kText, ShopItemRecord::kTextSize));
        item->strItemCaption = text(ShopItemRecord::kCaption, ShopItemRecord::kCaptionSize);
        app.m_pShopList->add(item);
    }
    // The screen is opened only after the list is filled, and the waiting dialog stays up until
    // then.
    if (ShopView* shop = app.screens().shop())
        shop->showShopScreen();
    app.hideNetworkDialog();
}

// The body is read in order: a fixed head with price and card count, the cards, a ship count, then
// the ships. Where the ship part starts therefore depends on the number of cards.
void onDraw(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    const int code = packet.header.nParam;
    using Draw = wire::DrawAnswer;
    const Draw head = wire::decodeBody<Draw>(body);
    const int price = head.price;
    // The draw's code picks the currency, gold or mineral; any other code is charged nothing. The
    // price is widened before the minus sign because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    if (shop::isDrawPaidInGold(code))
        rules::addTo(app.m_nGold, -int64_t{price});
    else if (shop::isDraw(code))
        rules::addTo(app.m_nMineral, -int64_t{price});
    redrawLobby(app);

    const std::size_t cards = body.fitCount(Draw::kCards, wire::CardRecord::kSize, head.cardCount);
    // Holds this draw alone, so the previous one is dropped before the new cards are added.
    app.m_pDrawCardList->clear();
    for (std::size_t i = 0; i < cards; ++i) {
        auto card = record::readCard(body, Draw::kCards + i * wire::CardRecord::kSize);
        card->drawMark = true;
        app.m_pDrawCardList->add(card);
    }
    // The player's list gets clones, so it and the draw list do not share card objects and can be
    // changed or cleared separately.
    for (const auto& card : *app.m_pDrawCardList)
        app.m_pCardList->add(card->clone());

    // The ships follow the cards that arrived; a short card part leaves no ship count to read.
    std::size_t ships = 0;
    // A negative count is compared as 0. If the head announces 3 cards and only 2 fit, 2 differs
    // from 3 and ships stays 0, since the bytes at the supposed ship count would belong to a cut
    // card.
    if (cards == static_cast<std::size_t>(std::max(head.cardCount, 0)))
        ships = body.fitCount(Draw::shipsAt(cards), wire::ShipRecord::kSize, body.i32(Draw::shipCountAt(cards)));
    app.m_pDrawShipList->clear();
    for (std::size_t i = 0; i < ships; ++i) {
        auto ship = record::readShip(body, Draw::shipsAt(cards) + i * wire::ShipRecord::kSize);
        ship->drawMark = true;
        app.m_pDrawShipList->add(ship);
    }
    for (const auto& ship : *app.m_pDrawShipList)
        app.m_pShipList->add(ship->clone());

    // Started once both draw lists are complete, so the animation does not begin on a half-filled
    // draw.
    if (ShopView* shop = app.screens().shop())
        shop->setDrawAni();
    redrawLobby(app);
}

void onBuyGold(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto bought = wire::decodeBody<wire::PurchasedAnswer>(packet.bodyReader());
    rules::addTo(app.m_nMineral, -int64_t{bought.paid});
    rules::addTo(app.m_nGold, bought.amount);
    redrawLobby(app);
    toast(app, "성공적으로 골드가 구매 되었습니다.");
    rerunShopTab(app, ShopView::Tab::Gold);
}

// Serves two commands. The code in nParam decides whether the amount raises the crew-cost maximum
// or the number of fuel cans.
void onBuyUpgrade(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto bought = wire::decodeBody<wire::PurchasedAnswer>(packet.bodyReader());
    const int code = packet.header.nParam;
    if (shop::isCostMax(code))
        rules::addTo(app.m_nCrewCostMax, bought.amount);
    else if (shop::isFuelCan(code))
        rules::addTo(app.m_nFuelCan, bought.amount);
    // Mineral is taken only for the codes that were credited above, which keeps goods and payment
    // together. A new kind of purchase has to be added in both places.
    if (shop::isCostMax(code) || shop::isFuelCan(code))
        rules::addTo(app.m_nMineral, -int64_t{bought.paid});
    redrawLobby(app);
    toast(app, "성공적으로 구매가 완료 되었습니다.");
    rerunShopTab(app, ShopView::Tab::Other);
}

constexpr HandlerLine kHandlers[] = {
    {CMD_SHOP_LIST, onShopList},
    {CMD_DRAW, onDraw},
    {CMD_BUY_GOLD, onBuyGold},
    {CMD_BUY_COST_MAX, onBuyUpgrade},
    {CMD_BUY_FUEL_CAN, onBuyUpgrade},
};
// Compile-time check that the table matches the Shop family; onBuyUpgrade may stand twice because
// the commands differ.
static_assert(wire::listsExactly(kHandlers, wire::answeredIn(wire::Family::Shop)));

} // namespace

void registerShopHandlers(HandlerTable& table)
{
    table.addAll(kHandlers);
}
