#pragma once
// Requests of the league battle: the opponent (13), the outcome (14) and the settlement that
// follows inside the battle scene (15 to 19). All go on the shared header; the callers show the
// waiting dialog where their screen waits for the answer.

#include "net/wire/Bodies.hpp"

#include <cstddef>
#include <vector>

class GameApp;

// Command 15 and 16 bodies hold this many card numbers.
inline constexpr std::size_t kBattleCardsInBody = wire::cardNumbers::kMax;

// 13: nParam = the league, empty body.
void sendBattleStart(GameApp& app);
// 14: nParam 1 for a win, 0 for a loss; body: 0 (no skip) and the damage dealt.
void sendBattleResult(GameApp& app, bool win, int damage);
// 15: the deployed cards' numbers, at most 15; nParam = how many the body names.
void sendCardExp(GameApp& app, const std::vector<int>& cardNos);
// 16: the numbers of the cards that reached a level-up, at most 15; nParam = how many.
void sendCardLevelUp(GameApp& app, const std::vector<int>& cardNos);
// 17, 18, 19: empty bodies, nParam unchanged.
void sendAccountExpCheck(GameApp& app);
void sendAccountLevelUp(GameApp& app);
void sendCardFlip(GameApp& app);
