// The lobby scene: initialisation, the main screen and its rebuild, the menu switch, the
// one-second timer, the resource bar caps, the shared overlays and the back-key exit dialog.

#include "LobbyItemsFixture.hpp"

#include "model/CardInfo.hpp"
#include "wire/Commands.hpp"
#include "ui/GenericP.hpp"
#include "ui/PopupLayer.hpp"

namespace {

// These tests run the whole lobby on the harness: launch creates it, startMain builds the main
// screen, and a frame lets the queued action open the league screen. From there they tap buttons
// by image path, press the back key or advance the clock, and then read the lobby's fields, the
// nodes on screen and the packets recorded in side->sent. Session values live in gameApp() and are
// shared with the lobby, which copies them to its labels when told to redraw. Frames matter
// throughout, since a scene change or a queued action shows its result only after one has run.
class MainMenuTest : public LobbyItemsTest {
protected:
    // The lobby with its main screen built and the league screen opened (as after response 48).
    MainMenu& mainScreen()
    {
        MainMenu& lobby = launch();
        lobby.startMain();
        frame(0);   // the league button's action runs
        return lobby;
    }
};

// The order is part of the tests: the image at index i belongs to the button with tag i + 1. Index
// 2 is crew, 3 repair, 5 ranking and 6 shop.
const char* const kButtonImages[] = {
    "image/ranking_battle_main/btn_league_off.png",   "image/ranking_battle_main/btn_battleship_off.png",
    "image/ranking_battle_main/btn_crew_off.png",     "image/ranking_battle_main/btn_repair_off.png",
    "image/ranking_battle_main/btn_training_off.png", "image/ranking_battle_main/btn_ranking_off.png",
    "image/ranking_battle_main/btn_shop_off.png",     "image/ranking_battle_main/btn_auction_off.png",
};

} // namespace

TEST_F(MainMenuTest, InitialisationStartsTheTitlePhase)
{
    MainMenu& lobby = launch();
    // -1 means that no menu is open yet; it stays so until the league screen opens after
    // startMain.
    EXPECT_EQ(lobby.currentMenu, -1);
    EXPECT_EQ(lobby.listKind, 1);
    EXPECT_EQ(lobby.repairTimer, 60);
    EXPECT_EQ(lobby.fuelTimer, 300);
    EXPECT_EQ(lobby.selectedRow, 0);
    EXPECT_FALSE(lobby.loginRequested);
    EXPECT_FALSE(lobby.productTimerStarted);
    EXPECT_FALSE(lobby.shopToFuelCans);
    EXPECT_FALSE(lobby.popupLayer2);
    EXPECT_FALSE(lobby.exitDialogLayer);
    EXPECT_FALSE(lobby.giftItem);
    // The popup helper exists from initialisation on and points back to its lobby, while the
    // layers checked above are created on demand.
    ASSERT_TRUE(lobby.popup);
    EXPECT_EQ(lobby.popup->parent.get(), &lobby);
    EXPECT_FLOAT_EQ(lobby.winSize.width, 800);
    EXPECT_FLOAT_EQ(lobby.winSize.height, 480);
    EXPECT_NE(findSprite("image/tarnex.png"), nullptr);
    EXPECT_EQ(nv::SoundEngine::instance().backgroundMusic(), "sound/bgm_title.mp3");
    EXPECT_TRUE(director().getKeypadDispatcher().isRegistered(&lobby));
    // The lobby declines a touch even in the middle of its 800 by 480 area.
    EXPECT_FALSE(lobby.onTouchBegan(nv::Touch(0, {400, 240})));
}

