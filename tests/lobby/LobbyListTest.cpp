// The lobby's one list view: what each list kind shows and in which order, the row sizes and
// counts, the selection rules with their limit of ten, the collection order after a crew change,
// and row reuse on a long list.

#include "LobbyViewFixture.hpp"

#include "fleet/BattleShipLayer.hpp"
#include "fleet/TrainingLayer.hpp"
#include "model/LeagueInfo.hpp"
#include "ui/GenericP.hpp"

#include <vector>

namespace {

// Each test fills the session's card or ship collection, sets the lobby's listKind and calls
// tableViewListSetting, which builds m_pViewList from the collection. The tests then compare the
// numbers in that list, or touch rows through the table delegate and read the marks left on its
// entries. Order matters: the kind is set before the list is built, and a table must exist before
// touchRow can find a cell. When the list is built again under an existing table, reloadTableView
// has to follow so that the cells match it.
class LobbyList : public LobbyViewTest {
protected:
    // Card numbers of the display list, in order.
    std::vector<int> viewNumbers()
    {
        std::vector<int> numbers;
        for (const auto& item : *app().m_pViewList) {
            // The view list holds cards and ships behind one base type, so the cast tells which
            // number to read. An entry of neither type adds nothing, and a comparison then fails
            // by a missing number.
            if (auto* card = dynamic_cast<CardInfo*>(item.get()))
                numbers.push_back(card->nCardNo);
            else if (auto* s = dynamic_cast<BattleShipInfo*>(item.get()))
                numbers.push_back(s->nShipNo);
        }
        return numbers;
    }

    std::vector<int> collectionNumbers()
    {
        std::vector<int> numbers;
        for (const auto& c : *app().m_pCardList)
            numbers.push_back(c->nCardNo);
        return numbers;
    }

    std::vector<int> listFor(MainMenu& lobby, int kind)
    {
        lobby.listKind = kind;
        // No table view is needed for this step, so the content tests can run without creating
        // one.
        lobby.tableViewListSetting();
        return viewNumbers();
    }

    // A ship whose six values sum to 6 * value.
    static nv::RefPtr<BattleShipInfo> shipWithStat(int shipNo, int type, int inUse, int value)
    {
        // The value fills both triples, so 17 gives 3 * 17 + 3 * 17 = 102 and 16 gives 96, the
        // nearest sums on either side of the limit of 99.
        return ship(shipNo, type, inUse, value, value);
    }

    // Gives null when the entry is a ship, and at() needs an index inside the list, so use it with
    // card kinds only. The pointer is borrowed from the list, so fetch it again after the list is
    // rebuilt.
    CardInfo* viewCard(std::size_t i) { return dynamic_cast<CardInfo*>(app().m_pViewList->at(i).get()); }
};

TEST_F(LobbyList, EachCardKindListsItsCardsInCollectionOrder)
{
    MainMenu& lobby = lobbyAfterTitle();
    // 1 placed, 2 reserve, 3 placed, 4 reserve strong, 5 reserve strong.
    addCards({card(1, 5, 1), card(2, 5, 0), card(3, 10, 2), card(4, 3, 0, 5, 120), card(5, 8, 0, 5, 150)});

    // The third argument of card() is the formation: cards 1 and 3 have 1 and 2 and count as
    // placed, while 0 means reserve.
    EXPECT_EQ(listFor(lobby, 5), (std::vector<int>{2, 4, 5})) << "reserve to sell: no placed card";
    EXPECT_EQ(listFor(lobby, 9), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(listFor(lobby, 6), (std::vector<int>{1, 3, 2, 4, 5})) << "placed first, then reserve";
    EXPECT_EQ(listFor(lobby, 7), (std::vector<int>{1, 3, 2, 4, 5})) << "enchant without a target";
    // Card 2 is in reserve too, but its ability is the default 10, so only the cards with 120 and
    // 150 remain.
    EXPECT_EQ(listFor(lobby, 8), (std::vector<int>{4, 5})) << "evolve without a target: reserve above 99";
    // The call before left two cards in the list, so an empty result also shows that old entries
    // are cleared when a kind has nothing to list.
    EXPECT_TRUE(listFor(lobby, 4).empty()) << "position change without the crew screen's frame";
    EXPECT_TRUE(listFor(lobby, 10).empty());
    EXPECT_TRUE(listFor(lobby, 42).empty());
}

TEST_F(LobbyList, EntriesAreCopiesSoMarksNeverReachTheCollection)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 0)});
    // The mark is set on the collection's card before the list is built, so a plain copy of all
    // fields would carry it over and fail below.
    app().m_pCardList->at(0)->materialMark = true;
    listFor(lobby, 5);
    CardInfo* copy = viewCard(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, app().m_pCardList->at(0).get());
    EXPECT_FALSE(copy->materialMark) << "a copy starts with its marks cleared";
    copy->rowMark = true;
    EXPECT_FALSE(app().m_pCardList->at(0)->rowMark);
}

