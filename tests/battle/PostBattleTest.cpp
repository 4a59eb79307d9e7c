// The settlement after a battle, through the scripted Java side: the result and its rewards,
// the crews' experience and level-ups, the account check and level-up, the reward box, the won
// card and the full-quarters notices, and the way back to the lobby.

#include "BattleFixture.hpp"

#include "lobby/LeagueLayer.hpp"
#include "platform/SoundEngine.hpp"
#include "ui/GenericP.hpp"

#include <algorithm>
#include <functional>

namespace {

using namespace battletest;

constexpr const char* kResultConfirm = "image/log_in/btn_confirm_off.png";
constexpr const char* kConfirm = "image/common/btn_confirm_off.png";
constexpr const char* kBox = "image/game/box_selectcircle.png";
// The blanks at both ends and the line breaks in the notices below are part of the texts looked up
// on the screen.
constexpr const char* kNoLevelUp = " 레벨업한 선원이 없습니다. ";
constexpr const char* kQuartersFullBefore =
    "선원 숙소가 가득차 선원 뽑기를 할 수 없습니다.\n '강화','진화','카드판매','경매장'을 통해\n 자리를 만들어 주세요";
// The two notices differ in their first line: the one above says that no card can be drawn, this
// one that the card just won has left.
constexpr const char* kQuartersFullAfter =
    "선원 숙소가 가득차 획득한 선원이 떠나갔습니다.\n '강화','진화','카드판매','경매장'을 통해\n 자리를 만들어 주세요";

// The helpers follow the order of the exchange: finishedBattle(), resultWithoutLevelUps(), then
// confirmAndCheckAccount(), after which the level-up, the box draw or the notice is up. Each
// relies on the state the one before it left, so a test that needs other answers replaces a step
// and does not skip it.
class PostBattleTest : public BattleTest {
protected:
    // A battle that has run and ended; its report (command 14) went out.
    GameMain& finishedBattle()
    {
        GameMain& battle = startBattle();
        touchToStart();
        battle.gameFinish();
        // The report must go out once, from gameFinish() itself. Tests that loop set up a new
        // account for each case, and the count is one there as well.
        EXPECT_EQ(side->countSent(CMD_BATTLE_RESULT), 1u);
        return battle;
    }

    // The result answer, then the experience answer without level-ups: the result popup waits for
    // its confirm button.
    void resultWithoutLevelUps(bool win = true, const Result& r = {})
    {
        // Result 1 is a win; the defeat is sent as 0.
        side->deliverResponse(CMD_BATTLE_RESULT, win ? 1 : 0, battleResultBody(r));
        side->deliverResponse(CMD_CARD_EXP, 0);
        // With no level-ups there is no further request to wait for, so the waiting dialog has to
        // be gone. If it were still up, the later taps would not be those of a player.
        ASSERT_FALSE(gameApp().isNetworkDialogShown());
    }

    // The account check answered with what the client expects.
    void confirmAndCheckAccount()
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the calling test
        // goes on and may report follow-up failures.
        ASSERT_TRUE(tapImage(kResultConfirm));
        ASSERT_EQ(side->countSent(CMD_ACCOUNT_GET_EXP), 1u);
        GameApp& app = gameApp();
        // The client compares the answer with its own sum. With the default account and result
        // that is 50 + 10 = 60, and an equal value lets the chain continue.
        side->deliverResponse(CMD_ACCOUNT_GET_EXP, app.m_nExp + app.m_nBattleExp);
    }

    // Back in the lobby: the scene popped, the link cleared, the status asked for.
    void expectBackInLobby()
    {
        // The scene change is carried out with the next frame. A frame of zero length brings it
        // about without moving any countdown or animation.
        frame(0.0f);
        EXPECT_EQ(gameApp().m_pGameMain.get(), nullptr);
        EXPECT_NE(MainMenu::fromScene(runningScene()), nullptr);
        // Exactly one more status request than before the return: none would leave the lobby with
        // old values, two would mean that the return ran twice.
        EXPECT_EQ(side->countSent(CMD_STATUS), statusBefore + 1);
        EXPECT_EQ(nv::SoundEngine::instance().backgroundMusic(), "sound/bgm_main.mp3");
    }

    // Adds cards until the list holds the wanted number; a list that is already that long stays as
    // it is. Numbers start at 300, away from the account's own cards, and formation 0 keeps them
    // out of the battle and so out of the experience request.
    void fillCardListTo(std::size_t count)
    {
        GameApp& app = gameApp();
        int no = 300;
        while (app.m_pCardList->count() < count) {
            CardFields c;
            c.cardNo = no++;
            c.formation = 0;
            app.m_pCardList->add(makeCard(c));
        }
    }

    // To be set right before the step that leads back to the lobby. Set earlier, it could miss a
    // status request in between; left at zero, it would count the ones from before the battle.
    std::size_t statusBefore = 0;
};

