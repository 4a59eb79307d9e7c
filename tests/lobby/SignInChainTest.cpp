// The two sign-in paths from the title to the main screen, as a scripted server answers them:
// a new account (join, login, naming, captain, starter crew and ship, first popup) and an
// existing one (cards, ships, notices, three gifts, battle constants, countdowns); the server's
// refusals; and a connection lost in the middle of the chain.

#include "lobby/SignInFixture.hpp"

#include "app/AppConfig.hpp"
#include "lobby/LeagueLayer.hpp"
#include "model/ShopInfoList.hpp"
#include "platform/SettingsStore.hpp"
#include "ui/PopupLayer.hpp"

#include <chrono>
#include <thread>

namespace {

// Walks the sign-in conversation one answer at a time: each respond() plays the server's part, and
// the test then checks what the client sent, which fields of app() changed and what is on screen.
// The helpers cover stretches of the loading chain and have to be called in its order: login,
// lists and notice, gift check, then constants and countdowns. Requests collect in side->sent, so
// tests clear it where they need to see just the later ones. The retry tests run the same
// stretches again and use the exact counts of expectOneMainScreen to catch anything built twice.
class SignInChain : public SignInTest {
protected:
    // Logs in with an existing account and answers up to (and with) the login response.
    MainMenu& loggedIn(const signin::Account& account = {})
    {
        // Sends the credentials and answers with result 1, so the caller continues with the card
        // list already asked for if the account has a captain.
        MainMenu& lobby = toLoginForm();
        logIn(lobby, "pilot7", "secret");
        respond(CMD_LOGIN, 1, signin::loginBody(account));
        return lobby;
    }

    // Answers 11, 31 and 3 of the loading chain; the gift check (53) is then on its way.
    void answerListsAndNotice(int cardCount = 3, int shipCount = 2)
    {
        // Cards are numbered from 100 and ships from 500, so the defaults give cards 100 to 102
        // and ships 500 and 501.
        std::vector<int> cardNumbers, shipNumbers;
        for (int i = 0; i < cardCount; ++i)
            cardNumbers.push_back(100 + i);
        for (int i = 0; i < shipCount; ++i)
            shipNumbers.push_back(500 + i);
        // The count goes into the header parameter and has to agree with the number of records in
        // the body.
        respond(CMD_CARD_LIST, cardCount, signin::cards(cardNumbers));
        respond(CMD_SHIP_LIST, shipCount, signin::ships(shipNumbers));
        // The first int of the notice is 0, so no board opens and the gift check follows at once;
        // a 1 there would hold the chain until the player closes the board.
        Bytes notice(1204, 0);
        respond(CMD_NOTICE, 0, notice);
    }

    // Answers 48, 80 and 49: the main screen and its countdowns.
    void answerConstantsAndCountdowns(int repair = 45, int fuel = 120)
    {
        Bytes constants(16, 0);
        // Gives 0.5, 1.5, 2.5 and 3.5, which a float holds exactly, so tests can compare them with
        // plain equality.
        for (int i = 0; i < 4; ++i)
            signin::putF32(constants, 4 * static_cast<std::size_t>(i), 0.5f + static_cast<float>(i));
        respond(CMD_GAME_CONSTANTS, 0, constants);
        frame(0);   // the league screen opens
        Bytes status(8, 0);
        // The first int of the status answer becomes the lobby's repair countdown.
        signin::putI32(status, 0, repair);
        respond(CMD_STATUS, 0, status);
        Bytes fuelTimer(4, 0);
        signin::putI32(fuelTimer, 0, fuel);
        respond(CMD_FUEL_TIMER, 0, fuelTimer);
    }

    // Counts how often a picture is on screen, as a button or as a plain sprite, so that a screen
    // built twice shows up as 2.
    std::size_t countImages(const std::string& image)
    {
        // A menu item is decided by its normal picture and returns at once; it does not reach the
        // sprite test.
        return findAll([&](nv::Node& n) {
                   if (auto* i = dynamic_cast<nv::MenuItemImage*>(&n))
                       return i->getNormalImagePath() == image;
                   // A menu item's own looks are sprites of its pictures: counted once, as the item.
                   auto* s = dynamic_cast<nv::Sprite*>(&n);
                   // Without the parent test, a button's inner sprite would be added to the button
                   // itself, and one button would count as two.
                   return s && s->getTexturePath() == image && !dynamic_cast<nv::MenuItem*>(s->getParent());
               }, true)
            .size();
    }

