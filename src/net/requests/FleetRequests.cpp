#include "net/requests/FleetRequests.hpp"

#include "app/GameApp.hpp"
#include "wire/Bodies.hpp"
#include "net/requests/Senders.hpp"
#include "wire/BodyWriter.hpp"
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

// A sale: nParam = how many numbers the body holds, the numbers 4 bytes each. The screens
// refuse more than ten before sending; a longer list is cut here too, so the body never holds
// more numbers than its buffer.
void sendNumbers(GameApp& app, int16_t command, const std::vector<int>& numbers, CallSite caller)
{
    if (numbers.size() > kSaleNumbersInBody)
        nv::log("%s: %zu numbers offered, %zu sent", wire::commandName(command), numbers.size(), kSaleNumbersInBody);
    const std::size_t n = std::min(numbers.size(), kSaleNumbersInBody);
    wire::BodyWriter body(wire::saleRequest::kNumbers + 4 * n);
    for (std::size_t i = 0; i < n; ++i)
        body.i32(wire::saleRequest::kNumbers + 4 * i, numbers[i]);
    send(app, command, body, static_cast<int32_t>(n), caller);
}

void sendPair(GameApp& app, int16_t command, int nParam, int first, int second, CallSite caller)
{
    wire::BodyWriter body(wire::pairRequest::kSize);
    body.i32(wire::pairRequest::kFirst, first);
    body.i32(wire::pairRequest::kSecond, second);
    send(app, command, body, nParam, caller);
}

void sendOne(GameApp& app, int16_t command, int nParam, int value, CallSite caller)
{
    wire::BodyWriter body(wire::oneRequest::kSize);
    body.i32(wire::oneRequest::kValue, value);
    send(app, command, body, nParam, caller);
}

using Here = CallSite;

} // namespace

std::span<const Sender> fleetSenders()
{
    return kSenders;
}

void shipChange(GameApp& app, int shipNo) { send(app, CMD_SHIP_CHANGE, nullptr, shipNo); }
void shipSellPrice(GameApp& app, const std::vector<int>& shipNos) { sendNumbers(app, CMD_SHIP_SELL_PRICE, shipNos, Here::current()); }
void shipSell(GameApp& app, const std::vector<int>& shipNos) { sendNumbers(app, CMD_SHIP_SELL, shipNos, Here::current()); }
void shipUpgrade(GameApp& app, int price, int targetShipNo, int materialShipNo)
{
    sendPair(app, CMD_SHIP_UPGRADE, price, targetShipNo, materialShipNo, Here::current());
}
void crewChange(GameApp& app, int position, int cardNo) { sendOne(app, CMD_CREW_CHANGE, position, cardNo, Here::current()); }
void crewSellPrice(GameApp& app, const std::vector<int>& cardNos) { sendNumbers(app, CMD_CREW_SELL_PRICE, cardNos, Here::current()); }
void crewSell(GameApp& app, const std::vector<int>& cardNos) { sendNumbers(app, CMD_CREW_SELL, cardNos, Here::current()); }
void repairNow(GameApp& app, int price) { send(app, CMD_REPAIR_NOW, nullptr, price); }
void enchantPrice(GameApp& app, int targetCardNo, int materialCount)
{
    sendOne(app, CMD_ENCHANT_PRICE, targetCardNo, materialCount, Here::current());
}
void moveup(GameApp& app, int price, int targetCardNo, int materialCardNo)
{
    sendPair(app, CMD_MOVEUP, price, targetCardNo, materialCardNo, Here::current());
}
void positionChange(GameApp& app, int price, int cardNo) { sendOne(app, CMD_POSITION_CHANGE, price, cardNo, Here::current()); }
void enchantLevelUp(GameApp& app, int cardNo, int levels, int remainingExp)
{
    sendPair(app, CMD_ENCHANT_LEVELUP, cardNo, levels, remainingExp, Here::current());
}

void enchant(GameApp& app, int targetCardNo, const std::vector<int>& materialCardNos)
{
    // The body has room for the count and 100 numbers (404 bytes); only what is named is sent.
    if (materialCardNos.size() > kEnchantNumbersInBody)
        nv::log("CMD_ENCHANT: %zu materials offered, %zu sent", materialCardNos.size(), kEnchantNumbersInBody);
    const std::size_t n = std::min(materialCardNos.size(), kEnchantNumbersInBody);
    namespace list = wire::numberList;
    wire::BodyWriter body(list::sizeFor(n));
    body.i32(list::kCount, static_cast<int32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        body.i32(list::kNumbers + 4 * i, materialCardNos[i]);
    send(app, CMD_ENCHANT, body, targetCardNo);
}

} // namespace request
