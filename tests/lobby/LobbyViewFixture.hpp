#pragma once
// The lobby with its title phase over, for the league screen, the first popup, the gift windows
// and the card views: the game runs on the harness with the scripted Java side, the test fills
// the session and opens the screen it needs.
//
//   class LeagueScreen : public LobbyViewTest {};
//   TEST_F(LeagueScreen, Fuel9StartsABattle) {
//       MainMenu& lobby = lobbyAfterTitle();
//       app().m_nFuel = 9;
//       openMainScreen(lobby);                // startMain; the league screen opens a frame later
//       ASSERT_TRUE(tapImage("image/league/btn_start_off.png"));
//       const auto* sent = side->lastSent(CMD_BATTLE_START);
//   }

#include "support/GameAppFixture.hpp"

#include "lobby/LeagueLayer.hpp"
#include "lobby/MainMenu.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "net/wire/HVUtil.hpp"

#include <string>
#include <vector>

class LobbyViewTest : public GameAppTest {
protected:
    GameApp& app() { return gameApp(); }

    // The lobby as the loading chain finds it: launched, the logo and the title phase gone, no
    // request recorded yet.
    MainMenu& lobbyAfterTitle()
    {
        MainMenu& lobby = launch();
        lobby.stopAllActions();
        lobby.unscheduleAllCallbacks();
        lobby.removeAllChildrenWithCleanup(true);
        frame();
        side->sent.clear();
        clearSoundRequests();
        return lobby;
    }

    // Builds the main screen and lets the league screen open (it opens through an action).
    void openMainScreen(MainMenu& lobby)
    {
        lobby.startMain();
        frame();
        side->sent.clear();
        clearSoundRequests();
    }

    LeagueLayer* league(MainMenu& lobby) { return lobby.leagueLayer.get(); }

    // The screen a lobby field holds; the test stops when there is none, as all that follows
    // would only reach through a null screen.
    template <class Screen>
    static Screen& present(const nv::WeakRef<Screen>& slot, const char* what)
    {
        Screen* screen = slot.get();
        if (!screen) {
            ADD_FAILURE() << "no " << what;
            std::abort();
        }
        return *screen;
    }

    // The main screen, then a bottom menu button tapped and a frame run, the requests sent so far
    // forgotten: the menu screen as the player first sees it.
    template <class Screen>
    Screen& openMenu(MainMenu& lobby, const nv::WeakRef<nv::MenuItemImage>& button, const nv::WeakRef<Screen>& slot,
                     const char* what)
    {
        openMainScreen(lobby);
        lobby.menuCallBack(button.get());
        frame();
        side->sent.clear();
        return present(slot, what);
    }

    // A stand-in sender carrying a tag, as a tab or frame button would.
    static nv::RefPtr<nv::Node> sender(int tag)
    {
        auto node = nv::Node::create();
        node->setTag(tag);
        return node;
    }

    // ---- Records -------------------------------------------------------------------------------
    // A card on a gun port; `ability` goes into the first base component.
    static nv::RefPtr<CardInfo> card(int cardNo, int cannon, int formation, int cls = 5, int ability = 10)
    {
        CardInfo::Stats stats{};
        stats[0] = ability;
        auto c = nv::makeRef<CardInfo>(cardNo, 1, cls, cannon, formation, 1, "선원" + std::to_string(cardNo), 5, 0, 0,
                                       50, 1, 0, stats);
        return c;
    }

    static nv::RefPtr<BattleShipInfo> ship(int shipNo, int type, int inUse, int hp = 10, int evade = 10)
    {
        return nv::makeRef<BattleShipInfo>(shipNo, type, "함선" + std::to_string(shipNo), inUse,
                                           BattleShipInfo::Triple{hp, hp, hp},
                                           BattleShipInfo::Triple{evade, evade, evade}, 0, 0, 0, 0);
    }

    void addCards(const std::vector<nv::RefPtr<CardInfo>>& cards)
    {
        for (const auto& c : cards)
            app().m_pCardList->add(c);
    }

    // Fills the card list with `count` bench cards.
    void fillCards(int count)
    {
        for (int i = 0; i < count; ++i)
            app().m_pCardList->add(card(900 + i, 1, 0));
    }

    // ---- Requests ------------------------------------------------------------------------------
    static int bodyInt(const ScriptedJavaSide::SentPacket& packet, int offset)
    {
        if (offset < 0 || static_cast<std::size_t>(offset) + 4 > packet.body.size()) {
            ADD_FAILURE() << "the body has " << packet.body.size() << " bytes, no integer at " << offset;
            return -1;
        }
        return HVUtil::reverseByte4ToInt(packet.body.data(), offset);
    }

    std::vector<int> sentCommands() const
    {
        std::vector<int> commands;
        for (const auto& p : side->sent)
            commands.push_back(p.header.nCommand);
        return commands;
    }
};