TEST_F(PostBattleTest, ResultAppliesRewardsWearAndCrewExperience)
{
    account();
    GameApp& app = gameApp();
    GameMain& battle = finishedBattle();
    Result r;
    // The result brings no minerals of its own, so the change from 20 to 18 shows the penalty
    // alone.
    r.penalty = 1;
    r.gold = 70;
    r.minerals = 0;
    r.crewExp = 4;
    r.accountExp = 9;
    // The first weapon wears by more than its 100 points, to show what happens below zero: 100 -
    // 120 = -20.
    r.wear = {120, 2, 3, 4, 5, 6};
    clearSoundRequests();
    // A defeat, yet gold and experience are still paid, as the sums below show: 1000 + 70 gold.
    side->deliverResponse(CMD_BATTLE_RESULT, 0, battleResultBody(r));

    // The account starts with 4 wins, 2 defeats and 6 battles. A defeat moves the second and third
    // figures and leaves the first alone.
    EXPECT_EQ(app.m_nLoseCount, 3);
    EXPECT_EQ(app.m_nWinCount, 4);
    EXPECT_EQ(app.m_nBattleCount, 7);
    EXPECT_EQ(app.m_nMineral, 18);   // exactly 2 taken by the penalty
    EXPECT_EQ(app.m_nGold, 1070);
    EXPECT_EQ(app.m_nBattleExp, 9);
    // Not clamped: the repair answers do that.
    EXPECT_EQ(app.m_nWeaponHp, (std::array<int, 6>{-20, 98, 97, 96, 95, 94}));
    // The experience goes to the cards of the result list. The copies that fought, checked next,
    // are separate objects and keep 0.
    for (const auto& card : *battle.m_pMyCardsResult)
        EXPECT_EQ(card->nExp, 4) << card->nCardNo;
    for (const auto& card : *battle.m_pMyCards)
        EXPECT_EQ(card->nExp, 0) << card->nCardNo;

    EXPECT_TRUE(soundRequested("sound/result_lose.m4a"));
    // The battle music has ended by the time the result is shown, and the lobby's starts after the
    // return.
    EXPECT_TRUE(nv::SoundEngine::instance().backgroundMusic().empty());
    EXPECT_NE(findSprite("image/game/text_lose.png"), nullptr);
    EXPECT_NE(findText("70"), nullptr);

    // The experience check follows at once behind the waiting dialog.
    EXPECT_TRUE(app.isNetworkDialogShown());
    const auto* exp = side->lastSent(CMD_CARD_EXP);
    ASSERT_NE(exp, nullptr);
    // The header carries the number of cards and the body their numbers, four bytes each. The list
    // follows the order of the cards, 101 to 115.
    EXPECT_EQ(exp->header.nParam, 15);
    std::vector<int> deployed;
    for (int no = 101; no <= 115; ++no)
        deployed.push_back(no);
    EXPECT_EQ(ints(exp->body), deployed);
}

