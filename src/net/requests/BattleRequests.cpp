/*
 * Builds the requests of a league battle, from asking for an opponent to the settlement and the
 * ranking. Values that fit in one number travel in nParam, while card lists go through one helper
 * that cuts them to the body's limit. Each function sends at once and keeps nothing, so the order
 * of the battle steps is up to the callers.
 */
#include "net/requests/BattleRequests.hpp"

#include "net/requests/Senders.hpp"
#include "wire/Bodies.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"

#include <algorithm>

namespace request {

namespace {

constexpr const char* kFile = "src/net/requests/BattleRequests.cpp";
constexpr Sender kSenders[] = {
    {CMD_BATTLE_START, "battleStart", kFile},
    {CMD_BATTLE_RESULT, "battleResult", kFile},
    {CMD_CARD_EXP, "cardExp", kFile},
    {CMD_CARD_LEVELUP, "cardLevelUp", kFile},
    {CMD_ACCOUNT_GET_EXP, "accountExpCheck", kFile},
    {CMD_ACCOUNT_LEVELUP, "accountLevelUp", kFile},
    {CMD_CARD_FLIP, "cardFlip", kFile},
    {CMD_LEAGUE_RANK, "leagueRank", kFile},
};
static_assert(wire::listsExactly(kSenders, wire::sentBy(wire::Family::Battle)));

// Card numbers, 4 bytes each. The body holds at most 15, and nParam says how many it holds,
// however many the caller offers.
void sendCardNumbers(Outbox& out, int16_t command, const std::vector<int>& cardNos)
{
    // With 18 cards offered, the first 15 are sent and nParam is 15; an empty list gives nParam 0.
    // The count is taken after the cut, so it matches the body.
    const std::size_t n = std::min(cardNos.size(), kBattleCardsInBody);
    const std::vector<int32_t> numbers(cardNos.begin(), cardNos.begin() + static_cast<std::ptrdiff_t>(n));
    out.send(command, wire::encodeNumbers(numbers), static_cast<int32_t>(n));
}

} // namespace

std::span<const Sender> battleSenders()
{
    return kSenders;
}

void battleStart(Outbox& out, int32_t league)
{
    out.send(CMD_BATTLE_START, nullptr, league);
}

void battleResult(Outbox& out, bool win, int damage)
{
    wire::BattleResultRequest body;
    // The outcome itself travels in nParam; the body holds only the skip value and the damage.
    body.skip = 0;
    body.damage = damage;
    out.send(CMD_BATTLE_RESULT, wire::encodeBody(body), win ? 1 : 0);
}

void cardExp(Outbox& out, const std::vector<int>& cardNos)
{
    sendCardNumbers(out, CMD_CARD_EXP, cardNos);
}

void cardLevelUp(Outbox& out, const std::vector<int>& cardNos)
{
    sendCardNumbers(out, CMD_CARD_LEVELUP, cardNos);
}

// These four leave nParam as the previous request set it, for instance the card count of
// cardLevelUp.
void accountExpCheck(Outbox& out) { out.send(CMD_ACCOUNT_GET_EXP); }
void accountLevelUp(Outbox& out) { out.send(CMD_ACCOUNT_LEVELUP); }
void cardFlip(Outbox& out) { out.send(CMD_CARD_FLIP); }
void leagueRank(Outbox& out) { out.send(CMD_LEAGUE_RANK); }

} // namespace request
