// The gun-position overview a new player sees after the starter ship: its layout, the gun-type
// buttons with the crews they show and the bonus label, and the OK button that opens the main
// screen.

#include "LobbyViewFixture.hpp"

#include "wire/Commands.hpp"

namespace {

class FirstPopup : public LobbyViewTest {
protected:
    // The name drawn on a card frame of the overview, or "" for an empty frame.
    static std::string frameName(MainMenu& lobby, std::size_t slot)
    {
        auto* shown = lobby.cannonCardSlots[slot].get();
        if (!shown)
            return "(no frame)";
        auto* name = shown->getChildByTag<nv::Label>(CardInfo::kFaceNameTag);
        return name ? name->getString() : "";
    }

    static std::string buffText(MainMenu& lobby)
    {
        return lobby.buffLabel ? lobby.buffLabel->getString() : "(no label)";
    }

    static bool selected(MainMenu& lobby, std::size_t button)
    {
        auto* item = lobby.cannonButtons[button].get();
        return item && item->isSelected();
    }
};

TEST_F(FirstPopup, OpensOnTheFrontGunsOfTheThreeSides)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1, 1), card(2, 10, 2, 1), card(3, 15, 3, 2), card(4, 3, 4, 1)});
    lobby.showFirstPopup();

    EXPECT_TRUE(soundRequested("sound/first.m4a"));
    ASSERT_NE(lobby.popupLayer2.get(), nullptr);
    nv::Sprite* box = findSprite("image/popup/popup.png");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->getScaleX(), 1.43f);
    EXPECT_FLOAT_EQ(box->getScaleY(), 1.34f);
    for (const char* image : {"image/crew/bg_position1.png", "image/crew/bg_position2.png",
                              "image/crew/bg_position.png", "image/crew/btn_you_on.png"})
        EXPECT_NE(findSprite(image), nullptr) << image;
    const int tags[] = {5, 1, 2, 3, 4};   // front, upper, lower, left, right
    for (std::size_t i = 0; i < lobby.cannonButtons.size(); ++i) {
        ASSERT_NE(lobby.cannonButtons[i].get(), nullptr);
        EXPECT_EQ(lobby.cannonButtons[i]->getTag(), tags[i]);
    }
    EXPECT_EQ(buffText(lobby), "없음");

    frame();   // the overview opens on the front position
    EXPECT_TRUE(selected(lobby, 0));
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_FALSE(selected(lobby, i)) << i;
    EXPECT_EQ(frameName(lobby, 0), "선원1");
    EXPECT_EQ(frameName(lobby, 1), "선원2");
    EXPECT_EQ(frameName(lobby, 2), "선원3");
    // Two class-1 front crews: +1 gunnery, read from the left side's crew.
    EXPECT_EQ(buffText(lobby), "포술 + 1%");
}

TEST_F(FirstPopup, LeftAndRightButtonsShowTheirPositionsOnly)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({
        card(1, 3, 1, 5), card(2, 8, 2, 5), card(3, 13, 3, 5),   // left guns: +2 evasion
        card(4, 4, 0, 1),                                        // right gun, left side: bench
        card(5, 9, 4, 1), card(6, 14, 5, 1),                     // right guns, middle and right side
        card(7, 5, 6, 1),
    });
    lobby.showFirstPopup();
    frame();

    ASSERT_TRUE(tapImage("image/crew/btn_left_off.png"));
    EXPECT_TRUE(selected(lobby, 3));
    EXPECT_FALSE(selected(lobby, 0));
    EXPECT_EQ(frameName(lobby, 0), "선원1");
    EXPECT_EQ(frameName(lobby, 1), "선원2");
    EXPECT_EQ(frameName(lobby, 2), "선원3");
    EXPECT_EQ(buffText(lobby), "회피 + 2%");

    // No deployed crew on position 4: no bonus, and the left frame shows no crew of another gun.
    ASSERT_TRUE(tapImage("image/crew/btn_right_off.png"));
    EXPECT_TRUE(selected(lobby, 4));
    EXPECT_FALSE(selected(lobby, 3));
    EXPECT_EQ(frameName(lobby, 0), "");
    EXPECT_TRUE(lobby.cannonCardSlots[0]->isVisible());
    EXPECT_EQ(frameName(lobby, 1), "선원5");
    EXPECT_EQ(frameName(lobby, 2), "선원6");
    EXPECT_EQ(buffText(lobby), "버프없음");
}

TEST_F(FirstPopup, BonusLabelNamesTheBuffOfTheGunGroup)
{
    const struct { std::vector<int> classes; const char* text; } cases[] = {
        {{1, 1, 1}, "포술 + 2%"}, {{1, 1}, "포술 + 1%"}, {{2, 2, 2}, "조준 + 2%"}, {{2, 2}, "조준 + 1%"},
        {{5, 5, 5}, "회피 + 2%"}, {{5, 7}, "회피 + 1%"}, {{1}, "버프없음"},     {{1, 2, 5}, "버프없음"},
    };
    MainMenu& lobby = lobbyAfterTitle();
    lobby.showFirstPopup();
    frame();
    for (const auto& t : cases) {
        app().m_pCardList->clear();
        int position = 1;   // upper guns: positions 1, 6 and 11
        for (int cls : t.classes) {
            app().m_pCardList->add(card(position, position, position, cls));
            position += 5;
        }
        ASSERT_TRUE(tapImage("image/crew/btn_top_off.png"));
        EXPECT_EQ(buffText(lobby), t.text) << t.classes.size() << " crews, first class " << t.classes[0];
    }
}

TEST_F(FirstPopup, CrewsAtNegativeOrHugePositionsCountAsTheirGunType)
{
    // A server may send any position. Negative remainders read as front guns (so -1 and -6 join
    // the crew at 5 in one group of three), INT_MAX is a lower gun; only exact positions fill
    // the frames.
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1, 1), card(2, -1, 2, 1), card(3, -6, 3, 1), card(4, 2147483647, 4, 2)});
    lobby.showFirstPopup();
    frame();
    EXPECT_EQ(frameName(lobby, 0), "선원1");
    EXPECT_EQ(frameName(lobby, 1), "");
    EXPECT_EQ(buffText(lobby), "포술 + 2%");
}

TEST_F(FirstPopup, OkOpensTheMainScreen)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1, 1)});
    lobby.showFirstPopup();
    frame();
    ASSERT_TRUE(tapImage("image/common/btn_ok_off.png"));
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(findSprite("image/popup/popup.png"), nullptr);
    EXPECT_NE(lobby.mainScreenLayer.get(), nullptr);
    EXPECT_NE(side->lastSent(CMD_STATUS), nullptr);
    frame();
    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
}

} // namespace
