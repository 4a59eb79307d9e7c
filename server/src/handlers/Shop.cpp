// The shop: the catalogue, crew draws, gold packs, crew-cost capacity and fuel cans.
// A purchase names the item code and repeats the amount and price the player saw; a request
// that does not match the catalogue (an out-of-date copy, or a forged one) buys nothing.

#include "Factory.hpp"
#include "Inventory.hpp"
#include "Log.hpp"
#include "Server.hpp"
#include "rules/Saturate.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"

namespace srv {

Outcome Server::onShopList(Request& /*req*/)
{
    const auto& shop = m_config.shop;
    constexpr std::size_t kSize = wire::ShopItemRecord::kSize;
    std::size_t n = std::min(shop.size(), wire::kMaxBodySize / kSize);
    wire::BodyWriter b(kSize * n);
    for (std::size_t i = 0; i < n; ++i) {
        const ShopItem& item = shop[i];
        // The currency is for tools; the client knows it by code.
        wire::encodeShopItem(b, kSize * i, {item.code, item.price, item.amount, wire::shop::currencyOf(item.code)},
                             item.name, item.description, item.caption);
    }
    return reply(CMD_SHOP_LIST, static_cast<int32_t>(n), b.take());
}

namespace {

// The catalogue item a purchase names, if the request agrees with it.
const ShopItem* purchased(const Config& config, const Server::Request& req, bool (*family)(int))
{
    const ShopItem* item = config.shopItem(req.header.nParam);
    if (!item || !family(item->code))
        return nullptr;
    const auto agreed = wire::decodeBody<wire::PurchaseRequest>(req.body);
    if (agreed.amount != item->amount || agreed.price < item->price)
        return nullptr;
    return item;
}

} // namespace

Outcome Server::onDraw(Request& req)
{
    Account& a = *req.account;
    const ShopItem* item = purchased(m_config, req, wire::shop::isDraw);
    if (!item)
        return refuse(req, "no such draw in the catalogue at that amount and price");
    bool gold = wire::shop::isDrawPaidInGold(item->code);
    if ((gold ? a.gold : a.mineral) < item->price)
        return refuse(req, gold ? "not enough gold" : "not enough minerals");
    if (collectionRoom(a) < item->amount)
        return refuse(req, "not enough room in the card collection");

    std::vector<Card> cards;
    std::vector<Ship> ships;
    int shipRoom = a.shipMax - inventory::shipCount(m_db, a.id);
    const ShipTier* shipTier = m_config.shipTier(item->shipTier);
    for (int i = 0; i < item->amount; ++i) {
        if (shipTier && shipRoom > static_cast<int>(ships.size()) && m_rng.chance(item->shipPermille)) {
            Ship s = factory::ship(*shipTier, m_rng, a.id);
            inventory::insertShip(m_db, s);
            ships.push_back(s);
            continue;
        }
        const std::string* tier = factory::pickTier(item->draws, m_rng);
        Card c = factory::card(*m_config.cardTier(*tier), m_rng, a.id);
        inventory::insertCard(m_db, c);
        cards.push_back(c);
    }
    if (gold)
        a.gold -= item->price;
    else
        a.mineral -= item->price;
    save(req);

    using Draw = wire::DrawAnswer;
    wire::BodyWriter b(Draw::sizeFor(cards.size(), ships.size()));
    wire::encodeBodyInto(b, Draw{item->code, item->price, static_cast<int32_t>(cards.size())});
    for (std::size_t i = 0; i < cards.size(); ++i)
        writeCard(b, Draw::kCards + kCardRecordSize * i, cards[i]);
    b.i32(Draw::shipCountAt(cards.size()), static_cast<int32_t>(ships.size()));
    for (std::size_t i = 0; i < ships.size(); ++i)
        writeShip(b, Draw::shipsAt(cards.size()) + kShipRecordSize * i, ships[i]);
    return reply(CMD_DRAW, item->code, b.take());
}

namespace {

std::vector<unsigned char> amountAndPaid(int amount, int paid)
{
    return wire::encodeBody(wire::PurchasedAnswer{amount, paid});
}

} // namespace

// A catalogue item bought with minerals that adds its amount to one value of the account.
struct Server::MineralItem {
    bool (*family)(int);
    const char* unknown;    // the refusal when the catalogue has no such item
    int Account::*value;
    const char* overflow;   // the refusal when the value would pass the 32-bit range
    int16_t command;
};

Outcome Server::buyWithMinerals(Request& req, const MineralItem& kind)
{
    Account& a = *req.account;
    const ShopItem* item = purchased(m_config, req, kind.family);
    if (!item)
        return refuse(req, kind.unknown);
    if (a.mineral < item->price)
        return refuse(req, "not enough minerals");
    if (!::rules::fitsAdd(a.*kind.value, item->amount))
        return refuse(req, kind.overflow);
    a.mineral -= item->price;
    a.*kind.value += item->amount;
    save(req);
    return reply(kind.command, item->code, amountAndPaid(item->amount, item->price));
}

Outcome Server::onBuyGold(Request& req)
{
    static constexpr MineralItem kGoldPack{wire::shop::isGoldPack, "no such gold pack in the catalogue at that amount and price",
                                           &Account::gold, "gold would overflow", CMD_BUY_GOLD};
    return buyWithMinerals(req, kGoldPack);
}

Outcome Server::onBuyCostMax(Request& req)
{
    static constexpr MineralItem kCostMax{wire::shop::isCostMax, "no such upgrade in the catalogue at that amount and price",
                                          &Account::crewCostMax, "the crew cost limit would overflow", CMD_BUY_COST_MAX};
    return buyWithMinerals(req, kCostMax);
}

Outcome Server::onBuyFuelCan(Request& req)
{
    static constexpr MineralItem kFuelCans{wire::shop::isFuelCan, "no such fuel cans in the catalogue at that amount and price",
                                           &Account::fuelCan, "fuel cans would overflow", CMD_BUY_FUEL_CAN};
    return buyWithMinerals(req, kFuelCans);
}

} // namespace srv