TEST_F(PostBattleTest, ResultSoundsFollowTheMusicSwitch)
{
    // A null sound means that neither result sound may be asked for. The win or lose picture does
    // not depend on the switch and is checked in each case.
    struct Case {
        int music;
        bool win;
        const char* sound;
    } cases[] = {{1, true, "sound/result_win.m4a"}, {1, false, "sound/result_lose.m4a"}, {0, true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        account();
        // Set before the battle starts, so the whole battle and its result run with the same
        // setting.
        gameApp().m_nMusic = c.music;
        finishedBattle();
        clearSoundRequests();
        side->deliverResponse(CMD_BATTLE_RESULT, c.win ? 1 : 0, battleResultBody({}));
        if (c.sound) {
            EXPECT_TRUE(soundRequested(c.sound));
        } else {
            EXPECT_FALSE(soundRequested("sound/result_win.m4a"));
            EXPECT_FALSE(soundRequested("sound/result_lose.m4a"));
        }
        EXPECT_NE(findSprite(c.win ? "image/game/text_win.png" : "image/game/text_lose.png"), nullptr);
        // Ends the battle the normal way before the app is taken down; the frame after it carries
        // out the scene change.
        gameApp().m_pGameMain->returnToLobby();
        frame(0.0f);
        destroyGameApp();
    }
}

TEST_F(PostBattleTest, ExperienceCheckNamesAtMost15Cards)
{
    account();
    // Seventeen deployed cards.
    for (int no : {401, 402}) {
        CardFields c;
        c.cardNo = no;
        c.formation = 3;
        gameApp().m_pCardList->add(makeCard(c));
    }
    finishedBattle();
    side->deliverResponse(CMD_BATTLE_RESULT, 1, battleResultBody({}));
    const auto* exp = side->lastSent(CMD_CARD_EXP);
    ASSERT_NE(exp, nullptr);
    // The account already deploys fifteen, so 401 and 402 make seventeen and two have to be left
    // out.
    EXPECT_EQ(exp->header.nParam, 15);
    EXPECT_EQ(exp->body.size(), 60u);
    // The last number is 115, so the first fifteen are kept and the two cards added later are
    // dropped. The body of 60 bytes is 15 numbers of 4 bytes.
    EXPECT_EQ(ints(exp->body).back(), 115);
}

TEST_F(PostBattleTest, WithoutLevelUpsNothingIsSentAndThePopupSaysSo)
{
    account();
    GameApp& app = gameApp();
    GameMain& battle = finishedBattle();
    side->deliverResponse(CMD_BATTLE_RESULT, 1, battleResultBody({}));
    // Card 101 gets 2 (level 1 needs 3); 999 names no card and changes nothing.
    side->deliverResponse(CMD_CARD_EXP, 2, pairsBody({{101, 2}, {999, 50}}));
    // The experience is stored although it is too little for a level, so it counts towards the
    // next battle.
    EXPECT_EQ(app.m_pCardList->at(0)->nExp, 2);
    EXPECT_EQ(side->countSent(CMD_CARD_LEVELUP), 0u);
    EXPECT_FALSE(app.isNetworkDialogShown());
    EXPECT_NE(findText(kNoLevelUp), nullptr);
    // Checked with ASSERT because the next line reads through the pointer.
    ASSERT_NE(battle.m_levelUpCountLabel.get(), nullptr);
    EXPECT_EQ(battle.m_levelUpCountLabel->getString(), "0");
}

TEST_F(PostBattleTest, LevelUpsAreRequestedAppliedAndListed)
{
    account();
    GameApp& app = gameApp();
    // Card 103 has the experience but is at its maximum level: never a candidate.
    app.m_pCardList->at(2)->nLevelMax = 1;
    GameMain& battle = finishedBattle();
    side->deliverResponse(CMD_BATTLE_RESULT, 1, battleResultBody({}));
    // 101 gets exactly the 3 it needs, 102 well more, and 103 more than both, so that its absence
    // from the request can come only from its maximum level.
    side->deliverResponse(CMD_CARD_EXP, 3, pairsBody({{101, 3}, {102, 10}, {103, 99}}));

    const auto* request = side->lastSent(CMD_CARD_LEVELUP);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->header.nParam, 2);
    EXPECT_EQ(ints(request->body), (std::vector<int>{101, 102}));
    EXPECT_TRUE(app.isNetworkDialogShown());
    ASSERT_NE(battle.m_levelUpCountLabel.get(), nullptr);
    // The figure counts the cards asked for, and it is shown before the answer has changed a card.
    EXPECT_EQ(battle.m_levelUpCountLabel->getString(), "2");

    // These are the account's own cards. The battle holds copies of them, and both sets are
    // changed and checked separately below.
    CardInfo* card101 = app.m_pCardList->at(0).get();
    CardInfo* card102 = app.m_pCardList->at(1).get();
    card101->nStat[0] = 60;   // a cost band of its own: the cost follows the card
    // The battle copies' groups hold three different values, so the line's "old→new" shows
    // whether it names the growth component (the second) or the group's total.
    battle.m_pMyCards->at(0)->nStat[3] = 10;
    // Stats 3 to 5 form group 2 and stats 15 to 17 form group 6. The middle one of each is the
    // growth component, index 4 and index 16.
    battle.m_pMyCards->at(0)->nStat[4] = 5;
    battle.m_pMyCards->at(0)->nStat[5] = 2;
    battle.m_pMyCards->at(1)->nStat[15] = 1;
    battle.m_pMyCards->at(1)->nStat[16] = 2;
    battle.m_pMyCards->at(1)->nStat[17] = 4;
    // The answer pairs a card number with a stat group. Group 2 leads to index (2 - 1) x 3 + 1 =
    // 4, and 7 is taken as 6, so index (6 - 1) x 3 + 1 = 16.
    side->deliverResponse(CMD_CARD_LEVELUP, 2, pairsBody({{101, 2}, {102, 7}}));
    EXPECT_FALSE(app.isNetworkDialogShown());

    // The account's cards: growth +3 in the group (7 means group 6), next level, no experience.
    EXPECT_EQ(card101->nStat[4], 3);
    EXPECT_EQ(card101->nLevel, 2);
    // Experience starts again from nothing at the new level.
    EXPECT_EQ(card101->nExp, 0);
    // The cost is worked out again with the level-up, from the card's own stats and not from those
    // of the battle copy, whose values are different here.
    EXPECT_EQ(card101->nCost, 2);
    EXPECT_EQ(card102->nStat[16], 3);
    EXPECT_EQ(card102->nLevel, 2);
    // The battle copies count the level-up for the display.
    EXPECT_EQ(battle.m_pMyCards->at(0)->nBattleLevel, 1);
    // The copies had 5 and 2 in the growth component, so 3 more gives 8 here and 5 for the second
    // card. The groups' totals would read 17→20 and 7→10, which the texts below would not match.
    EXPECT_EQ(battle.m_pMyCards->at(0)->nStat[4], 8);
    EXPECT_EQ(battle.m_pMyCards->at(1)->nStat[16], 5);
    // The card at its maximum level was not in the answer, so its copy shows no gain.
    EXPECT_EQ(battle.m_pMyCards->at(2)->nBattleLevel, 0);
    EXPECT_NE(findTextContaining("선원101  LV UP   포술2  5→8 "), nullptr);
    EXPECT_NE(findTextContaining("선원102  LV UP   조준3  2→5 "), nullptr);
    EXPECT_EQ(findText(kNoLevelUp), nullptr);
    // The list of waiting cards is cleared once the answer is applied, so the same level-up cannot
    // be applied a second time from it.
    EXPECT_TRUE(battle.m_pLevelUpCards->empty());
}

TEST_F(PostBattleTest, ChainWithoutAccountLevelUpOpensTheBoxDraw)
{
    account();
    finishedBattle();
    resultWithoutLevelUps();
    confirmAndCheckAccount();
    // 50 + 10 = 60 experience is short of the 180 that level 10 needs, so the chain goes straight
    // to the draw.
    EXPECT_EQ(side->countSent(CMD_ACCOUNT_LEVELUP), 0u);
    EXPECT_EQ(gameApp().m_nExp, 60);
    // The three boxes share one picture, so they are counted over the whole tree; finding one of
    // them would not show that the others exist.
    EXPECT_EQ(findAll([](nv::Node& n) {
                  auto* item = dynamic_cast<nv::MenuItemImage*>(&n);
                  return item && item->getNormalImagePath() == kBox;
              }).size(),
              3u);
}