TEST_F(MainMenuTest, MainScreenIsBuiltAndTheLeagueScreenOpensAtTheNextFrame)
{
    MainMenu& lobby = launch();
    // The login background is added by hand under the tag that startMain looks for, so its removal
    // can be checked without going through the login.
    lobby.addChild(nv::Sprite::create("image/log_in/bg_login.jpg"), 1, MainMenu::kLoginBackgroundTag);
    lobby.startMain();

    EXPECT_EQ(lobby.getChildByTag(MainMenu::kLoginBackgroundTag), nullptr);
    EXPECT_NE(findSprite("image/ranking_battle_main/bar_top.png"), nullptr);
    EXPECT_NE(findSprite("image/ranking_battle_main/bar_bottom.png"), nullptr);
    EXPECT_NE(findMenuItem("image/ranking_battle_main/bar_oil.png"), nullptr);
    for (int tag = 1; tag <= 8; ++tag) {
        auto* item = dynamic_cast<nv::MenuItemImage*>(findMenuItem(kButtonImages[tag - 1]));
        ASSERT_NE(item, nullptr) << tag;
        EXPECT_EQ(item->getTag(), tag);
    }
    ASSERT_NE(findMenuItem("image/ranking_battle_main/btn_option_off.png"), nullptr);
    EXPECT_EQ(findMenuItem("image/ranking_battle_main/btn_option_off.png")->getTag(), 9);
    ASSERT_TRUE(lobby.fuelTimerLabel);
    // The label starts at 00:00 although the counter stands at 300; the one-second timer writes
    // the remaining time once it runs.
    EXPECT_EQ(lobby.fuelTimerLabel->getString(), "00:00");
    EXPECT_EQ(lobby.leagueTimerLabel->getString(), "60");
    EXPECT_EQ(lobby.damageLabel->getString(), "100");
    EXPECT_EQ(nv::SoundEngine::instance().backgroundMusic(), "sound/bgm_main.mp3");

    // Command 80 goes out at once, without the waiting dialog.
    const auto* status = side->lastSent(CMD_STATUS);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->header.nLength, 0);
    EXPECT_FALSE(gameApp().isNetworkDialogShown());

    // startMain returns before the league screen is open. Code that needs menuLayer or currentMenu
    // right after it has to wait a frame.
    EXPECT_EQ(lobby.currentMenu, -1);
    frame(0);
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    EXPECT_TRUE(lobby.leagueButton->isSelected());
    EXPECT_TRUE(lobby.menuLayer);
    // The league screen shows its timer and the damage label. The repair timer label exists as
    // well but stays hidden until the repair menu is chosen.
    EXPECT_TRUE(lobby.leagueTimerLabel->isVisible());
    EXPECT_TRUE(lobby.damageLabel->isVisible());
    EXPECT_FALSE(lobby.repairTimerLabel->isVisible());
}

TEST_F(MainMenuTest, ARepeatedStartMainRebuildsInsteadOfStacking)
{
    // After a reconnection the loading chain runs again and ends in startMain a second time.
    MainMenu& lobby = mainScreen();
    // The timer is started before and after the rebuild, as two passes of the loading chain would
    // do. If both starts scheduled a callback, the counters below would drop by two a second.
    lobby.startProductTimer();
    lobby.startMain();
    lobby.startProductTimer();
    frame(0);

    for (const char* image : kButtonImages)
        EXPECT_EQ(countItems(image), 1u) << image;
    EXPECT_EQ(findAll([](nv::Node& n) {
                  auto* s = dynamic_cast<nv::Sprite*>(&n);
                  return s && s->getTexturePath() == "image/ranking_battle_main/bar_top.png";
              }, true).size(), 1u);
    std::size_t lobbyLabels = 0;
    // Only direct children of the lobby are counted; the resource bar's labels sit deeper in the
    // tree and do not enter the number.
    for (const auto& child : lobby.getChildren())
        if (dynamic_cast<nv::LabelAtlas*>(child.get()))
            ++lobbyLabels;
    EXPECT_EQ(lobbyLabels, 3u) << "the league and repair timer labels and the damage label, once each";
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);

    // One timer: a second later each countdown went down by one.
    advance(1.0);
    // 300 becomes 299 after one second and 298 after two. The rebuild does not set the counters
    // back either, as no time passed before it.
    EXPECT_EQ(lobby.fuelTimer, 299);
    EXPECT_EQ(lobby.repairTimer, 59);
    advance(1.0);
    EXPECT_EQ(lobby.fuelTimer, 298);
}

