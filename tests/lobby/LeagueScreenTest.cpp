// The league screen from the player's side: the flagship and its fires, the formation bonuses,
// the start button with and without fuel, the two fuel-can offers and the shortage notice.

#include "LobbyViewFixture.hpp"

#include "wire/Commands.hpp"
#include "ui/GenericP.hpp"

namespace {

class LeagueScreen : public LobbyViewTest {
protected:
    // The lobby on its league screen with one ship in use and the given fuel.
    MainMenu& leagueWith(int fuel, int cans)
    {
        MainMenu& lobby = lobbyAfterTitle();
        app().m_nFuel = fuel;
        app().m_nFuelMax = 100;
        app().m_nFuelCan = cans;
        app().m_pShipList->add(ship(7, 2, 1));
        openMainScreen(lobby);
        return lobby;
    }

    int visibleFires(nv::Sprite& ship)
    {
        int shown = 0;
        for (int i = 0; i < 3; ++i)
            if (auto* fire = ship.getChildByTag(LeagueLayer::kFireTag + i); fire && fire->isVisible())
                ++shown;
        return shown;
    }

    std::string labelText(LeagueLayer& layer, int tag)
    {
        auto* label = layer.getChildByTag<nv::LabelAtlas>(tag);
        return label ? label->getString() : "(none)";
    }
};

TEST_F(LeagueScreen, ShowsTheFirstShipInUseBobbingOnTheLeftPanel)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_pShipList->add(ship(1, 3, 0));
    app().m_pShipList->add(ship(2, 2, 1));
    app().m_pShipList->add(ship(3, 4, 1));
    app().m_nWeaponHp.fill(40);
    openMainScreen(lobby);

    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    LeagueLayer* screen = league(lobby);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(lobby.menuLayer.get() && screen->getParent() == lobby.menuLayer.get());
    nv::Sprite* flagship = screen->flagshipSprite.get();
    ASSERT_NE(flagship, nullptr);
    EXPECT_EQ(flagship->getTexturePath(), "image/card/2.png");
    EXPECT_FLOAT_EQ(flagship->getScale(), 0.8f);
    EXPECT_NE(findLabel("함선2"), nullptr);
    EXPECT_EQ(findLabel("함선3"), nullptr);
    EXPECT_NE(findImage("image/league/league_shipinfo.png"), nullptr);
    EXPECT_NE(findImage("image/league/league_info.png"), nullptr);
    EXPECT_NE(findLabel("리그를 진행하시면, \n 순위가 상승합니다."), nullptr);
    // The screen ends by refreshing the damage label: 100 - 240 / 6.
    ASSERT_NE(lobby.damageLabel.get(), nullptr);
    EXPECT_EQ(lobby.damageLabel->getString(), "60");
    EXPECT_TRUE(lobby.damageLabel->isVisible());

    const float y = flagship->getPositionY();
    advance(1.0);
    EXPECT_NEAR(flagship->getPositionY(), y - 3.0f, 0.05f);
    advance(1.0);
    EXPECT_NEAR(flagship->getPositionY(), y, 0.05f);
}

TEST_F(LeagueScreen, WithoutAShipInUseShowsNoFlagshipAndStillStarts)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_pShipList->add(ship(1, 3, 0));
    app().m_nFuel = 20;
    app().m_nLeague = 2;
    openMainScreen(lobby);

    LeagueLayer* screen = league(lobby);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->flagshipSprite.get(), nullptr);
    EXPECT_EQ(findSprite("image/card/3.png"), nullptr);
    EXPECT_NE(findLabel("사용 중인 함선이 없습니다."), nullptr);
    // Nothing to burn: the fire refresh after a battle leaves the screen alone.
    screen->setFire(screen->flagshipSprite.get());

    ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));
    const auto* sent = side->lastSent(CMD_BATTLE_START);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 2);
}

TEST_F(LeagueScreen, FiresFollowTheFirstWeaponCondition)
{
    MainMenu& lobby = leagueWith(50, 0);
    LeagueLayer* screen = league(lobby);
    ASSERT_NE(screen, nullptr);
    nv::Sprite* flagship = screen->flagshipSprite.get();
    ASSERT_NE(flagship, nullptr);

    const struct { int condition; int fires; } cases[] = {
        {-5, 3}, {0, 3}, {29, 3}, {30, 2}, {49, 2}, {50, 1}, {79, 1}, {80, 0}, {100, 0},
    };
    for (const auto& t : cases) {
        app().m_nWeaponHp = {t.condition, 100, 100, 100, 100, 100};
        screen->setFire(flagship);
        EXPECT_EQ(flagship->getChildrenCount(), 3u) << "condition " << t.condition;
        EXPECT_EQ(visibleFires(*flagship), t.fires) << "condition " << t.condition;
    }

    // Each fire loops the three frames at its own pace: 0.2 s, 0.3 s and 0.4 s a frame.
    app().m_nWeaponHp[0] = 10;
    screen->setFire(flagship);
    auto texture = [&](int i) {
        auto* fire = flagship->getChildByTag<nv::Sprite>(LeagueLayer::kFireTag + i);
        return fire ? fire->getTexturePath() : std::string("(none)");
    };
    EXPECT_EQ(texture(0), "image/game/effect/fire1.png");
    advance(0.25);
    EXPECT_EQ(texture(0), "image/game/effect/fire2.png");
    EXPECT_EQ(texture(1), "image/game/effect/fire1.png");
    advance(0.1);
    EXPECT_EQ(texture(1), "image/game/effect/fire2.png");
    EXPECT_EQ(texture(2), "image/game/effect/fire1.png");
    advance(0.3);
    EXPECT_EQ(texture(0), "image/game/effect/fire1.png");   // 0.65 s: the first fire started over
    EXPECT_EQ(texture(2), "image/game/effect/fire2.png");
}

