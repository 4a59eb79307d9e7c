// Responses of the league battle: the opponent that opens the battle scene (13), the outcome
// with its rewards and wear (14), and the settlement inside the scene: crew experience (15),
// crew level-ups (16), the account experience check (17), the account level-up (18) and the
// reward card (19).
//
// The account values change whether or not a battle scene exists (the server holds them); the
// scene is only told when there is one.

#include "net/Dispatcher.hpp"
#include "net/handlers/HandlerSupport.hpp"

#include "app/GameApp.hpp"
#include "model/LeagueInfo.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/RecordReaders.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "net/views/BattleView.hpp"
#include "net/views/LobbyView.hpp"
#include "net/views/Screens.hpp"
#include "net/requests/BattleRequests.hpp"
#include "wire/Bodies.hpp"
#include "wire/Commands.hpp"
#include "wire/RecordLayouts.hpp"
#include "platform/Log.hpp"
#include "rules/Economy.hpp"
#include "rules/Saturate.hpp"

#include <algorithm>

namespace {

using Start = wire::BattleStartAnswer;


using handlers::redrawLobby;

// ---- 13: battle start ---------------------------------------------------------------------------

void onBattleStart(GameApp& app, const ReceivedPacket& packet)
{
    // No opponent now: ask again at once (the waiting dialog stays).
    if (packet.header.cFlag != 0) {
        // The repeat uses m_nLeague as it stands now, which a ranking answer handled in between
        // may have replaced.
        request::battleStart(app.outbox(), app.m_nLeague);
        return;
    }
    app.hideNetworkDialog();
    // The fuel cost sits in the body, which is decoded only after this exit and the next one, so a
    // start that opens no scene leaves m_nFuel as it was.
    if (app.screens().battle()) {
        nv::log("CMD_BATTLE_START: a battle scene exists; the new battle is dropped");
        return;
    }

    // The scene registers itself as the application's battle scene while it initialises, so
    // from here on a second start finds it.
    BattleView* battle = app.screens().openBattle();
    if (!battle) {
        nv::log("CMD_BATTLE_START: the battle scene could not be created");
        return;
    }

    const wire::PacketReader body = packet.bodyReader();
    const Start opponent = wire::decodeBody<Start>(body);
    app.m_nFuel = rules::saturatingSub(app.m_nFuel, opponent.fuelCost);
    redrawLobby(app);
    app.m_strEnemyName = readTextField(*app.m_pNetwork, opponent.enemyName, TextTrim::Trailing);
    BattleLineup lineup;
    lineup.myRank = opponent.myRank;
    lineup.enemyRank = opponent.enemyRank;
    lineup.enemyWins = opponent.enemyWins;
    lineup.enemyLosses = opponent.enemyLosses;
    lineup.enemyLevel = opponent.enemyLevel;

    // The opponent's fifteen crews and its ship, as far as they arrived.
    nv::RefArray<CardInfo> enemyCards;
    // The announced count is fixed at one full crew, since this answer carries no count of its
    // own; a short body simply gives a smaller result, which the log test below relies on.
    const std::size_t cards = handlers::readCardList(enemyCards, body, Start::kEnemyCards, BattleView::kCrewPerSide);
    // The lineup only points at this local list, which ends with the handler, so beginBattle has
    // to take what it needs from it during the call.
    lineup.enemyCards = &enemyCards;
    // With one record announced, fitCount gives 1 only when the whole ship record arrived.
    // Otherwise enemyShip keeps its empty default, and the test below treats it as missing.
    if (body.fitCount(Start::kEnemyShip, record::kShipSize, 1) == 1)
        lineup.enemyShip = record::readShip(body, Start::kEnemyShip);
    // A short body is only logged. The battle still begins with whatever was read, so the scene
    // must cope with fewer cards or no ship.
    if (cards < BattleView::kCrewPerSide || !lineup.enemyShip)
        nv::log("CMD_BATTLE_START: short body (%zu bytes): %zu opponent cards, %zu ships", packet.bodyLength, cards,
                lineup.enemyShip ? std::size_t{1} : std::size_t{0});

    // The player's side: the deployed cards and the ships in use.
    for (const auto& card : *app.m_pCardList)
        if (card && card->nFormation > 0)
            lineup.myCards.push_back(card.get());
    for (const auto& ship : *app.m_pShipList)
        if (ship && ship->nInUse > 0)
            lineup.myShips.push_back(ship.get());

    // myCards and myShips hold bare pointers to objects owned by the account lists; the lineup
    // does not keep those objects alive.
    battle->beginBattle(lineup);
}

// ---- 14: battle result --------------------------------------------------------------------------

void onBattleResult(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    // Only 1 counts as a win; any other value goes into the loss count and plays the losing sound.
    const bool win = packet.header.nParam == 1;
    if (app.m_nMusic == 1) {
        app.Sound_Bgm_Stop();
        app.Sound_Effect_Start(win ? "sound/result_win.m4a" : "sound/result_lose.m4a");
    }

    rules::addTo(win ? app.m_nWinCount : app.m_nLoseCount, 1);
    rules::addTo(app.m_nBattleCount, 1);

    const auto result = wire::decodeBody<wire::BattleResultAnswer>(packet.bodyReader());
    const int gold = result.gold;
    const int minerals = result.minerals;
    const int crewExp = result.crewExp;
    // Only remembered here: m_nExp stays unchanged until onAccountExp has compared the sum of the
    // two with the server's total.
    app.m_nBattleExp = result.accountExp;
    // Not clamped to the condition's range here: the repair answers do that.
    for (std::size_t i = 0; i < app.m_nWeaponHp.size() && i < result.wear.size(); ++i)
        app.m_nWeaponHp[i] = rules::saturatingSub(app.m_nWeaponHp[i], result.wear[i]);

    // The penalty is taken from the account alone. The local minerals value is untouched, so the
    // popup below shows the reward without the deduction.
    if (result.penalty == 1)
        app.m_nMineral = rules::saturatingSub(app.m_nMineral, rules::kPenaltyMinerals);
    rules::addTo(app.m_nMineral, minerals);
    rules::addTo(app.m_nGold, gold);
    redrawLobby(app);

    // All account changes are done by now, so leaving without a scene loses only the crew credit
    // and the popup.
    BattleView* battle = app.screens().battle();
    if (!battle) {
        nv::log("CMD_BATTLE_RESULT: no battle scene; the result is kept without its popup");
        return;
    }
    battle->creditCrewExp(crewExp);
    battle->battleResultPopup(win ? 1 : 0, gold, minerals, crewExp, app.m_nBattleExp);
}

// ---- 15: crew experience ------------------------------------------------------------------------

void onCardExp(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    // The header announces the number of pairs and fitCount cuts it to those that arrived whole: 5
    // announced with 3 in the body gives 3 turns of the loop.
    const std::size_t pairs = body.fitCount(0, wire::kCardPairSize, packet.header.nParam);
    for (std::size_t i = 0; i < pairs; ++i) {
        const wire::CardPair pair = wire::decodeCardPair(body, i);
        // The received value replaces the card's experience and is not added to it, so handling
        // the same answer twice changes nothing more. Numbers not in the card list are skipped.
        if (CardInfo* card = handlers::findCard(app, pair.cardNo))
            card->nExp = pair.value;
    }
    // Runs after the loop so that the check sees the new experience values, and runs even when no
    // pair arrived.
    if (BattleView* battle = app.screens().battle())
        battle->levelupCheck();
}

// ---- 16: crew level-ups -------------------------------------------------------------------------

void onCardLevelUp(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const wire::PacketReader body = packet.bodyReader();
    const std::size_t pairs = body.fitCount(0, wire::kCardPairSize, packet.header.nParam);
    // Both arrays start at zero and have room for a fixed number of crews, while the answer may
    // name more.
    BattleView::CrewNumbers cardNos{};
    BattleView::CrewNumbers groups{};
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto [cardNo, group] = wire::decodeCardPair(body, i);
        // Pairs beyond the arrays are left out of what the scene is shown, but their cards are
        // still raised below.
        if (i < cardNos.size()) {
            cardNos[i] = cardNo;
            groups[i] = group;
        }
        if (CardInfo* card = handlers::findCard(app, cardNo)) {
            card->nCost = app.getCost(card);
            // Groups 1 to 5 are taken as they are and everything else falls to group 6, which
            // keeps the index in range. Each group owns three neighbouring nStat entries, and
            // level-ups raise the middle one: group 2 gives (2 - 1) * 3 + 1 = 4, while group 0 or
            // 9 becomes 6 and gives 16.
            const int g = group >= 1 && group <= 5 ? group : 6;
            rules::addTo(card->nStat[static_cast<std::size_t>((g - 1) * 3 + 1)], 3);
            rules::addTo(card->nLevel, 1);
            // Experience restarts from zero; nothing beyond the level's need is carried over.
            card->nExp = 0;
        }
    }
    // The count is capped at the array size, so the scene never reads past the entries filled
    // above. It gets the groups as received, not the adjusted g.
    if (BattleView* battle = app.screens().battle())
        battle->levelupCards(static_cast<int>(std::min(pairs, cardNos.size())), cardNos, groups);
}

