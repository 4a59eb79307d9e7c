// Card and ship rows of the lobby list with their reload twins, the two list orders, the names of
// a gun-port position and the image swap of a menu button.

#include "LobbyViewFixture.hpp"

#include "platform/TableView.hpp"

#include <climits>

namespace {

// The row tests build a cell directly, without a table, and read its parts back by tag. The sort
// tests let the lobby reorder the app's own lists in place and then compare the record numbers, so
// a lost or doubled record shows up as well as a wrong order.
class CardViewList : public LobbyViewTest {
protected:
    // A missing bar reads as "(none)", so the comparison fails with a readable text instead of
    // following a null pointer. The label helper works the same way.
    static std::string bar(nv::TableViewCell& cell)
    {
        auto* sprite = cell.getChildByTag<nv::Sprite>(MainMenu::kRowBarTag);
        return sprite ? sprite->getTexturePath() : "(none)";
    }
    static std::string label(nv::TableViewCell& cell, int tag)
    {
        auto* l = cell.getChildByTag<nv::Label>(tag);
        return l ? l->getString() : "(none)";
    }

    // Copies the numbers out in list order, which lets a whole ordering be compared in one
    // expectation.
    std::vector<int> cardOrder()
    {
        std::vector<int> numbers;
        for (const auto& c : *app().m_pCardList)
            numbers.push_back(c->nCardNo);
        return numbers;
    }
    std::vector<int> shipOrder()
    {
        std::vector<int> numbers;
        for (const auto& s : *app().m_pShipList)
            numbers.push_back(s->nShipNo);
        return numbers;
    }
};

constexpr const char* kMarked = "image/common/bar_msc.png";
constexpr const char* kUnselected = "image/common/bar_unsc.png";
constexpr const char* kSelected = "image/common/bar_sc.png";

TEST_F(CardViewList, CardRowShowsMarkBenchOrDeployed)
{
    MainMenu& lobby = lobbyAfterTitle();
    // The mark wins over the formation: a marked card looks the same on the bench and in formation
    // 3. Without a mark, a formation above zero counts as deployed, while 0 and -1 both count as
    // bench.
    const struct { bool mark; int formation; const char* bar; } cases[] = {
        {true, 0, kMarked}, {true, 3, kMarked}, {false, 0, kUnselected}, {false, -1, kUnselected}, {false, 3, kSelected},
    };
    for (const auto& t : cases) {
        auto c = card(4, 1, t.formation, 5, 37);
        // The row shows a sum, not a single stat: the 37 given to the card plus this 5 make the 42
        // expected below.
        c->nStat[1] = 5;
        c->rowMark = t.mark;
        auto cell = nv::TableViewCell::create();
        lobby.initCardListTableView(cell.get(), c.get());
        EXPECT_EQ(cell->getChildrenCount(), 3u);
        EXPECT_EQ(bar(*cell), t.bar) << t.mark << " " << t.formation;
        EXPECT_EQ(label(*cell, MainMenu::kRowValueTag), "42");
        EXPECT_EQ(label(*cell, MainMenu::kRowNameTag), "선원4");
    }
}

TEST_F(CardViewList, ReloadedRowsShowTheirNewRecord)
{
    MainMenu& lobby = lobbyAfterTitle();
    auto cell = nv::TableViewCell::create();
    // The first card is deployed and unmarked, the second benched and marked, and their numbers
    // and abilities differ too, so any part the reload left alone would still show the old record.
    auto first = card(1, 1, 2, 5, 10);
    lobby.initCardListTableView(cell.get(), first.get());
    auto* barSprite = cell->getChildByTag(MainMenu::kRowBarTag);

    auto second = card(2, 1, 0, 5, 99);
    second->rowMark = true;
    lobby.reLoadCardListTableView(cell.get(), second.get());
    EXPECT_EQ(cell->getChildByTag(MainMenu::kRowBarTag), barSprite);   // refreshed, not rebuilt
    EXPECT_EQ(cell->getChildrenCount(), 3u);
    EXPECT_EQ(bar(*cell), kMarked);
    EXPECT_EQ(label(*cell, MainMenu::kRowValueTag), "99");
    EXPECT_EQ(label(*cell, MainMenu::kRowNameTag), "선원2");

    // A ship row reused for another ship.
    auto shipCell = nv::TableViewCell::create();
    lobby.initShipChangeTableView(shipCell.get(), ship(1, 2, 1, 10, 10).get());
    // The new ship's value is three times hull plus evasion: (20 + 5) * 3 = 75, against 60 for the
    // ship the row was drawn for.
    lobby.reLoadShipChangeTableView(shipCell.get(), ship(2, 3, 0, 20, 5).get());
    EXPECT_EQ(bar(*shipCell), kUnselected);
    EXPECT_EQ(label(*shipCell, MainMenu::kRowValueTag), "75");
    EXPECT_EQ(label(*shipCell, MainMenu::kRowNameTag), "함선2");

    // A bare reused row gets its three parts.
    auto bare = nv::TableViewCell::create();
    // Reload must cope with a cell that has no children yet by building the parts, because here no
    // init call came before it.
    lobby.reLoadShipSellTableView(bare.get(), ship(3, 1, 0).get());
    EXPECT_EQ(bare->getChildrenCount(), 3u);
    EXPECT_EQ(bar(*bare), kUnselected);
}

TEST_F(CardViewList, ShipRowsOfEachList)
{
    MainMenu& lobby = lobbyAfterTitle();
    using Build = void (MainMenu::*)(nv::TableViewCell*, BattleShipInfo*);
    // The change and upgrade lists rank the mark first, then the ship in use, then the plain bar.
    // The sale list has no look for a ship in use, so its last case expects the unselected bar.
    // The value is (10 + 4) * 3 = 42 throughout.
    const struct { const char* list; Build build, reload; bool mark; int inUse; const char* bar; } cases[] = {
        {"change", &MainMenu::initShipChangeTableView, &MainMenu::reLoadShipChangeTableView, true, 1, kMarked},
        {"change", &MainMenu::initShipChangeTableView, &MainMenu::reLoadShipChangeTableView, false, 0, kUnselected},
        {"change", &MainMenu::initShipChangeTableView, &MainMenu::reLoadShipChangeTableView, false, 1, kSelected},
        {"upgrade", &MainMenu::initShipUpgradeTableView, &MainMenu::reLoadShipUpgradeTableView, true, 0, kMarked},
        {"upgrade", &MainMenu::initShipUpgradeTableView, &MainMenu::reLoadShipUpgradeTableView, false, 0, kUnselected},
        {"upgrade", &MainMenu::initShipUpgradeTableView, &MainMenu::reLoadShipUpgradeTableView, false, 1, kSelected},
        {"sell", &MainMenu::initShipSellTableView, &MainMenu::reLoadShipSellTableView, true, 0, kMarked},
        {"sell", &MainMenu::initShipSellTableView, &MainMenu::reLoadShipSellTableView, false, 0, kUnselected},
        {"sell", &MainMenu::initShipSellTableView, &MainMenu::reLoadShipSellTableView, false, 1, kUnselected},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.list << " mark " << t.mark << " in use " << t.inUse);
        auto s = ship(6, 2, t.inUse, 10, 4);
        s->rowMark = t.mark;
        auto cell = nv::TableViewCell::create();
        (lobby.*t.build)(cell.get(), s.get());
        EXPECT_EQ(bar(*cell), t.bar);
        EXPECT_EQ(label(*cell, MainMenu::kRowValueTag), "42");
        EXPECT_EQ(label(*cell, MainMenu::kRowNameTag), "함선6");
        // The reload twin reaches the same look from a row drawn for the opposite state.
        auto other = ship(6, 2, t.inUse > 0 ? 0 : 1, 10, 4);
        // Since the mark is flipped, the bar drawn first differs from the expected one in each
        // case. For example, the unmarked change row with the ship in use starts from the marked
        // bar and must end on the selected one.
        other->rowMark = !t.mark;
        auto reused = nv::TableViewCell::create();
        (lobby.*t.build)(reused.get(), other.get());
        (lobby.*t.reload)(reused.get(), s.get());
        EXPECT_EQ(bar(*reused), t.bar);
    }
}

