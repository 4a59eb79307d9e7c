// The account's lists, gifts, battle constants and the repair and fuel countdowns.

#include "Factory.hpp"
#include "Gifts.hpp"
#include "Inventory.hpp"
#include "Log.hpp"
#include "Server.hpp"
#include "Ticks.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "rules/Saturate.hpp"

namespace srv {

// Answers requests for the account's lists and countdowns, hands out gifts and applies the repair
// and fuel that time has brought. A gift takes two steps: onGiftCheck offers the oldest one
// waiting, then the client sends its details back to onGiftAccept, onGiftCard or onGiftShip, which
// find it through namedGift and mark it taken. The status and timer handlers report countdowns
// without saving, while the tick handlers update the account through ticks and save it. Lists are
// cut to the whole records that fit in one packet, and the header carries the number sent.
Outcome Server::onCardList(Request& req)
{
    std::vector<Card> cards = inventory::collection(m_db, req.account->id);
    std::size_t n = std::min(cards.size(), wire::kMaxBodySize / kCardRecordSize);
    if (n < cards.size())
        logf(LogLevel::Error, "account %lld holds %zu cards, more than one packet carries", static_cast<long long>(req.account->id),
             cards.size());
    wire::BodyWriter b(n * kCardRecordSize);
    for (std::size_t i = 0; i < n; ++i)
        writeCard(b, i * kCardRecordSize, cards[i]);
    return reply(CMD_CARD_LIST, static_cast<int32_t>(n), b.take());
}

// The integer division counts whole records only: a 1000-byte limit with 48-byte records would
// allow 20, not a partial 21st. The header gives the number sent, which is how many records the
// client should read.
Outcome Server::onShipList(Request& req)
{
    std::vector<Ship> ships = inventory::ships(m_db, req.account->id);
    std::size_t n = std::min(ships.size(), wire::kMaxBodySize / kShipRecordSize);
    wire::BodyWriter b(n * kShipRecordSize);
    for (std::size_t i = 0; i < n; ++i)
        writeShip(b, i * kShipRecordSize, ships[i]);
    return reply(CMD_SHIP_LIST, static_cast<int32_t>(n), b.take());
}

namespace {

// The account value an item gift adds to; null for card and ship gifts.
int* giftValue(Account& a, int kind)
{
    switch (kind) {
    case gifts::kMinerals: return &a.mineral;
    case gifts::kGold: return &a.gold;
    case gifts::kFuelCans: return &a.fuelCan;
    default: return nullptr;
    }
}

// Whether the gift can be taken whole now: an item gift that would pass the top of its value
// waits, neither offered nor taken, until it fits.
bool giftFits(Account& a, const gifts::Gift& g)
{
    const int* value = giftValue(a, g.kind);
    return !value || ::rules::fitsAdd(*value, g.amount);
}

// The gift that a 54, 55 or 56 names: the kind in the header, amount and gift number in the body.
std::optional<gifts::Gift> namedGift(Database& db, const Server::Request& req)
{
    int kind = req.header.nParam;
    const auto taken = wire::decodeBody<wire::GiftTakeRequest>(req.body);
    int amount = taken.amount;
    int64_t id = taken.number;
    std::optional<gifts::Gift> g = gifts::waiting(db, req.account->id, id);
    if (!g || g->kind != kind || g->amount != amount)
        return std::nullopt;
    return g;
}

} // namespace

Outcome Server::onGiftCheck(Request& req)
{
    std::vector<gifts::Gift> offered = gifts::allWaiting(m_db, req.account->id);
    std::erase_if(offered, [&](const gifts::Gift& g) { return !giftFits(*req.account, g); });
    if (offered.empty())
        return reply(CMD_GIFT_CHECK, 0);
    const gifts::Gift& g = offered.front();
    // The client sends back the amount and the price field when it takes the gift; the price
    // field carries the gift's number so the server knows which one is meant.
    wire::BodyWriter b(wire::GiftRecord::kSize);
    const auto number = static_cast<int32_t>(g.id);
    wire::encodeGift(b, 0, {g.kind, number, g.amount, number}, g.name, g.description);
    return reply(CMD_GIFT_CHECK, static_cast<int32_t>(offered.size()), b.take());
}

Outcome Server::onGiftAccept(Request& req)
{
    std::optional<gifts::Gift> g = namedGift(m_db, req);
    if (!g || g->kind == gifts::kCard || g->kind == gifts::kShip)
        return refuse(req, "no such item gift waits");
    Account& a = *req.account;
    if (!giftFits(a, *g))
        return refuse(req, "the gift would pass the top of its value");
    if (int* value = giftValue(a, g->kind))
        ::rules::addTo(*value, g->amount);
    gifts::markTaken(m_db, g->id, req.now);
    save(req);
    return reply(CMD_GIFT_ACCEPT, g->kind);
}

Outcome Server::onGiftCard(Request& req)
{
    std::optional<gifts::Gift> g = namedGift(m_db, req);
    if (!g || g->kind != gifts::kCard)
        return refuse(req, "no such card gift waits");
    // Room is checked before anything is created, so a refused gift stays waiting and can be taken
    // once there is space.
    if (collectionRoom(*req.account) < 1)
        return refuse(req, "the card collection is full");
    const auto& tiers = m_config.gifts.cardTiers;
    // The gift's value picks a tier counting from 1, and values outside the list go to the nearest
    // end. With 3 tiers, 0 gives index 0, 2 gives index 1 and 9 gives index 2. The configured list
    // needs at least one tier for this range to be valid.
    std::size_t index = static_cast<std::size_t>(std::clamp<int>(g->value, 1, static_cast<int>(tiers.size())) - 1);
    Card card = factory::card(*m_config.cardTier(tiers[index]), m_rng, req.account->id);
    inventory::insertCard(m_db, card);
    gifts::markTaken(m_db, g->id, req.now);
    wire::BodyWriter b(kCardRecordSize);
    writeCard(b, 0, card);
    return reply(CMD_GIFT_CARD, 1, b.take());
}

// Every ship gift uses the one configured tier, and the gift's value is handed to the factory. As
// with cards, a full collection leaves the gift waiting.
Outcome Server::onGiftShip(Request& req)
{
    std::optional<gifts::Gift> g = namedGift(m_db, req);
    if (!g || g->kind != gifts::kShip)
        return refuse(req, "no such ship gift waits");
    if (inventory::shipCount(m_db, req.account->id) >= req.account->shipMax)
        return refuse(req, "the ship collection is full");
    Ship ship = factory::ship(*m_config.shipTier(m_config.gifts.shipTier), g->value, m_rng, req.account->id);
    inventory::insertShip(m_db, ship);
    gifts::markTaken(m_db, g->id, req.now);
    wire::BodyWriter b(kShipRecordSize);
    writeShip(b, 0, ship);
    return reply(CMD_GIFT_SHIP, 1, b.take());
}

Outcome Server::onGameConstants(Request& /*req*/)
{
    wire::GameConstantsAnswer b;
    b.value = m_config.battle.constants;
    return reply(CMD_GAME_CONSTANTS, 0, wire::encodeBody(b));
}

Outcome Server::onStatus(Request& req)
{
    // The client reads the countdown; the six weapon conditions follow for tools and logs.
    wire::StatusAnswer b;
    b.repairCountdown = ticks::repairCountdown(*req.account, m_config, req.now);
    for (std::size_t i = 0; i < b.weaponHp.size(); ++i)
        b.weaponHp[i] = req.account->weapon[i];
    return reply(CMD_STATUS, 0, wire::encodeBody(b));
}

Outcome Server::onFuelTimer(Request& req)
{
    wire::FuelTimerAnswer b;
    b.countdown = ticks::fuelCountdown(*req.account, m_config, req.now);
    return reply(CMD_FUEL_TIMER, 0, wire::encodeBody(b));
}

Outcome Server::onRepairTick(Request& req)
{
    // Always "applied" with the true next countdown: a client whose clock ran ahead gets zero
    // amounts and waits the rest, instead of asking again every second.
    ticks::Repair r = ticks::applyRepair(*req.account, m_config, req.now);
    save(req);
    wire::RepairTickAnswer b;
    b.countdown = r.countdown;
    b.applied = wire::kTickApplied;
    for (std::size_t i = 0; i < b.gained.size(); ++i)
        b.gained[i] = r.gained[i];
    return reply(CMD_REPAIR_TICK, 0, wire::encodeBody(b));
}

Outcome Server::onFuelTick(Request& req)
{
    ticks::Fuel f = ticks::applyFuel(*req.account, m_config, req.now);
    save(req);
    wire::FuelTickAnswer b;
    b.countdown = f.countdown;
    b.applied = wire::kTickApplied;
    b.gained = f.gained;
    return reply(CMD_FUEL_TICK, 0, wire::encodeBody(b));
}

Outcome Server::onUseFuelCan(Request& req)
{
    Account& a = *req.account;
    if (a.fuelCan < 1 || a.fuel >= a.fuelMax)
        return reply(CMD_USE_FUEL_CAN, 0, wire::encodeBody(wire::FuelCanAnswer{}), 1);
    a.fuelCan -= 1;
    a.fuel = a.fuelMax;
    save(req);
    wire::FuelCanAnswer b;
    b.cansUsed = 1;
    b.fuel = a.fuel;
    return reply(CMD_USE_FUEL_CAN, 0, wire::encodeBody(b));
}

} // namespace srv
