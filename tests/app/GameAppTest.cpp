// The application object: first-start state, launch, the shared request header, the login
// request, the bridge callbacks, sound, lifecycle and the renderer start.

#include "support/GameAppFixture.hpp"

#include "game/Startup.hpp"
#include "battle/GameMain.hpp"
#include "model/AuctionInfo.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/LeagueInfo.hpp"
#include "model/ShopInfoList.hpp"
#include "net/Dispatcher.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/XOREncrypt.hpp"
#include "net/requests/Outbox.hpp"
#include "ui/GenericP.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "wire/Utf16.hpp"
#include "platform/Notifications.hpp"
#include "platform/SettingsStore.hpp"
#include "platform/SoundEngine.hpp"
#include "ui/PopupLayer.hpp"

#include <cstring>

namespace {

// Adds nothing to GameAppTest; it gives the tests below a suite name of their own.
class GameAppLifecycleTest : public GameAppTest {};

// The bytes a login text should have in the request, worked out here without the application's own
// scrambler. The text is encoded first and scrambled second, so the key index counts encoded
// bytes: "abcd" becomes 8 bytes and uses key bytes 0 to 7.
std::vector<unsigned char> scrambled(const std::string& ascii, const std::array<unsigned char, 320>& key)
{
    auto bytes = wire::utf8ToUtf16le(ascii);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= key[i % key.size()];
    return bytes;
}

} // namespace

// The screen layer never installed its screens: answers still change the session, nothing is
// shown, and there is no lobby to launch.
TEST_F(GameAppLifecycleTest, WithoutScreensAnswersChangeOnlyTheSession)
{
    GameApp& app = makeApp<GameApp>();
    app.m_nFuelCan = 5;
    app.showNetworkDialog();
    EXPECT_FALSE(app.isNetworkDialogShown());

    // Fuel can answer: 2 cans used (bytes 0 to 3), fuel now 90 (bytes 4 to 7).
    side->deliverResponse(CMD_USE_FUEL_CAN, 0, {2, 0, 0, 0, 90, 0, 0, 0});
    // 5 - 2 = 3: the answer carries the cans used, not the cans left, so the result depends on the
    // count held before.
    EXPECT_EQ(app.m_nFuelCan, 3);
    EXPECT_EQ(app.m_nFuel, 90);
    app.showNetworkError();
    EXPECT_EQ(findText("네트워크 에러"), nullptr);

    EXPECT_FALSE(app.applicationDidFinishLaunching());
}

TEST_F(GameAppLifecycleTest, BridgeHostComesFromTheSettings)
{
    // Set before gameApp() is called, because that call builds the application when there is none
    // yet.
    AppConfig::instance().serverHost = "10.1.2.3";
    EXPECT_EQ(gameApp().m_pNetwork->m_strServerHost, "10.1.2.3");
}