TEST_F(MainMenuTest, ResourceBarCaps)
{
    struct Case {
        const char* what;
        std::function<void(GameApp&)> set;
        // A pointer to member lets the table be written before a lobby exists; lobby.*c.label
        // picks the label once there is one.
        nv::WeakRef<nv::LabelAtlas> MainMenu::*label;
        std::string shown;
    };
    const Case cases[] = {
        {"fuel above max", [](GameApp& a) { a.m_nFuel = 152; a.m_nFuelMax = 150; }, &MainMenu::fuelLabel, "150/150"},
        {"fuel at max", [](GameApp& a) { a.m_nFuel = 150; a.m_nFuelMax = 150; }, &MainMenu::fuelLabel, "150/150"},
        {"fuel below max", [](GameApp& a) { a.m_nFuel = 149; a.m_nFuelMax = 150; }, &MainMenu::fuelLabel, "149/150"},
        {"100 cans", [](GameApp& a) { a.m_nFuelCan = 100; }, &MainMenu::fuelCanLabel, "99"},
        {"99 cans", [](GameApp& a) { a.m_nFuelCan = 99; }, &MainMenu::fuelCanLabel, "99"},
        {"level 100", [](GameApp& a) { a.m_nLevel = 100; }, &MainMenu::levelLabel, "100"},
        {"level 140", [](GameApp& a) { a.m_nLevel = 140; }, &MainMenu::levelLabel, "100"},
        {"level 99", [](GameApp& a) { a.m_nLevel = 99; }, &MainMenu::levelLabel, "99"},
        {"VIP 7", [](GameApp& a) { a.m_nVipLevel = 7; }, &MainMenu::vipLevelLabel, "6"},
        {"VIP 5", [](GameApp& a) { a.m_nVipLevel = 5; }, &MainMenu::vipLevelLabel, "5"},
        {"gold 99999999", [](GameApp& a) { a.m_nGold = 99999999; }, &MainMenu::goldLabel, "99999999"},
        {"gold 123456789", [](GameApp& a) { a.m_nGold = 123456789; }, &MainMenu::goldLabel, "99999999"},
        {"gold 99999998", [](GameApp& a) { a.m_nGold = 99999998; }, &MainMenu::goldLabel, "99999998"},
        {"minerals", [](GameApp& a) { a.m_nMineral = 100000000; }, &MainMenu::mineralLabel, "99999999"},
        {"cost", [](GameApp& a) { a.m_nCrewCostMax = 30; }, &MainMenu::costLabel, "0/30"},
        {"crew", [](GameApp& a) { a.m_nCrewMax = 45; }, &MainMenu::crewCountLabel, "0/45"},
    };
    MainMenu& lobby = mainScreen();
    for (const auto& c : cases) {
        // Fuel and its maximum go back to 0 before each case. The other values carry over from
        // earlier cases, which does no harm because each case reads a single label.
        gameApp().m_nFuel = gameApp().m_nFuelMax = 0;
        c.set(gameApp());
        // Both values are read after the case has set them, so a redraw that wrote the capped
        // number back to the session, such as 150 over 152, would be noticed.
        const int fuel = gameApp().m_nFuel, level = gameApp().m_nLevel;
        lobby.reDrawLabelAtlas();
        ASSERT_TRUE(lobby.*c.label) << c.what;
        EXPECT_EQ((lobby.*c.label)->getString(), c.shown) << c.what;
        EXPECT_EQ(gameApp().m_nFuel, fuel) << "only the display is capped";
        EXPECT_EQ(gameApp().m_nLevel, level);
    }
}