TEST_F(CardViewList, CardOrderPutsOneCardPerFormationFirstThenTheBenchFalling)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({
        card(1, 3, 3, 5, 30),   // formation 3, weaker
        card(2, 8, 3, 5, 50),   // formation 3, stronger: goes ahead
        card(3, 1, 1, 5, 10),
        card(4, 2, 0, 5, 40),
        card(5, 4, 0, 5, 20),
        card(6, 6, 2, 5, 20),
    });
    lobby.vectorSort(1);
    // Formations 1, 2 and 3 lead with cards 3, 6 and 2. Card 1 also has formation 3 but loses to
    // card 2 by 30 to 50, so it joins the bench group, where abilities fall 40, 30, 20.
    EXPECT_EQ(cardOrder(), (std::vector<int>{3, 6, 2, 4, 1, 5}));
    EXPECT_EQ(app().m_pCardList->count(), 6u);
}

TEST_F(CardViewList, CardOrderOfEqualAbilitiesFollowsTheExchangeSort)
{
    MainMenu& lobby = lobbyAfterTitle();
    // These orders match a rising exchange sort that swaps on strictly greater and is then read
    // from the back. Abilities 10, 10, 5 become cards 3, 2, 1 after one swap and read back as 1,
    // 2, 3, while two equal cards are not swapped and come out as 2, 1. A stable sort would break
    // these expectations.
    const struct { std::vector<std::array<int, 3>> cards; std::vector<int> order; } cases[] = {
        // (card number, formation, ability)
        {{{1, 0, 10}, {2, 0, 10}}, {2, 1}},
        {{{1, 0, 10}, {2, 0, 10}, {3, 0, 5}}, {1, 2, 3}},
        {{{1, 3, 10}, {2, 3, 10}}, {2, 1}},
        {{{1, 0, 7}, {2, 2, 7}, {3, 0, 7}, {4, 1, 7}}, {4, 2, 3, 1}},
    };
    for (const auto& t : cases) {
        app().m_pCardList->clear();
        for (const auto& c : t.cards)
            app().m_pCardList->add(card(c[0], 1, c[1], 5, c[2]));
        lobby.vectorSort(1);
        EXPECT_EQ(cardOrder(), t.order);
    }
    // Other modes leave the list as it is.
    lobby.vectorSort(2);
    EXPECT_EQ(cardOrder(), (std::vector<int>{4, 2, 3, 1}));
}