TEST_F(PostBattleTest, AccountLevelUpThenTheBoxDraw)
{
    account();
    GameApp& app = gameApp();
    app.m_nExp = 175;   // level 10 needs 180; the battle brings 10
    finishedBattle();
    resultWithoutLevelUps();
    // 175 + 10 = 185 passes the 180 needed, so the check's answer sets off the level-up request.
    confirmAndCheckAccount();
    ASSERT_EQ(side->countSent(CMD_ACCOUNT_LEVELUP), 1u);
    EXPECT_TRUE(app.isNetworkDialogShown());

    clearSoundRequests();
    wire::BodyWriter b(16);
    // The amounts differ from each other, so a mix-up of two fields would show in the sums below.
    b.i32(0, 500);
    b.i32(4, 7);
    b.i32(8, 3);
    b.i32(12, 60);
    // Read before the answer is delivered, because the answer raises the limit itself.
    const int costMax = app.m_nCrewCostMax;
    side->deliverResponse(CMD_ACCOUNT_LEVELUP, 0, b.take());
    EXPECT_EQ(app.m_nLevel, 11);
    // The 5 points beyond 180 are not carried over to level 11.
    EXPECT_EQ(app.m_nExp, 0);
    EXPECT_EQ(app.m_nFuel, 60);
    // The 100 in the middle is the default result's gold, applied when the result came in; the 3
    // minerals below come from there too.
    EXPECT_EQ(app.m_nGold, 1000 + 100 + 500);
    EXPECT_EQ(app.m_nMineral, 20 + 3 + 7);
    EXPECT_EQ(app.m_nCrewCostMax, costMax + 3);
    EXPECT_TRUE(soundRequested("sound/levelup.mp3"));
    EXPECT_NE(findSprite("image/game/levelup/lvup.png"), nullptr);
    // The popup shows the level left and the level reached, so both numbers must be on the screen.
    EXPECT_NE(findText("10"), nullptr);
    EXPECT_NE(findText("11"), nullptr);

    // The draw is held back until this popup is confirmed, so the box is looked up after the tap.
    ASSERT_TRUE(tapImage(kConfirm));
    EXPECT_NE(findMenuItem(kBox), nullptr);
}

TEST_F(PostBattleTest, AtLevel100NoAccountLevelUpIsAsked)
{
    account();
    GameApp& app = gameApp();
    // The experience is far above what a level could ask for, which leaves the level itself as the
    // reason why no request goes out.
    app.m_nLevel = 100;
    app.m_nExp = 100000;
    finishedBattle();
    resultWithoutLevelUps();
    confirmAndCheckAccount();
    EXPECT_EQ(side->countSent(CMD_ACCOUNT_LEVELUP), 0u);
    EXPECT_NE(findMenuItem(kBox), nullptr);
}

TEST_F(PostBattleTest, ExperienceMismatchReturnsToTheLobbyAtOnce)
{
    account();
    finishedBattle();
    resultWithoutLevelUps();
    ASSERT_TRUE(tapImage(kResultConfirm));
    // Taken after the tap and before the answer, because the mismatching answer is what sends the
    // client back and sets off the status request.
    statusBefore = side->countSent(CMD_STATUS);
    clearSoundRequests();
    side->deliverResponse(CMD_ACCOUNT_GET_EXP, 12345);
    const auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "경험치오류 CMD_ACCOUNT_GET_EXP"), lines.end())
        << "the marker is a line of its own";
    EXPECT_TRUE(logContains("expected 60, server 12345"));
    // On a mismatch neither the server's figure nor the client's own sum is taken over; the
    // account keeps its 50, and the lobby's requests fetch the state again.
    EXPECT_EQ(gameApp().m_nExp, 50);
    // The return is not caused by a button, so it must not make the sound of one.
    EXPECT_FALSE(soundRequested("sound/button.m4a"));
    expectBackInLobby();
    EXPECT_EQ(side->countSent(CMD_CARD_FLIP), 0u);
}