TEST_F(MainMenuTest, CrewCostCountsPlacedCardsOnly)
{
    MainMenu& lobby = mainScreen();
    GameApp& app = gameApp();
    // Basic abilities of distinct cost bands: 1001 costs 33, 251 costs 6, 60 costs 2, 2201 costs
    // 125, 10 costs 1. Placed: the cards of formation 1, 3 and 2, so 6 + 2 + 1.
    const struct { int formation, basic; } cards[] = {{0, 1001}, {1, 251}, {3, 60}, {-1, 2201}, {2, 10}};
    for (const auto& c : cards) {
        auto card = nv::makeRef<CardInfo>();
        card->nFormation = c.formation;
        // Class and level are the same for all five cards, so the costs differ by the basic
        // ability alone.
        card->nClass = 2;
        card->nLevel = 10;
        card->nStat[0] = c.basic;
        app.m_pCardList->add(card);
    }
    const int expected = 9;
    app.m_nCrewCostMax = 90;
    lobby.reDrawLabelAtlas();
    EXPECT_EQ(lobby.getMyCrewCost(), expected);
    // The redraw also stores the sum in the session, so m_nCrewCost is current after
    // reDrawLabelAtlas.
    EXPECT_EQ(app.m_nCrewCost, expected);
    EXPECT_EQ(lobby.costLabel->getString(), std::to_string(expected) + "/90");
    // The crew count takes in all five cards, placed or not, unlike the cost beside it.
    EXPECT_EQ(lobby.crewCountLabel->getString(), "5/40");
}

TEST_F(MainMenuTest, ExperienceBarAndDamageLabel)
{
    MainMenu& lobby = mainScreen();
    GameApp& app = gameApp();
    // Level 1 needs no experience by the table: the bar stays empty instead of dividing by 0.
    app.m_nLevel = 1;
    app.m_nExp = 5;
    ASSERT_EQ(app.getAccountEXP(), 0);
    lobby.drawExpBar();
    // The bar's scale is read half a second after drawExpBar, not straight after the call.
    advance(0.5);
    EXPECT_FLOAT_EQ(lobby.xpBar->getScaleX(), 0.0f);

    app.m_nLevel = 5;
    const int need = app.getAccountEXP();
    ASSERT_GT(need, 0);
    // The halving is an integer division, so the expected ratio below repeats it: a need of 7
    // would give 3 / 7, not 0.5.
    app.m_nExp = need / 2;
    lobby.drawExpBar();
    advance(0.5);
    EXPECT_NEAR(lobby.xpBar->getScaleX(), static_cast<float>(need / 2) / static_cast<float>(need), 1e-4);
    // Three times the needed experience must still end at a scale of 1, or the bar would grow past
    // its frame.
    app.m_nExp = need * 3;
    lobby.drawExpBar();
    advance(0.5);
    EXPECT_FLOAT_EQ(lobby.xpBar->getScaleX(), 1.0f);

    // Six weapons with 100 points each make 600. Here 6 are missing, which is 1 percent; with all
    // at 0 the label reaches 100.
    app.m_nWeaponHp = {100, 100, 100, 100, 100, 94};
    lobby.setWeaponDamage();
    EXPECT_EQ(lobby.damageLabel->getString(), "1");
    app.m_nWeaponHp = {0, 0, 0, 0, 0, 0};
    lobby.setWeaponDamage();
    EXPECT_EQ(lobby.damageLabel->getString(), "100");
}

