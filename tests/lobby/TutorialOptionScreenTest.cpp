// The first-visit guides over the main screen's menus, and the option screen.

#include "LobbyViewFixture.hpp"

#include "fleet/CrewLayer.hpp"
#include "lobby/OptionLayer.hpp"
#include "model/CardInfo.hpp"
#include "wire/Commands.hpp"
#include "platform/SettingsStore.hpp"
#include "platform/SoundEngine.hpp"

#include <string>
#include <vector>

namespace {

// A new player: no guide seen yet.
class Tutorial : public LobbyViewTest {
protected:
    // The flag is cleared after the base set-up has run, so nothing that set-up does to it can
    // win, and before a test asks for a lobby.
    void SetUp() override
    {
        LobbyViewTest::SetUp();
        guidesSeen = false;
    }

    // Brings a test to the given menu with that menu's guide still up. The league guide is closed
    // first, then the menu is chosen through the same callback its button uses, with a stand-alone
    // sender carrying the menu number.
    MainMenu& lobbyOnMenu(int menu)
    {
        MainMenu& lobby = lobbyAfterTitle();
        openMainScreen(lobby);   // the league opens first; its guide goes before another menu
        lobby.hideTutoLayer(nullptr);
        auto button = sender(menu);
        lobby.menuCallBack(button.get());
        frame();
        app().hideNetworkDialog();   // ranking and shop wait for their answer above the guide
        // Opening the screens may have sent commands and requested sounds. Both records are
        // emptied so that a test sees what its own steps cause.
        side->sent.clear();
        clearSoundRequests();
        return lobby;
    }

    // What the next run reads from the settings store.
    GameApp& restart()
    {
        // The app and the settings store both go, so a value read afterwards must have been saved
        // and cannot be left over in memory. Tests call this last and read through the returned
        // reference, since the earlier app object is gone.
        destroyGameApp();
        nv::SettingsStore::destroyInstance();
        GameApp& a = gameApp();
        a.LoadConfigFile();
        a.LoadFirstFile();
        return a;
    }
};

TEST_F(Tutorial, TheLeagueGuideStartsABattleWithEnoughFuelAndIsSeenAfterIt)
{
    MainMenu& lobby = lobbyAfterTitle();
    // With no cans, the 50 fuel alone has to be enough for the battle to start.
    app().m_nFuel = 50;
    app().m_nFuelCan = 0;
    app().m_nLeague = 2;
    openMainScreen(lobby);
    ASSERT_NE(lobby.tutoLayer.get(), nullptr);
    EXPECT_NE(findSprite("image/tuto/tuto_league2.jpg"), nullptr);
    // The guide's start button is above the screen's own: the shop notice does not open.
    ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));
    EXPECT_EQ(lobby.tutoLayer.get(), nullptr);
    // The league travels in the header's parameter (2, as set above) and the body stays empty.
    const auto* sent = side->lastSent(CMD_BATTLE_START);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 2);
    EXPECT_TRUE(sent->body.empty());
    EXPECT_TRUE(app().isNetworkDialogShown());
    EXPECT_TRUE(soundRequested("sound/fight_start.m4a"));
    EXPECT_EQ(restart().m_nFirstLeague, 1);
}

// A guide left on an earlier visit comes back once the fuel is spent: its start button then
// offers what the screen's own does, never a battle the server refuses.
class LeagueGuideWithoutFuel : public Tutorial, public ::testing::WithParamInterface<int> {};

TEST_P(LeagueGuideWithoutFuel, OffersACanOrTheShopInsteadOfABattle)
{
    const int cans = GetParam();
    MainMenu& lobby = lobbyAfterTitle();
    // Too little fuel for a battle, so the outcome depends on the cans: 0 or 2, from the suite's
    // values.
    app().m_nFuel = 3;
    app().m_nFuelCan = cans;
    openMainScreen(lobby);
    ASSERT_NE(findSprite("image/tuto/tuto_league2.jpg"), nullptr);
    // Emptied after the screen has opened, so that a missing battle command below speaks for the
    // tap alone.
    side->sent.clear();
    ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));
    EXPECT_EQ(lobby.tutoLayer.get(), nullptr);
    EXPECT_EQ(side->lastSent(CMD_BATTLE_START), nullptr);
    EXPECT_FALSE(app().isNetworkDialogShown());
    // No cans: the shop's shortage notice; cans: the offer to use one.
    EXPECT_EQ(findSprite("image/league/text_shortage.png") != nullptr, cans == 0);
    // The cancel button tells the two notices apart: with 2 cans the offer has one, with 0 cans it
    // must be absent while the shortage text is present.
    EXPECT_EQ(findMenuItem("image/common/btn_cancle_off.png") != nullptr, cans > 0);
    // The guide counts as seen even though no battle was started.
    EXPECT_EQ(restart().m_nFirstLeague, 1);
}

