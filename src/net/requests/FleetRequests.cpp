#include "net/requests/FleetRequests.hpp"

#include "app/GameApp.hpp"
#include "net/wire/Bodies.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"
#include "platform/Log.hpp"

#include <algorithm>

namespace {

// A sale: nParam = how many numbers the body holds, the numbers 4 bytes each. The screens
// refuse more than ten before sending; a longer list is cut here too, so the body never holds
// more numbers than its buffer.
void sendNumbers(GameApp& app, int16_t command, const std::vector<int>& numbers)
{
    if (numbers.size() > request::kSaleNumbersInBody)
        nv::log("%s: %zu numbers offered, %zu sent", wire::commandName(command), numbers.size(), request::kSaleNumbersInBody);
    const std::size_t n = std::min(numbers.size(), request::kSaleNumbersInBody);
    wire::BodyWriter body(wire::saleRequest::kNumbers + 4 * n);
    for (std::size_t i = 0; i < n; ++i)
        body.i32(wire::saleRequest::kNumbers + 4 * i, numbers[i]);
    app.sendRequest(command, body, static_cast<int32_t>(n));
}

void sendPair(GameApp& app, int16_t command, int nParam, int first, int second)
{
    wire::BodyWriter body(wire::pairRequest::kSize);
    body.i32(wire::pairRequest::kFirst, first);
    body.i32(wire::pairRequest::kSecond, second);
    app.sendRequest(command, body, nParam);
}

void sendOne(GameApp& app, int16_t command, int nParam, int value)
{
    wire::BodyWriter body(wire::oneRequest::kSize);
    body.i32(wire::oneRequest::kValue, value);
    app.sendRequest(command, body, nParam);
}

} // namespace

namespace request {

void shipChange(GameApp& app, int shipNo) { app.sendRequest(CMD_SHIP_CHANGE, nullptr, 0, shipNo); }
void shipSellPrice(GameApp& app, const std::vector<int>& shipNos) { sendNumbers(app, CMD_SHIP_SELL_PRICE, shipNos); }
void shipSell(GameApp& app, const std::vector<int>& shipNos) { sendNumbers(app, CMD_SHIP_SELL, shipNos); }
void shipUpgrade(GameApp& app, int price, int targetShipNo, int materialShipNo)
{
    sendPair(app, CMD_SHIP_UPGRADE, price, targetShipNo, materialShipNo);
}
void crewChange(GameApp& app, int position, int cardNo) { sendOne(app, CMD_CREW_CHANGE, position, cardNo); }
void crewSellPrice(GameApp& app, const std::vector<int>& cardNos) { sendNumbers(app, CMD_CREW_SELL_PRICE, cardNos); }
void crewSell(GameApp& app, const std::vector<int>& cardNos) { sendNumbers(app, CMD_CREW_SELL, cardNos); }
void repairNow(GameApp& app, int price) { app.sendRequest(CMD_REPAIR_NOW, nullptr, 0, price); }
void enchantPrice(GameApp& app, int targetCardNo, int materialCount)
{
    sendOne(app, CMD_ENCHANT_PRICE, targetCardNo, materialCount);
}
void moveup(GameApp& app, int price, int targetCardNo, int materialCardNo)
{
    sendPair(app, CMD_MOVEUP, price, targetCardNo, materialCardNo);
}
void positionChange(GameApp& app, int price, int cardNo) { sendOne(app, CMD_POSITION_CHANGE, price, cardNo); }
void enchantLevelUp(GameApp& app, int cardNo, int levels, int remainingExp)
{
    sendPair(app, CMD_ENCHANT_LEVELUP, cardNo, levels, remainingExp);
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
    app.sendRequest(CMD_ENCHANT, body, targetCardNo);
}

} // namespace request
