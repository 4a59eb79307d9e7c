// The sign-in and account-state handlers one message at a time: record counts clamped to what
// arrived, the countdown answers' clamps, the fuel can, the push key and name fields, and the
// dispatcher leaving unknown commands alone.

#include "lobby/SignInFixture.hpp"

#include "model/ShopInfoList.hpp"
#include "net/requests/AccountRequests.hpp"
#include "net/requests/InventoryRequests.hpp"

#include <limits>

namespace {

// Feeds one server answer at a time to the running game through respond() and then reads what it
// changed: the lists and numbers in the app, the labels and timers in the lobby, and the requests
// recorded in side. SetUp launches the game anew for each test, so no state passes between tests.
// Tests about countdowns, fuel or labels must call mainScreen() first, which also empties the
// record of requests, so later counts cover only what the tested answer caused. Bodies are built
// by writing values at fixed byte offsets, and often cut or overfilled to reach the clamps. The
// request tests go the other way: they fill an app value or call a request function and check the
// bytes that went out.
class SignInHandlers : public SignInTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before launch() and gameApp() are used; both pointers are
        // valid only from here on.
        SignInTest::SetUp();
        lobby = &launch();
        app = &gameApp();
    }

    // The main screen with its resource bar, as after the loading chain.
    void mainScreen()
    {
        lobby->startMain();
        frame(0);
        // Opening the main screen sends requests of its own, the status request among them, so
        // they are dropped here. Without this the exact list of sent commands in the status test
        // would not match.
        side->sent.clear();
    }

    // The cards are blank, since the tests that use them look only at the count or at whether the
    // old cards are gone.
    void addCards(int n)
    {
        for (int i = 0; i < n; ++i)
            app->m_pCardList->add(nv::makeRef<CardInfo>());
    }

    // Both pointers only refer to objects the fixture launched; the tests never delete them.
    MainMenu* lobby = nullptr;
    GameApp* app = nullptr;
};

// The extremes stand for amounts and counts that would overflow a plain int sum or product.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

} // namespace

// ---- Lists ----------------------------------------------------------------------------------------

TEST_F(SignInHandlers, CardListWithNoCardsEmptiesTheListAndStillAsksForTheShips)
{
    addCards(4);
    // The dialog is raised first to show that this answer leaves it up: the chain goes on with the
    // ship request, so the wait is not over.
    app->showNetworkDialog();
    respond(CMD_CARD_LIST, 0);
    EXPECT_EQ(app->m_pCardList->count(), 0u);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(sent(CMD_SHIP_LIST).header.nLength, 0);
}

TEST_F(SignInHandlers, RecordCountsAreClampedToTheRecordsThatArrived)
{
    // announced goes into the header, bodyBytes is how much of the body really arrives, and cards
    // is the count the handler must end with.
    struct Case {
        int announced;
        std::size_t bodyBytes;
        std::size_t cards;
    };
    // The expected count is the announced one, not below zero, limited to the whole 140-byte
    // records present. For 5 announced and 350 bytes, 350 / 140 gives 2. With kMax announced,
    // multiplying by 140 would overflow an int, yet the one card must still be read.
    const Case cases[] = {
        {3, 3 * 140, 3},
        {5, 2 * 140 + 70, 2},     // half a record is no card
        {kMax, 140, 1},
        {-4, 3 * 140, 0},
        {2, 5 * 140, 2},           // more records than announced: only those announced
    };
    // All cases run against the same list, so each answer must replace it. If the second one
    // appended, the count would be 5 and not 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced);
        Bytes body = signin::cards({1, 2, 3, 4, 5});
        body.resize(c.bodyBytes);
        respond(CMD_CARD_LIST, c.announced, body);
        ASSERT_EQ(app->m_pCardList->count(), c.cards);
        // Checking every number in order also catches a wrong record stride, which the count alone
        // would not show.
        for (std::size_t i = 0; i < c.cards; ++i)
            EXPECT_EQ(app->m_pCardList->at(i)->nCardNo, static_cast<int>(i) + 1);
    }

    Bytes ships = signin::ships({7, 8, 9});
    // Three ships were announced, but 154 bytes hold two records of 72 and 10 bytes of a third, so
    // only ships 7 and 8 remain.
    ships.resize(2 * 72 + 10);
    respond(CMD_SHIP_LIST, 3, ships);
    ASSERT_EQ(app->m_pShipList->count(), 2u);
    EXPECT_EQ(app->m_pShipList->at(1)->nShipNo, 8);
    // The short list does not stop the loading chain: the notice is asked for next, with an empty
    // body.
    EXPECT_EQ(sent(CMD_NOTICE).header.nLength, 0);
}