TEST_F(GameAppLifecycleTest, FirstStartDefaults)
{
    // Has to be in place before the application is built, which asks for the identifier once and
    // keeps it as the device id and in the header.
    side->identifier = 4711;
    GameApp& app = gameApp();

    EXPECT_EQ(GameApp::shared(), &app);
    EXPECT_EQ(nv::Application::instance(), &app);
    ASSERT_EQ(side->identifierArguments, std::vector<int>{0});
    EXPECT_EQ(app.m_nDeviceId, 4711);

    // The shared header: nId, and zeros everywhere else.
    unsigned char expected[16] = {};
    HVUtil::reverseIntToByte4(expected, 4711, 0);
    EXPECT_EQ(0, std::memcmp(app.m_header, expected, 16));

    EXPECT_EQ(app.m_nMusic, 1);
    EXPECT_EQ(app.m_nSound, 1);
    EXPECT_EQ(app.m_nFirstOption, 1);
    for (int flag : {app.m_nFirstLeague, app.m_nFirstShip, app.m_nFirstCrew, app.m_nFirstRepair,
                     app.m_nFirstTraining, app.m_nFirstRank, app.m_nFirstShop, app.m_nSaveId, app.m_nSavePass})
        EXPECT_EQ(flag, 0);
    EXPECT_TRUE(app.m_strSavedId.empty());
    EXPECT_TRUE(app.m_strSavedPass.empty());

    EXPECT_EQ(app.m_nCaptainNo, -1);
    EXPECT_EQ(app.m_nUserKey, -1);
    EXPECT_EQ(app.m_nCrewMax, 40);
    EXPECT_EQ(app.m_nShipMax, 5);
    EXPECT_FLOAT_EQ(app.m_fBattleConst[0], 0.47f);
    EXPECT_FLOAT_EQ(app.m_fBattleConst[1], 0.04f);
    EXPECT_FLOAT_EQ(app.m_fBattleConst[2], 2.01f);
    EXPECT_FLOAT_EQ(app.m_fBattleConst[3], 0.02f);
    EXPECT_EQ(app.m_nGold, 0);
    EXPECT_EQ(app.m_nLevel, 0);
    EXPECT_FALSE(app.m_bConnected);
    EXPECT_FALSE(app.m_bLoggedIn);
    EXPECT_EQ(app.m_pMainMenu.get(), nullptr);
    EXPECT_EQ(app.m_pGameMain.get(), nullptr);
    EXPECT_FALSE(app.isNetworkDialogShown());

    for (unsigned char b : app.m_szLoginId)
        EXPECT_EQ(b, 0);
    for (unsigned char b : app.m_szLoginPw)
        EXPECT_EQ(b, 0);
    // ASSERT rather than EXPECT, because the lines below dereference these lists and would crash
    // on a null one.
    ASSERT_TRUE(app.m_pCardList && app.m_pShipList && app.m_pViewList && app.m_pLeagueRankList &&
                app.m_pDrawCardList && app.m_pDrawShipList && app.m_pAuctionList && app.m_pAuctionCardList &&
                app.m_pShopList);
    EXPECT_TRUE(app.m_pCardList->empty());
    EXPECT_TRUE(app.m_pShipList->empty());
    EXPECT_TRUE(app.m_pShopList->empty());
    ASSERT_TRUE(app.m_pXOR);
    EXPECT_TRUE(app.m_pXOR->hasKeyTable());
}

TEST_F(GameAppLifecycleTest, DestroyedAppIsGoneAndARebuiltOneStartsFresh)
{
    launch();   // with a lobby, a status answer would ask for the fuel timer and a loss show a popup
    GameApp& first = gameApp();
    // Both values differ from the first-start defaults, so the checks on the second application
    // would notice anything carried over.
    first.m_nGold = 500;
    first.m_bLoggedIn = true;
    // Drops what was sent up to here, so that the emptiness check below concerns only the time
    // after destruction.
    side->sent.clear();
    destroyGameApp();
    EXPECT_EQ(GameApp::shared(), nullptr);
    // The bridge's callbacks went with it: a late packet or disconnect reaches nobody.
    clearLog();
    side->deliverResponse(CMD_STATUS, 0);
    side->deliverDisconnect();
    // Runs one frame, so that a reaction put off until the next frame would be caught by the
    // checks too.
    frame(0);
    EXPECT_FALSE(logContains("ReadCB: CMD_STATUS")) << "no dispatcher ran";
    EXPECT_TRUE(side->sent.empty()) << "no handler answered";
    EXPECT_EQ(findText("네트워크 에러"), nullptr) << "no disconnect handler ran";

    GameApp& second = gameApp();
    EXPECT_EQ(GameApp::shared(), &second);
    EXPECT_EQ(second.m_nGold, 0);
    EXPECT_FALSE(second.m_bLoggedIn);
}

