#include "net/requests/BattleRequests.hpp"

#include "app/GameApp.hpp"
#include "net/wire/Bodies.hpp"
#include "net/wire/BodyWriter.hpp"
#include "net/wire/Commands.hpp"

#include <algorithm>

namespace {

// Card numbers, 4 bytes each. The body holds at most 15, and nParam says how many it holds,
// however many the caller offers.
void sendCardNumbers(GameApp& app, int16_t command, const std::vector<int>& cardNos)
{
    const std::size_t n = std::min(cardNos.size(), kBattleCardsInBody);
    wire::BodyWriter body(wire::cardNumbers::sizeFor(n));
    for (std::size_t i = 0; i < n; ++i)
        body.i32(wire::cardNumbers::kNumbers + 4 * i, cardNos[i]);
    app.sendRequest(command, body, static_cast<int32_t>(n));
}

} // namespace

void sendBattleStart(GameApp& app)
{
    app.sendRequest(CMD_BATTLE_START, nullptr, 0, app.m_nLeague);
}

void sendBattleResult(GameApp& app, bool win, int damage)
{
    wire::BodyWriter body(wire::battleResultRequest::kSize);
    body.i32(wire::battleResultRequest::kSkip, 0);
    body.i32(wire::battleResultRequest::kDamage, damage);
    app.sendRequest(CMD_BATTLE_RESULT, body, win ? 1 : 0);
}

void sendCardExp(GameApp& app, const std::vector<int>& cardNos)
{
    sendCardNumbers(app, CMD_CARD_EXP, cardNos);
}

void sendCardLevelUp(GameApp& app, const std::vector<int>& cardNos)
{
    sendCardNumbers(app, CMD_CARD_LEVELUP, cardNos);
}

void sendAccountExpCheck(GameApp& app)
{
    app.sendRequest(CMD_ACCOUNT_GET_EXP);
}

void sendAccountLevelUp(GameApp& app)
{
    app.sendRequest(CMD_ACCOUNT_LEVELUP);
}

void sendCardFlip(GameApp& app)
{
    app.sendRequest(CMD_CARD_FLIP);
}
