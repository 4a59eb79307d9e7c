// The battle scene from the battle-start response to the outcome: set-up, the start popup and
// countdown, who moves first and the alternation, the time limit and its label, fires, the
// turn that finds no crew, sides without a ship, the end of the battle and the report.

#include "BattleFixture.hpp"

#include "battle/BattleRules.hpp"
#include "net/HVNetworkBrg.hpp"
#include "ui/GenericP.hpp"

#include <algorithm>

namespace {

using namespace battletest;

// A ship so sturdy that no shot of a crew without stats can sink it within the time limit.
ShipFields fortress()
{
    // Hull values are multiplied by the HP rate when the battle is set up, so 300000 hull at 2.01
    // makes about 603000 HP. A test that changes `myShip` to this has to do so before `account()`,
    // as the tests below do.
    ShipFields s;
    s.hull = {100000, 100000, 100000};
    return s;
}

// The first seed, from `from` on, whose first draw is even (or odd).
uint32_t seedWithFirstDraw(bool even, uint32_t from = 1)
{
    // The loop has no upper bound and ends only through the return, so it relies on some seed
    // giving the wanted parity. A fresh generator per seed makes sure that only the very first
    // draw is judged.
    for (uint32_t s = from;; ++s) {
        Rand48 r(s);
        if ((r.next() % 2 == 0) == even)
            return s;
    }
}

// Counts direct children only, recognised by the start of their texture path, so the number of the
// fire image does not matter. A null ship counts as 0 fires, which lets a caller pass a missing
// sprite.
std::size_t firesOn(const nv::Sprite* ship)
{
    std::size_t n = 0;
    if (ship)
        for (const auto& child : ship->getChildren())
            if (auto* s = dynamic_cast<nv::Sprite*>(child.get()); s && s->getTexturePath().rfind("image/game/effect/fire", 0) == 0)
                ++n;
    return n;
}

// The tests share one order of calls: change `myShip`, call `account()`, adjust the app or its
// cards, then `startBattle()`. Whatever the battle copies or computes during set-up must be in
// place by then. Tests that play several battles end each round with `destroyGameApp()`, so that
// no state leaks into the next case.
class BattleFlowTest : public BattleTest {};

TEST_F(BattleFlowTest, StartResponseFillsTheSceneAndWaitsForATouch)
{
    account();
    GameApp& app = gameApp();
    Opponent opponent;
    opponent.crew[0].stats[0] = 1001;   // basic ability 1001: cost 33
    GameMain& battle = startBattle(opponent);

    EXPECT_EQ(app.m_pGameMain.get(), &battle);
    EXPECT_EQ(app.m_nFuel, 35);
    EXPECT_EQ(app.m_strEnemyName, "상대선장");
    EXPECT_EQ(battle.m_nMyRank, 12);
    EXPECT_EQ(battle.m_nEnemyRank, 7);
    EXPECT_EQ(battle.m_nEnemyLevel, 5);
    // The counts are asserted rather than expected, because the indexed reads that follow would go
    // past the end of a shorter list.
    ASSERT_EQ(battle.m_pEnemyCards->count(), 15u);
    EXPECT_EQ(battle.m_pEnemyCards->at(4)->nCannon, 5);
    EXPECT_EQ(battle.m_pEnemyCards->at(0)->nCost, 33);
    EXPECT_EQ(battle.m_pEnemyCards->at(1)->nCost, 1);
    ASSERT_EQ(battle.m_pEnemyShips->count(), 1u);

    // Copies of the fifteen deployed cards (not the bench card), twice; the ship in use only.
    ASSERT_EQ(battle.m_pMyCards->count(), 15u);
    ASSERT_EQ(battle.m_pMyCardsResult->count(), 15u);
    EXPECT_EQ(battle.m_pMyCards->at(0)->nCardNo, 101);
    // Comparing addresses shows that the battle works on its own objects: the deployed card, its
    // copy in `m_pMyCards` and the one in `m_pMyCardsResult` must be distinct, so changing one
    // cannot alter another.
    EXPECT_NE(battle.m_pMyCards->at(0).get(), app.m_pCardList->at(0).get());
    EXPECT_NE(battle.m_pMyCards->at(0).get(), battle.m_pMyCardsResult->at(0).get());
    ASSERT_EQ(battle.m_pMyShips->count(), 1u);
    EXPECT_NE(battle.m_pMyShips->at(0).get(), app.m_pShipList->at(1).get());

    // 100 + 100 + 100 hull at 2.01.
    EXPECT_EQ(battle.m_nMyMaxHp, 603);
    EXPECT_EQ(battle.m_nEnemyMaxHp, 603);
    EXPECT_NE(findText("603/603"), nullptr);
    EXPECT_NE(findText("100.00%"), nullptr);
    EXPECT_NE(findText("30"), nullptr);

    // The start popup with both sides' ranks, names and records.
    EXPECT_TRUE(battle.m_bWaitTouch);
    EXPECT_NE(findSprite("image/game/text_battlestart.png"), nullptr);
    for (const char* text : {"12위", "7위", "나의선장", "상대선장", "4 승 2 패", "30 승 20 패"})
        EXPECT_NE(findText(text), nullptr) << text;
    EXPECT_TRUE(nv::SoundEngine::instance().backgroundMusic().rfind("sound/bgm_game", 0) == 0);
    EXPECT_TRUE(logContains("battle seed 20240611"));
}

// Leading and inner blanks survive, and tabs, newlines and vertical tabs count as blanks at the
// end. A name made of blanks alone is the special case: it is kept whole instead of becoming
// empty.
TEST_F(BattleFlowTest, TheOpponentsNameLosesTrailingBlanksOnly)
{
    const struct { const char* sent; const char* kept; } cases[] = {
        {"한바다", "한바다"},       {"한바다  ", "한바다"},   {"  한바다", "  한바다"},
        {" 한 바다\t", " 한 바다"}, {"바다\n\v", "바다"},     {"   ", "   "},
    };
    for (const auto& c : cases) {
        account();
        Opponent o;
        o.name = c.sent;
        startBattle(o);
        EXPECT_EQ(gameApp().m_strEnemyName, c.kept) << '"' << c.sent << '"';
        destroyGameApp();
    }
}

// The three digits lie side by side in one image, 116 pixels apart: x is 37 for 3, 153 for 2 and
// 269 for 1. The countdown moves the texture rectangle of one sprite, which is why `digit` stays
// usable until the battle starts running.
TEST_F(BattleFlowTest, TouchStartsTheCountdownAndLaterTouchesDoNothing)
{
    account();
    GameMain& battle = startBattle();
    const double t0 = now();
    tap(400, 240);
    EXPECT_FALSE(battle.m_bWaitTouch);
    EXPECT_EQ(findSprite("image/game/text_battlestart.png"), nullptr);
    nv::Sprite* digit = findSprite("tmp/countnum.png");
    ASSERT_NE(digit, nullptr);
    EXPECT_FLOAT_EQ(digit->getTextureRect().origin.x, 37);

    // The extra 0.05 s puts the samples just after the one-second steps, at about 1.05 s and 2.05
    // s, so frame rounding cannot leave them on the wrong side of a step.
    advance(1.05);
    EXPECT_EQ(battle.m_nCountdown, 2);
    EXPECT_FLOAT_EQ(digit->getTextureRect().origin.x, 153);
    EXPECT_TRUE(soundRequested("sound/timer_001.m4a"));
    tap(400, 240);   // does not restart the countdown
    advance(1.0);
    EXPECT_EQ(battle.m_nCountdown, 1);
    EXPECT_FLOAT_EQ(digit->getTextureRect().origin.x, 269);

    ASSERT_TRUE(advanceUntil([&] { return battle.m_bRunning; }, 2.0));
    // Measured from the first tap, so a second tap that restarted the countdown would push the
    // start to about 4 s and fail here.
    EXPECT_NEAR(now() - t0, 3.0, 0.05);
    EXPECT_EQ(findSprite("tmp/countnum.png"), nullptr);
    EXPECT_FALSE(battle.turns().empty());   // the first shot goes at once
    tap(400, 240);
    EXPECT_TRUE(battle.m_bRunning);
}

TEST_F(BattleFlowTest, EvenFirstDrawGivesThePlayerTheFirstTurnOddTheOpponent)
{
    for (bool even : {true, false}) {
        SCOPED_TRACE(even ? "even draw" : "odd draw");
        // Both ships get the huge hull, since ten turns must pass without either side sinking;
        // otherwise the alternation could not be followed that far.
        myShip = fortress();
        account();
        Opponent o;
        o.ship = fortress();
        GameMain& battle = startBattle(o);
        // The tap comes before the reseeding and the countdown still runs at that moment, so the
        // new seed is in place well before the start of the battle draws for the first turn.
        tap(400, 240);
        // The first draw after the countdown decides.
        battle.random().seed(seedWithFirstDraw(even));
        ASSERT_TRUE(advanceUntil([&] { return battle.m_bRunning; }, 4.0));
        ASSERT_FALSE(battle.turns().empty());
        EXPECT_EQ(battle.turns()[0].side, even ? GameMain::kMySide : GameMain::kEnemySide);

        // Strict alternation from then on.
        ASSERT_TRUE(advanceUntil([&] { return battle.turns().size() >= 10; }, 20.0));
        for (std::size_t i = 1; i < battle.turns().size(); ++i)
            EXPECT_NE(battle.turns()[i].side, battle.turns()[i - 1].side) << "turn " << i;
        // The scene change takes effect with the next frame, and a frame of zero length lets it
        // happen without moving the clock. `battle` must not be used after this.
        battle.returnToLobby();
        frame(0.0f);
        destroyGameApp();
    }
}

// The waits add up along the 30 s limit: samples at 0.95 and 1.05 s surround the first step, "15"
// appears at 15 s, "09" at 21 s and the end comes at 30 s. Each limit given to `advanceUntil`
// leaves a second or more to spare.
TEST_F(BattleFlowTest, TimerCountsDownTintsAndEndsTheBattleAt00)
{
    myShip = fortress();
    account();
    Opponent o;
    o.ship = fortress();
    GameMain& battle = startBattle(o);
    touchToStart();
    const double start = now();
    nv::LabelAtlas* timer = battle.m_timerLabel.get();
    ASSERT_NE(timer, nullptr);

    // The label changes at the end of each full second, so "30" still stands at 0.95 s and "29"
    // appears by 1.05 s.
    advance(0.95);
    EXPECT_EQ(timer->getString(), "30");
    advance(0.1);
    EXPECT_EQ(timer->getString(), "29");
    EXPECT_EQ(timer->getColor(), nv::Color3B::white());

    // 15 s left: yellow for half a second, then white again.
    ASSERT_TRUE(advanceUntil([&] { return timer->getString() == "15"; }, 15.0));
    advance(0.5);
    // Half a second into the tint the colour has reached yellow: green stays full while blue is
    // nearly gone. The check 0.4 s later catches the fade back to white before it completes, hence
    // a lower bound on blue instead of an exact colour.
    EXPECT_EQ(timer->getColor().g, 255);
    EXPECT_LT(timer->getColor().b, 20);
    advance(0.4);
    EXPECT_GT(timer->getColor().b, 150);   // on its way back to white

    // The last ten seconds: red and the warning sound.
    clearSoundRequests();
    // The recorded sounds were cleared just before, so the warning found below must have been
    // requested during this stretch and not earlier in the battle.
    ASSERT_TRUE(advanceUntil([&] { return timer->getString() == "09"; }, 7.0));
    EXPECT_NEAR(now() - start, 21.0, 0.05);
    EXPECT_TRUE(soundRequested("sound/fight_end.m4a"));
    advance(0.5);
    EXPECT_EQ(timer->getColor().r, 255);
    EXPECT_LT(timer->getColor().g, 20);

    ASSERT_TRUE(advanceUntil([&] { return battle.m_bFinished; }, 10.0));
    EXPECT_NEAR(now() - start, 30.0, 0.05);
    EXPECT_EQ(timer->getString(), "00");
    EXPECT_FALSE(battle.m_bRunning);
    ASSERT_EQ(side->countSent(CMD_BATTLE_RESULT), 1u);

    // A shot under way ends with its check, which finds the battle over and reports nothing more.
    advance(3.0);
    // Both the timer and the turn loop can reach the end of the battle, so the count is checked
    // again once the last shot has had time to finish.
    EXPECT_EQ(side->countSent(CMD_BATTLE_RESULT), 1u);
    EXPECT_EQ(timer->getString(), "00");
}

// The crews are taken out of the formation before the battle starts, because the battle copies the
// deployed cards at set-up. A turn that draws an unmanned gun is still recorded, with `fired`
// false and card number 0, and the pause to the next turn is measured from that record.
TEST_F(BattleFlowTest, TurnWithoutACrewOfTheDrawnGunPassesAfterTheUsualPause)
{
    myShip = fortress();
    account();
    // Only gun type 1 is manned on the player's side.
    for (const auto& card : *gameApp().m_pCardList)
        if (card->nCannon != 1)
            card->nFormation = 0;
    Opponent o;
    o.ship = fortress();
    GameMain& battle = startBattle(o);
    ASSERT_EQ(battle.m_pMyCards->count(), 1u);
    touchToStart();

    // True as soon as a player's turn without a shot is recorded. `advanceUntil` stops in that
    // same frame, so the passed turn is still the last record when `at` and `n` are taken.
    auto passed = [&] {
        for (const auto& t : battle.turns())
            if (t.side == GameMain::kMySide && !t.fired)
                return true;
        return false;
    };
    ASSERT_TRUE(advanceUntil(passed, 25.0));
    const double at = now();
    const std::size_t n = battle.turns().size();
    EXPECT_EQ(battle.turns().back().side, GameMain::kMySide);
    EXPECT_EQ(battle.turns().back().cardNo, 0);
    ASSERT_TRUE(advanceUntil([&] { return battle.turns().size() > n; }, 2.0));
    // The next record is written when the following turn begins, so the time between the two
    // records is the pause itself. The small margins allow for whole frames: the wait can only end
    // on a frame boundary.
    EXPECT_GE(now() - at, static_cast<double>(GameMain::kTurnEndDelay) - 0.02);
    EXPECT_LE(now() - at, static_cast<double>(GameMain::kTurnEndDelay) + 0.05);
    EXPECT_EQ(battle.turns().back().side, GameMain::kEnemySide);
    EXPECT_TRUE(battle.turns().back().fired);
    EXPECT_TRUE(battle.m_bRunning);
}

TEST_F(BattleFlowTest, CrewsAtNegativeOrHugePositionsFireAsTheirGunType)
{
    // Negative remainders read as front guns, INT_MAX (remainder 2) as a lower gun; no other
    // gun type is manned on the player's side.
    setBattleSeedOverride(1);   // a battle in which both manned gun types are drawn in time
    myShip = fortress();
    account();
    // Remainders are taken by 5. C++ keeps the sign of the dividend, so -1 to -4 leave -1 to -4,
    // which match none of the guns 1 to 4 and fall to the front gun, type 5. 2147483647 ends in 7
    // and leaves 2.
    const std::pair<int, int> positions[] = {{101, -1}, {102, -2}, {103, -3}, {104, -4}, {105, 2147483647}};
    // The whole crew is first taken out of the formation, then only the five listed cards are
    // deployed again with their odd positions. That leaves guns 5 and 2 manned and makes a shot
    // from another gun a failure.
    for (const auto& card : *gameApp().m_pCardList) {
        card->nFormation = 0;
        for (const auto& [no, cannon] : positions)
            if (card->nCardNo == no) {
                card->nCannon = cannon;
                card->nFormation = 1;
            }
    }
    Opponent o;
    o.ship = fortress();
    GameMain& battle = startBattle(o);
    ASSERT_EQ(battle.m_pMyCards->count(), 5u);
    touchToStart();

    auto firedWith = [&](int gun) {
        for (const auto& t : battle.turns())
            if (t.side == GameMain::kMySide && t.gun == gun && t.fired)
                return true;
        return false;
    };
    // Waiting for both guns keeps the loop below from passing without having seen one of them. The
    // 28 s stay inside the 30 s time limit, so the battle is still running when the condition is
    // met.
    ASSERT_TRUE(advanceUntil([&] { return firedWith(5) && firedWith(2); }, 28.0));
    for (const auto& t : battle.turns()) {
        if (t.side != GameMain::kMySide)
            continue;
        SCOPED_TRACE(t.gun);
        if (t.gun == 5) {
            EXPECT_TRUE(t.fired);
            EXPECT_GE(t.cardNo, 101);
            EXPECT_LE(t.cardNo, 104);
        } else if (t.gun == 2) {
            EXPECT_TRUE(t.fired);
            EXPECT_EQ(t.cardNo, 105);
        } else {
            EXPECT_FALSE(t.fired);
        }
    }
}

// A side without a ship has a maximum of 0 HP and counts as destroyed, but nothing ends the battle
// before the check after a turn. Hence exactly one turn is recorded, and the result is 0 for the
// player's loss and 1 for the win.
TEST_F(BattleFlowTest, SideWithoutAShipInUseEndsTheBattleAtTheFirstCheck)
{
    struct Case {
        bool playerHasShip, opponentHasShip;
        int result;
    } cases[] = {{false, true, 0}, {true, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playerHasShip ? "opponent without ship" : "player without ship");
        // `myShip` belongs to the fixture and keeps its values from one round of the loop to the
        // next, so it is reset before `inUse` is set.
        myShip = ShipFields{};
        myShip.inUse = c.playerHasShip ? 1 : 0;
        account();
        Opponent o;
        o.withShip = c.opponentHasShip;
        GameMain& battle = startBattle(o);
        EXPECT_EQ(c.playerHasShip ? battle.m_nEnemyMaxHp : battle.m_nMyMaxHp, 0);
        touchToStart();
        ASSERT_TRUE(advanceUntil([&] { return side->countSent(CMD_BATTLE_RESULT) == 1; }, 3.0));
        EXPECT_EQ(battle.turns().size(), 1u);
        EXPECT_EQ(side->lastSent(CMD_BATTLE_RESULT)->header.nParam, c.result);
        battle.returnToLobby();
        frame(0.0f);
        destroyGameApp();
    }
}

TEST_F(BattleFlowTest, ShortStartAnswerGivesTheWholeRecordsAndTheBattleStillEnds)
{
    // The body is cut: only whole records count. Without the opponent's ship the battle ends at
    // the first check as the player's win.
    const struct { std::size_t bytes; std::size_t cards; } cases[] = {
        {464, 3}, {44 + 140 * 3 + 139, 3}, {44, 0}, {20, 0}, {2144 + 71, 15}};
    // The body is a 44-byte head, fifteen cards of 140 bytes, then the ship, which starts at 44 +
    // 15 * 140 = 2144. So 464 bytes hold exactly three cards, 603 bytes are one short of a fourth,
    // 20 bytes do not even fill the head, and 2215 bytes cut the ship's record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        account();
        auto body = battleStartBody({});
        body.resize(c.bytes);
        side->deliverResponse(CMD_BATTLE_START, 0, body);
        frame(0.0f);
        // The response is delivered by hand here, so the scene is looked up afterwards. It must
        // exist even for the 20-byte body: a short answer opens the battle all the same.
        GameMain* battle = GameMain::fromScene(runningScene());
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(battle->m_pEnemyCards->count(), c.cards);
        EXPECT_TRUE(battle->m_pEnemyShips->empty());
        EXPECT_EQ(battle->m_nEnemyMaxHp, 0);
        touchToStart();
        ASSERT_TRUE(advanceUntil([&] { return side->countSent(CMD_BATTLE_RESULT) == 1; }, 3.0));
        EXPECT_EQ(side->lastSent(CMD_BATTLE_RESULT)->header.nParam, 1);
        battle->returnToLobby();
        frame(0.0f);
        destroyGameApp();
    }
}