    // One main screen, with its league screen, its eight buttons once, and no title left.
    void expectOneMainScreen(MainMenu& lobby)
    {
        // Exact counts of 1 fail both when the screen is missing and when a second one lies on top
        // of the first; a mere presence check would miss the second case.
        EXPECT_EQ(countImages("image/ranking_battle_main/bar_top.png"), 1u);
        EXPECT_EQ(countImages("image/ranking_battle_main/btn_league_off.png"), 1u);
        EXPECT_EQ(countImages("image/ranking_battle_main/btn_auction_off.png"), 1u);
        EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
        EXPECT_TRUE(lobby.leagueLayer);
        EXPECT_FALSE(lobby.titleLayer);
        // Together with the title and background checks, this shows that nothing of the sign-in
        // forms stays under the main screen.
        EXPECT_TRUE(editBoxes().empty());
        EXPECT_EQ(lobby.getChildByTag(MainMenu::kLoginBackgroundTag), nullptr);
        EXPECT_FALSE(lobby.popupLayer2);
        EXPECT_EQ(nv::SoundEngine::instance().backgroundMusic(), "sound/bgm_main.mp3");
    }

    // The network-error popup's button.
    void retry()
    {
        // A failed ASSERT here leaves this helper only; the calling test goes on with its next
        // line.
        ASSERT_NE(findText("네트워크 에러"), nullptr);
        ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    }
};

} // namespace

// ---- New account ----------------------------------------------------------------------------------

