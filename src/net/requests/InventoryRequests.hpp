#pragma once
// Requests of the account-state messages: the loading chain after a login, the gifts, the
// lobby's countdowns and the fuel can. All on the shared header. None of these shows the
// waiting dialog; the callers do where the player waits for the answer (the loading chain and the
// gifts), the lobby's background requests (80, 49, 81, 51, 47) go without it.

class ShopInfoList;

#include "net/requests/Outbox.hpp"

namespace request {

void cardList(Outbox& out);        // 11
void shipList(Outbox& out);        // 31
void giftCheck(Outbox& out);       // 53
void gameConstants(Outbox& out);   // 48
void status(Outbox& out);          // 80: the lobby's main screen starts, the battle scene closes
void fuelTimer(Outbox& out);       // 49
void repairTick(Outbox& out);      // 81: the lobby's repair countdown ran out
void fuelTick(Outbox& out);        // 51: the lobby's fuel countdown ran out
void useFuelCan(Outbox& out);      // 47

// Taking a gift: 55 for a card (item number 3), 56 for a ship (4), 54 for anything else. nParam is
// the gift's item number; the 8-byte body holds its amount and its second price.
int giftCommand(int itemNo);
void takeGift(Outbox& out, const ShopInfoList& gift);

} // namespace request