TEST_F(GameAppLifecycleTest, LaunchSetsTheScreenAndRunsTheLobby)
{
    // Differs from the 800 x 480 design size in both directions, so the two logged sizes show
    // which was read before the design size was set and which after.
    director().setFrameSize({1280, 720});
    nv::SettingsStore::instance().setIntegerForKey("skipinfo", 0);
    MainMenu& lobby = launch();

    auto& d = director();
    EXPECT_EQ(d.getDesignResolutionSize().width, 800);
    EXPECT_EQ(d.getDesignResolutionSize().height, 480);
    EXPECT_EQ(d.getResolutionPolicy(), nv::ResolutionPolicy::ExactFit);
    EXPECT_FALSE(d.isDisplayStats());
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(logContains("winSize1 X : 1280.000000 // Y : 720.000000"));
    EXPECT_TRUE(logContains("winSize2 X : 800.000000 // Y : 480.000000"));

    EXPECT_EQ(gameApp().m_pMainMenu.get(), &lobby);
    EXPECT_EQ(lobby.app, &gameApp());
    // The lobby loaded the configuration group on its way in.
    EXPECT_EQ(gameApp().m_nSkipInfo, 0);
    EXPECT_TRUE(lobby.isTouchEnabled());
    EXPECT_TRUE(lobby.isKeypadEnabled());
}

TEST_F(GameAppLifecycleTest, SendRequestWritesOnlyLengthCommandAndParam)
{
    GameApp& app = gameApp();
    // Byte 10 is the version position of the header. An ordinary send must pass it on untouched,
    // and 0x5A is a value that cannot be mistaken for a cleared byte.
    app.m_header[10] = 0x5A;   // something an earlier request left behind
    wire::BodyWriter body(8);
    body.i32(0, 3);
    body.i32(4, 250);
    ASSERT_TRUE(app.outbox().send(CMD_GIFT_ACCEPT, body, 7));
    // Sent second and without body or parameter, so its header shows what the gift request left in
    // the shared one.
    ASSERT_TRUE(app.outbox().send(CMD_STATUS));

    // The count must hold before the two entries are indexed.
    ASSERT_EQ(side->sent.size(), 2u);
    const auto& gift = side->sent[0];
    EXPECT_EQ(gift.header.nLength, 8);
    EXPECT_EQ(gift.header.nCommand, CMD_GIFT_ACCEPT);
    EXPECT_EQ(gift.header.nParam, 7);
    EXPECT_EQ(gift.headerBytes[10], 0x5A);
    EXPECT_EQ(gift.body, body.bytes());

    const auto& status = side->sent[1];
    EXPECT_EQ(status.header.nLength, 0);
    EXPECT_EQ(status.header.nCommand, CMD_STATUS);
    EXPECT_EQ(status.header.nParam, 7) << "nParam keeps what the previous request left";
    EXPECT_EQ(status.header.nId, side->identifier);
    EXPECT_TRUE(status.bodyWasNull);
    EXPECT_EQ(status.bodyLength, 0);
}