INSTANTIATE_TEST_SUITE_P(Cans, LeagueGuideWithoutFuel, ::testing::Values(0, 2));

// Touching the picture moves the ship guide to its second step but does not mark it seen. Choosing
// the same menu again in the middle of that step must leave the flag at 0, so the next visit
// begins with the picture again.
TEST_F(Tutorial, AGuideLeftHalfWayComesBackOnTheNextVisit)
{
    MainMenu& lobby = lobbyOnMenu(MainMenu::kMenuBattleShip);
    EXPECT_NE(findMenuItem("image/tuto/tuto_ship.jpg"), nullptr);
    ASSERT_TRUE(tapImage("image/tuto/tuto_ship.jpg"));
    EXPECT_NE(findSprite("image/tuto/battleship.png"), nullptr);
    lobby.menuCallBack(lobby.battleShipButton.get());   // the guide's second step is left
    EXPECT_EQ(app().m_nFirstShip, 0);
    lobby.hideTutoLayer(nullptr);
    lobby.menuCallBack(lobby.battleShipButton.get());
    EXPECT_NE(findMenuItem("image/tuto/tuto_ship.jpg"), nullptr);
}

TEST_F(Tutorial, TheShipGuideChangesToTheChosenShip)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_pShipList->add(ship(7, 1, 1));
    app().m_pShipList->add(ship(8, 2, 0));
    openMainScreen(lobby);
    lobby.hideTutoLayer(nullptr);
    lobby.menuCallBack(lobby.battleShipButton.get());
    frame();
    // The selection is a ship number, not a position: the list has just these two added ships, 7
    // and 8, and the command below must carry 8.
    lobby.selectedRow = 8;
    side->sent.clear();
    ASSERT_TRUE(tapImage("image/tuto/tuto_ship.jpg"));
    ASSERT_TRUE(tapImage("image/battleship/btn_bschange2_off.png"));
    const auto* sent = side->lastSent(CMD_SHIP_CHANGE);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 8);
    EXPECT_TRUE(toastShown("함선 교체 완료"));
    // The tap on the change button ends the guide as well as sending the command, and the seen
    // flag is already saved by then.
    EXPECT_EQ(lobby.tutoLayer.get(), nullptr);
    EXPECT_EQ(restart().m_nFirstShip, 1);
}

