/*
 * Builds the ship and crew management requests from plain numbers and sends each through the
 * Outbox on the shared header. Three helpers cover the sale lists, the two-number bodies and the
 * one-number bodies, and the enchant request builds its own counted list. What nParam means
 * differs by command: a price, a count, a position, or a ship or card number.
 */
#include "net/requests/FleetRequests.hpp"

#include "wire/Bodies.hpp"
#include "net/requests/Senders.hpp"
#include "wire/Commands.hpp"
#include "platform/Log.hpp"

#include <algorithm>

namespace request {

namespace {

constexpr const char* kFile = "src/net/requests/FleetRequests.cpp";
constexpr Sender kSenders[] = {
    {CMD_SHIP_CHANGE, "shipChange", kFile},
    {CMD_SHIP_SELL_PRICE, "shipSellPrice", kFile},
    {CMD_SHIP_SELL, "shipSell", kFile},
    {CMD_SHIP_UPGRADE, "shipUpgrade", kFile},
    {CMD_CREW_CHANGE, "crewChange", kFile},
    {CMD_CREW_SELL_PRICE, "crewSellPrice", kFile},
    {CMD_CREW_SELL, "crewSell", kFile},
    {CMD_REPAIR_NOW, "repairNow", kFile},
    {CMD_ENCHANT_PRICE, "enchantPrice", kFile},
    {CMD_MOVEUP, "moveup", kFile},
    {CMD_POSITION_CHANGE, "positionChange", kFile},
    {CMD_ENCHANT_LEVELUP, "enchantLevelUp", kFile},
    {CMD_ENCHANT, "enchant", kFile},
};
// Checked by the compiler, so a fleet command cannot be added to the catalogue without its row
// above.
static_assert(wire::listsExactly(kSenders, wire::sentBy(wire::Family::Fleet)));

// A sale: nParam = how many numbers the body holds, the numbers 4 bytes each. The screens
// refuse more than ten before sending; a longer list is cut here too, so the body never holds
// more numbers than its buffer.
void sendNumbers(Outbox& out, int16_t command, const std::vector<int>& numbers)
{
    // Logged before the cut, while the offered count is still known.
    if (numbers.size() > kSaleNumbersInBody)
        nv::log("%s: %zu numbers offered, %zu sent", wire::commandName(command), numbers.size(), kSaleNumbersInBody);
    // Twelve numbers become the first ten, in the caller's order, and nParam is then 10.
    const std::size_t n = std::min(numbers.size(), kSaleNumbersInBody);
    const std::vector<int32_t> sent(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(n));
    out.send(command, wire::encodeNumbers(sent), static_cast<int32_t>(n));
}

// All arguments are plain ints, so the compiler does not notice a swapped pair; the callers keep
// the order of nParam, first body number, second body number.
void sendPair(Outbox& out, int16_t command, int nParam, int first, int second)
{
    out.send(command, wire::encodeBody(wire::PairRequest{first, second}), nParam);
}

void sendOne(Outbox& out, int16_t command, int nParam, int value)
{
    out.send(command, wire::encodeBody(wire::OneRequest{value}), nParam);
}


} // namespace

std::span<const Sender> fleetSenders()
{
    return kSenders;
}

void shipChange(Outbox& out, int shipNo) { out.send(CMD_SHIP_CHANGE, nullptr, shipNo); }
void shipSellPrice(Outbox& out, const std::vector<int>& shipNos) { sendNumbers(out, CMD_SHIP_SELL_PRICE, shipNos); }
void shipSell(Outbox& out, const std::vector<int>& shipNos) { sendNumbers(out, CMD_SHIP_SELL, shipNos); }
void shipUpgrade(Outbox& out, int price, int targetShipNo, int materialShipNo)
{
    // The ship to be upgraded comes first and the ship used as material second; moveup orders its
    // two cards the same way.
    sendPair(out, CMD_SHIP_UPGRADE, price, targetShipNo, materialShipNo);
}
// The crew position travels in nParam and the card in the body.
void crewChange(Outbox& out, int position, int cardNo) { sendOne(out, CMD_CREW_CHANGE, position, cardNo); }
void crewSellPrice(Outbox& out, const std::vector<int>& cardNos) { sendNumbers(out, CMD_CREW_SELL_PRICE, cardNos); }
void crewSell(Outbox& out, const std::vector<int>& cardNos) { sendNumbers(out, CMD_CREW_SELL, cardNos); }
void repairNow(Outbox& out, int price) { out.send(CMD_REPAIR_NOW, nullptr, price); }
// Here the card is in nParam and the body holds only how many materials are meant, not which ones.
void enchantPrice(Outbox& out, int targetCardNo, int materialCount)
{
    sendOne(out, CMD_ENCHANT_PRICE, targetCardNo, materialCount);
}
void moveup(Outbox& out, int price, int targetCardNo, int materialCardNo)
{
    sendPair(out, CMD_MOVEUP, price, targetCardNo, materialCardNo);
}
void positionChange(Outbox& out, int price, int cardNo) { sendOne(out, CMD_POSITION_CHANGE, price, cardNo); }
// nParam names the card, and the body holds the levels first, then the remaining experience.
void enchantLevelUp(Outbox& out, int cardNo, int levels, int remainingExp)
{
    sendPair(out, CMD_ENCHANT_LEVELUP, cardNo, levels, remainingExp);
}

void enchant(Outbox& out, int targetCardNo, const std::vector<int>& materialCardNos)
{
    // The body has room for the count and 100 numbers (404 bytes); only what is named is sent.
    if (materialCardNos.size() > kEnchantNumbersInBody)
        nv::log("CMD_ENCHANT: %zu materials offered, %zu sent", materialCardNos.size(), kEnchantNumbersInBody);
    // With 120 materials the first 100 go out, which fills the body: 4 bytes for the count and 400
    // for the numbers.
    const std::size_t n = std::min(materialCardNos.size(), kEnchantNumbersInBody);
    const std::vector<int32_t> sent(materialCardNos.begin(), materialCardNos.begin() + static_cast<std::ptrdiff_t>(n));
    // nParam is taken by the target card, so the count has to travel inside the body, unlike in
    // the sales.
    out.send(CMD_ENCHANT, wire::encodeCountedNumbers(sent), targetCardNo);
}

} // namespace request