TEST_F(SignInHandlers, TheStarterCrewIsFifteenCardsWhateverTheHeaderSays)
{
    std::vector<int> numbers;
    for (int i = 0; i < 20; ++i)
        numbers.push_back(i + 1);
    // Two cards are already in the list, so appending the crew would give 17 cards instead of 15.
    addCards(2);
    // The header says 3 and the body holds 20 cards; neither number decides, the crew size of 15
    // does.
    respond(CMD_STARTER_CARDS, 3, signin::cards(numbers));
    EXPECT_EQ(app->m_pCardList->count(), 15u);
    EXPECT_EQ(app->m_pCardList->at(0)->nCardNo, 1) << "the list was replaced";

    // A short answer gives only the cards that arrived whole, never zero-filled ones.
    Bytes shortBody = signin::cards(numbers);
    // 1430 bytes are ten whole cards and 30 bytes of the eleventh, so ten are kept although the
    // header says 15.
    shortBody.resize(10 * 140 + 30);
    respond(CMD_STARTER_CARDS, 15, shortBody);
    EXPECT_EQ(app->m_pCardList->count(), 10u);
    // One request for each of the two answers: the short one also leads on to the starter ship.
    EXPECT_EQ(side->countSent(CMD_STARTER_SHIP), 2u);
}

TEST_F(SignInHandlers, TheStarterShipIsAppendedToTheShipList)
{
    // With one ship already present, a second entry proves that this answer appends, unlike the
    // starter cards, which replace their list.
    app->m_pShipList->add(nv::makeRef<BattleShipInfo>());
    respond(CMD_STARTER_SHIP, 1, signin::ships({42}));
    ASSERT_EQ(app->m_pShipList->count(), 2u);
    EXPECT_EQ(app->m_pShipList->at(1)->nShipNo, 42);
    EXPECT_TRUE(toastShown("함선 생성 완료"));
    EXPECT_TRUE(lobby->popupLayer2) << "the first popup";

    // Without a whole record no empty ship is made; the first popup still comes.
    lobby->hidePopup2();
    // Forty bytes are less than the 72 of a ship record. The popup was hidden just before, so the
    // last check can pass only on one opened by this answer.
    respond(CMD_STARTER_SHIP, 1, Bytes(40, 0));
    EXPECT_EQ(app->m_pShipList->count(), 2u);
    EXPECT_TRUE(lobby->popupLayer2);
}

// ---- Gifts ----------------------------------------------------------------------------------------

TEST_F(SignInHandlers, GiftAnswersWithoutARecordAskForTheNextGift)
{
    // One card is announced by neither header nor body: the count is 0 and 100 bytes fall short of
    // a 140-byte record.
    respond(CMD_GIFT_CARD, 0, Bytes(100, 0));
    EXPECT_EQ(app->m_pCardList->count(), 0u);
    EXPECT_FALSE(lobby->popupLayer2);
    EXPECT_EQ(side->countSent(CMD_GIFT_CHECK), 1u);
    respond(CMD_GIFT_SHIP, 0);
    EXPECT_EQ(app->m_pShipList->count(), 0u);
    EXPECT_EQ(side->countSent(CMD_GIFT_CHECK), 2u);
    // The dialog stays up because the request for the next gift is still unanswered.
    EXPECT_TRUE(waiting());
}

