#pragma once
// Requests of the crew and ship management messages (21 to 26, 32 to 36, 38, 39). All go on the
// shared header; the callers show the waiting dialog where the player waits for the answer (all
// of them except the instant repair, 33). Cards are named by nCardNo, ships by nShipNo.

#include <cstddef>
#include <vector>

class GameApp;

namespace request {

// Sale bodies hold at most this many numbers; the enchant body the count and 100 numbers.
inline constexpr std::size_t kSaleNumbersInBody = 10;
inline constexpr std::size_t kEnchantNumbersInBody = 100;

void shipChange(GameApp& app, int shipNo);                                  // 21
void shipSellPrice(GameApp& app, const std::vector<int>& shipNos);          // 22
void shipSell(GameApp& app, const std::vector<int>& shipNos);               // 23
void shipUpgrade(GameApp& app, int price, int targetShipNo, int materialShipNo);   // 24
void crewChange(GameApp& app, int position, int cardNo);                    // 25
void crewSellPrice(GameApp& app, const std::vector<int>& cardNos);          // 26
void crewSell(GameApp& app, const std::vector<int>& cardNos);               // 32
void repairNow(GameApp& app, int price);                                    // 33
void enchantPrice(GameApp& app, int targetCardNo, int materialCount);       // 34
void moveup(GameApp& app, int price, int targetCardNo, int materialCardNo); // 35
void positionChange(GameApp& app, int price, int cardNo);                   // 36
void enchantLevelUp(GameApp& app, int cardNo, int levels, int remainingExp);     // 38
void enchant(GameApp& app, int targetCardNo, const std::vector<int>& materialCardNos);   // 39

} // namespace request