// One hull point at 2.01 truncates to 2 HP, so the first shot that is not blocked sinks the ship.
// HP falls when the shot is made, but the report waits for the animation and the pause, from 7 *
// 0.12 + 0.4 = 1.24 s to 11 * 0.12 + 0.4 = 1.72 s.
TEST_F(BattleFlowTest, SunkShipEndsTheBattleAfterTheShotAndItsPause)
{
    CardInfo::Stats strong{};
    strong[0] = 500;
    account(strong);
    Opponent o;
    o.ship.hull = {1, 0, 0};   // 2 HP
    GameMain& battle = startBattle(o);
    touchToStart();
    ASSERT_TRUE(advanceUntil([&] { return battle.m_nEnemyHp == 0; }, 10.0));
    const double sunk = now();
    EXPECT_EQ(side->countSent(CMD_BATTLE_RESULT), 0u);
    ASSERT_TRUE(advanceUntil([&] { return side->countSent(CMD_BATTLE_RESULT) == 1; }, 3.0));
    // The weapon animation (7 to 11 frames of 0.12 s) and the 0.4 s pause.
    EXPECT_GE(now() - sunk, 7 * 0.12 + 0.4 - 0.05);
    EXPECT_LE(now() - sunk, 11 * 0.12 + 0.4 + 0.05);
    const auto* sent = side->lastSent(CMD_BATTLE_RESULT);
    EXPECT_EQ(sent->header.nParam, 1);
    // The second number is the HP actually taken from the ship, 2, and not the strength of the
    // shot, which is far higher.
    EXPECT_EQ(ints(sent->body), (std::vector<int>{0, 2}));
}