TEST_F(SignInHandlers, TakingAGiftNamesItsKindAmountAndSecondPrice)
{
    struct Case {
        int itemNo;
        int command;
    };
    // The item number picks the command: 3 goes out as a card and 4 as a ship, while 0, 1 and 5
    // share the general accept command.
    for (const Case& c : {Case{3, CMD_GIFT_CARD}, Case{4, CMD_GIFT_SHIP}, Case{1, CMD_GIFT_ACCEPT},
                          Case{5, CMD_GIFT_ACCEPT}, Case{0, CMD_GIFT_ACCEPT}}) {
        SCOPED_TRACE(c.itemNo);
        auto gift = nv::makeRef<ShopInfoList>(c.itemNo, 250, 9, "이름", "설명");
        request::takeGift(app->outbox(), *gift);
        // The item number travels in the header's nParam. The body is only two integers, the
        // amount 250 at byte 0 and the second price 9 at byte 4.
        const auto& p = sent(c.command);
        EXPECT_EQ(p.header.nParam, c.itemNo);
        EXPECT_EQ(p.header.nLength, 8);
        EXPECT_EQ(signin::getI32(p.body, 0), 250);
        EXPECT_EQ(signin::getI32(p.body, 4), 9);
    }
}

TEST_F(SignInHandlers, TheBattleConstantsAreTheFourFloatsInOrder)
{
    Bytes body(16, 0);
    // These values are exact in binary floating point, so the comparison below can ask for
    // equality without a tolerance.
    const float values[] = {0.25f, -1.5f, 3.75f, 0.0f};
    for (std::size_t i = 0; i < 4; ++i)
        signin::putF32(body, 4 * i, values[i]);
    // A gift left over from the gift steps must be dropped when the main screen opens, which the
    // check for an empty giftItem shows.
    lobby->giftItem = nv::makeRef<ShopInfoList>(1, 1, 1, "", "");
    respond(CMD_GAME_CONSTANTS, 0, body);
    EXPECT_EQ(app->m_fBattleConst, (std::array<float, 4>{0.25f, -1.5f, 3.75f, 0.0f}));
    EXPECT_FALSE(lobby->giftItem);
    EXPECT_TRUE(lobby->mainScreenLayer);
    EXPECT_EQ(side->countSent(CMD_STATUS), 1u);
}

TEST_F(SignInHandlers, ACutConstantsAnswerKeepsTheEarlierConstantsAndStillOpensTheMainScreen)
{
    // The earlier values are copied so that the test need not know the defaults. The four
    // constants are taken together or not at all, even though three of them arrived whole.
    const std::array<float, 4> before = app->m_fBattleConst;
    Bytes body(12, 0);   // the ship HP rate, the last four bytes, did not arrive
    signin::putF32(body, 0, 0.5f);
    respond(CMD_GAME_CONSTANTS, 0, body);
    EXPECT_EQ(app->m_fBattleConst, before);
    EXPECT_TRUE(logContains("battle constants arrived short (12 of 16 bytes)"));
    // The missing constants must not strand the player: the main screen opens just as after a full
    // answer.
    EXPECT_TRUE(lobby->mainScreenLayer);
}

// ---- Countdowns -----------------------------------------------------------------------------------

TEST_F(SignInHandlers, StatusSetsTheRepairCountdownAndAsksForTheFuelTimer)
{
    mainScreen();
    Bytes body(4, 0);
    signin::putI32(body, 0, 33);
    respond(CMD_STATUS, 0, body);
    EXPECT_EQ(lobby->repairTimer, 33);
    EXPECT_EQ(lobby->leagueTimerLabel->getString(), "33");
    EXPECT_FALSE(waiting());
    // The comparison is with the whole list of commands, so any further request sent by this
    // answer would fail it too.
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_FUEL_TIMER}));
}