TEST_F(CardViewList, ShipOrderPutsTheShipInUseFirst)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Totals 30, 90, 60, 60 (hull and evasion three each).
    app().m_pShipList->add(ship(1, 1, 0, 5, 5));
    app().m_pShipList->add(ship(2, 1, 0, 15, 15));
    app().m_pShipList->add(ship(3, 1, 1, 10, 10));
    app().m_pShipList->add(ship(4, 1, 0, 10, 10));
    lobby.vectorShipSort(1);
    // Rising order is 1, 3, 4, 2, which reads 2, 4, 3, 1 from the back. Ship 3 is then moved to
    // the front because it is in use, ahead of ship 2 despite its higher total.
    EXPECT_EQ(shipOrder(), (std::vector<int>{3, 2, 4, 1}));

    // Of two in use the one nearer the end of the rising order comes first.
    app().m_pShipList->clear();
    app().m_pShipList->add(ship(1, 1, 0, 5, 5));
    app().m_pShipList->add(ship(2, 1, 0, 15, 15));
    app().m_pShipList->add(ship(3, 1, 1, 10, 10));
    app().m_pShipList->add(ship(4, 1, 1, 10, 10));
    lobby.vectorShipSort(1);
    // Ship 4 takes the front. Ship 3 is in use as well but keeps its ordinary place by total,
    // since one ship is pulled forward and not every ship in use.
    EXPECT_EQ(shipOrder(), (std::vector<int>{4, 2, 3, 1}));
}

TEST_F(CardViewList, WeaponAndSideNamesOfAPosition)
{
    // The weapon follows the remainder by five, with 1 to 4 named and anything else reading as the
    // front gun. A negative position has a remainder of zero or below, so it lands there too. The
    // side changes every five positions from 1 to 15 and falls back to left outside that range; it
    // does not wrap, as the largest integer shows. Subtracting one before dividing would overflow
    // at INT_MIN.
    const struct { int position; const char* weapon; const char* side; } cases[] = {
        {1, "상단포", "좌측"},  {2, "하단포", "좌측"},  {3, "좌측포", "좌측"},  {4, "우측포", "좌측"},
        {5, "전방포", "좌측"},  {6, "상단포", "중간"},  {10, "전방포", "중간"}, {11, "상단포", "우측"},
        {14, "우측포", "우측"}, {15, "전방포", "우측"}, {16, "상단포", "좌측"}, {0, "전방포", "좌측"},
        {-1, "전방포", "좌측"}, {-3, "전방포", "좌측"}, {-4, "전방포", "좌측"}, {-10, "전방포", "좌측"},
        {2147483647, "하단포", "좌측"}, {-2147483647, "전방포", "좌측"}, {INT_MIN, "전방포", "좌측"},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(MainMenu::getWeaponName(t.position), t.weapon) << t.position;
        EXPECT_EQ(MainMenu::getWeaponWay(t.position), t.side) << t.position;
    }
}

TEST_F(CardViewList, ChangeMenuImgSwapsBothLooks)
{
    MainMenu& lobby = lobbyAfterTitle();
    auto item = nv::MenuItemImage::create("image/crew/btn_crewlist_off.png", "image/crew/btn_crewlist_on.png");
    lobby.changeMenuImg(item.get(), "image/crew/btn_crewsell_off.png", "image/crew/btn_crewsell_on.png");
    EXPECT_EQ(item->getNormalImagePath(), "image/crew/btn_crewsell_off.png");
    EXPECT_EQ(item->getSelectedImagePath(), "image/crew/btn_crewsell_on.png");
    // A null item must be accepted. There is nothing to compare afterwards, so the check is that
    // the call returns.
    lobby.changeMenuImg(nullptr, "a.png", "b.png");
}

} // namespace