TEST_F(Tutorial, TheRepairGuideRepairsNothingAndSendsNothing)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Six different values, with gold at hand, so that a change to any one weapon or a payment
    // would show in the comparisons below.
    app().m_nWeaponHp = {40, 50, 60, 70, 80, 90};
    app().m_nGold = 100000;
    openMainScreen(lobby);
    lobby.hideTutoLayer(nullptr);
    lobby.menuCallBack(lobby.repairButton.get());
    // Emptied after the menu has opened, because the check at the end demands that nothing at all
    // was sent.
    side->sent.clear();
    EXPECT_NE(findSprite("image/tuto/repair.png"), nullptr);
    ASSERT_TRUE(tapImage("image/repair/btn_nowrepair_off.png"));
    EXPECT_TRUE(toastShown("즉시 수리 완료"));
    EXPECT_TRUE(soundRequested("sound/giftflag.m4a"));
    EXPECT_EQ(app().m_nWeaponHp, (std::array<int, 6>{40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(app().m_nGold, 100000);
    EXPECT_TRUE(side->sent.empty());
    EXPECT_EQ(restart().m_nFirstRepair, 1);
}

// Menus 5 to 7: seen as soon as the picture is shown, before it is touched.
class SeenAtOnce : public Tutorial, public ::testing::WithParamInterface<int> {};

TEST_P(SeenAtOnce, TheGuideIsMarkedSeenWhenShown)
{
    // The flag is a pointer to member, so one row can check the running app and then the restarted
    // one.
    struct Case {
        int menu;
        const char* picture;
        int GameApp::*flag;
    };
    static const Case cases[] = {
        {MainMenu::kMenuTraining, "image/tuto/tuto_traning.jpg", &GameApp::m_nFirstTraining},
        {MainMenu::kMenuRanking, "image/tuto/tuto_rank.jpg", &GameApp::m_nFirstRank},
        {MainMenu::kMenuShop, "image/tuto/tuto_shop.jpg", &GameApp::m_nFirstShop},
    };
    // The parameter is an index into the table above, so the suite's values must stay within 0 to
    // 2 and grow with it.
    const Case& c = cases[GetParam()];
    MainMenu& lobby = lobbyOnMenu(c.menu);
    ASSERT_NE(findMenuItem(c.picture), nullptr);
    // Checked before the tap: showing the picture is enough to set the flag.
    EXPECT_EQ(app().*c.flag, 1);
    ASSERT_TRUE(tapImage(c.picture));
    EXPECT_EQ(lobby.tutoLayer.get(), nullptr);
    EXPECT_EQ(restart().*c.flag, 1);
}

INSTANTIATE_TEST_SUITE_P(TrainingRankingShop, SeenAtOnce, ::testing::Values(0, 1, 2));

// The crew guide with and without a serving front-gun card.
class CrewGuide : public Tutorial, public ::testing::WithParamInterface<bool> {};

TEST_P(CrewGuide, ShowsTheFrontGunsCardWhenThereIsOneAndChangesNoCrew)
{
    const bool withFrontCard = GetParam();
    MainMenu& lobby = lobbyAfterTitle();
    // This card is always there, so without the second one the crew is not empty, yet no portrait
    // may appear.
    addCards({card(11, 4, 1)});
    if (withFrontCard)
        addCards({card(12, 5, 2)});
    openMainScreen(lobby);
    lobby.hideTutoLayer(nullptr);
    lobby.menuCallBack(lobby.crewButton.get());
    frame();
    side->sent.clear();
    ASSERT_TRUE(tapImage("image/tuto/tuto_crew.jpg"));
    EXPECT_NE(findSprite("image/tuto/crew.png"), nullptr);
    // Unlike the ship guide, this one is marked seen on reaching its second step, with further
    // steps still to come.
    EXPECT_EQ(app().m_nFirstCrew, 1);
    // The portrait is looked up by its tag, so the check does not depend on which face picture is
    // used.
    const bool faceShown = findFirst([](nv::Node& n) { return n.getTag() == CardInfo::kFacePortraitTag; }) != nullptr;
    EXPECT_EQ(faceShown, withFrontCard);

    ASSERT_TRUE(tapImage("image/card/card_bg.png"));
    frame();   // the crew screen's frame touch runs as an action
    EXPECT_NE(findSprite("image/tuto/crew2.png"), nullptr);
    ASSERT_NE(lobby.crewLayer.get(), nullptr);
    EXPECT_EQ(lobby.crewLayer->selectedFrame, 0);
    ASSERT_TRUE(tapImage("image/crew/btn_increw_off.png"));
    frame();
    EXPECT_TRUE(toastShown("선원 교체 완료"));
    EXPECT_EQ(lobby.tutoLayer.get(), nullptr);
    // The success toast belongs to the guide alone; no crew change may reach the server.
    EXPECT_EQ(side->countSent(CMD_CREW_CHANGE), 0u);
}

INSTANTIATE_TEST_SUITE_P(FrontGun, CrewGuide, ::testing::Bool());

// ---- Option screen ---------------------------------------------------------------------------

class OptionScreen : public Tutorial {
protected:
    // Closes the league guide, opens the option screen and drops the sounds requested on the way.
    // The fixture's helper turns the layer pointer into a reference, with the text naming what was
    // expected.
    OptionLayer& openOption(MainMenu& lobby)
    {
        openMainScreen(lobby);
        lobby.hideTutoLayer(nullptr);
        lobby.optionLayerCall(lobby.optionButton.get());
        frame();
        clearSoundRequests();
        return present(lobby.optionLayer, "option screen");
    }
};

TEST_F(OptionScreen, NeverShowsItsGuide)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nFirstOption = 0;
    app().SaveFirstFile();   // even a stored 0 does not bring it
    openOption(lobby);
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuOption);
    EXPECT_FALSE(anyImage("image/tuto/tuto_opt.jpg", true));
    EXPECT_EQ(lobby.tutoLayer.get(), nullptr);
}

