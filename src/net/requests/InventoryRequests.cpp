// Senders of the account-state messages. Apart from the gifts they carry no body.

#include "net/requests/InventoryRequests.hpp"

#include "model/ShopInfoList.hpp"
#include "net/requests/Senders.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/RecordLayouts.hpp"

namespace request {

namespace {
constexpr const char* kFile = "src/net/requests/InventoryRequests.cpp";
// takeGift stands in three rows because it picks one of three commands from the gift's item
// number.
constexpr Sender kSenders[] = {
    {CMD_CARD_LIST, "cardList", kFile},
    {CMD_SHIP_LIST, "shipList", kFile},
    {CMD_GIFT_CHECK, "giftCheck", kFile},
    {CMD_GAME_CONSTANTS, "gameConstants", kFile},
    {CMD_STATUS, "status", kFile},
    {CMD_FUEL_TIMER, "fuelTimer", kFile},
    {CMD_REPAIR_TICK, "repairTick", kFile},
    {CMD_FUEL_TICK, "fuelTick", kFile},
    {CMD_USE_FUEL_CAN, "useFuelCan", kFile},
    {CMD_GIFT_ACCEPT, "takeGift", kFile},
    {CMD_GIFT_CARD, "takeGift", kFile},
    {CMD_GIFT_SHIP, "takeGift", kFile},
};
// The three gift commands each need their own row for this check to pass.
static_assert(wire::listsExactly(kSenders, wire::sentBy(wire::Family::Inventory)));

using wire::kGiftCard;
using wire::kGiftShip;
} // namespace

std::span<const Sender> inventorySenders()
{
    return kSenders;
}

// These nine requests differ only in their command. None sets nParam, so the value of an earlier
// request stays in the header.
void cardList(Outbox& out) { out.send(CMD_CARD_LIST); }
void shipList(Outbox& out) { out.send(CMD_SHIP_LIST); }
void giftCheck(Outbox& out) { out.send(CMD_GIFT_CHECK); }
void gameConstants(Outbox& out) { out.send(CMD_GAME_CONSTANTS); }
void status(Outbox& out) { out.send(CMD_STATUS); }
void fuelTimer(Outbox& out) { out.send(CMD_FUEL_TIMER); }
void repairTick(Outbox& out) { out.send(CMD_REPAIR_TICK); }
void fuelTick(Outbox& out) { out.send(CMD_FUEL_TICK); }
void useFuelCan(Outbox& out) { out.send(CMD_USE_FUEL_CAN); }

// Any item number without its own case, including unknown ones, falls to the general accept
// command, so there is no failure result.
int giftCommand(int itemNo)
{
    switch (itemNo) {
    case kGiftCard: return CMD_GIFT_CARD;
    case kGiftShip: return CMD_GIFT_SHIP;
    default: return CMD_GIFT_ACCEPT;
    }
}

// The item number is used twice, to choose the command and as nParam. A gift with item number 4,
// amount 1 and second price 250 goes out as command 56 with nParam 4 and a body holding 1 and 250.
void takeGift(Outbox& out, const ShopInfoList& gift)
{
    wire::GiftTakeRequest body;
    body.amount = gift.nAmount;
    body.number = gift.nPrice2;
    // giftCommand returns an int while the Outbox takes 16 bits, hence the cast; the command
    // numbers fit.
    out.send(static_cast<int16_t>(giftCommand(gift.nItemNo)), wire::encodeBody(body), gift.nItemNo);
}

} // namespace request