TEST_F(SignInChain, NewAccountJoinsNamesACaptainAndReachesTheMainScreen)
{
    MainMenu& lobby = toLoginForm();
    GameApp& app = gameApp();
    toJoinForm();
    fillJoin(lobby, "pilot", "pass1", "pass1");
    tapImage("image/log_in/btn_complete_off.png");

    // The connection's login answers for the join.
    respond(CMD_LOGIN, 0);
    // Result 0, which means a wrong password on the login form, leads to the join request when the
    // join form started the connection.
    ASSERT_NE(side->lastSent(CMD_JOIN), nullptr);
    // Drops the connection's own login, so the login found below is the one sent after the account
    // was created.
    side->sent.clear();

    // Account created: a real login with the new credentials.
    respond(CMD_JOIN, 0);
    EXPECT_TRUE(lobby.loginRequested);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(app.m_pTypedId, "pilot");
    EXPECT_EQ(app.m_pTypedPw, "pass1");
    const auto& login = sent(CMD_LOGIN);
    // The flag is 0 because no login has succeeded in this run yet; after a success, a retry sends
    // 1.
    EXPECT_EQ(login.header.cFlag, 0);
    // The body holds the id in bytes 0 to 19 and the password in bytes 20 to 39, each scrambled
    // separately.
    EXPECT_EQ(slice(login.body, 0, 20), scrambled("pilot"));
    EXPECT_EQ(slice(login.body, 20, 20), scrambled("pass1"));
    // The saved login is the new account's.
    EXPECT_EQ(nv::SettingsStore::instance().getStringForKey("id", ""), "pilot");
    // Reads the stored login back into the app, so the next check covers saving and loading the
    // password together.
    app.loadIdPass();
    EXPECT_EQ(app.m_strSavedPass, "pass1");

    // No captain yet: the naming form.
    signin::Account fresh;
    // A captain number of -1 sends a successful login to the naming form instead of the loading
    // chain.
    fresh.captainNo = -1;
    fresh.captainName = "";
    // Weapons and league start at 0, so the 100s and league 1 seen later must come from creating
    // the captain and not from this login.
    fresh.weapons = {0, 0, 0, 0, 0, 0};
    fresh.league = 0;
    respond(CMD_LOGIN, 1, signin::loginBody(fresh));
    EXPECT_TRUE(app.m_bLoggedIn);
    EXPECT_EQ(app.m_nCaptainNo, -1);
    EXPECT_TRUE(toastShown("가입완료"));
    // The naming box is looked for after just over 0.3 seconds, not directly after the answer.
    advance(0.31);
    ASSERT_TRUE(lobby.idBox);
    EXPECT_EQ(lobby.idBox->getPlaceHolder(), "닉네임 입력");

    typeInto(lobby.idBox.get(), "한바다");
    tapImage("image/common/btn_confirm_off.png");
    ASSERT_NE(side->lastSent(CMD_NAME_CHECK), nullptr);
    respond(CMD_NAME_CHECK, 0);
    // An accepted name already moves the captain number from -1 to 0, before the server has
    // created the captain.
    EXPECT_EQ(app.m_nCaptainNo, 0);
    EXPECT_TRUE(waiting());

    const auto& create = sent(CMD_CAPTAIN_CREATE);
    EXPECT_EQ(create.header.nLength, 28);
    // Eight zero bytes, then the name in 20 bytes: 28 in all, the length the header states.
    Bytes expected(28, 0);
    signin::putText(expected, 8, 20, "한바다");
    EXPECT_EQ(create.body, expected);

    respond(CMD_CAPTAIN_CREATE, 0);
    EXPECT_TRUE(toastShown("노바렌에 오신것을 환영합니다."));
    EXPECT_FALSE(lobby.titleLayer);
    EXPECT_TRUE(editBoxes().empty());
    EXPECT_EQ(app.m_nWeaponHp, (std::array<int, 6>{100, 100, 100, 100, 100, 100}));
    EXPECT_EQ(app.m_nLeague, 1);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(sent(CMD_STARTER_CARDS).header.nLength, 0);

    // Fifteen starter cards whatever the header says.
    std::vector<int> starters;
    // Numbers 1000 to 1014, so the card at index 14 must be 1014.
    for (int i = 0; i < 15; ++i)
        starters.push_back(1000 + i);
    Bytes starterBytes = signin::cards(starters);
    // Offset 68 is the basic ability of the first 140-byte record. Changing this card alone gives
    // two different costs to compare, 33 here and 1 for the untouched second card.
    signin::putI32(starterBytes, 68, 1001);   // the first card's basic ability: cost 33
    respond(CMD_STARTER_CARDS, 0, starterBytes);
    // Stops the test on a shorter list, because the next line reads index 14.
    ASSERT_EQ(app.m_pCardList->count(), 15u);
    EXPECT_EQ(app.m_pCardList->at(14)->nCardNo, 1014);
    EXPECT_EQ(app.m_pCardList->at(0)->nCost, 33);
    EXPECT_EQ(app.m_pCardList->at(1)->nCost, 1);   // basic ability 30
    EXPECT_FALSE(waiting()) << "the starter ship is asked for without the waiting dialog";
    EXPECT_EQ(sent(CMD_STARTER_SHIP).header.nLength, 0);

    respond(CMD_STARTER_SHIP, 1, signin::ships({700}));
    ASSERT_EQ(app.m_pShipList->count(), 1u);
    EXPECT_EQ(app.m_pShipList->at(0)->nShipNo, 700);
    EXPECT_TRUE(toastShown("함선 생성 완료"));
    EXPECT_NE(findSprite("image/crew/btn_you_on.png"), nullptr) << "the gun-position overview";

    // Its OK button opens the main screen.
    side->sent.clear();
    // The request list was emptied just before, so the commands compared below are those sent
    // since this tap.
    ASSERT_TRUE(tapImage("image/common/btn_ok_off.png"));
    frame(0);
    expectOneMainScreen(lobby);
    // The status is still unanswered here, and the fuel timer request has not gone out.
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_STATUS}));

    // This path skips the loading chain: the battle constants keep their first values.
    EXPECT_EQ(app.m_fBattleConst, (std::array<float, 4>{0.47f, 0.04f, 2.01f, 0.02f}));
    for (int command : {CMD_CARD_LIST, CMD_SHIP_LIST, CMD_NOTICE, CMD_GIFT_CHECK, CMD_GAME_CONSTANTS})
        EXPECT_EQ(side->countSent(command), 0u) << command;
}

// ---- Existing account -----------------------------------------------------------------------------