TEST_F(GameAppLifecycleTest, LoginRequestAndTheSharedHeaderAfterIt)
{
    GameApp& app = gameApp();
    // The application keeps the id already scrambled and startLogin copies it as it is. Four
    // characters make 8 bytes, so bytes 8 to 39 of the id field must stay zero.
    auto id = scrambled("abcd", keyBytes);
    std::copy(id.begin(), id.end(), app.m_szLoginId);
    // Fills header bytes 12 to 15 with FF FF FF 7F, so the checks after the login can tell which
    // of them it overwrote. The request itself is of no interest and is cleared from the record
    // next.
    app.outbox().sendBytes(CMD_GIFT_ACCEPT, nullptr, 0, 0x7FFFFFFF);   // nParam bytes all set
    side->sent.clear();

    app.startLogin();
    ASSERT_EQ(side->sent.size(), 1u);
    const auto& login = side->sent[0];
    EXPECT_EQ(login.headerLength, 16);
    EXPECT_EQ(login.header.nId, side->identifier);
    // The body has the id at byte 0, the phone number from byte 40 and the model from byte 140 up
    // to byte 180.
    EXPECT_EQ(login.header.nLength, 180);
    EXPECT_EQ(login.header.nCommand, CMD_LOGIN);
    EXPECT_EQ(login.header.cVersion, 11);
    // Nobody has logged in yet in this session; a login after a lost session carries 1 here, as
    // the connection test below shows.
    EXPECT_EQ(login.header.cFlag, 0);
    EXPECT_EQ(login.header.nParam, 1);
    ASSERT_EQ(login.body.size(), 180u);
    EXPECT_TRUE(std::equal(id.begin(), id.end(), login.body.begin()));
    for (std::size_t i = id.size(); i < 40; ++i)
        EXPECT_EQ(login.body[i], 0) << "byte " << i;
    // This text is scrambled on its own: its key index starts again at 0, not at 40, its place in
    // the body. The model after it goes out as plain UTF-16LE.
    auto udid = scrambled(side->phoneNum, keyBytes);
    EXPECT_TRUE(std::equal(udid.begin(), udid.end(), login.body.begin() + 40));
    auto model = wire::utf8ToUtf16le(side->model);
    EXPECT_TRUE(std::equal(model.begin(), model.end(), login.body.begin() + 140));
    EXPECT_EQ(login.body[140 + model.size()], 0);

    // The value 11 went into the shared header at the version position: a later request that
    // writes only length and command carries version 11, flag 0 and the low half of nParam cleared.
    app.outbox().send(CMD_STATUS);
    // Bytes 10 to 13 read 11, 0, 0, 0, and bytes 14 and 15 still hold FF 7F from the 0x7FFFFFFF
    // sent before. The login's own nParam of 1 therefore does not stay in the shared header.
    const auto& status = side->sent.back();
    EXPECT_EQ(status.headerBytes[10], 11);
    EXPECT_EQ(status.headerBytes[11], 0);
    EXPECT_EQ(status.headerBytes[12], 0);
    EXPECT_EQ(status.headerBytes[13], 0);
    EXPECT_EQ(status.headerBytes[14], 0xFF);
    EXPECT_EQ(status.headerBytes[15], 0x7F);
}

TEST_F(GameAppLifecycleTest, ConnectionResultsAndLossEndInLoginOrTheErrorPopup)
{
    MainMenu& lobby = launch();
    GameApp& app = gameApp();
    // Refuses the first attempt only. With the list used up, the retry gets the default answer,
    // which is success.
    side->connectAnswers = {false};
    app.m_pNetwork->connect();
    EXPECT_FALSE(app.m_bConnected);
    EXPECT_EQ(side->countSent(CMD_LOGIN), 0u);
    // Title and message of the error popup: "network error" and "please check the network status".
    EXPECT_NE(findText("네트워크 에러"), nullptr);
    EXPECT_NE(findText("네트워크 상태를 확인해 주세요."), nullptr);

    // Retry: the popup closes first and the connection logs in.
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_TRUE(app.m_bConnected);
    // The login follows from the connection itself; the test does nothing after the tap to send
    // it.
    EXPECT_EQ(side->countSent(CMD_LOGIN), 1u);
    EXPECT_EQ(side->lastSent(CMD_LOGIN)->header.cFlag, 0);
    EXPECT_FALSE(lobby.popup->isGenericShown());

    // A loss after a successful login: the retry logs in again with flag 1.
    app.m_bLoggedIn = true;
    // Puts the waiting dialog up so that the loss has one to take down.
    app.showNetworkDialog();
    side->deliverDisconnect(0);
    EXPECT_FALSE(app.m_bConnected);
    EXPECT_FALSE(app.isNetworkDialogShown()) << "the waiting dialog gives way to the error popup";
    ASSERT_NE(findText("네트워크 에러"), nullptr);
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    // The count runs over the whole test: one login from the first retry and one from this.
    EXPECT_EQ(side->countSent(CMD_LOGIN), 2u);
    EXPECT_EQ(side->lastSent(CMD_LOGIN)->header.cFlag, 1);
}