TEST_F(BattleFlowTest, ABattleSceneTakenDownElsewhereLeavesNoLinkBehind)
{
    account();
    GameMain& battle = startBattle();
    ASSERT_EQ(gameApp().m_pGameMain.get(), &battle);
    director().popScene();   // not the way back through returnToLobby
    frame(0.0f);
    // The link has to clear itself when the scene goes away, since `returnToLobby` was never
    // called. A stale link would make the app believe that a battle is still open.
    EXPECT_EQ(gameApp().m_pGameMain.get(), nullptr);
    // The next opponent opens a new battle instead of being dropped as a second one.
    GameMain& next = startBattle();
    EXPECT_EQ(gameApp().m_pGameMain.get(), &next);
}

// Entry 2 of the constants is the HP rate. It is changed before the battle starts because the
// maximum is computed once at set-up, and it applies to both sides alike.
TEST_F(BattleFlowTest, ShipHpFollowsTheServersRate)
{
    account();
    gameApp().m_fBattleConst[2] = 1.5f;
    GameMain& battle = startBattle();
    EXPECT_EQ(battle.m_nMyMaxHp, 450);   // 100 + 100 + 100 hull at 1.5
    EXPECT_EQ(battle.m_nEnemyMaxHp, 450);
}

// The condition cuts the maximum and not just the current HP, so the label reads 301/301 and the
// ship counts as undamaged. Half the missing condition, truncated, is the percentage taken off: 99
// gives trunc(0.5) = 0, and 0 gives 50 %.
TEST_F(BattleFlowTest, PlayersShipStartsReducedByTheFirstWeaponCondition)
{
    struct Case {
        int condition, maxHp;
        const char* label;
    } cases[] = {{100, 603, "603/603"}, {0, 301, "301/301"}, {99, 603, "603/603"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        account();
        gameApp().m_nWeaponHp[0] = c.condition;
        GameMain& battle = startBattle();
        EXPECT_EQ(battle.m_nMyMaxHp, c.maxHp);
        EXPECT_EQ(battle.m_nMyHp, c.maxHp);
        EXPECT_EQ(battle.m_nEnemyMaxHp, 603);   // the opponent's ship is never reduced
        EXPECT_EQ(battle.m_hpLabel[GameMain::kMySide]->getString(), c.label);
        battle.returnToLobby();
        frame(0.0f);
        destroyGameApp();
    }
}

// Both bonus values are added up, 60 + 90 = 150, whichever guns they name. A side without a bonus
// holds 1 rather than 0, and the damage formula treats 1 like any other value below 100.
TEST_F(BattleFlowTest, BonusOfTheEquippedShipIsThePlayersDamageBonus)
{
    myShip.bonusGun1 = 1;
    myShip.bonusValue1 = 60;
    myShip.bonusGun2 = 3;
    myShip.bonusValue2 = 90;
    account();
    GameMain& battle = startBattle();
    EXPECT_EQ(battle.m_nMyDamageBonus, 150);
    EXPECT_EQ(battle.m_nEnemyDamageBonus, 1);
}

// The three evasion values add up to 7500, enough for a chance capped at 100 %, so no draw gets
// through. The opponent's HP therefore stays at its maximum after each player's shot, and heals
// must not lift it above that.
TEST_F(BattleFlowTest, EvasiveShipBlocksEveryShotAndHealsStayUnderTheMaximum)
{
    myShip = fortress();
    account();
    Opponent o;
    o.ship.evade = {2500, 2500, 2500};
    GameMain& battle = startBattle(o);
    touchToStart();
    ASSERT_TRUE(advanceUntil([&] { return battle.turns().size() >= 12; }, 25.0));
    int playerShots = 0;
    for (const auto& t : battle.turns())
        if (t.side == GameMain::kMySide && t.fired) {
            ++playerShots;
            EXPECT_TRUE(t.blocked);
            EXPECT_EQ(t.defenderHp, battle.m_nEnemyMaxHp);
        }
    // Without this check the loop would also pass if the player had never fired.
    EXPECT_GT(playerShots, 0);
    EXPECT_EQ(battle.m_nEnemyHp, battle.m_nEnemyMaxHp);
    EXPECT_LE(battle.m_nMyHp, battle.m_nMyMaxHp);
    EXPECT_TRUE(soundRequested("sound/shield.mp3"));
}

TEST_F(BattleFlowTest, SameSeedPlaysTheSameBattle)
{
    std::vector<GameMain::TurnRecord> runs[2];
    for (auto& run : runs) {
        account();
        GameMain& battle = startBattle();
        EXPECT_EQ(battle.getSeed(), kSeed);
        touchToStart();
        ASSERT_TRUE(advanceUntil([&] { return battle.m_bFinished; }, 31.0));
        // The records are copied out, because the battle and its list are gone after the teardown
        // below.
        run = battle.turns();
        battle.returnToLobby();
        frame(0.0f);
        destroyGameApp();
    }
    // Equal sizes are asserted first, since the loop reads both runs with one index. Requiring
    // more than two turns rules out a match between two battles that hardly took place.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GT(runs[0].size(), 2u);
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].side, runs[1][i].side);
        EXPECT_EQ(runs[0][i].cardNo, runs[1][i].cardNo);
        EXPECT_EQ(runs[0][i].blocked, runs[1][i].blocked);
        EXPECT_EQ(runs[0][i].damage, runs[1][i].damage);
        EXPECT_EQ(runs[0][i].defenderHp, runs[1][i].defenderHp);
        EXPECT_EQ(runs[0][i].healMine, runs[1][i].healMine);
    }
}