TEST_F(OptionScreen, TheMusicSwitchStopsAndRestartsTheLobbyMusicAndSurvivesARestart)
{
    MainMenu& lobby = lobbyAfterTitle();
    OptionLayer& screen = openOption(lobby);
    ASSERT_NE(screen.musicItem.get(), nullptr);
    EXPECT_TRUE(screen.musicItem->isSelected());
    EXPECT_EQ(nv::SoundEngine::instance().backgroundMusic(), "sound/bgm_main.mp3");

    // One tap has to do three things: deselect the item, stop the music and save the setting. The
    // test calls no save of its own before the restart.
    ASSERT_TRUE(tapImage("image/option/bg_bgm_off.png"));
    EXPECT_FALSE(screen.musicItem->isSelected());
    EXPECT_EQ(app().getM_nMusic(), 0);
    EXPECT_TRUE(soundRequested("music stop"));
    EXPECT_EQ(restart().getM_nMusic(), 0);
}

TEST_F(OptionScreen, SwitchingMusicOnStartsTheLobbyMusicFromTheBeginning)
{
    MainMenu& lobby = lobbyAfterTitle();
    OptionLayer& screen = openOption(lobby);
    // The first tap switches the music off and the second, on the same image, switches it on
    // again. Clearing the requests in between ties the play request to the second tap.
    ASSERT_TRUE(tapImage("image/option/bg_bgm_off.png"));
    clearSoundRequests();
    ASSERT_TRUE(tapImage("image/option/bg_bgm_off.png"));
    EXPECT_TRUE(screen.musicItem->isSelected());
    EXPECT_TRUE(soundRequested("music play sound/bgm_main.mp3"));
    EXPECT_EQ(restart().getM_nMusic(), 1);
}

TEST_F(OptionScreen, TheSoundSwitchSilencesEffectsAndIsSaved)
{
    MainMenu& lobby = lobbyAfterTitle();
    OptionLayer& screen = openOption(lobby);
    ASSERT_TRUE(tapImage("image/option/bg_sound_off.png"));
    EXPECT_FALSE(screen.soundItem->isSelected());
    EXPECT_EQ(app().getM_nSound(), 0);
    // Emptied so that a sound requested by the tap itself cannot be taken for the effect asked for
    // next.
    clearSoundRequests();
    app().Sound_Effect_Start("sound/button.mp3");
    EXPECT_FALSE(soundRequested("sound/button.mp3"));
    // Both settings are read from one restart: the sound switch is saved as 0 and the music
    // setting keeps its 1.
    GameApp& next = restart();
    EXPECT_EQ(next.getM_nSound(), 0);
    EXPECT_EQ(next.getM_nMusic(), 1);
}

TEST_F(OptionScreen, TheScreenShowsTheStoredSwitches)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Set before the screen opens, and to different values, so that a screen showing its defaults
    // or mixing up the two switches would fail.
    app().setM_nMusic(0);
    app().setM_nSound(1);
    OptionLayer& screen = openOption(lobby);
    EXPECT_FALSE(screen.musicItem->isSelected());
    EXPECT_TRUE(screen.soundItem->isSelected());
}

TEST_F(OptionScreen, CommunityOpensTheConfiguredPageAndInvitationStartsTheMessagingApp)
{
    MainMenu& lobby = lobbyAfterTitle();
    openOption(lobby);
    ASSERT_TRUE(tapImage("image/option/btn_gg_off.png"));
    // The whole list is compared, so the page must have been opened exactly once and nothing else
    // with it.
    EXPECT_EQ(side->openedUrls, (std::vector<std::string>{AppConfig::instance().communityUrl}));
    EXPECT_TRUE(side->kakaoInvites.empty());
    ASSERT_TRUE(tapImage("image/option/btn_invitation_off.png"));
    EXPECT_EQ(side->kakaoInvites, (std::vector<int>{0}));
    // Still the one page from the first button: the invitation opens none.
    EXPECT_EQ(side->openedUrls.size(), 1u);
}

} // namespace