TEST_F(SignInChain, ExistingAccountLoadsTakesThreeGiftsAndReachesTheMainScreen)
{
    signin::Account account;
    // With the key known to the server, login sends no push key request, which is checked after
    // the account fields.
    account.pushKeyKnown = 1;
    MainMenu& lobby = loggedIn(account);
    GameApp& app = gameApp();

    // The account is filled.
    EXPECT_TRUE(app.m_bLoggedIn);
    // These are the default values of signin::Account, so a change to those defaults has to be
    // repeated here.
    EXPECT_EQ(app.m_nUserKey, 77);
    EXPECT_EQ(app.m_nCaptainNo, 5);
    EXPECT_EQ(app.m_strCaptainName, "한바다");
    EXPECT_EQ(app.m_nBattleCount, 12);
    EXPECT_EQ(app.m_nWinCount, 7);
    EXPECT_EQ(app.m_nLoseCount, 5);
    EXPECT_EQ(app.m_nVipLevel, 2);
    EXPECT_EQ(app.m_nLevel, 9);
    EXPECT_EQ(app.m_nExp, 340);
    EXPECT_EQ(app.m_nGold, 15000);
    EXPECT_EQ(app.m_nMineral, 320);
    EXPECT_EQ(app.m_nCrewCostMax, 60);
    EXPECT_EQ(app.m_nFuel, 40);
    EXPECT_EQ(app.m_nFuelMax, 50);
    EXPECT_EQ(app.m_nFuelCan, 3);
    EXPECT_EQ(app.m_nCrewMax, 40);
    EXPECT_EQ(app.m_nShipMax, 5);
    EXPECT_EQ(app.m_nLeague, 3);
    EXPECT_EQ(app.m_nWeaponHp, account.weapons);
    // Relies on pushKeyKnown being set to 1 at the top of the test.
    EXPECT_EQ(side->countSent(CMD_PUSH_KEY), 0u) << "the server knows the push key";

    // The title goes; the card list is asked for.
    EXPECT_FALSE(lobby.titleLayer);
    EXPECT_TRUE(editBoxes().empty());
    EXPECT_TRUE(soundRequested("sound/title_loading.m4a"));
    EXPECT_TRUE(toastShown("환영합니다."));
    EXPECT_TRUE(waiting());
    const auto& cardList = sent(CMD_CARD_LIST);
    // The list requests carry no body; the command alone says what is wanted.
    EXPECT_EQ(cardList.header.nLength, 0);
    EXPECT_EQ(cardList.header.cVersion, 11);

    respond(CMD_CARD_LIST, 3, signin::cards({101, 102, 103}));
    ASSERT_EQ(app.m_pCardList->count(), 3u);
    EXPECT_TRUE(waiting());
    respond(CMD_SHIP_LIST, 2, signin::ships({501, 502}));
    ASSERT_EQ(app.m_pShipList->count(), 2u);
    EXPECT_TRUE(waiting());

    // A notice board is announced: its picture is fetched (from a loopback port nobody listens
    // on, so the fetch fails and the placeholder stays), and once it is answered the confirm
    // button closes the board and the gifts follow.
    Bytes notice(1204, 0);
    // The 1 announces a board. Two texts of 200 bytes follow, at offsets 4 and 204, the second
    // being the picture's address.
    signin::putI32(notice, 0, 1);
    signin::putText(notice, 4, 200, "https://novaren.example/event");
    signin::putText(notice, 204, 200, "http://127.0.0.1:1/event.png");
    respond(CMD_NOTICE, 0, notice);
    EXPECT_EQ(app.m_nNoticeOn, 1);
    // The waiting dialog is down because the chain now waits for the player, and the gift check is
    // held back until the board is closed.
    EXPECT_FALSE(waiting());
    ASSERT_TRUE(findImage("image/common/bg_notice.png"));
    EXPECT_EQ(side->countSent(CMD_GIFT_CHECK), 0u);
    // The fetch needs real time, which frame() does not supply, so the loop sleeps 10 ms between
    // tries, for about five seconds at most. The result of the tap is ignored because early taps
    // may have no effect; the loop ends as soon as the gift check is sent.
    for (int i = 0; i < 500 && side->countSent(CMD_GIFT_CHECK) == 0; ++i) {
        frame();
        tapImage("image/common/btn_confirm_off.png");
        if (side->countSent(CMD_GIFT_CHECK) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(findImage("image/common/bg_notice.png"));
    EXPECT_TRUE(waiting());
    EXPECT_EQ(sent(CMD_GIFT_CHECK).header.nLength, 0);

    // Gift 1: minerals, credited as soon as the window opens; taken with 54.
    respond(CMD_GIFT_CHECK, 1, signin::giftRecord(1, 500, 7, "미네랄", "출석 보상입니다"));
    // The record 1, 500, 7 is read as item number, amount and price; the price appears in both
    // price fields.
    EXPECT_FALSE(waiting());
    ASSERT_TRUE(lobby.giftItem);
    EXPECT_EQ(lobby.giftItem->nItemNo, 1);
    EXPECT_EQ(lobby.giftItem->nAmount, 500);
    EXPECT_EQ(lobby.giftItem->nPrice, 7);
    EXPECT_EQ(lobby.giftItem->nPrice2, 7);
    EXPECT_EQ(lobby.giftItem->strItemName, "미네랄");
    EXPECT_EQ(lobby.giftItem->strItemText, "출석 보상입니다");
    // 320 + 500 = 820, reached before the confirm button is tapped, so the accept request below
    // does not add the amount a second time.
    EXPECT_EQ(app.m_nMineral, 820);
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    const auto& accept = sent(CMD_GIFT_ACCEPT);
    // The item number goes into the header parameter, the amount and price into the 8-byte body.
    EXPECT_EQ(accept.header.nParam, 1);
    EXPECT_EQ(accept.header.nLength, 8);
    EXPECT_EQ(signin::getI32(accept.body, 0), 500);
    EXPECT_EQ(signin::getI32(accept.body, 4), 7);
    respond(CMD_GIFT_ACCEPT, 0);
    // The sent list has not been cleared since login, so the count includes the first check; it
    // grows to 3 and 4 with the next gifts.
    EXPECT_EQ(side->countSent(CMD_GIFT_CHECK), 2u);
    EXPECT_TRUE(waiting());

    // Gift 2: a card, handed over with 55.
    respond(CMD_GIFT_CHECK, 1, signin::giftRecord(3, 1, 0, "선원", "선원 카드 선물"));
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(sent(CMD_GIFT_CARD).header.nParam, 3);
    Bytes card(140, 0);
    signin::putCard(card, 0, 9001, 7, 2, 5, 0, 3);
    signin::putI32(card, 68, 251);   // basic ability 251: cost 6
    respond(CMD_GIFT_CARD, 0, card);
    // The card is appended: three from the list answer plus one, found at index 3.
    ASSERT_EQ(app.m_pCardList->count(), 4u);
    EXPECT_EQ(app.m_pCardList->at(3)->nCardNo, 9001);
    EXPECT_EQ(app.m_pCardList->at(3)->nCost, 6);
    EXPECT_TRUE(lobby.popupLayer2) << "the received-card popup";
    // A card gift takes two confirms: the first asks for the card, and this one closes the
    // received-card popup and sends the next gift check. The ship gift below works the same way.
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(side->countSent(CMD_GIFT_CHECK), 3u);

    // Gift 3: a ship, handed over with 56.
    respond(CMD_GIFT_CHECK, 1, signin::giftRecord(4, 1, 0, "함선", "함선 선물"));
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(sent(CMD_GIFT_SHIP).header.nParam, 4);
    Bytes ship(72, 0);
    signin::putShip(ship, 0, 8001, 2, 0);
    respond(CMD_GIFT_SHIP, 0, ship);
    ASSERT_EQ(app.m_pShipList->count(), 3u);
    EXPECT_EQ(app.m_pShipList->at(2)->nShipNo, 8001);
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));

    // The fourth check finds nothing: the battle constants, then the main screen.
    EXPECT_EQ(side->countSent(CMD_GIFT_CHECK), 4u);
    respond(CMD_GIFT_CHECK, 0);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(sent(CMD_GAME_CONSTANTS).header.nLength, 0);
    // Leaves out the login and list requests, so the comparison after the main screen opens holds
    // the two countdown requests alone.
    side->sent.clear();
    answerConstantsAndCountdowns(45, 120);
    EXPECT_EQ(app.m_fBattleConst, (std::array<float, 4>{0.5f, 1.5f, 2.5f, 3.5f}));
    EXPECT_FALSE(lobby.giftItem);
    expectOneMainScreen(lobby);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_STATUS, CMD_FUEL_TIMER})) << "both without the waiting dialog";
    EXPECT_FALSE(waiting());
    EXPECT_EQ(lobby.repairTimer, 45);
    // The league screen's label shows the repair countdown in plain seconds, while the fuel label
    // uses minutes and seconds: 119 becomes 01:59.
    EXPECT_EQ(lobby.leagueTimerLabel->getString(), "45");
    EXPECT_EQ(lobby.fuelTimer, 120);
    EXPECT_TRUE(lobby.productTimerStarted);
    advance(1.0);
    EXPECT_EQ(lobby.fuelTimer, 119);
    EXPECT_EQ(lobby.fuelTimerLabel->getString(), "01:59");
}

