#pragma once
// Requests of the crew and ship management messages (21 to 26, 32 to 36, 38, 39). All go on the
// shared header; the callers show the waiting dialog where the player waits for the answer (all
// of them except the instant repair, 33). Cards are named by nCardNo, ships by nShipNo.

#include "net/requests/Outbox.hpp"

#include <cstddef>
#include <vector>


namespace request {

// Sale bodies hold at most this many numbers; the enchant body the count and 100 numbers.
inline constexpr std::size_t kSaleNumbersInBody = 10;
inline constexpr std::size_t kEnchantNumbersInBody = 100;

void shipChange(Outbox& out, int shipNo);                                  // 21
void shipSellPrice(Outbox& out, const std::vector<int>& shipNos);          // 22
void shipSell(Outbox& out, const std::vector<int>& shipNos);               // 23
void shipUpgrade(Outbox& out, int price, int targetShipNo, int materialShipNo);   // 24
void crewChange(Outbox& out, int position, int cardNo);                    // 25
void crewSellPrice(Outbox& out, const std::vector<int>& cardNos);          // 26
void crewSell(Outbox& out, const std::vector<int>& cardNos);               // 32
void repairNow(Outbox& out, int price);                                    // 33
void enchantPrice(Outbox& out, int targetCardNo, int materialCount);       // 34
void moveup(Outbox& out, int price, int targetCardNo, int materialCardNo); // 35
void positionChange(Outbox& out, int price, int cardNo);                   // 36
void enchantLevelUp(Outbox& out, int cardNo, int levels, int remainingExp);     // 38
void enchant(Outbox& out, int targetCardNo, const std::vector<int>& materialCardNos);   // 39

} // namespace request