TEST_F(SignInHandlers, ASecondFuelTimerOnlyUpdatesTheCountdown)
{
    mainScreen();
    Bytes body(4, 0);
    signin::putI32(body, 0, 100);
    respond(CMD_FUEL_TIMER, 0, body);
    EXPECT_TRUE(lobby->productTimerStarted);
    EXPECT_EQ(lobby->fuelTimer, 100);
    // Half a second of the first timer's period has passed when the second answer sets 80. After
    // 0.55 s more the timer is at 1.05 s and has ticked once, giving 79. A timer restarted by the
    // answer would still show 80, and an extra one would have brought the value to 77 instead of
    // 78 at the end.
    advance(0.5);
    signin::putI32(body, 0, 80);
    respond(CMD_FUEL_TIMER, 0, body);
    EXPECT_EQ(lobby->fuelTimer, 80);
    advance(0.55);
    EXPECT_EQ(lobby->fuelTimer, 79) << "the first timer keeps its rhythm; no second one was started";
    advance(1.0);
    EXPECT_EQ(lobby->fuelTimer, 78);
}

TEST_F(SignInHandlers, RepairAnswersAreAddedAndClampedToZeroAndAHundred)
{
    mainScreen();
    app->m_nWeaponHp = {50, 95, 0, 100, 10, 60};
    // The layout is the countdown at byte 0, the applied flag at 4 and six gains from byte 8, one
    // for each entry of m_nWeaponHp.
    Bytes body(32, 0);
    signin::putI32(body, 0, 58);
    signin::putI32(body, 4, 1);
    // Each slot tries one case: 50 + 10 is 60, 95 + 10 stops at 100, 0 - 5 and 10 - 20 stop at 0,
    // and 60 + kMax must reach 100 without wrapping to a negative number.
    const int amounts[] = {10, 10, -5, 1, -20, kMax};
    for (std::size_t i = 0; i < 6; ++i)
        signin::putI32(body, 8 + 4 * i, amounts[i]);
    clearSoundRequests();
    respond(CMD_REPAIR_TICK, 0, body);
    EXPECT_EQ(app->m_nWeaponHp, (std::array<int, 6>{60, 100, 0, 100, 0, 100}));
    EXPECT_EQ(lobby->repairTimer, 58);
    EXPECT_EQ(lobby->leagueTimerLabel->getString(), "58");
    EXPECT_TRUE(soundRequested("sound/heal.m4a"));
    // The damage shown is 100 minus the average HP: the six values add up to 360, the average is
    // 60 and the label reads 40.
    EXPECT_EQ(lobby->damageLabel->getString(), std::to_string(100 - (60 + 100 + 0 + 100 + 0 + 100) / 6));

    // Not applied: nothing changes.
    for (int flag : {0, 2, -1}) {
        // The gains of the first round are still in the body, so slot 0 would rise from 60 to 70
        // if any flag but 1 were taken as applied.
        signin::putI32(body, 0, 5);
        signin::putI32(body, 4, flag);
        clearSoundRequests();
        respond(CMD_REPAIR_TICK, 0, body);
        EXPECT_EQ(lobby->repairTimer, 58) << flag;
        EXPECT_EQ(app->m_nWeaponHp[0], 60) << flag;
        EXPECT_FALSE(soundRequested("sound/heal.m4a")) << flag;
    }
}