TEST_F(MainMenuTest, OneSecondTimerSendsTheTicksAtZero)
{
    MainMenu& lobby = mainScreen();
    // The two counters start apart, so one send is due at the first second while the other counter
    // is still running.
    lobby.fuelTimer = 0;
    lobby.repairTimer = 2;
    // Building the main screen has already sent requests, so the record is emptied before the
    // ticks are counted.
    side->sent.clear();
    lobby.startProductTimer();
    EXPECT_TRUE(lobby.productTimerStarted);

    advance(1.0);
    // The counter stays at 0 while it waits for an answer and does not go negative.
    EXPECT_EQ(lobby.fuelTimer, 0);
    EXPECT_EQ(lobby.fuelTimerLabel->getString(), "00:00");
    EXPECT_EQ(side->countSent(CMD_FUEL_TICK), 1u);
    EXPECT_EQ(side->lastSent(CMD_FUEL_TICK)->header.nLength, 0);
    EXPECT_EQ(side->countSent(CMD_REPAIR_TICK), 0u);
    // The league and repair labels both show repairTimer, so they change together.
    EXPECT_EQ(lobby.leagueTimerLabel->getString(), "1");
    EXPECT_EQ(lobby.repairTimerLabel->getString(), "1");
    EXPECT_FALSE(gameApp().isNetworkDialogShown());

    // Unanswered: sent again every second.
    advance(2.0);
    // The fuel tick goes out in each of the three seconds. The repair counter goes 2, 1, 0 and
    // sends in the second after it reached 0, so it has one tick by now.
    EXPECT_EQ(side->countSent(CMD_FUEL_TICK), 3u);
    EXPECT_EQ(side->countSent(CMD_REPAIR_TICK), 1u);
    EXPECT_EQ(lobby.repairTimer, 0);

    lobby.fuelTimer = 125;
    advance(1.0);
    // 125 drops to 124 first, and 124 = 2 * 60 + 4, so the label shows the time after the step.
    EXPECT_EQ(lobby.fuelTimerLabel->getString(), "02:04");
}

TEST_F(MainMenuTest, PressingTheSameButtonTwiceBuildsItsScreenAfresh)
{
    MainMenu& lobby = mainScreen();
    ASSERT_TRUE(tapImage(kButtonImages[2]));   // crew
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuCrew);
    // A weak reference does not keep the layer alive, so it turns empty once the second press has
    // destroyed the old screen. Comparing addresses would prove less, as a new layer may get the
    // old one's memory.
    nv::WeakRef<nv::Layer> first = lobby.menuLayer;
    ASSERT_TRUE(first);
    EXPECT_TRUE(lobby.crewButton->isSelected());
    EXPECT_FALSE(lobby.leagueButton->isSelected());
    EXPECT_FALSE(lobby.leagueTimerLabel->isVisible());

    ASSERT_TRUE(tapImage(kButtonImages[2]));
    EXPECT_FALSE(first) << "the old screen layer is gone";
    ASSERT_TRUE(lobby.menuLayer);
    EXPECT_EQ(lobby.menuLayer->getZOrder(), 20);
    EXPECT_TRUE(lobby.crewButton->isSelected());

    ASSERT_TRUE(tapImage(kButtonImages[3]));   // repair shows its timer
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuRepair);
    EXPECT_TRUE(lobby.repairTimerLabel->isVisible());
    EXPECT_TRUE(soundRequested("sound/button.mp3"));
}

TEST_F(MainMenuTest, RankingAndShopShowOnlyTheWaitingDialogUntilTheirAnswer)
{
    struct Case {
        int button;
        int menu;
        int16_t command;
    };
    // Each round starts a new game, so the ranking case cannot leave a layer or a dialog behind
    // for the shop case.
    for (const Case c : {Case{5, MainMenu::kMenuRanking, CMD_LEAGUE_RANK}, Case{6, MainMenu::kMenuShop, CMD_SHOP_LIST}}) {
        SCOPED_TRACE(c.command);
        MainMenu& lobby = mainScreen();
        // The extra sprite guarantees that the old layer has a child, so the count of 0 below
        // means that it was replaced or emptied.
        lobby.menuLayer->addChild(nv::Sprite::create("image/common/popup.png"));   // a league screen's content
        ASSERT_TRUE(tapImage(kButtonImages[c.button]));
        EXPECT_EQ(lobby.currentMenu, c.menu);
        ASSERT_TRUE(lobby.menuLayer);
        EXPECT_EQ(lobby.menuLayer->getChildrenCount(), 0u) << "the league screen is gone at once";
        EXPECT_FALSE(lobby.leagueTimerLabel->isVisible());
        EXPECT_FALSE(lobby.damageLabel->isVisible());
        EXPECT_TRUE(gameApp().isNetworkDialogShown());
        const auto* sent = side->lastSent(c.command);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->header.nLength, 0);
        // These requests carry no body at all: the length is 0 and the body pointer was null.
        EXPECT_TRUE(sent->bodyWasNull);
        // The game has to be gone and its scene replaced before the next launch. The packets are
        // cleared last, so lastSent cannot return one from this round.
        destroyGameApp();
        director().replaceScene(nv::Scene::create());
        frame(0);
        side->sent.clear();
    }
}