TEST_F(SignInChain, TheListAnswersKeepTheWaitingDialogUpForTheNextRequest)
{
    loggedIn();
    GameApp& app = gameApp();
    ASSERT_TRUE(waiting());
    // A weak reference does not keep the dialog alive. It turns empty if the dialog is destroyed,
    // so a new dialog cannot pass for the old one.
    nv::WeakRef<PopupLayer> dialog(app.m_pNetworkDialog.get());
    // Uses up 20 of the dialog's 30 seconds before the first answer, which the last check of this
    // test depends on.
    advance(20);

    respond(CMD_CARD_LIST, 2, signin::cards({101, 102}));
    EXPECT_EQ(side->countSent(CMD_SHIP_LIST), 1u);
    ASSERT_TRUE(dialog) << "not taken down and built again";
    EXPECT_EQ(app.m_pNetworkDialog.get(), dialog.get());
    respond(CMD_SHIP_LIST, 1, signin::ships({501}));
    EXPECT_EQ(side->countSent(CMD_NOTICE), 1u);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(app.m_pNetworkDialog.get(), dialog.get());
    EXPECT_EQ(countOf<PopupLayer>(), 1u);

    // Each request gets its own 30 seconds.
    advance(29);
    EXPECT_FALSE(dialog->isTimedOut());
}