// ---- 17: account experience ---------------------------------------------------------------------

void onAccountExp(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const int server = packet.header.nParam;
    // Added in 64 bits so the sum cannot overflow before the comparison. With 120 held and 30 from
    // the battle, only a server total of 150 is accepted; 160 leaves m_nExp at 120 and sends the
    // scene back to the lobby.
    const int64_t expected = int64_t{app.m_nExp} + app.m_nBattleExp;
    BattleView* battle = app.screens().battle();
    if (expected != server) {
        // The marker line stands alone so log readers can match it exactly; the values follow.
        nv::log("경험치오류 CMD_ACCOUNT_GET_EXP");
        nv::log("expected %lld, server %d", static_cast<long long>(expected), server);
        if (battle)
            battle->returnToLobby();
        return;
    }
    app.m_nExp = server;
    // Reaching the need exactly is enough for a level. At the top level no request goes out and
    // the settlement moves straight on to the box draw.
    if (app.getAccountEXP() <= app.m_nExp && app.m_nLevel < rules::kMaxAccountLevel) {
        // The dialog hidden at the top comes back for the new request, and onAccountLevelUp hides
        // it again. The box draw is not opened on this path.
        app.showNetworkDialog();
        request::accountLevelUp(app.outbox());
        return;
    }
    if (battle)
        battle->openBoxDrawOrNotice();
}