TEST_F(LobbyList, ShipKindsPutTheShipInUseFirstAndUpgradesNeedMoreThan99)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Sums: ship 1 = 60, ship 2 = 120 (in use), ship 3 = 102, ship 4 = 96, ship 5 = 120 (in use).
    for (auto s : {shipWithStat(1, 2, 0, 10), shipWithStat(2, 2, 1, 20), shipWithStat(3, 3, 0, 17),
                   shipWithStat(4, 2, 0, 16), shipWithStat(5, 2, 1, 20)})
        app().m_pShipList->add(s);

    // Ships 2 and 5 are both in use, but just the first one found is listed. Ship 5 is left out
    // here and, despite its sum of 120, from the upgrade list as well.
    EXPECT_EQ(listFor(lobby, 1), (std::vector<int>{2, 1, 3, 4})) << "the first ship in use, then the unused";
    EXPECT_EQ(listFor(lobby, 2), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(listFor(lobby, 3), (std::vector<int>{2, 3})) << "99 or less never appears";
}

TEST_F(LobbyList, UpgradeAndTrainingTargetsNarrowTheirLists)
{
    MainMenu& lobby = lobbyAfterTitle();
    for (auto s : {shipWithStat(1, 2, 1, 20), shipWithStat(2, 2, 0, 20), shipWithStat(3, 3, 0, 20),
                   shipWithStat(4, 2, 0, 16)})
        app().m_pShipList->add(s);
    // The screen is created directly instead of through the menu, so the list sees just the target
    // fields set below.
    auto shipScreen = BattleShipLayer::create();
    lobby.battleShipLayer = shipScreen;
    shipScreen->evolveTargetSet = true;
    shipScreen->evolveTargetShipNo = 1;
    // Ship 1 is the target, ship 3 has type 3 and ship 4 sums to 96, which leaves ship 2 with type
    // 2 and 120.
    EXPECT_EQ(listFor(lobby, 3), (std::vector<int>{2})) << "same type and colour, above 99, not the target";

    auto target = card(10, 5, 1, 5, 130);
    target->nEnchantExp = 77;
    addCards({target, card(11, 5, 0, 5, 131), card(12, 5, 0, 5, 20), card(13, 5, 1, 5, 140)});
    auto training = TrainingLayer::create();
    lobby.trainingLayer = training;
    training->enchantTargetSet = true;
    training->enchantTargetNo = 10;
    // Card 13 is placed and card 10 is the target. Card 12 stays in with an ability of 20, because
    // enchanting has no lower limit; the evolve list below drops it for that reason.
    EXPECT_EQ(listFor(lobby, 7), (std::vector<int>{11, 12})) << "reserve cards other than the target";
    // Card 11 was not given 77 itself, so the value can only come from the target while the copy
    // is made.
    EXPECT_EQ(viewCard(0)->nEnchantExp, 77) << "each copy carries the target's enchant experience";

    training->evolveTargetSet = true;
    training->evolveTargetNo = 10;
    EXPECT_EQ(listFor(lobby, 8), (std::vector<int>{11})) << "reserve, above 99, the target's colour";
}

