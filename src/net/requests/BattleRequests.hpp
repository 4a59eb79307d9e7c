#pragma once
// Requests of the league battle: the opponent (13), the outcome (14) and the settlement that
// follows inside the battle scene (15 to 19), and the league ranking (37). All go on the shared
// header; the callers show the waiting dialog where their screen waits for the answer.

#include "net/requests/Outbox.hpp"

#include "wire/Bodies.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>


namespace request {

// Command 15 and 16 bodies hold this many card numbers.
inline constexpr std::size_t kBattleCardsInBody = wire::kBattleCardNumbersMax;

// 13: nParam = the league (m_nLeague), empty body. The one place that asks for an opponent: the league
// screen, the tutorial and the retry of a refused start all come here.
void battleStart(Outbox& out, int32_t league);
// 14: nParam 1 for a win, 0 for a loss; body: 0 (no skip) and the damage dealt.
void battleResult(Outbox& out, bool win, int damage);
// 15: the deployed cards' numbers, at most 15; nParam = how many the body names.
void cardExp(Outbox& out, const std::vector<int>& cardNos);
// 16: the numbers of the cards that reached a level-up, at most 15; nParam = how many.
void cardLevelUp(Outbox& out, const std::vector<int>& cardNos);
// 17, 18, 19: empty bodies, nParam unchanged.
void accountExpCheck(Outbox& out);
void accountLevelUp(Outbox& out);
void cardFlip(Outbox& out);
// 37: the league ranking, empty body.
void leagueRank(Outbox& out);

} // namespace request