TEST_F(MainMenuTest, LobbyMenusAreUnreachableUnderTheWaitingDialog)
{
    MainMenu& lobby = mainScreen();
    gameApp().showNetworkDialog();
    // The results of both taps are ignored on purpose; what counts is that the menu does not
    // change. The same crew tap works once the dialog is hidden, which shows that the dialog
    // stopped it.
    tapImage(kButtonImages[2]);
    tapImage("image/ranking_battle_main/btn_option_off.png");
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    gameApp().hideNetworkDialog();
    ASSERT_TRUE(tapImage(kButtonImages[2]));
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuCrew);
}

TEST_F(MainMenuTest, OptionButtonClearsTheBottomMenu)
{
    MainMenu& lobby = mainScreen();
    nv::WeakRef<nv::Layer> before = lobby.menuLayer;
    ASSERT_TRUE(tapImage("image/ranking_battle_main/btn_option_off.png"));
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuOption);
    // Opening the options destroys the league layer and puts a new one in menuLayer, so pointers
    // into the old screen must not be kept.
    EXPECT_FALSE(before);
    EXPECT_TRUE(lobby.menuLayer);
    EXPECT_FALSE(lobby.leagueButton->isSelected());
    EXPECT_FALSE(lobby.leagueTimerLabel->isVisible());
    // The option button asks for the .m4a sound, while the bottom menu buttons ask for the .mp3.
    EXPECT_TRUE(soundRequested("sound/button.m4a"));
}

TEST_F(MainMenuTest, BackKeyOpensAndClosesTheExitDialogMovingTheTextBoxes)
{
    // startMain is not called here: the text boxes belong to the login phase, so the test builds
    // them and hands them to the lobby's fields.
    MainMenu& lobby = launch();
    auto id = nv::EditBox::create({300, 44}, "image/log_in/btn_opacity.png");
    id->setPosition({460, 212});
    lobby.addChild(id, 100);
    lobby.idBox = id;
    auto pw = nv::EditBox::create({300, 44}, "image/log_in/btn_opacity.png");
    pw->setPosition({460, 162});
    lobby.addChild(pw, 100);
    lobby.passwordBox = pw;

    EXPECT_EQ(pressBack(), 1u);
    ASSERT_TRUE(lobby.exitDialogLayer);
    // The dialog hangs on the running scene, not on the lobby, and the lobby remembers that scene
    // in exitDialogScene.
    EXPECT_EQ(lobby.exitDialogLayer->getParent(), runningScene());
    EXPECT_EQ(lobby.exitDialogScene.get(), runningScene());
    EXPECT_EQ(lobby.exitDialogLayer->getZOrder(), 90000000);
    EXPECT_NE(findSprite("image/common/exit.png"), nullptr);
    // Moving down by 400 takes the boxes to -188 and -238, below the lower edge of the screen.
    // Closing must add the same 400 again, or they would drift with each press.
    EXPECT_FLOAT_EQ(id->getPositionY(), 212 - 400);
    EXPECT_FLOAT_EQ(pw->getPositionY(), 162 - 400);

    // The back key is a toggle: with the dialog open, a second press closes it instead of opening
    // another.
    pressBack();
    EXPECT_FALSE(lobby.exitDialogLayer);
    EXPECT_EQ(findSprite("image/common/exit.png"), nullptr);
    EXPECT_FLOAT_EQ(id->getPositionY(), 212);
    EXPECT_FLOAT_EQ(pw->getPositionY(), 162);

    // "No" closes it the same way.
    pressBack();
    ASSERT_TRUE(tapImage("image/common/btn_no_off.png"));
    EXPECT_FALSE(lobby.exitDialogLayer);
    EXPECT_FLOAT_EQ(id->getPositionY(), 212);
    EXPECT_FALSE(director().hasEnded());
}