TEST_F(SignInHandlers, FuelAnswersAreClampedToTheMaximumAndToZero)
{
    mainScreen();
    struct Case {
        int fuel, max, gained, expected;
    };
    // The sum is held between 0 and the maximum: 48 + 10 becomes 50 and 5 - 10 becomes 0. A stored
    // value of -3 is lifted to 0 even with no gain, and 40 + kMax must not overflow on its way to
    // 50.
    const Case cases[] = {
        {40, 50, 5, 45},
        {48, 50, 10, 50},
        {5, 50, -10, 0},
        {40, 50, kMax, 50},
        {-3, 50, 0, 0},
        {10, 50, kMin, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gained);
        app->m_nFuel = c.fuel;
        app->m_nFuelMax = c.max;
        Bytes body(12, 0);
        signin::putI32(body, 0, 299);
        signin::putI32(body, 4, 1);
        signin::putI32(body, 8, c.gained);
        // Cleared in each round, or the sound of an earlier case would satisfy the check for this
        // one.
        clearSoundRequests();
        respond(CMD_FUEL_TICK, 0, body);
        EXPECT_EQ(app->m_nFuel, c.expected);
        EXPECT_EQ(lobby->fuelTimer, 299);
        EXPECT_TRUE(soundRequested("sound/giftflag.m4a"));
    }
    // The value is assigned directly, so the label is redrawn by hand. It is also the starting
    // point for the answer below, which would make 48 if its gain of 3 were applied.
    app->m_nFuel = 45;
    lobby->reDrawLabelAtlas();
    EXPECT_EQ(lobby->fuelLabel->getString(), "45/50");

    Bytes notApplied(12, 0);
    signin::putI32(notApplied, 0, 5);
    signin::putI32(notApplied, 4, 0);
    signin::putI32(notApplied, 8, 3);
    respond(CMD_FUEL_TICK, 0, notApplied);
    EXPECT_EQ(app->m_nFuel, 45);
    EXPECT_EQ(lobby->fuelTimer, 299);
}

TEST_F(SignInHandlers, AFuelCanRefillsOrReportsTheRefusal)
{
    mainScreen();
    app->m_nFuel = 3;
    app->m_nFuelMax = 50;
    app->m_nFuelCan = 4;
    Bytes body(8, 0);
    signin::putI32(body, 0, 1);
    signin::putI32(body, 4, 50);

    app->showNetworkDialog();
    // The trailing 1 is the refusal flag in the header. The body is the same valid one as in the
    // accepted answer, so this shows that a refused answer's body is ignored.
    respond(CMD_USE_FUEL_CAN, 0, body, 1);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(toastShown("오류가 발생했습니다. 다시 시도해 주세요."));
    EXPECT_EQ(app->m_nFuel, 3);
    EXPECT_EQ(app->m_nFuelCan, 4);

    // One can is used up, 4 - 1 = 3, and the fuel ends at 50, which is both the number in the body
    // and the maximum.
    respond(CMD_USE_FUEL_CAN, 0, body);
    EXPECT_EQ(app->m_nFuelCan, 3);
    EXPECT_EQ(app->m_nFuel, 50);
    EXPECT_EQ(lobby->fuelLabel->getString(), "50/50");
    EXPECT_EQ(lobby->fuelCanLabel->getString(), "3");
    EXPECT_TRUE(toastShown("성공적으로 연료가 회복 되었습니다."));
    EXPECT_TRUE(soundRequested("sound/giftflag.m4a"));
}

TEST_F(SignInHandlers, AFuelCanAnswerIsRefusedOnlyByFlagOne)
{
    mainScreen();
    // Flags 2 and 255 are there to show that the handler compares with 1 and does not treat every
    // nonzero flag as a refusal.
    const struct { uint8_t flag; bool refused; } cases[] = {{0, false}, {1, true}, {2, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flag));
        app->m_nFuel = 3;
        app->m_nFuelMax = 50;
        app->m_nFuelCan = 4;
        Bytes body(8, 0);
        signin::putI32(body, 0, 1);
        signin::putI32(body, 4, 50);
        respond(CMD_USE_FUEL_CAN, 0, body, c.flag);
        EXPECT_EQ(app->m_nFuelCan, c.refused ? 4 : 3);
        EXPECT_EQ(app->m_nFuel, c.refused ? 3 : 50);
    }
}