TEST_F(PostBattleTest, WonCardWithTheListAtCapacityMinusOne)
{
    account();
    GameApp& app = gameApp();
    // One free place is the smallest room in which the draw is still offered.
    fillCardListTo(static_cast<std::size_t>(app.m_nCrewMax - 1));
    GameMain& battle = finishedBattle();
    resultWithoutLevelUps();
    confirmAndCheckAccount();

    ASSERT_TRUE(tapImage(kBox));
    EXPECT_EQ(side->countSent(CMD_CARD_FLIP), 1u);
    // The three boxes look the same and the tap takes one of them by its picture, so the test
    // accepts whichever was chosen and checks that index and tag agree: index 0 goes with tag 101,
    // index 2 with 103.
    EXPECT_GE(battle.m_nChosenBox, 0);
    EXPECT_EQ(battle.m_nChosenBoxTag, battle.m_nChosenBox + 101);
    // One choice only.
    for (const auto& item : battle.m_boxItems)
        EXPECT_FALSE(item->isEnabled());

    CardFields won;
    won.cardNo = 777;
    won.character = 2;
    won.level = 5;
    // The level equals the maximum, which makes the card's page show "Max".
    won.levelMax = 5;
    won.stats[0] = 120;
    clearSoundRequests();
    side->deliverResponse(CMD_CARD_FLIP, 1, cardBody(won));
    // The won card takes the last place. The list is full but not over capacity, so the card may
    // stay.
    EXPECT_EQ(static_cast<int>(app.m_pCardList->count()), app.m_nCrewMax);
    EXPECT_EQ(app.m_pCardList->items().back()->nCardNo, 777);
    // The cost is worked out when the card arrives, from its stats; 120 in the first one leads to
    // 3.
    EXPECT_EQ(app.m_pCardList->items().back()->nCost, 3);
    EXPECT_EQ(battle.m_nWonCardNo, 777);
    EXPECT_TRUE(soundRequested("sound/enchant_ok.mp3"));

    // The button is missing while the box opens and is there after 1.35 seconds. A tap in the same
    // moment as the answer would find nothing.
    EXPECT_EQ(findMenuItem(kConfirm), nullptr);
    advance(1.35);
    // The first confirm opens the page of the won card, the second one further down leaves it.
    // Both buttons use the same picture, so the pages have to be passed in this order.
    ASSERT_TRUE(tapImage(kConfirm));
    EXPECT_NE(findSprite("image/game/text_card.png"), nullptr);
    EXPECT_NE(findText("Max"), nullptr);   // the won card is at its maximum level
    EXPECT_NE(findText("120"), nullptr);

    // Read between the two taps, since the second one goes back to the lobby.
    statusBefore = side->countSent(CMD_STATUS);
    ASSERT_TRUE(tapImage(kConfirm));
    expectBackInLobby();
}

TEST_F(PostBattleTest, AtCapacityTheDrawIsReplacedByTheNotice)
{
    account();
    GameApp& app = gameApp();
    fillCardListTo(static_cast<std::size_t>(app.m_nCrewMax));
    finishedBattle();
    resultWithoutLevelUps();
    confirmAndCheckAccount();
    // The capacity is checked before the draw is shown, so there is no box to tap and no card
    // request goes out.
    EXPECT_EQ(findMenuItem(kBox), nullptr);
    EXPECT_NE(findText(kQuartersFullBefore), nullptr);
    statusBefore = side->countSent(CMD_STATUS);
    ASSERT_TRUE(tapImage(kConfirm));
    EXPECT_EQ(side->countSent(CMD_CARD_FLIP), 0u);
    expectBackInLobby();
}

TEST_F(PostBattleTest, WonCardThatOverflowsTheQuartersLeavesAgain)
{
    account();
    GameApp& app = gameApp();
    // The list must have a free place at this point, or the notice would replace the draw and the
    // card would never arrive.
    fillCardListTo(static_cast<std::size_t>(app.m_nCrewMax - 1));
    finishedBattle();
    resultWithoutLevelUps();
    confirmAndCheckAccount();
    ASSERT_TRUE(tapImage(kBox));
    // The quarters shrank meanwhile (the list is now over capacity once the card arrives).
    app.m_nCrewMax -= 1;
    CardFields won;
    won.cardNo = 888;
    side->deliverResponse(CMD_CARD_FLIP, 1, cardBody(won));
    // The arriving card is added first even though it is one too many. For a capacity that shrank
    // from 100 to 99, 99 cards become 100.
    const std::size_t withCard = app.m_pCardList->count();
    advance(1.35);
    // The confirm is what compares the list with the capacity: it takes the card out and shows the
    // notice in place of the card's page.
    ASSERT_TRUE(tapImage(kConfirm));
    EXPECT_NE(findText(kQuartersFullAfter), nullptr);
    EXPECT_EQ(app.m_pCardList->count(), withCard - 1);
    // The count alone would also be right if another card had been removed, so the numbers are
    // checked too.
    for (const auto& card : *app.m_pCardList)
        EXPECT_NE(card->nCardNo, 888);
    statusBefore = side->countSent(CMD_STATUS);
    ASSERT_TRUE(tapImage(kConfirm));
    expectBackInLobby();
}

TEST_F(PostBattleTest, EmptyBoxGoesBackToTheLobby)
{
    account();
    GameApp& app = gameApp();
    finishedBattle();
    resultWithoutLevelUps();
    confirmAndCheckAccount();
    ASSERT_TRUE(tapImage(kBox));
    const std::size_t cards = app.m_pCardList->count();
    clearSoundRequests();
    // An answer of 0 without a body is the empty box. The list must stay as it was.
    side->deliverResponse(CMD_CARD_FLIP, 0);
    EXPECT_EQ(app.m_pCardList->count(), cards);
    EXPECT_TRUE(soundRequested("sound/enchant_fail.m4a"));
    advance(1.0);
    EXPECT_NE(findSprite("image/game/box_fail.png"), nullptr);
    // The two waits add up to the same 1.35 seconds as for a won card, after which the confirm
    // button is there.
    advance(0.35);
    statusBefore = side->countSent(CMD_STATUS);
    ASSERT_TRUE(tapImage(kConfirm));
    expectBackInLobby();
}