TEST_F(SignInChain, ACardGiftWithAFullCrewIsRefusedBeforeAnyRequest)
{
    signin::Account account;
    // Room for three cards with three delivered below, so the crew is exactly full when the gift
    // arrives.
    account.crewMax = 3;
    MainMenu& lobby = loggedIn(account);
    answerListsAndNotice(3, 2);
    respond(CMD_GIFT_CHECK, 1, signin::giftRecord(3, 1, 0, "선원", "선원 카드 선물"));
    // Empties the list so that the last entry read further down was sent after the refusal.
    side->sent.clear();
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));

    EXPECT_NE(findText("선원 보유공간 부족"), nullptr);
    // The room is checked on the client: the tap brings a popup, no card request goes out, and the
    // list keeps its three cards.
    EXPECT_EQ(side->countSent(CMD_GIFT_CARD), 0u);
    EXPECT_EQ(gameApp().m_pCardList->count(), 3u);

    // Its confirm lets the chain go on to the main screen; the gift stays on the server.
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_FALSE(lobby.popup->isGenericShown());
    // The list may be empty here, and back() on an empty vector is undefined.
    const auto* next = side->sent.empty() ? nullptr : &side->sent.back();
    ASSERT_NE(next, nullptr);
    if (next->header.nCommand == CMD_GAME_CONSTANTS) {
        answerConstantsAndCountdowns();
        expectOneMainScreen(lobby);
    }
}

