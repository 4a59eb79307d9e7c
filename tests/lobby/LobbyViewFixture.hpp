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

#include "fleet/BattleShipLayer.hpp"
#include "lobby/LeagueLayer.hpp"
#include "lobby/MainMenu.hpp"
#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "wire/HVUtil.hpp"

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

    // Touches row i of the lobby's list through the delegate, as the table view does on a tap.
    void touchRow(MainMenu& lobby, std::size_t i)
    {
        nv::TableView* view = lobby.tableView.get();
        ASSERT_NE(view, nullptr);
        view->scrollToIndex(i);
        nv::TableViewCell* cell = view->cellAtIndex(i);
        ASSERT_NE(cell, nullptr) << "row " << i << " is not in view";
        lobby.tableCellTouched(view, cell);
    }

    // Touches the row that shows the card or ship numbered `number`.
    void touchNumbered(MainMenu& lobby, int number)
    {
        const auto& rows = *app().m_pViewList;
        for (std::size_t i = 0; i < rows.count(); ++i) {
            const auto* c = dynamic_cast<const CardInfo*>(rows.at(i).get());
            const auto* s = dynamic_cast<const BattleShipInfo*>(rows.at(i).get());
            if ((c && c->nCardNo == number) || (s && s->nShipNo == number)) {
                touchRow(lobby, i);
                return;
            }
        }
        ADD_FAILURE() << number << " is not listed";
    }

    // The numbers of the ships the list shows, in order.
    std::vector<int> listedShips()
    {
        std::vector<int> numbers;
        for (const auto& row : *app().m_pViewList)
            if (const auto* s = dynamic_cast<const BattleShipInfo*>(row.get()))
                numbers.push_back(s->nShipNo);
        return numbers;
    }

    // Taps a slot of the battleship screen's evolution panel (target or material).
    void tapEvolutionSlot(BattleShipLayer& screen, int tag)
    {
        nv::Node* panel = screen.evolvePopup.get();
        nv::MenuItem* slot = findFirstOf<nv::MenuItem>([&](nv::MenuItem& m) {
            return m.getTag() == tag && panel && m.getParent() && m.getParent()->getParent() == panel;
        });
        ASSERT_NE(slot, nullptr) << "no evolution slot " << tag;
        ASSERT_TRUE(tapNode(slot));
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

    // ---- Shop catalogue (answer 50) --------------------------------------------------------------
    struct Item {
        int code, price, amount;
        std::u16string text;
    };

    static void put(std::vector<unsigned char>& body, std::size_t at, int value)
    {
        HVUtil::reverseIntToByte4(body.data(), value, static_cast<int>(at));
    }

    static void putText(std::vector<unsigned char>& body, std::size_t at, const std::u16string& text)
    {
        for (std::size_t k = 0; k < text.size(); ++k) {
            body[at + 2 * k] = static_cast<unsigned char>(text[k] & 0xFF);
            body[at + 2 * k + 1] = static_cast<unsigned char>(text[k] >> 8);
        }
    }

    // Answer 50's records, 216 bytes each: code, price, amount, unused, name (40 bytes of UTF-16),
    // description (120), caption (40).
    static std::vector<unsigned char> catalogueBody(const std::vector<Item>& items)
    {
        std::vector<unsigned char> body(216 * items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::size_t at = 216 * i;
            put(body, at, items[i].code);
            put(body, at + 4, items[i].price);
            put(body, at + 8, items[i].amount);
            putText(body, at + 16, u"상품");
            putText(body, at + 56, items[i].text);
        }
        return body;
    }

    static std::vector<Item> fullCatalogue()
    {
        std::vector<Item> items;
        for (int code : {1001, 1002, 1004, 1005, 1008, 1009})
            items.push_back({code, 100, 1, u"뽑기 " + std::u16string(1, static_cast<char16_t>(u'0' + code % 10))});
        for (int code = 1020; code <= 1025; ++code)
            items.push_back({code, 50, 40000, u"골드"});
        for (int code : {1037, 1038, 1039, 1040, 1041})
            items.push_back({code, 30, 10, u"기타"});
        return items;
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
