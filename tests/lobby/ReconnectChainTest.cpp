// A connection lost in the middle of the loading chain: the error popup's retry logs in again
// and runs the whole chain from the start, ending in one main screen and one lobby timer.

#include "LobbyItemsFixture.hpp"

#include "net/HVNetworkBrg.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/Commands.hpp"
#include "ui/GenericP.hpp"

namespace {

class ReconnectChainTest : public LobbyItemsTest {
protected:
    // Answers the request the chain is waiting for, after checking it was the last one sent.
    void answer(int16_t command, int32_t param, const std::vector<unsigned char>& body = {})
    {
        ASSERT_FALSE(side->sent.empty());
        ASSERT_EQ(side->sent.back().header.nCommand, command) << "the chain did not ask for " << command;
        side->deliverResponse(command, param, body);
    }

    std::vector<unsigned char> loginBody()
    {
        wire::BodyWriter b(328);
        b.i32(200, 77);       // user key
        b.i32(204, 3);        // a captain
        b.textUtf8(208, 20, "선장");
        b.i32(248, 4);        // level
        b.i32(276, 80);       // fuel
        b.i32(280, 150);      // fuel max
        b.i32(288, 40);
        b.i32(292, 5);
        b.i32(324, 1);        // the server has the push key
        return b.take();
    }

    std::vector<unsigned char> int32Body(int32_t v)
    {
        wire::BodyWriter b(4);
        b.i32(0, v);
        return b.take();
    }

    // Login through response 49, the whole chain of an existing account without gifts.
    void runChain()
    {
        answer(CMD_LOGIN, 1, loginBody());
        answer(CMD_CARD_LIST, 0);
        answer(CMD_SHIP_LIST, 0);
        answer(CMD_NOTICE, 0, std::vector<unsigned char>(1204, 0));
        answer(CMD_GIFT_CHECK, 0);
        answer(CMD_GAME_CONSTANTS, 0, std::vector<unsigned char>(16, 0));
        answer(CMD_STATUS, 0, int32Body(60));
        answer(CMD_FUEL_TIMER, 0, int32Body(200));
        frame(0);
    }
};

} // namespace

TEST_F(ReconnectChainTest, RetryAfterALossMidChainRunsTheChainAgainIntoOneMainScreen)
{
    MainMenu& lobby = launch();
    GameApp& app = gameApp();
    lobby.loginRequested = true;   // as the login button leaves it
    app.m_pNetwork->connect();     // the login follows the connection
    runChain();
    ASSERT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    ASSERT_TRUE(lobby.productTimerStarted);
    EXPECT_EQ(side->lastSent(CMD_LOGIN)->header.cFlag, 0);

    // Lost during play: the error popup's retry logs in again; that chain is lost again after
    // the card list and stops half way.
    side->deliverDisconnect(1);
    ASSERT_NE(findText("네트워크 에러"), nullptr);
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));
    EXPECT_EQ(side->lastSent(CMD_LOGIN)->header.cFlag, 1) << "a second login of this run";
    answer(CMD_LOGIN, 1, loginBody());
    answer(CMD_CARD_LIST, 0);
    side->deliverDisconnect(1);
    ASSERT_TRUE(tapImage("image/common/btn_confirm_off.png"));

    // The retry logs in once more and the chain runs from its start to the end.
    EXPECT_EQ(side->lastSent(CMD_LOGIN)->header.cFlag, 1);
    runChain();

    EXPECT_EQ(lobby.currentMenu, MainMenu::kMenuLeague);
    for (const char* image : {"image/ranking_battle_main/btn_league_off.png",
                              "image/ranking_battle_main/btn_option_off.png",
                              "image/ranking_battle_main/bar_oil.png"})
        EXPECT_EQ(countItems(image), 1u) << image;
    EXPECT_FALSE(app.isNetworkDialogShown());
    EXPECT_FALSE(lobby.popup->isGenericShown());

    // One timer for the lobby: the countdown goes down by one per second.
    EXPECT_EQ(lobby.fuelTimer, 200);
    advance(1.0);
    EXPECT_EQ(lobby.fuelTimer, 199);
    advance(1.0);
    EXPECT_EQ(lobby.fuelTimer, 198);
}