TEST_F(BattleFlowTest, FiresShownOncePerPlace)
{
    account();
    GameMain& battle = startBattle();
    nv::Sprite* enemyShip = battle.m_shipSprite[GameMain::kEnemySide].get();
    nv::Sprite* myShipSprite = battle.m_shipSprite[GameMain::kMySide].get();
    // With a maximum of 1000, HP divided by ten is the percentage. `fireSchedule` is called
    // directly and the battle is never started by a touch, so no shot or heal changes the HP
    // between the steps.
    auto setEnemy = [&](int hp) {
        battle.m_nEnemyMaxHp = 1000;
        battle.m_nEnemyHp = hp;
        battle.fireSchedule(0);
    };

    setEnemy(800);
    EXPECT_EQ(firesOn(enemyShip), 0u);
    setEnemy(740);   // below 75 %
    EXPECT_EQ(firesOn(enemyShip), 1u);
    setEnemy(700);
    EXPECT_EQ(firesOn(enemyShip), 1u);
    setEnemy(499);   // below 50 %
    EXPECT_EQ(firesOn(enemyShip), 2u);
    setEnemy(299);   // below 30 %
    EXPECT_EQ(firesOn(enemyShip), 3u);
    setEnemy(100);
    EXPECT_EQ(firesOn(enemyShip), 3u);
    // Each ship keeps its own fires: the three on the opponent's ship leave the player's without
    // one.
    EXPECT_EQ(firesOn(myShipSprite), 0u);

    // The player's ship falls from above 75 % to below 30 % at once: only the 30 % fire, and no
    // later hit below 30 % adds the other two.
    battle.m_nMyMaxHp = 1000;
    battle.m_nMyHp = 200;
    battle.fireSchedule(0);
    EXPECT_EQ(firesOn(myShipSprite), 1u);
    battle.m_nMyHp = 100;
    battle.fireSchedule(0);
    EXPECT_EQ(firesOn(myShipSprite), 1u);
    // Healed back into 30 to 50 %, then 50 to 75 %: each band's fire shows once.
    battle.m_nMyHp = 320;
    battle.fireSchedule(0);
    EXPECT_EQ(firesOn(myShipSprite), 2u);
    battle.fireSchedule(0);
    EXPECT_EQ(firesOn(myShipSprite), 2u);
    battle.m_nMyHp = 600;
    battle.fireSchedule(0);
    EXPECT_EQ(firesOn(myShipSprite), 3u);
    battle.m_nMyHp = 100;
    battle.fireSchedule(0);
    EXPECT_EQ(firesOn(myShipSprite), 3u);
}

