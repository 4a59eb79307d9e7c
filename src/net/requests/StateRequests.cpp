// Senders of the account-state messages. Apart from the gifts they carry no body.

#include "net/requests/StateRequests.hpp"

#include "app/GameApp.hpp"
#include "model/ShopInfoList.hpp"
#include "net/wire/Bodies.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"
#include "net/wire/Records.hpp"

namespace request {

namespace {
using wire::kGiftCard;
using wire::kGiftShip;
} // namespace

// The requests here call GameApp::sendRequest directly with the command alone, so they give
// neither a body nor an nParam.
void cardList(GameApp& app) { app.sendRequest(CMD_CARD_LIST); }
void shipList(GameApp& app) { app.sendRequest(CMD_SHIP_LIST); }
void notice(GameApp& app) { app.sendRequest(CMD_NOTICE); }
void giftCheck(GameApp& app) { app.sendRequest(CMD_GIFT_CHECK); }
void gameConstants(GameApp& app) { app.sendRequest(CMD_GAME_CONSTANTS); }
void status(GameApp& app) { app.sendRequest(CMD_STATUS); }
void fuelTimer(GameApp& app) { app.sendRequest(CMD_FUEL_TIMER); }
void repairTick(GameApp& app) { app.sendRequest(CMD_REPAIR_TICK); }
void fuelTick(GameApp& app) { app.sendRequest(CMD_FUEL_TICK); }
void useFuelCan(GameApp& app) { app.sendRequest(CMD_USE_FUEL_CAN); }

// Only cards and ships have commands of their own; any other item number, even an unknown one,
// falls to the default.
int giftCommand(int itemNo)
{
    switch (itemNo) {
    case kGiftCard: return CMD_GIFT_CARD;
    case kGiftShip: return CMD_GIFT_SHIP;
    default: return CMD_GIFT_ACCEPT;
    }
}

void takeGift(GameApp& app, const ShopInfoList& gift)
{
    wire::BodyWriter body(wire::giftTake::kSize);
    body.i32(wire::giftTake::kAmount, gift.nAmount);
    body.i32(wire::giftTake::kNumber, gift.nPrice2);
    // The item number both picks the command and travels as nParam, while the body names the gift
    // by amount and second price. The cast is needed because giftCommand returns int.
    app.sendRequest(static_cast<int16_t>(giftCommand(gift.nItemNo)), body, gift.nItemNo);
}

} // namespace request