TEST_F(LobbyList, RowSizeAndCountFollowTheKind)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 0), card(2, 5, 0)});
    struct Case {
        int kind;
        float w, h;
    };
    // Kinds 0 and 99 stand for values without a size of their own and get the same 220 by 50 as
    // kinds 1 and 9.
    for (const Case c : {Case{1, 220, 50}, Case{9, 220, 50}, Case{10, 430, 25}, Case{11, 790, 50}, Case{13, 790, 50},
                         Case{0, 220, 50}, Case{99, 220, 50}}) {
        // The leading :: is needed because the fixture class in this file has the same name and
        // would otherwise be found first.
        const nv::Size size = ::LobbyList::rowSize(c.kind);
        EXPECT_FLOAT_EQ(size.width, c.w) << "kind " << c.kind;
        EXPECT_FLOAT_EQ(size.height, c.h) << "kind " << c.kind;
    }

    // An empty ranking has no rows.
    lobby.createTableRank();
    // createTableRank sets the kind itself, so the test does not assign it. The rows come from
    // m_pLeagueRankList, not from m_pViewList.
    EXPECT_EQ(lobby.listKind, 10);
    ASSERT_NE(lobby.tableView.get(), nullptr);
    EXPECT_EQ(lobby.tableView->getNumberOfCells(), 0u);
    app().m_pLeagueRankList->add(nv::makeRef<LeagueInfo>("가", 1, 500));
    // The table already exists when the entry is added, so it has to be reloaded before the count
    // goes from 0 to 1.
    lobby.reloadTableView();
    EXPECT_EQ(lobby.tableView->getNumberOfCells(), 1u);
    EXPECT_NE(findLabel("가"), nullptr);
    EXPECT_FLOAT_EQ(lobby.tableView->getViewSize().width, 430);
    EXPECT_FLOAT_EQ(lobby.tableView->getViewSize().height, 185);
}

TEST_F(LobbyList, SellingSelectsAtMostTenAndATouchDeselects)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Twelve cards leave rows beyond the limit, so an eleventh touch has a real row to hit.
    for (int i = 1; i <= 12; ++i)
        addCards({card(i, 5, 0)});
    lobby.listKind = 5;
    lobby.tableViewListSetting();
    lobby.createTableMember1();
    for (std::size_t i = 0; i < 10; ++i)
        touchRow(lobby, i);
    touchRow(lobby, 10);
    EXPECT_TRUE(toastShown("10개 까지만 판매가 가능 합니다."));
    EXPECT_FALSE(viewCard(10)->materialMark) << "the eleventh stays unmarked";

    // With ten cards selected, a touch on a marked row must still take the mark off instead of
    // running into the limit.
    touchRow(lobby, 3);
    EXPECT_FALSE(viewCard(3)->materialMark);
    EXPECT_FALSE(viewCard(3)->rowMark);
    int marked = 0;
    // The count goes over the list entries, not the cells, so rows scrolled out of view are
    // included: 10 - 1 = 9.
    for (std::size_t i = 0; i < app().m_pViewList->count(); ++i)
        marked += viewCard(i)->materialMark ? 1 : 0;
    EXPECT_EQ(marked, 9);
    // selectedRow holds the card number, not the row index: row 3 shows card 4. It is set by a
    // deselecting touch as well.
    EXPECT_EQ(lobby.selectedRow, 4);
    EXPECT_TRUE(soundRequested("sound/memberselect.m4a"));
}

TEST_F(LobbyList, EnchantMaterialsHaveTheirOwnLimitToastAndTheTargetStepChoosesOne)
{
    MainMenu& lobby = lobbyAfterTitle();
    for (int i = 1; i <= 12; ++i)
        addCards({card(i, 5, 0)});
    auto training = TrainingLayer::create();
    lobby.trainingLayer = training;
    training->enchantStep = 2;
    lobby.listKind = 7;
    lobby.tableViewListSetting();
    lobby.createTableMember1();
    // Indexes 0 to 10 are eleven touches; the first ten use up the limit and the last one brings
    // the toast.
    for (std::size_t i = 0; i <= 10; ++i)
        touchRow(lobby, i);
    EXPECT_TRUE(toastShown("10개 까지만 강화가 가능 합니다."));

    training->enchantStep = 1;
    // The rebuild replaces the ten marked copies with unmarked ones, so the marks checked below
    // come from the two touches that follow.
    lobby.tableViewListSetting();
    lobby.reloadTableView();
    touchRow(lobby, 2);
    touchRow(lobby, 5);
    EXPECT_FALSE(viewCard(2)->rowMark) << "choosing the target is a single choice";
    EXPECT_TRUE(viewCard(5)->rowMark);
    // Choosing a target sets rowMark alone; materialMark belongs to the material step.
    EXPECT_FALSE(viewCard(5)->materialMark);
}