TEST_F(LeagueScreen, EachGunTypeAddsTheBonusOfItsFirstPlacedCardOnce)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_pShipList->add(ship(7, 2, 1));
    addCards({
        // Upper guns: three class-1 crews, +2 gunnery once (not three times).
        card(1, 1, 1, 1), card(2, 6, 2, 1), card(3, 11, 3, 1),
        // Lower guns: two class-2 crews, +1 aim.
        card(4, 2, 4, 2), card(5, 7, 5, 2),
        // Left guns: three crews of another class, +2 evasion.
        card(6, 3, 6, 5), card(7, 8, 7, 5), card(8, 13, 8, 5),
        // Right guns: one crew, no bonus.
        card(9, 4, 9, 1),
        // Front guns: one placed class-1 crew and two on the bench, who do not count.
        card(10, 5, 0, 1), card(11, 10, 0, 1), card(12, 15, 10, 1),
    });
    openMainScreen(lobby);

    LeagueLayer* screen = league(lobby);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(labelText(*screen, LeagueLayer::kGunneryTag), "2");
    EXPECT_EQ(labelText(*screen, LeagueLayer::kAimTag), "1");
    EXPECT_EQ(labelText(*screen, LeagueLayer::kEvasionTag), "2");

    // Stacked top to bottom: gunnery, aim, evasion, 22 apart, in the bitmap font.
    auto* gunnery = screen->getChildByTag<nv::LabelAtlas>(LeagueLayer::kGunneryTag);
    auto* aim = screen->getChildByTag<nv::LabelAtlas>(LeagueLayer::kAimTag);
    auto* evasion = screen->getChildByTag<nv::LabelAtlas>(LeagueLayer::kEvasionTag);
    ASSERT_TRUE(gunnery && aim && evasion);
    EXPECT_FLOAT_EQ(gunnery->getPositionY() - aim->getPositionY(), 22.0f);
    EXPECT_FLOAT_EQ(aim->getPositionY() - evasion->getPositionY(), 22.0f);
    EXPECT_EQ(gunnery->getGlyphSheet(), "image/number.png");
    EXPECT_EQ(gunnery->getFirstChar(), '.');
}

TEST_F(LeagueScreen, TheFirstPlacedCardOfAGunTypeDecidesItsBonus)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Two placed upper-gun crews: the class-1 pair gives +1 gunnery through the first card; a
    // bench card of the same class in between changes nothing.
    addCards({card(1, 1, 1, 1), card(2, 6, 0, 1), card(3, 11, 2, 1)});
    openMainScreen(lobby);
    LeagueLayer* screen = league(lobby);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(labelText(*screen, LeagueLayer::kGunneryTag), "1");
    EXPECT_EQ(labelText(*screen, LeagueLayer::kAimTag), "0");
    EXPECT_EQ(labelText(*screen, LeagueLayer::kEvasionTag), "0");
}

TEST_F(LeagueScreen, NegativeAndHugePositionsCountAsTheirGunType)
{
    // Negative remainders read as front guns: -1, -6 and 10 are three class-1 front crews, one
    // +2 gunnery; INT_MAX (remainder 2) and 7 are two class-2 lower guns, +1 aim; INT_MIN + 1
    // (remainder -2) is one more front crew, already counted.
    MainMenu& lobby = lobbyAfterTitle();
    app().m_pShipList->add(ship(7, 2, 1));
    addCards({card(1, -1, 1, 1), card(2, -6, 2, 1), card(3, 10, 3, 1), card(4, 2147483647, 4, 2),
              card(5, 7, 5, 2), card(6, -2147483647, 6, 5)});
    openMainScreen(lobby);
    LeagueLayer* screen = league(lobby);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(labelText(*screen, LeagueLayer::kGunneryTag), "2");
    EXPECT_EQ(labelText(*screen, LeagueLayer::kAimTag), "1");
    EXPECT_EQ(labelText(*screen, LeagueLayer::kEvasionTag), "0");
}

