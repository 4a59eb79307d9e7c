// The rule and name-table methods of the application object.

#include "support/GameAppFixture.hpp"

#include "ModelFixtures.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "model/GameContent.hpp"
#include "platform/SettingsStore.hpp"

namespace {

// Extends the application fixture with a clean content singleton. The tables are shared by the
// whole process, so they are dropped both before and after each test; otherwise tables loaded by
// one test would still answer in the next.
class GameAppRulesTest : public GameAppTest {
protected:
    void SetUp() override
    {
        GameAppTest::SetUp();
        GameContent::destroyInstance();   // load the repository's tables afresh
    }
    void TearDown() override
    {
        // The base fixture is torn down before the tables are destroyed, the same order as in
        // SetUp.
        GameAppTest::TearDown();
        GameContent::destroyInstance();
    }
};

// Numbers 0 and 51 belong to no character and give the fallback name.
TEST_F(GameAppRulesTest, NamesComeFromTheContentTables)
{
    GameApp& app = gameApp();
    EXPECT_EQ(app.getCardName(1), "샤브리");
    EXPECT_EQ(app.getCardName(16), "셀나");
    EXPECT_EQ(app.getCardName(100), "베이더");
    EXPECT_EQ(app.getCardName(0), "한도르");
    EXPECT_EQ(app.getCardName(51), "한도르");
    EXPECT_EQ(app.getBattleShipName(11), "스파크");
    EXPECT_EQ(app.getBattleShipName(7), "나이트");
}

// The lookup needs cardNameSetting() first and finds nothing until then. Its table spells
// characters 16 and 33 differently from getCardName(), so for those two a displayed name does not
// lead back to its number.
TEST_F(GameAppRulesTest, ReverseLookupAfterCardNameSetting)
{
    GameApp& app = gameApp();
    EXPECT_EQ(app.compareCardName("샤브리"), -1);   // nothing to search before the setting
    EXPECT_EQ(app.compareCardName(""), -1);
    app.cardNameSetting();
    const struct { const char* name; int character; } cases[] = {
        {"샤브리", 1}, {"세레나", 16}, {"셀나", -1}, {"쉬에이", 33}, {"쉐에이", -1},
        {"베이더", 100}, {"피콜론", 101}, {"피콜론 ", -1}, {"", -1},
    };
    for (auto [name, character] : cases)
        EXPECT_EQ(app.compareCardName(name), character) << "'" << name << "'";
}

TEST_F(GameAppRulesTest, RulesThroughTheApplication)
{
    GameApp& app = gameApp();
    // The requirement comes from m_nLevel, not from an argument. It is 20 per level at first, (10
    // - 1) * 20 = 180, and levels 11 to 20 add 300 more, or 30 each on average.
    const struct { int level, need; } levels[] = {{1, 0}, {2, 20}, {10, 180}, {20, 480}, {95, 5930}};
    for (auto [level, need] : levels) {
        app.m_nLevel = level;
        EXPECT_EQ(app.getAccountEXP(), need) << level;
    }
    // A missing card costs 1, the same as an empty record.
    EXPECT_EQ(app.getCost(nullptr), 1);
    EXPECT_EQ(app.getCost(modeltest::cardWithBasic(1001).get()), 33);
    EXPECT_EQ(app.getCardGrade(251), 6);
    EXPECT_EQ(app.get_GradeStar(251), "image/card/star_2.png");
    EXPECT_TRUE(app.strCheck("", 4));
    EXPECT_FALSE(app.strCheck("12a", 4));
    EXPECT_EQ(app.trim_right("선장  "), "선장");
    // Text made up of blanks alone comes back unchanged from trim_left.
    EXPECT_EQ(app.trim_left("  "), "  ");

    nv::RefArray<CardInfo> crews;
    auto card = modeltest::crew(3, 1, 1);
    crews.add(card);
    crews.add(modeltest::crew(8, 2, 1));
    EXPECT_EQ(app.checkBuffPoint(card.get(), crews), 2);
    // Without a card there are no buff points, even though the crew list is filled.
    EXPECT_EQ(app.checkBuffPoint(nullptr, crews), 0);
}

TEST_F(GameAppRulesTest, FirstVisitGuideOfTheCurrentMenu)
{
    guidesSeen = false;
    GameApp& app = gameApp();
    auto& store = nv::SettingsStore::instance();
    // Both keys are written before the first call, because tutorialMode() reads the flags from the
    // store.
    store.setIntegerForKey("crew", 1);     // the crew screen's guide was seen
    store.setIntegerForKey("option", 0);

    EXPECT_EQ(app.tutorialMode(0), 0);     // no lobby yet: no menu, no guide
    EXPECT_EQ(app.m_nFirstOption, 1);      // marked as seen all the same
    EXPECT_EQ(app.m_nFirstCrew, 1);        // the flags were reloaded

    // From here on a lobby exists, and its currentMenu decides which guide is asked for.
    MainMenu& lobby = launch();
    const struct { int menu; int due; } cases[] = {
        {MainMenu::kMenuLeague, 1}, {MainMenu::kMenuBattleShip, 1}, {MainMenu::kMenuCrew, 0},
        {MainMenu::kMenuShop, 1}, {MainMenu::kMenuAuction, 0}, {MainMenu::kMenuOption, 0},
        {MainMenu::kMenuNone, 0},
    };
    // League, ship and shop are due because their guides are unseen. Crew is not due because of
    // the flag stored above, and the last three rows expect no guide.
    for (auto [menu, due] : cases) {
        lobby.currentMenu = menu;
        EXPECT_EQ(app.tutorialMode(menu == 1 ? 7 : 0), due) << "menu " << menu;   // the argument is not used
    }

    // The flags are read again on every call, so a guide marked seen elsewhere stops at once.
    lobby.currentMenu = MainMenu::kMenuLeague;
    store.setIntegerForKey("league", 1);
    EXPECT_EQ(app.tutorialMode(0), 0);
}

} // namespace