TEST_F(MainMenuTest, ExitDialogTakesEveryTouchAndYesEndsTheApplication)
{
    MainMenu& lobby = mainScreen();
    pressBack();
    // The crew button lies under the dialog, so the menu must stay on league.
    tapImage(kButtonImages[2]);
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    ASSERT_TRUE(tapImage("image/common/btn_yes_off.png"));
    // The end of the application is checked after one more frame, not straight after the tap.
    frame(0);
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(MainMenuTest, SecondPopupLayerDarkensAndAbsorbsTouchesUntilHidden)
{
    MainMenu& lobby = mainScreen();
    lobby.newPopupLayer2();
    nv::Layer* layer = lobby.popupLayer2.get();
    ASSERT_NE(layer, nullptr);
    // A second call while the layer exists keeps the same one. Otherwise a layer without an owner
    // would stay on screen and go on taking touches.
    lobby.newPopupLayer2();
    EXPECT_EQ(lobby.popupLayer2.get(), layer);
    EXPECT_EQ(layer->getZOrder(), 10000);
    EXPECT_EQ(layer->getChildrenCount(), 11u);
    tapImage(kButtonImages[2]);
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);

    // The callback is called without a sender here, so it must not rely on one.
    lobby.removeHidePopup2(nullptr);
    EXPECT_FALSE(lobby.popupLayer2);
    lobby.hidePopup2();   // safe twice
    ASSERT_TRUE(tapImage(kButtonImages[2]));
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuCrew);
}

TEST_F(MainMenuTest, SharedCloseCallbacks)
{
    MainMenu& lobby = mainScreen();
    lobby.popup->genericPopup("t", "m", {}, {}, 1);
    lobby.genericCloseCallBack(nullptr);
    EXPECT_FALSE(lobby.popup->isGenericShown());

    // The values start non-zero so that their reset to 0 can be seen.
    gameApp().m_nStatUp = {1, 2, 3, 4, 5, 6};
    lobby.newPopupLayer2();
    // This name differs from removeHidePopup2 only in the case of one letter, so take care when
    // connecting a button. This one hides the layer, clears m_nStatUp and plays the button sound.
    lobby.removeHidepopup2(nullptr);
    EXPECT_FALSE(lobby.popupLayer2);
    EXPECT_EQ(gameApp().m_nStatUp, (std::array<int, 6>{}));
    EXPECT_TRUE(soundRequested("sound/button.mp3"));

    // This callback ends the application, so it comes last in the test.
    lobby.gameCheckCB(nullptr);
    frame(0);
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(MainMenuTest, TheLobbyUnlinksItselfWhenDestroyed)
{
    launch();
    EXPECT_NE(gameApp().m_pMainMenu.get(), nullptr);
    // The result is -1 both for a lobby without an open menu and for no lobby at all. To tell them
    // apart, check m_pMainMenu.
    EXPECT_EQ(gameApp().currentLobbyMenu(), -1);
    director().replaceScene(nv::Scene::create());
    frame(0);
    // The session's pointer must be empty once the lobby is destroyed, so that currentLobbyMenu
    // can still be called between two scenes.
    EXPECT_EQ(gameApp().m_pMainMenu.get(), nullptr);
    EXPECT_EQ(gameApp().currentLobbyMenu(), -1);
}