TEST_F(LeagueScreen, Fuel9StartsALeagueBattleRequest)
{
    MainMenu& lobby = leagueWith(9, 0);
    app().m_nLeague = 0x01020304;
    ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));

    EXPECT_TRUE(soundRequested("sound/fight_start.m4a"));
    ASSERT_EQ(side->sent.size(), 1u);
    const auto& sent = side->sent[0];
    ASSERT_EQ(sent.headerBytes.size(), 16u);
    // nLength 0, nCommand 13, nParam the league, no body.
    const std::vector<unsigned char> lengthCommand(sent.headerBytes.begin() + 4, sent.headerBytes.begin() + 10);
    EXPECT_EQ(lengthCommand, (std::vector<unsigned char>{0, 0, 0, 0, 13, 0}));
    const std::vector<unsigned char> param(sent.headerBytes.begin() + 12, sent.headerBytes.end());
    EXPECT_EQ(param, (std::vector<unsigned char>{0x04, 0x03, 0x02, 0x01}));
    EXPECT_TRUE(sent.body.empty());
    EXPECT_EQ(sent.bodyLength, 0);
    EXPECT_TRUE(app().isNetworkDialogShown());
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
}

TEST_F(LeagueScreen, Fuel8WithACanOffersIt)
{
    MainMenu& lobby = leagueWith(8, 1);
    ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));
    EXPECT_TRUE(side->sent.empty());
    ASSERT_NE(lobby.popupLayer2.get(), nullptr);
    nv::Label* title = findLabel("연료 회복");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->getFontSize(), 26.0f);
    nv::Label* question = findLabel("연료통 1개를 사용 하여 \n 연료을 회복 하시겠습니까?");
    ASSERT_NE(question, nullptr);
    EXPECT_FLOAT_EQ(question->getFontSize(), 24.0f);

    // Cancel only closes.
    ASSERT_TRUE(tapImage("image/common/btn_cancle_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_TRUE(side->sent.empty());
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);

    // Confirm closes and uses a can, without the waiting dialog.
    ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_USE_FUEL_CAN}));
    EXPECT_EQ(side->sent[0].bodyLength, 0);
    EXPECT_EQ(side->sent[0].header.nLength, 0);
    EXPECT_FALSE(app().isNetworkDialogShown());
}

TEST_F(LeagueScreen, Fuel8WithoutCansShowsTheShortageNotice)
{
    MainMenu& lobby = leagueWith(8, 0);
    ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));
    EXPECT_TRUE(side->sent.empty());
    EXPECT_NE(findSprite("image/league/text_shortage.png"), nullptr);

    // Back closes the notice and stays.
    ASSERT_TRUE(tapImage("image/league/btn_back_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    frame();
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    EXPECT_TRUE(side->sent.empty());

    // Go-to-shop switches to the shop as its bottom button would.
    ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));
    ASSERT_TRUE(tapImage("image/league/btn_gos_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    frame();
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuShop);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_SHOP_LIST}));
    EXPECT_EQ(lobby.leagueLayer.get(), nullptr);
    EXPECT_FALSE(lobby.shopToFuelCans);
}

TEST_F(LeagueScreen, FuelBarWithoutCansToastsAndOpensTheShopOnFuelCans)
{
    MainMenu& lobby = leagueWith(50, 0);
    ASSERT_TRUE(tapImage("image/ranking_battle_main/bar_oil.png"));
    EXPECT_NE(findTextContaining("연료통이 부족 합니다."), nullptr);
    EXPECT_TRUE(lobby.shopToFuelCans);
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    frame();
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuShop);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_SHOP_LIST}));
}

TEST_F(LeagueScreen, FuelBarWithCansOffersOne)
{
    MainMenu& lobby = leagueWith(50, 2);
    ASSERT_TRUE(tapImage("image/ranking_battle_main/bar_oil.png"));
    nv::Label* title = findLabel("연료 회복");
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->getFontSize(), 30.0f);
    EXPECT_TRUE(side->sent.empty());

    ASSERT_TRUE(tapImage("image/common/btn_cancle_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_TRUE(side->sent.empty());

    ASSERT_TRUE(tapImage("image/ranking_battle_main/bar_oil.png"));
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CMD_USE_FUEL_CAN}));
    EXPECT_FALSE(app().isNetworkDialogShown());
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
}

TEST_F(LeagueScreen, ChoosingTheLeagueAgainRebuildsTheScreenFromTheSession)
{
    MainMenu& lobby = leagueWith(50, 0);
    nv::WeakRef<LeagueLayer> first(league(lobby));
    ASSERT_TRUE(first);
    app().m_pShipList->clear();
    app().m_pShipList->add(ship(8, 4, 1));
    ASSERT_TRUE(tapImage("image/ranking_battle_main/btn_league_off.png"));
    LeagueLayer* second = league(lobby);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first);   // the old screen is gone
    ASSERT_NE(second->flagshipSprite.get(), nullptr);
    EXPECT_EQ(second->flagshipSprite->getTexturePath(), "image/card/4.png");
    EXPECT_EQ(countOf<LeagueLayer>(), 1u);
}

} // namespace