// ---- 18: account level-up -----------------------------------------------------------------------

void onAccountLevelUp(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    const auto rewards = wire::decodeBody<wire::AccountLevelUpAnswer>(packet.bodyReader());
    const int gold = rewards.gold;
    const int minerals = rewards.minerals;
    const int increase = rewards.costIncrease;
    // Fuel arrives as the new total and is assigned, while gold, minerals and the crew cost limit
    // arrive as gains and are added.
    app.m_nFuel = rewards.fuel;
    rules::addTo(app.m_nLevel, 1);
    app.m_nExp = 0;
    rules::addTo(app.m_nGold, gold);
    rules::addTo(app.m_nMineral, minerals);
    rules::addTo(app.m_nCrewCostMax, increase);
    // Minerals come before gold in this call, the reverse of battleResultPopup; both are plain
    // ints, so a swap would compile unnoticed.
    if (BattleView* battle = app.screens().battle())
        battle->accountLevelUp(minerals, gold, increase);
    redrawLobby(app);
}

// ---- 19: reward card ----------------------------------------------------------------------------

void onCardFlip(GameApp& app, const ReceivedPacket& packet)
{
    app.hideNetworkDialog();
    BattleView* battle = app.screens().battle();
    const wire::PacketReader body = packet.bodyReader();
    if (packet.header.nParam != 0 && body.fitCount(0, record::kCardSize, 1) != 1)
        nv::log("CMD_CARD_FLIP: a won card without its record (%zu bytes); counted as no card", packet.bodyLength);
    // No win and a win without a whole record end the same way; the test above only adds a log
    // line for the second case.
    if (packet.header.nParam == 0 || body.fitCount(0, record::kCardSize, 1) != 1) {
        if (battle)
            battle->getCardFail();
        return;
    }
    nv::RefPtr<CardInfo> card = record::readCard(body, 0);
    // The number is read before the move, because card no longer refers to anything once the list
    // has taken it.
    const int cardNo = card->nCardNo;
    // The won card joins the collection even when no scene is there to show it.
    app.m_pCardList->add(std::move(card));
    if (battle)
        battle->getCardOK(cardNo);
}

