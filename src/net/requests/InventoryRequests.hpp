#pragma once
// Requests of the account-state messages: the loading chain after a login, the gifts, the
// lobby's countdowns and the fuel can. All on GameApp's shared header. None of these shows the
// waiting dialog; the callers do where the player waits for the answer (the loading chain and the
// gifts), the lobby's background requests (80, 49, 81, 51, 47) go without it.

class GameApp;
class ShopInfoList;

namespace request {

void cardList(GameApp& app);        // 11
void shipList(GameApp& app);        // 31
void notice(GameApp& app);          // 3
void giftCheck(GameApp& app);       // 53
void gameConstants(GameApp& app);   // 48
void status(GameApp& app);          // 80: the lobby's main screen starts, the battle scene closes
void fuelTimer(GameApp& app);       // 49
void repairTick(GameApp& app);      // 81: the lobby's repair countdown ran out
void fuelTick(GameApp& app);        // 51: the lobby's fuel countdown ran out
void useFuelCan(GameApp& app);      // 47

// Taking a gift: 55 for a card (item number 3), 56 for a ship (4), 54 for anything else. nParam is
// the gift's item number; the 8-byte body holds its amount and its second price.
int giftCommand(int itemNo);
void takeGift(GameApp& app, const ShopInfoList& gift);

} // namespace request