// The popup is the player's only way to retry here, so a failed attempt must leave one on screen
// whose button works again.
TEST_F(GameAppLifecycleTest, AFailedRetryLeavesTheErrorPopupForTheNextTry)
{
    launch();
    side->deliverDisconnect(1);
    // Unlike the one-shot list in the test above, this refuses every attempt until it is switched
    // back.
    side->defaultConnectAnswer = false;
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    // One attempt, made by the tap: neither the launch nor the loss connects by itself, and a
    // failed retry does not repeat on its own.
    EXPECT_EQ(side->connects.size(), 1u);
    EXPECT_NE(findText("네트워크 에러"), nullptr);
    side->defaultConnectAnswer = true;
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(side->countSent(CMD_LOGIN), 1u);
    EXPECT_EQ(findText("네트워크 에러"), nullptr);
}

TEST_F(GameAppLifecycleTest, DispatcherRunsTheCommandsHandlerAndIgnoresUnknownCommands)
{
    launch();
    GameApp& app = gameApp();
    // Records each call of the handler. The checks inside it run only if it is called, so the size
    // of this list is what proves that it was, and only once.
    std::vector<std::pair<int, int32_t>> seen;
    app.handlers().add(CMD_FUEL_TIMER, [&](GameApp& a, const ReceivedPacket& p) {
        a.hideNetworkDialog();
        auto body = p.bodyReader();
        seen.emplace_back(p.command, body.i32(0));
        // The answer below has 4 bytes, so this read at byte 4 goes past the end; it is the read
        // that marks the reader short, which is why wasShort() is asked afterwards.
        EXPECT_EQ(body.i32(4), 0) << "past what arrived reads as zero";
        EXPECT_TRUE(body.wasShort());
    });

    // The dialog serves as a witness: the handler above hides it, so while it stays up that
    // handler has not run.
    app.showNetworkDialog();
    const int goldBefore = app.m_nGold;
    side->deliverResponse(9999, 5);            // no handler: nothing happens
    side->deliverResponse(CMD_PUSH_KEY, 0);    // no response is expected for this one either
    EXPECT_TRUE(app.isNetworkDialogShown());
    EXPECT_EQ(app.m_nGold, goldBefore);
    EXPECT_TRUE(logContains("no handler for command 9999"));

    // Only the first value is sent; the handler's second read depends on this body being no longer
    // than 4 bytes.
    wire::BodyWriter body(4);
    body.i32(0, 288);
    side->deliverResponse(CMD_FUEL_TIMER, 0, body.bytes());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<int, int32_t>{CMD_FUEL_TIMER, 288}));
    EXPECT_FALSE(app.isNetworkDialogShown());
}

TEST_F(GameAppLifecycleTest, CloseNoticeShowsTheWaitingDialogAndAsksForGifts)
{
    launch();
    gameApp().closeNoticeCB();
    EXPECT_TRUE(gameApp().isNetworkDialogShown());
    const auto* gift = side->lastSent(CMD_GIFT_CHECK);
    // lastSent gives null when no such request went out, so this must stop the test before the
    // header is read.
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->header.nLength, 0);
    EXPECT_TRUE(gift->bodyWasNull);
}