TEST_F(PostBattleTest, ReturnShowsTheFleetsNewDamageOnTheLeagueScreen)
{
    MainMenu& lobby = account();
    gameApp().m_nFirstLeague = 1;
    lobby.startMain();
    frames(2);
    // The league screen must be the one left behind, because its ship is compared before and after
    // the battle.
    ASSERT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    LeagueLayer* league = lobby.leagueLayer.get();
    ASSERT_NE(league, nullptr);
    // Counts the fires that are visible among the three children tagged from kFireTag on. A
    // missing ship or fire counts as none.
    auto visibleFires = [&] {
        int n = 0;
        if (nv::Sprite* ship = league->flagshipSprite.get())
            for (int i = 0; i < 3; ++i)
                if (nv::Node* fire = ship->getChildByTag(LeagueLayer::kFireTag + i); fire && fire->isVisible())
                    ++n;
        return n;
    };
    EXPECT_EQ(visibleFires(), 0);

    finishedBattle();
    Result r;
    // 100 - 80 = 20 for one weapon is enough to light the fires; the other five stay whole.
    r.wear = {80, 0, 0, 0, 0, 0};   // the first weapon down to 20
    resultWithoutLevelUps(true, r);
    ASSERT_TRUE(tapImage(kResultConfirm));
    // The client expects 60, so -1 cannot match. This is the shortest way back to the lobby,
    // without a draw in between.
    side->deliverResponse(CMD_ACCOUNT_GET_EXP, -1);   // out of step: straight back
    frame(0.0f);
    EXPECT_EQ(MainMenu::fromScene(runningScene()), &lobby);
    // The lobby object is the same as before and nothing reopened the league screen, so the return
    // itself has to refresh the ship's picture.
    EXPECT_EQ(visibleFires(), 3);
}

TEST_F(PostBattleTest, BattleStartWhileABattleExistsIsDropped)
{
    account();
    GameApp& app = gameApp();
    GameMain& battle = startBattle();
    // Read after the first start has taken its cost, so that a second deduction would show.
    const int fuel = app.m_nFuel;
    const std::size_t scenes = nv::Director::instance().getSceneStack().size();
    // The second start must leave the running battle, the fuel and the scene stack alone; a new
    // battle here would replace the one whose settlement is still to come.
    side->deliverResponse(CMD_BATTLE_START, 0, battleStartBody({}));
    frame(0.0f);
    EXPECT_EQ(app.m_pGameMain.get(), &battle);
    EXPECT_EQ(app.m_nFuel, fuel);
    EXPECT_EQ(nv::Director::instance().getSceneStack().size(), scenes);
}

TEST_F(PostBattleTest, BattleStartWithoutAnOpponentAsksAgainAtOnce)
{
    account();
    GameApp& app = gameApp();
    // Shown by hand, because no request was made through the lobby and the answer would normally
    // meet this dialog.
    app.showNetworkDialog();
    side->deliverResponse(CMD_BATTLE_START, 0, {}, 1);
    // The count is one although the test itself sent nothing, so the request comes from the
    // handling of the answer.
    ASSERT_EQ(side->countSent(CMD_BATTLE_START), 1u);
    const auto* again = side->lastSent(CMD_BATTLE_START);
    EXPECT_EQ(again->header.nParam, 3);
    EXPECT_TRUE(again->body.empty());
    // The player goes on waiting: the dialog stays, no battle is created and the 40 fuel are
    // untouched.
    EXPECT_TRUE(app.isNetworkDialogShown());
    EXPECT_EQ(app.m_pGameMain.get(), nullptr);
    EXPECT_EQ(app.m_nFuel, 40);
}

} // namespace

TEST_F(PostBattleTest, OnlyResultOneIsAWin)
{
    // 2 and -1 are there because a test for "not zero" would take them as wins.
    const struct { int32_t result; bool win; } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        account();
        GameApp& app = gameApp();
        finishedBattle();
        clearSoundRequests();
        side->deliverResponse(CMD_BATTLE_RESULT, c.result, battleResultBody({}));
        // Starting from 4 wins and 2 defeats, a win gives 5 and 2, a defeat 4 and 3. The total is
        // 7 either way.
        EXPECT_EQ(app.m_nWinCount, c.win ? 5 : 4);
        EXPECT_EQ(app.m_nLoseCount, c.win ? 2 : 3);
        EXPECT_EQ(app.m_nBattleCount, 7);
        EXPECT_TRUE(soundRequested(c.win ? "sound/result_win.m4a" : "sound/result_lose.m4a"));
        EXPECT_NE(findSprite(c.win ? "image/game/text_win.png" : "image/game/text_lose.png"), nullptr);
        destroyGameApp();
    }
}