TEST_F(SignInHandlers, CountdownAnswersLeaveAnotherScreensWaitingDialogUp)
{
    // 81 and 51 answer the lobby's background timer, which shows no waiting dialog: a dialog on
    // screen belongs to another request and stays until that one's answer.
    mainScreen();
    // Both bodies carry the applied flag 1, so the handlers take their full path rather than
    // returning early; the gains are left at zero.
    Bytes repair(32, 0);
    signin::putI32(repair, 0, 60);
    signin::putI32(repair, 4, 1);
    Bytes fuel(12, 0);
    signin::putI32(fuel, 0, 300);
    signin::putI32(fuel, 4, 1);
    const struct { int16_t command; const Bytes* body; } cases[] = {{CMD_REPAIR_TICK, &repair}, {CMD_FUEL_TICK, &fuel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(wire::commandName(c.command));
        app->showNetworkDialog();
        respond(c.command, 0, *c.body);
        EXPECT_TRUE(waiting());
        // The dialog is taken down by hand, so the second command starts from one raised for it
        // alone.
        app->hideNetworkDialog();
    }
}

// ---- Request fields -------------------------------------------------------------------------------

TEST_F(SignInHandlers, APushKeyGoesOutWhenTheServerHasNone)
{
    MainMenu& form = *lobby;
    advance(3.6);
    tapImage("image/story/skip_off.png");
    advance(0.4);
    logIn(form, "pilot7", "secret");
    signin::Account account;
    // This zero in the login answer is what makes the client send its key.
    account.pushKeyKnown = 0;
    respond(CMD_LOGIN, 1, signin::loginBody(account));

    const auto& push = sent(CMD_PUSH_KEY);
    EXPECT_EQ(push.header.nLength, 404);
    ASSERT_EQ(push.body.size(), 404u);
    const Bytes key = wire::utf8ToUtf16le(side->gcmKey);
    // The length counts bytes of the UTF-16 text, not characters, and excludes the zero padding
    // after the key.
    EXPECT_EQ(signin::getI32(push.body, 0), static_cast<int32_t>(key.size()));
    EXPECT_EQ(slice(push.body, 4, key.size()), key);
    EXPECT_EQ(slice(push.body, 4 + key.size(), 400 - key.size()), Bytes(400 - key.size(), 0));
    // The loading chain goes on all the same.
    EXPECT_EQ(side->countSent(CMD_CARD_LIST), 1u);
}

TEST_F(SignInHandlers, ALongPushKeyIsCutToFourHundredBytes)
{
    // 300 letters make 600 bytes in UTF-16. The field takes 400, which is 200 whole letters, and
    // the length must say 400 too, not 600.
    side->gcmKey = std::string(300, 'k');
    request::pushKey(app->outbox());
    const auto& push = sent(CMD_PUSH_KEY);
    ASSERT_EQ(push.body.size(), 404u);
    EXPECT_EQ(signin::getI32(push.body, 0), 400);
    EXPECT_EQ(slice(push.body, 4, 400), wire::utf8ToUtf16le(std::string(200, 'k')));
}

TEST_F(SignInHandlers, TheCaptainNameLosesTrailingBlanksOnly)
{
    // Tabs, newlines and vertical tabs count as blanks at the end, while blanks at the front or
    // inside stay. A name of blanks alone is kept as it is rather than becoming empty.
    const struct { const char* sent; const char* kept; } cases[] = {
        {"한바다", "한바다"},       {"한바다  ", "한바다"},   {"  한바다", "  한바다"},
        {" 한 바다\t", " 한 바다"}, {"바다\n\v", "바다"},     {"   ", "   "},
    };
    for (const auto& c : cases) {
        lobby->loginRequested = true;
        signin::Account account;
        account.captainName = c.sent;
        respond(CMD_LOGIN, 1, signin::loginBody(account));
        EXPECT_EQ(app->m_strCaptainName, c.kept) << '"' << c.sent << '"';
    }
}

TEST_F(SignInHandlers, TheNameFieldHoldsTenUnitsAndCutsTheRest)
{
    // Ten letters fill the 20 bytes exactly, so the field has no room for a terminating zero, and
    // a reader must go by its size.
    request::nameCheck(app->outbox(), "abcdefghij");
    EXPECT_EQ(sent(CMD_NAME_CHECK).body, utf16Field("abcdefghij", 20));
    request::nameCheck(app->outbox(), "abcdefghijklm");
    EXPECT_EQ(sent(CMD_NAME_CHECK).body, utf16Field("abcdefghij", 20));

    app->m_nCaptainNo = 0;
    app->m_strCaptainName = "abcdefghijkl";
    request::captainCreate(app->outbox(), app->m_nCaptainNo, app->m_strCaptainName);
    const auto& create = sent(CMD_CAPTAIN_CREATE);
    // Two integers of four bytes come before the 20-byte name, so the name starts at byte 8 and
    // the body is 28 bytes long.
    EXPECT_EQ(create.body.size(), 28u);
    EXPECT_EQ(slice(create.body, 8, 20), utf16Field("abcdefghij", 20));
}

// ---- Dispatcher -----------------------------------------------------------------------------------

TEST_F(SignInHandlers, UnhandledCommandsChangeNothing)
{
    app->m_nGold = 12;
    app->showNetworkDialog();
    // The body is a complete login answer, so a handler reached by mistake would have real data to
    // apply and would show itself.
    for (int command : {static_cast<int>(CMD_PUSH_KEY), 99, 0, -3}) {
        respond(command, 1, signin::loginBody({}));
        EXPECT_TRUE(waiting()) << command;
        EXPECT_EQ(app->m_nGold, 12) << command;
    }
    EXPECT_TRUE(side->sent.empty());
}

TEST_F(SignInHandlers, ANoticeWithoutItsFlagGoesStraightToTheGifts)
{
    Bytes body(1204, 0);
    // The address sits in the first picture field, after the flag and the first 200-byte link.
    // With the flag at 0 it must not bring up the board.
    signin::putText(body, 204, 200, "https://novaren.example/a.png");
    respond(CMD_NOTICE, 0, body);
    EXPECT_EQ(app->m_nNoticeOn, 0);
    EXPECT_TRUE(waiting());
    EXPECT_EQ(sent(CMD_GIFT_CHECK).header.nLength, 0);
    // A short answer reads as no notice.
    respond(CMD_NOTICE, 0, Bytes(2, 0));
    EXPECT_EQ(side->countSent(CMD_GIFT_CHECK), 2u);
}

TEST_F(SignInHandlers, ANoticeWithItsFlagShowsTheBoardAndClosingItGoesOnToTheGifts)
{
    Bytes body(1204, 0);
    body[0] = 1;   // the flag, little-endian
    signin::putText(body, 4, 200, "https://novaren.example/event");
    respond(CMD_NOTICE, 0, body);
    EXPECT_EQ(app->m_nNoticeOn, 1);
    // The dialog must go so that the board can be used, and the gift request waits until the board
    // is closed.
    EXPECT_FALSE(waiting());
    EXPECT_EQ(side->countSent(CMD_GIFT_CHECK), 0u);

    // No picture addresses: the board is closable at once; the linked tap opens and closes it.
    nv::MenuItem* tap = nullptr;
    // The board's menu item is found by its tag rather than by position, and only the first match
    // is kept.
    runningScene()->visit([&](nv::Node& n, int) {
        if (auto* item = dynamic_cast<nv::MenuItem*>(&n); item && item->getTag() == 1 && !tap)
            tap = item;
        return true;
    });
    ASSERT_NE(tap, nullptr);
    tap->activate();
    EXPECT_EQ(side->openedUrls, (std::vector<std::string>{"https://novaren.example/event"}));
    // Closing the board sends the gift request, so the waiting dialog is up again.
    EXPECT_TRUE(waiting());
    EXPECT_EQ(sent(CMD_GIFT_CHECK).header.nLength, 0);
}
