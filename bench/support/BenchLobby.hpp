#pragma once
// The signed-in lobby of the benchmarks that start on it: the test harness launches the game,
// types a login, and the scripted Java side answers the whole loading chain.

#include "lobby/SignInFixture.hpp"

#include "lobby/LeagueLayer.hpp"

#include <cstddef>
#include <vector>

class BenchLobby : public SignInTest {
public:
    void stop() { TearDown(); }
    void TestBody() override {}

protected:
    // Logs in as `account` and answers the loading chain with these lists (login, crew and ship
    // lists, notice board, gift check, battle constants, status and fuel countdowns); on return
    // the main screen's opening moves are over.
    MainMenu& signIn(const signin::Account& account, int32_t cardCount, const signin::Bytes& cards, int32_t shipCount,
                     const signin::Bytes& ships)
    {
        SetUp();
        MainMenu& lobby = toLoginForm();
        logIn(lobby, "pilot7", "secret");
        respond(CMD_LOGIN, 1, signin::loginBody(account));
        respond(CMD_CARD_LIST, cardCount, cards);
        respond(CMD_SHIP_LIST, shipCount, ships);
        respond(CMD_NOTICE, 0, signin::Bytes(1204, 0));
        respond(CMD_GIFT_CHECK, 0);
        signin::Bytes constants(16, 0);
        for (std::size_t i = 0; i < 4; ++i)
            signin::putF32(constants, 4 * i, 0.5f + static_cast<float>(i));
        respond(CMD_GAME_CONSTANTS, 0, constants);
        frame(0);   // the league screen opens
        // Countdowns longer than any run: a countdown that runs out asks the server every second
        // until it answers, and the scripted side does not.
        signin::Bytes status(8, 0);
        signin::putI32(status, 0, 100000000);
        respond(CMD_STATUS, 0, status);
        signin::Bytes fuel(4, 0);
        signin::putI32(fuel, 0, 100000000);
        respond(CMD_FUEL_TIMER, 0, fuel);
        advance(2.0);
        return lobby;
    }
};

// The main screen of a captain with 30 cards and 3 ships, the league screen open, nothing
// waiting for the server.
class MainScreenLobby : public BenchLobby {
public:
    // Signs in and waits on the main screen; false when the screen was not reached.
    bool start()
    {
        signin::Account account;
        account.pushKeyKnown = 1;
        std::vector<int> cardNumbers, shipNumbers;
        for (int i = 0; i < 30; ++i)
            cardNumbers.push_back(100 + i);
        for (int i = 0; i < 3; ++i)
            shipNumbers.push_back(500 + i);
        MainMenu& lobby = signIn(account, static_cast<int32_t>(cardNumbers.size()), signin::cards(cardNumbers),
                                 static_cast<int32_t>(shipNumbers.size()), signin::ships(shipNumbers));
        return lobby.currentMenu == MainMenu::kMenuLeague && lobby.leagueLayer && !lobby.titleLayer &&
               findSprite("image/ranking_battle_main/bar_top.png") && !waiting();
    }

    void step() { frame(kFrame); }
    std::size_t nodeCount()
    {
        std::size_t n = 0;
        runningScene()->visit([&](nv::Node&, int) { ++n; return true; });
        return n;
    }
};