// The player wins when the share of HP left is at least the opponent's: 50/100 against 100/200 is
// a tie and wins. The second number of the body is the opponent's maximum minus the HP left, 200 -
// 150 = 50, except that a loss with no damage sends 1.
TEST_F(BattleFlowTest, GameFinishReportsOnceWithTheOutcomeAndDamage)
{
    struct Case {
        int myHp, myMax, enemyHp, enemyMax;
        int result;
        std::vector<int> body;
        const char* what;
    } cases[] = {
        {50, 100, 100, 200, 1, {0, 100}, "equal ratios win"},
        {603, 603, 603, 603, 1, {0, 0}, "both untouched at time up win"},
        {10, 100, 200, 200, 0, {0, 1}, "a loss without damage reports 1"},
        {10, 100, 150, 200, 0, {0, 50}, "a loss reports the damage dealt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        account();
        GameMain& battle = startBattle();
        // All four values are overwritten before the end is forced, because the outcome is worked
        // out from whatever the fields hold at that moment.
        battle.m_nMyHp = c.myHp;
        battle.m_nMyMaxHp = c.myMax;
        battle.m_nEnemyHp = c.enemyHp;
        battle.m_nEnemyMaxHp = c.enemyMax;
        battle.gameFinish();
        battle.gameFinish();   // the timer and the turn loop may both get here
        ASSERT_EQ(side->countSent(CMD_BATTLE_RESULT), 1u);
        const auto* sent = side->lastSent(CMD_BATTLE_RESULT);
        EXPECT_EQ(sent->header.nParam, c.result);
        EXPECT_EQ(ints(sent->body), c.body);
        // The report goes out in the background: it must not bring up the network dialog over the
        // battle.
        EXPECT_FALSE(gameApp().isNetworkDialogShown());
        battle.returnToLobby();
        frame(0.0f);
        destroyGameApp();
    }
}

TEST_F(BattleFlowTest, NetworkLossDuringTheBattleShowsTheErrorOnTheBattleScene)
{
    account();
    GameMain& battle = startBattle();
    side->deliverDisconnect();
    ASSERT_TRUE(battle.m_pPopup->isGenericShown());
    EXPECT_NE(findText("네트워크 에러"), nullptr);
    EXPECT_NE(findText("네트워크 상태를 확인해 주세요."), nullptr);
    // Counted before the tap, so the check below sees only the connection opened by the retry. The
    // battle scene is already gone right after the tap, while the lobby becomes the running scene
    // one frame later.
    const std::size_t connects = side->connects.size();
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    // The retry ends the battle (its report could not reach the server) and reconnects.
    EXPECT_EQ(side->connects.size(), connects + 1);
    EXPECT_EQ(battleScene(), nullptr);
    frame(0.0f);
    EXPECT_NE(MainMenu::fromScene(runningScene()), nullptr);
}

// The key does exactly what the confirm button does, but only while the popup is up. Without it,
// the press must neither leave the battle nor open the lobby's exit dialog.
TEST_F(BattleFlowTest, TheBackKeyAnswersTheErrorPopupAsItsButtonDoesAndIsIgnoredWithoutIt)
{
    account();
    GameMain& battle = startBattle();
    const std::size_t connects = side->connects.size();
    pressBack();
    EXPECT_EQ(battleScene(), &battle) << "without a popup the battle goes on";
    EXPECT_EQ(side->connects.size(), connects);
    EXPECT_EQ(findImage("image/common/exit.png"), nullptr) << "the lobby's exit dialog is not the battle's";

    side->deliverDisconnect();
    ASSERT_TRUE(battle.m_pPopup->isGenericShown());
    pressBack();
    EXPECT_EQ(side->connects.size(), connects + 1);
    EXPECT_EQ(battleScene(), nullptr);
    frame(0.0f);
    EXPECT_NE(MainMenu::fromScene(runningScene()), nullptr);
    // The press that closed the popup also brings the lobby to the front. It must not be handled a
    // second time there, where the back key would open the exit dialog.
    EXPECT_EQ(findImage("image/common/exit.png"), nullptr) << "one press answers one popup";
}

} // namespace
