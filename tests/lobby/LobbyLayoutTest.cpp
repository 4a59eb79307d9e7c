// The lobby's screens leave the lobby's own buttons free (the eight of the bottom menu, the fuel
// bar and the option button of the top bar, which stay on every screen), and their own buttons
// apart: no button of a screen, on any of its tabs, lies over another, where it would cover part
// of it and take its touches; and no text of a screen lies over a button or a text of the lobby
// (its list rows, its timers).

#include "LobbyViewFixture.hpp"

#include "auction/AuctionLayer.hpp"
#include "fleet/BattleShipLayer.hpp"
#include "fleet/CrewLayer.hpp"
#include "lobby/LeagueLayer.hpp"
#include "lobby/RankLayer.hpp"
#include "lobby/RepairLayer.hpp"
#include "shop/ShopLayer.hpp"
#include "fleet/TrainingLayer.hpp"
#include "wire/Commands.hpp"
#include "platform/Label.hpp"

#include <string>
#include <vector>

namespace {

bool overlap(const nv::Rect& a, const nv::Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// The visible buttons under `node`, leaving out the subtree `skip`.
void visibleItems(const nv::Node& node, const nv::Node* skip, std::vector<const nv::MenuItem*>& out)
{
    if (!node.isVisible() || &node == skip)
        return;
    if (auto* item = dynamic_cast<const nv::MenuItem*>(&node))
        out.push_back(item);
    for (const auto& child : node.getChildren())
        visibleItems(*child, skip, out);
}

// The visible texts under `node`, leaving out the subtree `skip`.
void visibleLabels(const nv::Node& node, const nv::Node* skip, std::vector<const nv::Node*>& out)
{
    if (!node.isVisible() || &node == skip)
        return;
    if (dynamic_cast<const nv::Label*>(&node) || dynamic_cast<const nv::LabelAtlas*>(&node))
        out.push_back(&node);
    for (const auto& child : node.getChildren())
        visibleLabels(*child, skip, out);
}

std::string textOf(const nv::Node& node)
{
    if (auto* l = dynamic_cast<const nv::Label*>(&node))
        return "\"" + l->getString() + "\"";
    if (auto* a = dynamic_cast<const nv::LabelAtlas*>(&node))
        return "\"" + a->getString() + "\"";
    return "?";
}

class LobbyLayout : public LobbyViewTest {
protected:
    // Every text of `screen` over a text or a button of the lobby itself, every pair of its
    // buttons that overlap, and every one of its buttons over one of the lobby's, as lines
    // naming them.
    std::vector<std::string> coveredLobbyButtons(MainMenu& lobby, const nv::Node& screen, const std::string& where)
    {
        std::vector<const nv::MenuItem*> own;
        visibleItems(lobby, lobby.menuLayer.get(), own);
        std::vector<const nv::MenuItem*> items;
        visibleItems(screen, nullptr, items);
        std::vector<const nv::Node*> labels;
        visibleLabels(screen, nullptr, labels);
        std::vector<const nv::Node*> ownLabels;
        visibleLabels(lobby, lobby.menuLayer.get(), ownLabels);
        std::vector<std::string> found;
        for (const nv::Node* label : labels)
            for (const nv::Node* mine : ownLabels)
                if (overlap(label->worldBoundingBox(), mine->worldBoundingBox()))
                    found.push_back(where + ": the text " + textOf(*label) + " and the lobby's " + textOf(*mine) + " overlap");
        for (const nv::Node* label : labels)
            for (const nv::MenuItem* mine : own)
                if (overlap(label->worldBoundingBox(), mine->worldBoundingBox()))
                    found.push_back(where + ": the text " + textOf(*label) + " over " + imageOf(*mine));
        for (std::size_t i = 0; i < items.size(); ++i)
            for (std::size_t j = i + 1; j < items.size(); ++j)
                if (overlap(items[i]->worldBoundingBox(), items[j]->worldBoundingBox()))
                    found.push_back(where + ": " + imageOf(*items[i]) + " and " + imageOf(*items[j]) + " overlap");
        for (const nv::MenuItem* item : items)
            for (const nv::MenuItem* mine : own)
                if (overlap(item->worldBoundingBox(), mine->worldBoundingBox()))
                    found.push_back(where + ": " + imageOf(*item) + " over " + imageOf(*mine));
        return found;
    }

    static std::string imageOf(const nv::MenuItem& item)
    {
        if (auto* image = dynamic_cast<const nv::MenuItemImage*>(&item))
            return image->getNormalImagePath();
        return "a button";
    }

    // The screen as it opens, then on each of its tabs; what covers a bottom button is added to
    // `covered`.
    template <class Screen>
    void checkScreen(MainMenu& lobby, nv::WeakRef<nv::MenuItemImage> MainMenu::*button,
                     nv::WeakRef<Screen> MainMenu::*slot, const std::string& name, std::vector<std::string>& covered)
    {
        openMainScreen(lobby);
        lobby.menuCallBack((lobby.*button).get());
        // The ranking opens with the server's answer: one with an empty table.
        if (side->lastSent(CMD_LEAGUE_RANK)) {
            std::vector<unsigned char> body(16, 0);
            body[0] = 1;
            side->deliverResponse(CMD_LEAGUE_RANK, 0, body);
        }
        // The shop opens with its catalogue.
        if (side->lastSent(CMD_SHOP_LIST)) {
            const auto items = fullCatalogue();
            side->deliverResponse(CMD_SHOP_LIST, static_cast<int>(items.size()), catalogueBody(items));
        }
        frame();
        side->sent.clear();
        Screen& screen = present(lobby.*slot, name.c_str());
        auto add = [&](const nv::Node& shown, const std::string& where) {
            auto found = coveredLobbyButtons(lobby, shown, where);
            covered.insert(covered.end(), found.begin(), found.end());
        };
        add(screen, name);
        std::vector<nv::WeakRef<nv::MenuItemImage>> tabs = screen.tabs();
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            if (!(lobby.*slot).get() || !tabs[i].get())
                break;
            tabs[i]->activate();
            frame();
            if (auto* shown = (lobby.*slot).get())
                add(*shown, name + " tab " + std::to_string(i + 1));
        }
    }
};

TEST_F(LobbyLayout, ScreensLeaveEveryButtonUncovered)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1), card(2, 10, 2), card(3, 15, 3), card(4, 3, 0), card(5, 8, 0)});
    app().m_pShipList->add(ship(1, 2, 1));
    app().m_pShipList->add(ship(2, 3, 0));
    std::vector<std::string> covered;
    checkScreen(lobby, &MainMenu::leagueButton, &MainMenu::leagueLayer, "league", covered);
    checkScreen(lobby, &MainMenu::battleShipButton, &MainMenu::battleShipLayer, "battleship", covered);
    checkScreen(lobby, &MainMenu::crewButton, &MainMenu::crewLayer, "crew", covered);
    checkScreen(lobby, &MainMenu::repairButton, &MainMenu::repairLayer, "repair", covered);
    checkScreen(lobby, &MainMenu::trainingButton, &MainMenu::trainingLayer, "training", covered);
    checkScreen(lobby, &MainMenu::rankingButton, &MainMenu::rankLayer, "ranking", covered);
    checkScreen(lobby, &MainMenu::shopButton, &MainMenu::shopLayer, "shop", covered);
    checkScreen(lobby, &MainMenu::auctionButton, &MainMenu::auctionLayer, "auction", covered);
    for (const auto& line : covered)
        ADD_FAILURE() << line;
}

} // namespace