// ---- 37: the league ranking ----------------------------------------------------------------------


void onLeagueRank(GameApp& app, const ReceivedPacket& packet)
{
    using wire::LeagueHeadRecord;
    using wire::LeagueRowRecord;
    const wire::PacketReader body = packet.bodyReader();
    float winRate = 0;
    // winRate is filled through the reference parameter, separately from the returned head, and is
    // passed on to showRanking at the end.
    const LeagueHeadRecord head = wire::decodeLeagueHead(body, winRate);
    // The stored league is also what a repeated battle start request sends.
    app.m_nLeague = head.league;
    // Emptied before the rows are read, so a cut answer leaves a shorter ranking and never old
    // rows mixed with new ones.
    app.m_pLeagueRankList->clear();
    const std::size_t n = body.fitCount(LeagueHeadRecord::kSize, LeagueRowRecord::kSize, packet.header.nParam);
    handlers::noteCutList("ranking", "rows", packet.header.nParam, n);
    for (std::size_t i = 0; i < n; ++i) {
        // Rows follow the head without gaps, so row 2 starts two row sizes after it.
        const std::size_t at = LeagueHeadRecord::kSize + i * LeagueRowRecord::kSize;
        const LeagueRowRecord row = wire::decodeLeagueRow(body, at);
        app.m_pLeagueRankList->add(nv::makeRef<LeagueInfo>(
            readTextField(*app.m_pNetwork, body, at + LeagueRowRecord::kName, LeagueRowRecord::kNameSize,
                          TextTrim::Trailing),
            row.rank, row.score));
    }
    app.hideNetworkDialog();
    // Shown only after the list is rebuilt; without a lobby the new rows and league are still
    // kept.
    if (LobbyView* lobby = handlers::lobby(app))
        lobby->showRanking(head.place, winRate, head.score);
}

constexpr HandlerLine kHandlers[] = {
    {CMD_BATTLE_START, onBattleStart},
    {CMD_BATTLE_RESULT, onBattleResult},
    {CMD_CARD_EXP, onCardExp},
    {CMD_CARD_LEVELUP, onCardLevelUp},
    {CMD_ACCOUNT_GET_EXP, onAccountExp},
    {CMD_ACCOUNT_LEVELUP, onAccountLevelUp},
    {CMD_CARD_FLIP, onCardFlip},
    {CMD_LEAGUE_RANK, onLeagueRank},
};
// Stops the build when this table and the Battle family's answered commands differ, so a new
// command in that family needs its line here too.
static_assert(wire::listsExactly(kHandlers, wire::answeredIn(wire::Family::Battle)));

} // namespace

// The handlers have internal linkage, so this call is how their table reaches the dispatcher. The
// table has static storage and outlives the call.
void registerBattleHandlers(HandlerTable& table)
{
    table.addAll(kHandlers);
}