// Works on the list of requests the sound engine received, which keeps growing until
// clearRequests() empties it.
TEST_F(GameAppLifecycleTest, MusicSwitchDecidesWhatStartsButNotWhatStops)
{
    GameApp& app = gameApp();
    auto& sound = nv::SoundEngine::instance();
    // Music is on without any setup, since a first start leaves m_nMusic at 1.
    app.Sound_Bgm_Start("sound/bgm_title.mp3");
    EXPECT_EQ(sound.backgroundMusic(), "sound/bgm_title.mp3");
    EXPECT_TRUE(sound.isBackgroundMusicPlaying());

    app.setM_nMusic(0);
    EXPECT_EQ(app.getM_nMusic(), 0);
    sound.clearRequests();
    // With the switch off, a start still ends the title music but begins nothing, so the engine
    // gets one "music stop" and no play request.
    app.Sound_Bgm_Start("sound/bgm_main.mp3");
    EXPECT_FALSE(sound.isBackgroundMusicPlaying());
    EXPECT_TRUE(sound.backgroundMusic().empty());
    EXPECT_EQ(sound.requests(), std::vector<std::string>{"music stop"});

    app.setM_nSound(0);
    // Dropped without a trace in the request list, as the sound switch is off; only the effect
    // after the switch goes back on is recorded.
    app.Sound_Effect_Start("sound/button.m4a");
    app.setM_nSound(1);
    app.Sound_Effect_Start("sound/heal.m4a");
    // The "music stop" is the one from the refused start above, as the list was not cleared in
    // between.
    EXPECT_EQ(sound.requests(), (std::vector<std::string>{"music stop", "effect sound/heal.m4a"}));

    app.setM_nMusic(1);
    app.Sound_Bgm_Start("sound/bgm_main.mp3");
    // The music is really playing at this point, so an empty name afterwards comes from the stop
    // and not from a refused start.
    app.Sound_Bgm_Stop();
    app.Sound_Effect_Stop();
    EXPECT_TRUE(sound.backgroundMusic().empty());
}

TEST_F(GameAppLifecycleTest, BackgroundPausesAndForegroundResumes)
{
    GameApp& app = gameApp();
    auto& sound = nv::SoundEngine::instance();
    // Something has to play first, or pausing and resuming the music would have nothing to show.
    app.Sound_Bgm_Start("sound/bgm_main.mp3");
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director().isAnimating());
    EXPECT_TRUE(sound.isBackgroundMusicPaused());
    EXPECT_TRUE(sound.effectsPaused());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director().isAnimating());
    EXPECT_TRUE(sound.isBackgroundMusicPlaying());
    EXPECT_FALSE(sound.effectsPaused());

    // With music switched off the sound engine is left alone.
    app.setM_nMusic(0);
    // Removes the start, pause and resume of the first round, so the list can prove that the
    // second round asks for nothing.
    sound.clearRequests();
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(sound.requests().empty());
    // The drawing stops and resumes whatever the music switch says; only the sound part depends on
    // it.
    EXPECT_TRUE(director().isAnimating());
}

TEST_F(GameAppLifecycleTest, ASecondRendererStartKeepsTheSameApplicationAndSession)
{
    int notices = 0;
    // Registered before the first start, so that a notice sent too early would be counted.
    nv::Notifications::instance().addObserver(nv::kComeToForegroundNotice, [&] { ++notices; });
    // Goes through the real start functions instead of the fixture's gameApp(), because the
    // restart rule lives there.
    novarenStartApplication(1024, 600);
    EXPECT_EQ(notices, 0) << "the first start is no return to the foreground";
    GameApp* first = novarenStartedApplication();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GameApp::shared(), first);
    EXPECT_EQ(director().getFrameSize().width, 1024);
    // A frame has to run before the running scene can be looked at.
    novarenStepFrame(0);
    ASSERT_NE(MainMenu::fromScene(runningScene()), nullptr);
    // Marks the session. A restart that built a new application would bring back gold 0 and not
    // logged in.
    first->m_nGold = 1234;
    first->m_bLoggedIn = true;

    novarenStartApplication(1024, 600);
    EXPECT_EQ(notices, 1) << "the come-to-foreground notice goes out once per restart";
    EXPECT_EQ(novarenStartedApplication(), first);
    EXPECT_EQ(GameApp::shared(), first);
    EXPECT_EQ(first->m_nGold, 1234);
    EXPECT_TRUE(first->m_bLoggedIn);
    novarenStepFrame(1.0 / 60);
    // The application's lobby pointer must lead to the lobby now on screen after the restart, not
    // to a scene that was replaced.
    EXPECT_EQ(first->m_pMainMenu.get(), MainMenu::fromScene(runningScene()));

    // The start functions made this application, so their shutdown ends it, and shared() must be
    // null afterwards.
    novarenShutdownApplication();
    EXPECT_EQ(GameApp::shared(), nullptr);
}