TEST_F(PostBattleTest, LevelUpGroupsOutsideOneToFiveGrowGroupSix)
{
    // The growth component of group g is stat (g - 1) x 3 + 1; 0, -1 and anything past 5 mean 6.
    const struct { int32_t group; std::size_t growth; } cases[] = {
        {1, 1}, {2, 4}, {3, 7}, {4, 10}, {5, 13}, {6, 16}, {0, 16}, {-1, 16}, {7, 16}, {99, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        account();
        CardInfo* card = gameApp().m_pCardList->at(0).get();
        // A copy and not a reference, since the answer changes the card in place.
        const CardInfo::Stats before = card->nStat;
        // No battle is running here, so the account's cards must level up without battle copies to
        // update.
        side->deliverResponse(CMD_CARD_LEVELUP, 1, pairsBody({{101, c.group}}));
        // All the stats are compared. Group 3, for example, must raise index 7 by 3 and leave the
        // rest alone, so growth in the wrong place fails as well as missing growth.
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(card->nStat[i], before[i] + (i == c.growth ? 3 : 0)) << "stat " << i;
        destroyGameApp();
    }
}

TEST_F(PostBattleTest, AccountLevelUpIsAskedUpToLevel99)
{
    // The limit lies between 99 and 100: at 99 the request still goes out and leads to 100, and
    // from there on none does. 101 shows that the test is for a range and not for the one value.
    const struct { int level; bool asked; } cases[] = {{98, true}, {99, true}, {100, false}, {101, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        account();
        GameApp& app = gameApp();
        app.m_nLevel = c.level;
        app.m_nExp = 1000000;   // enough for any level
        finishedBattle();
        resultWithoutLevelUps();
        confirmAndCheckAccount();
        EXPECT_EQ(side->countSent(CMD_ACCOUNT_LEVELUP), c.asked ? 1u : 0u);
        EXPECT_EQ(findMenuItem(kBox) != nullptr, !c.asked) << "without a level-up the box draw follows";
        destroyGameApp();
    }
}

// ---- A lost connection during the settlement ------------------------------------------------------
// Wherever the connection goes between the report and the last result, the error popup's retry
// ends the battle, logs in again and runs the lobby chain to the main screen.

namespace {

class PostBattleLossTest : public PostBattleTest {
protected:
    // Listed in the order of the exchange, which settleUpTo() follows. The numbers in the notes
    // are commands, and a new step needs its place both here and there.
    enum Step {
        kReportSent,       // 14 sent
        kReportAnswered,   // 14 answered, 15 sent
        kExpAnswered,      // 15 answered: the result popup
        kCheckSent,        // 17 sent
        kCheckAnswered,    // 17 answered, 18 sent
        kLevelUpAnswered,  // 18 answered: the level-up popup
        kBoxSent,          // 19 sent
        kBoxAnswered,      // 19 answered: the won card
    };

    // The settlement run up to `step`; the account levels up on the way.
    void settleUpTo(Step step)
    {
        // Kept for the account check further down, where the expected answer is 175 + 10 = 185.
        GameApp& app = gameApp();
        app.m_nExp = 175;   // level 10 needs 180; the battle brings 10
        finishedBattle();
        // Each return leaves the settlement right after the named step, with its request still
        // open or its popup still up. The last step has no return of its own because it runs to
        // the end.
        if (step == kReportSent)
            return;
        side->deliverResponse(CMD_BATTLE_RESULT, 1, battleResultBody({}));
        if (step == kReportAnswered)
            return;
        side->deliverResponse(CMD_CARD_EXP, 0);
        if (step == kExpAnswered)
            return;
        ASSERT_TRUE(tapImage(kResultConfirm));
        if (step == kCheckSent)
            return;
        side->deliverResponse(CMD_ACCOUNT_GET_EXP, app.m_nExp + app.m_nBattleExp);
        ASSERT_EQ(side->countSent(CMD_ACCOUNT_LEVELUP), 1u);
        if (step == kCheckAnswered)
            return;
        // Zeros in all four fields: the level still rises, but no amounts are added.
        side->deliverResponse(CMD_ACCOUNT_LEVELUP, 0, std::vector<unsigned char>(16, 0));
        if (step == kLevelUpAnswered)
            return;
        // The level-up popup has to be confirmed first, since the boxes appear after it.
        ASSERT_TRUE(tapImage(kConfirm));
        ASSERT_TRUE(tapImage(kBox));
        ASSERT_EQ(side->countSent(CMD_CARD_FLIP), 1u);
        if (step == kBoxSent)
            return;
        CardFields won;
        won.cardNo = 888;
        won.formation = 0;
        side->deliverResponse(CMD_CARD_FLIP, 1, cardBody(won));
    }

    // The retry button of the battle's own error popup (other popups may show the same picture).
    void tapBattleRetry(GameMain& battle)
    {
        // The search starts at the battle's own popup layer, because a tap by picture could hit
        // the lobby's popup or a settlement popup with the same confirm picture.
        nv::Layer* popup = battle.m_pPopup ? battle.m_pPopup->popupLayer.get() : nullptr;
        ASSERT_NE(popup, nullptr) << "no error popup on the battle";
        const nv::Node* retry = nullptr;
        // The walk calls itself for the children, which needs a named std::function. If several
        // buttons matched, the last one found would be tapped.
        std::function<void(const nv::Node&)> walk = [&](const nv::Node& n) {
            if (auto* item = dynamic_cast<const nv::MenuItemImage*>(&n); item && item->getNormalImagePath() == kConfirm)
                retry = item;
            for (const auto& child : n.getChildren())
                walk(*child);
        };
        walk(*popup);
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(tapNode(retry));
    }

    // The login chain of an existing account without gifts, each answer to the request that
    // waits for it.
    void answerLoginChain()
    {
        // Each answer is tied to the newest request, so the chain must send one request at a time
        // and in this order. A failed check leaves the lambda only; the steps after it still run
        // and report their own failures.
        auto answer = [&](int16_t command, int32_t param, std::vector<unsigned char> body = {}) {
            ASSERT_FALSE(side->sent.empty());
            ASSERT_EQ(side->sent.back().header.nCommand, command) << "the chain did not ask for " << command;
            side->deliverResponse(command, param, body);
        };
        wire::BodyWriter login(328);
        login.i32(200, 77);
        login.i32(204, 3);   // a captain
        login.textUtf8(208, 20, "나의선장");
        login.i32(248, 11);
        login.i32(276, 40);
        login.i32(280, 60);
        login.i32(288, 40);
        login.i32(292, 5);
        login.i32(324, 1);
        answer(CMD_LOGIN, 1, login.take());
        // One card record takes 140 bytes, so card i starts at 140 x i and sixteen cards fill the
        // body.
        wire::BodyWriter cards(140 * 16);
        for (int i = 0; i < 16; ++i) {
            CardFields c;
            c.cardNo = 101 + i;
            // Ports run from 1 to 15 and begin again at 1 for the sixteenth card. That card also
            // gets formation 0, so it is held but not deployed.
            c.cannon = i % 15 + 1;
            c.formation = i < 15 ? i + 1 : 0;
            writeCard(cards, 140 * static_cast<std::size_t>(i), c);
        }
        answer(CMD_CARD_LIST, 16, cards.take());
        wire::BodyWriter ships(72);
        writeShip(ships, 0, ShipFields{});
        answer(CMD_SHIP_LIST, 1, ships.take());
        // The remaining answers carry zeros or no body, which leaves nothing for the chain to stop
        // and show: no notice and no gift.
        answer(CMD_NOTICE, 0, std::vector<unsigned char>(1204, 0));
        answer(CMD_GIFT_CHECK, 0);
        answer(CMD_GAME_CONSTANTS, 0, std::vector<unsigned char>(16, 0));
        answer(CMD_STATUS, 0, std::vector<unsigned char>(4, 0));
        answer(CMD_FUEL_TIMER, 0, std::vector<unsigned char>(4, 0));
        frame(0);
    }
};

} // namespace

TEST_F(PostBattleLossTest, RetryFromTheBattlesErrorPopupEndsOnTheMainScreen)
{
    const struct { Step step; const char* what; } cases[] = {
        {kReportSent, "14 sent"},           {kReportAnswered, "14 answered"}, {kExpAnswered, "15 answered"},
        {kCheckSent, "17 sent"},            {kCheckAnswered, "17 answered"},  {kLevelUpAnswered, "18 answered"},
        {kBoxSent, "19 sent"},              {kBoxAnswered, "19 answered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainMenu& lobby = account();
        // The retry repeats the login, which relies on this mark; account() sets the lobby up
        // without a press of the button.
        lobby.loginRequested = true;   // as the login button left it
        settleUpTo(c.step);
        // The pointer may be used up to the retry. The frame after it removes the battle, so from
        // there on only battleScene() is asked.
        GameMain* battle = battleScene();
        ASSERT_NE(battle, nullptr);

        side->deliverDisconnect(1);
        ASSERT_TRUE(battle->m_pPopup->isGenericShown());
        // Both counts are read after the loss and before the tap, so one more of each belongs to
        // the retry alone.
        const std::size_t connects = side->connects.size();
        const std::size_t logins = side->countSent(CMD_LOGIN);
        tapBattleRetry(*battle);
        EXPECT_EQ(side->connects.size(), connects + 1);
        EXPECT_EQ(side->countSent(CMD_LOGIN), logins + 1) << "the new connection logs in";
        frame(0);
        EXPECT_EQ(battleScene(), nullptr);
        EXPECT_EQ(MainMenu::fromScene(runningScene()), &lobby) << "the battle scene is gone";

        answerLoginChain();
        EXPECT_EQ(MainMenu::fromScene(runningScene()), &lobby);
        // A single scene means that the battle was taken off the stack and that the login chain
        // put no second lobby on it.
        EXPECT_EQ(director().getSceneStack().size(), 1u);
        EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
        EXPECT_NE(findMenuItem("image/league/btn_start_off.png"), nullptr) << "the league screen's start button";
        EXPECT_FALSE(gameApp().isNetworkDialogShown());
        EXPECT_FALSE(lobby.popup->isGenericShown());
        // The list is replaced and not added to. After the last step the client had also held the
        // won card 888, which the server's list does not contain.
        EXPECT_EQ(gameApp().m_pCardList->count(), 16u) << "the account as the server holds it";
        destroyGameApp();
    }
}

TEST_F(PostBattleLossTest, AFailedRetryLeavesTheNextErrorPopupOnTheLobby)
{
    MainMenu& lobby = account();
    lobby.loginRequested = true;
    settleUpTo(kCheckSent);
    // Kept for the tap on its popup; it is gone after the frame that follows.
    GameMain* battle = battleScene();
    ASSERT_NE(battle, nullptr);
    side->deliverDisconnect(1);
    // Has to be queued before the tap, because the retry connects at once and takes this answer.
    side->connectAnswers.push_back(false);   // the server is still down
    tapBattleRetry(*battle);
    frame(0);
    // The battle ends even though the connection failed, so the next popup cannot belong to it.
    EXPECT_EQ(battleScene(), nullptr);
    ASSERT_TRUE(lobby.popup->isGenericShown()) << "the next try starts from the lobby's popup";
    // No further refusal is queued, so this try connects and logs in. The battle's popup is gone
    // by now, so finding the button by its picture is enough.
    ASSERT_TRUE(tapImage(kConfirm));
    // The chain runs as after a retry that worked the first time, which shows that the failed one
    // left nothing behind to hold it up.
    answerLoginChain();
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    EXPECT_NE(findMenuItem("image/league/btn_start_off.png"), nullptr);
}