TEST_F(LobbyList, ShipSaleFlipsBothMarksAndShipChangeIsASingleChoice)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Ship 1 is in use and cannot be sold, so the sale list is ships 2 to 12: eleven rows, one
    // more than the limit.
    for (int i = 1; i <= 12; ++i)
        app().m_pShipList->add(ship(i, 2, i == 1 ? 1 : 0));
    lobby.listKind = 2;
    lobby.tableViewListSetting();
    lobby.createTableMember1();
    touchRow(lobby, 0);
    auto* first = dynamic_cast<BattleShipInfo*>(app().m_pViewList->at(0).get());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->sellMark && first->rowMark);
    for (std::size_t i = 1; i <= 10; ++i)
        touchRow(lobby, i);
    EXPECT_TRUE(toastShown("10개 까지만 판매가 가능 합니다."));

    lobby.listKind = 1;
    lobby.tableViewListSetting();
    lobby.reloadTableView();
    touchRow(lobby, 1);
    touchRow(lobby, 2);
    auto* second = dynamic_cast<BattleShipInfo*>(app().m_pViewList->at(1).get());
    auto* third = dynamic_cast<BattleShipInfo*>(app().m_pViewList->at(2).get());
    EXPECT_FALSE(second->rowMark);
    EXPECT_TRUE(third->rowMark);
    // In this kind the ship in use comes first, so row 2 shows ship 3, and selectedRow takes that
    // ship number rather than the index.
    EXPECT_EQ(lobby.selectedRow, third->nShipNo);
}

TEST_F(LobbyList, ListRangePutsPlacedCardsByPositionThenTheReserveAsFreshCopies)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Cards 4, 5 and 2 hold positions 1, 2 and 3. Cards 1 and 3 have formation 0 and keep their
    // order behind them.
    addCards({card(1, 5, 0), card(2, 5, 3), card(3, 5, 0), card(4, 5, 1), card(5, 5, 2)});
    app().m_pCardList->at(0)->rowMark = true;
    // This pointer serves only for comparing addresses; it must not be dereferenced after
    // listRange, which replaces the collection's entries.
    CardInfo* before = app().m_pCardList->at(1).get();
    lobby.listRange();
    EXPECT_EQ(collectionNumbers(), (std::vector<int>{4, 5, 2, 1, 3}));
    for (const auto& c : *app().m_pCardList) {
        EXPECT_FALSE(c->rowMark);
        EXPECT_NE(c.get(), before) << "the collection holds copies";
    }
}

TEST_F(LobbyList, ALongListScrolledEndToEndMakesOnlyTheVisibleRows)
{
    MainMenu& lobby = lobbyAfterTitle();
    for (int i = 1; i <= 400; ++i)
        addCards({card(i, 5, 0)});
    lobby.listKind = 9;
    lobby.tableViewListSetting();
    lobby.createTableMember1();
    nv::TableView* view = lobby.tableView.get();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->getNumberOfCells(), 400u);
    // A step of three rows is 150 points, less than the height of the view, so neighbouring stops
    // overlap. A table that made a new cell for each row shown would end far above the limit
    // checked last.
    for (std::size_t i = 0; i < 400; i += 3)
        view->scrollToIndex(i);
    view->scrollToIndex(399);
    ASSERT_NE(view->cellAtIndex(399), nullptr);
    EXPECT_NE(findLabel("선원400"), nullptr) << "the last row shows the last card";
    // Going back to the top makes reused cells show the first card again, so a cell that kept its
    // old text would be noticed.
    view->scrollToIndex(0);
    EXPECT_NE(findLabel("선원1"), nullptr);
    // Four rows of 50 fit a 188-point view; with the rows cut at both edges at most six exist.
    EXPECT_LE(view->getCreatedCellCount(), 6u);
}

} // namespace
