/*
 * Translates the session's battle calls into steps of the GameMain scene. open creates and pushes
 * the scene, beginBattle fills it from the lineup and starts it, and the remaining calls forward
 * results and popups. The scene is fetched from the app each time, so calls made without a battle
 * scene are dropped.
 */
#include "battle/BattleViews.hpp"

#include "app/GameApp.hpp"
#include "battle/GameMain.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "platform/Director.hpp"
#include "rules/Saturate.hpp"
#include "ui/GenericP.hpp"

// The view and the scene each declare the crew size; the build stops if the two drift apart.
static_assert(BattleView::kCrewPerSide == GameMain::kCrewPerSide);

GameMain* GameMainBattleView::scene() const
{
    return m_app.m_pGameMain.get();
}

bool GameMainBattleView::open()
{
    // The scene registers itself as the application's battle scene while it initialises.
    nv::RefPtr<nv::Scene> battleScene = GameMain::scene();
    // GameMain::scene returns a scene even when its layer failed to initialise, so the test is for
    // the layer inside it.
    if (!GameMain::fromScene(battleScene.get()))
        return false;
    nv::Director::instance().pushScene(battleScene);
    return true;
}

// Copies the lineup into the scene before any drawing: startBattle shows the ranks and records,
// initializeBattle reads the cards and ships. Entries of myCards and myShips must not be null, as
// each is cloned.
void GameMainBattleView::beginBattle(const BattleLineup& lineup)
{
    GameMain* battle = scene();
    if (!battle)
        return;
    battle->m_nMyRank = lineup.myRank;
    battle->m_nEnemyRank = lineup.enemyRank;
    battle->m_nEnemyWins = lineup.enemyWins;
    battle->m_nEnemyLosses = lineup.enemyLosses;
    battle->m_nEnemyLevel = lineup.enemyLevel;

    battle->m_pEnemyCards->clear();
    if (lineup.enemyCards)
        for (const auto& card : *lineup.enemyCards)
            battle->m_pEnemyCards->add(card);
    battle->m_pEnemyShips->clear();
    if (lineup.enemyShip)
        battle->m_pEnemyShips->add(lineup.enemyShip);

    // The player's records go in as copies, twice for the cards: one set fights, the other
    // carries the results.
    battle->m_pMyCards->clear();
    battle->m_pMyCardsResult->clear();
    for (const CardInfo* card : lineup.myCards) {
        battle->m_pMyCards->add(card->clone());
        battle->m_pMyCardsResult->add(card->clone());
    }
    battle->m_pMyShips->clear();
    for (const BattleShipInfo* ship : lineup.myShips)
        battle->m_pMyShips->add(ship->clone());

    // The order of these three also fixes which random draw goes to the stars, the music and the
    // shown cards, so changing it changes what a given seed produces.
    battle->initGameUi();
    battle->startBattle();
    battle->initializeBattle();
}

// Credits the result copies, not the fighting ones, and only cards with a formation above 0.
void GameMainBattleView::creditCrewExp(int exp)
{
    if (GameMain* battle = scene())
        for (const auto& card : *battle->m_pMyCardsResult)
            if (card && card->nFormation > 0)
                rules::addTo(card->nExp, exp);
}

void GameMainBattleView::battleResultPopup(int win, int gold, int minerals, int crewExp, int accountExp)
{
    if (GameMain* battle = scene())
        battle->battleResultPopup(win, gold, minerals, crewExp, accountExp);
}

void GameMainBattleView::levelupCheck()
{
    if (GameMain* battle = scene())
        battle->levelupCheck();
}

void GameMainBattleView::levelupCards(int count, const CrewNumbers& cardNos, const CrewNumbers& groups)
{
    if (GameMain* battle = scene())
        battle->levelupCards(count, cardNos, groups);
}

void GameMainBattleView::returnToLobby()
{
    if (GameMain* battle = scene())
        battle->returnToLobby();
}

void GameMainBattleView::openBoxDrawOrNotice()
{
    if (GameMain* battle = scene())
        battle->openBoxDrawOrNotice();
}

void GameMainBattleView::accountLevelUp(int minerals, int gold, int costIncrease)
{
    if (GameMain* battle = scene())
        battle->accountLevelUp(minerals, gold, costIncrease);
}

void GameMainBattleView::getCardFail()
{
    if (GameMain* battle = scene())
        battle->getCardFail();
}

void GameMainBattleView::getCardOK(int cardNo)
{
    if (GameMain* battle = scene()) {
        // Stored first, because the scene's getCardOK takes no argument.
        battle->m_nWonCardNo = cardNo;
        battle->getCardOK();
    }
}

void GameMainBattleView::showNetworkError(const std::string& title, const std::string& text)
{
    GameMain* battle = scene();
    if (!battle || !battle->m_pPopup)
        return;
    // The popup's button may be pressed after the scene has gone, so the handler holds it weakly.
    nv::WeakRef<GameMain> weak(battle);
    battle->m_pPopup->genericPopup(title, text,
                                   [weak](nv::MenuItem* sender) {
                                       if (GameMain* b = weak.get())
                                           b->networkErrorCallBack(sender);
                                   },
                                   {}, 1);
}