TEST_F(SignInChain, AShipGiftWithAFullFleetIsRefusedBeforeAnyRequest)
{
    signin::Account account;
    // Two places for the two ships delivered below, so the fleet is exactly full.
    account.shipMax = 2;
    loggedIn(account);
    answerListsAndNotice(3, 2);
    respond(CMD_GIFT_CHECK, 1, signin::giftRecord(4, 1, 0, "함선", "함선 선물"));
    side->sent.clear();
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_NE(findText("함선 보유공간 부족"), nullptr);
    EXPECT_EQ(side->countSent(CMD_GIFT_SHIP), 0u);
    EXPECT_EQ(gameApp().m_pShipList->count(), 2u);
}

// ---- Refusals -------------------------------------------------------------------------------------

TEST_F(SignInChain, AWrongPasswordBringsTheBoxesBackForAnotherTry)
{
    MainMenu& lobby = toLoginForm();
    logIn(lobby, "pilot7", "wrong");
    // The boxes are moved away while the login is pending; result 0 then puts them back at their
    // form positions.
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kBoxesAway);
    respond(CMD_LOGIN, 0);

    EXPECT_FALSE(waiting());
    EXPECT_TRUE(toastShown("ID/PW 불일치"));
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kLoginIdBoxAt);
    EXPECT_EQ(lobby.passwordBox->getPosition(), MainMenu::kLoginPasswordBoxAt);
    EXPECT_FALSE(gameApp().m_bLoggedIn);
    // -1 is the value for no captain, so the failed login leaves no account data behind.
    EXPECT_EQ(gameApp().m_nCaptainNo, -1);
    EXPECT_NE(findSprite("image/log_in/login.png"), nullptr);

    // Only the password is typed again; the id box still holds its text for the second login.
    typeInto(lobby.passwordBox.get(), "secret");
    tapImage("image/log_in/btn_login_off.png");
    EXPECT_EQ(side->countSent(CMD_LOGIN), 2u);
    // The password half of the second request must hold the new text, not the first attempt's.
    EXPECT_EQ(slice(sent(CMD_LOGIN).body, 20, 20), scrambled("secret"));
}

TEST_F(SignInChain, ARefusedLoginNamesTheConfiguredSupportAddress)
{
    // Set before the refusal arrives, because the toast text is put together with this address in
    // it.
    AppConfig::instance().supportEmail = "desk@novaren.example";
    MainMenu& lobby = toLoginForm();
    logIn(lobby, "pilot7", "secret");
    // Result 2 differs from the wrong password's 0: the toast names the support address and the
    // boxes do not come back for another try.
    respond(CMD_LOGIN, 2);
    EXPECT_TRUE(toastShown("로그인 거절 desk@novaren.example로 문의하세요."));
    EXPECT_FALSE(waiting());
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kBoxesAway) << "the boxes stay away";
    EXPECT_FALSE(gameApp().m_bLoggedIn);
    EXPECT_EQ(side->countSent(CMD_CARD_LIST), 0u);
}

TEST_F(SignInChain, AnyOtherLoginResultIsASuccess)
{
    MainMenu& lobby = toLoginForm();
    logIn(lobby, "pilot7", "secret");
    // The refusals tested above are 0 and 2. Here 7 stands for the remaining values and takes the
    // same way as 1, up to asking for the card list.
    respond(CMD_LOGIN, 7, signin::loginBody({}));
    EXPECT_TRUE(gameApp().m_bLoggedIn);
    EXPECT_FALSE(lobby.titleLayer);
    EXPECT_EQ(side->countSent(CMD_CARD_LIST), 1u);
}

// ---- Lost connection ------------------------------------------------------------------------------

TEST_F(SignInChain, ALostConnectionMidChainRetriesTheLoginAndRunsTheChainAgain)
{
    MainMenu& lobby = loggedIn();
    GameApp& app = gameApp();
    respond(CMD_CARD_LIST, 3, signin::cards({101, 102, 103}));
    // A copy, because the sent list is cleared before the two bodies are compared.
    const Bytes firstLogin = sent(CMD_LOGIN).body;

    // Lost while the ship list is asked for.
    side->deliverDisconnect();
    EXPECT_FALSE(app.m_bConnected);
    EXPECT_FALSE(waiting());
    // With the first login's requests gone, the comparison after the retry shows exactly what the
    // second login set off.
    side->sent.clear();
    retry();
    EXPECT_FALSE(lobby.popup->isGenericShown());

    const auto& again = sent(CMD_LOGIN);
    EXPECT_EQ(again.header.cFlag, 1) << "a login already succeeded in this run";
    EXPECT_EQ(again.body, firstLogin) << "the same scrambled credentials";
    respond(CMD_LOGIN, 1, signin::loginBody({}));
    // The chain restarts at the card list, although the cards had arrived before the loss and the
    // ship list was the request still open.
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_LOGIN, CMD_CARD_LIST})) << "the chain starts again";

    // Two cards instead of the earlier three: appending would give 5, replacing gives 2.
    respond(CMD_CARD_LIST, 2, signin::cards({101, 102}));
    EXPECT_EQ(app.m_pCardList->count(), 2u) << "replaced, not appended";
    // The helper begins with the card list, so that answer is delivered once more, again with two
    // cards, before the single ship.
    answerListsAndNotice(2, 1);
    respond(CMD_GIFT_CHECK, 0);
    answerConstantsAndCountdowns(45, 120);
    expectOneMainScreen(lobby);
    EXPECT_EQ(app.m_pShipList->count(), 1u);
}

TEST_F(SignInChain, ALostConnectionOnTheMainScreenRebuildsItOnceWithOneTimer)
{
    MainMenu& lobby = loggedIn();
    answerListsAndNotice();
    respond(CMD_GIFT_CHECK, 0);
    answerConstantsAndCountdowns(45, 120);
    expectOneMainScreen(lobby);
    // Leaves the league screen, so the first round also shows that a reconnect returns from
    // another menu to the league.
    lobby.menuCallBack(lobby.crewButton.get());
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuCrew);

    // The second round starts from a main screen that was itself rebuilt, so leftovers that pile
    // up with each reconnect would show in the counts.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        side->deliverDisconnect();
        // The first retry finds no server; the popup comes back for another.
        side->connectAnswers.push_back(false);
        retry();
        EXPECT_NE(findText("네트워크 에러"), nullptr);
        retry();
        respond(CMD_LOGIN, 1, signin::loginBody({}));
        answerListsAndNotice();
        respond(CMD_GIFT_CHECK, 0);
        // 30 and 200 differ from the first 45 and 120, so the countdowns checked below must come
        // from the last chain.
        answerConstantsAndCountdowns(30, 200);
        expectOneMainScreen(lobby);
    }

    // One timer: a second takes one second off each countdown.
    EXPECT_EQ(lobby.fuelTimer, 200);
    advance(1.0);
    EXPECT_EQ(lobby.fuelTimer, 199);
    EXPECT_EQ(lobby.repairTimer, 29);
    advance(1.0);
    EXPECT_EQ(lobby.fuelTimer, 198);
}

TEST_F(SignInChain, ALostConnectionBeforeTheCaptainExistsReturnsToTheNamingForm)
{
    MainMenu& lobby = toLoginForm();
    logIn(lobby, "pilot7", "secret");
    signin::Account fresh;
    // No captain, so both logins of this test lead to the naming form and not to the loading
    // chain.
    fresh.captainNo = -1;
    respond(CMD_LOGIN, 1, signin::loginBody(fresh));
    advance(0.31);
    typeInto(lobby.idBox.get(), "한바다");
    tapImage("image/common/btn_confirm_off.png");
    respond(CMD_NAME_CHECK, 0);
    // The accepted name has already set the captain number to 0 by now, while the creation itself
    // is still unanswered.
    ASSERT_NE(side->lastSent(CMD_CAPTAIN_CREATE), nullptr);

    side->deliverDisconnect();
    retry();
    respond(CMD_LOGIN, 1, signin::loginBody(fresh));
    // The second login has to put the number back to -1, otherwise the client would go on as if
    // the captain existed.
    EXPECT_EQ(gameApp().m_nCaptainNo, -1);
    advance(0.31);
    EXPECT_NE(findSprite("image/log_in/nickname.png"), nullptr);
    // One box means that the form was rebuilt without the earlier one, or the two login boxes,
    // staying behind.
    EXPECT_EQ(editBoxes().size(), 1u);
    ASSERT_TRUE(lobby.idBox);
    EXPECT_EQ(lobby.idBox->getPosition(), MainMenu::kNameBoxAt);
}
