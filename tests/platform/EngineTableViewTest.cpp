// Table view: reused rows, fill order, taps on rows versus drags, reload; scroll view offsets.

#include "support/EngineTest.hpp"

#include <gmock/gmock.h>

namespace {

// The lobby's list pattern: a screen layer that is data source and delegate of its table.
class ListLayer : public nv::Layer, public nv::TableViewDataSource, public nv::TableViewDelegate {
public:
    // The constructor is protected, so lists are made here and are held by a counted reference
    // from the start.
    static nv::RefPtr<ListLayer> create(std::size_t rows) {
        nv::RefPtr<ListLayer> l(new ListLayer());
        l->rows = rows;
        return l;
    }
    std::size_t rows = 0;
    nv::Size rowSize{220, 50};
    // New cells against reused ones; together they show whether the table recycles its rows.
    int built = 0, refreshed = 0;
    std::vector<std::size_t> touched;
    bool offerNoRow = false;

    nv::Size cellSizeForTable(nv::TableView*) override { return rowSize; }
    std::size_t numberOfCellsInTableView(nv::TableView*) override { return rows; }
    nv::RefPtr<nv::TableViewCell> tableCellAtIndex(nv::TableView* table, std::size_t idx) override
    {
        auto cell = table->dequeueCell();
        if (offerNoRow)
            return cell;   // kinds the list does not know: whatever the view offered
        const std::string text = "row " + std::to_string(idx);
        if (cell) {
            ++refreshed;
            // The bar is the same in each row, so a reused cell needs just its text replaced. The
            // label is found by tag 2, which the building branch below must keep giving it.
            cell->getChildByTag<nv::Label>(2)->setString(text);
        } else {
            ++built;
            cell = nv::TableViewCell::create();
            auto bar = nv::Sprite::create("image/common/bar_unsc.png");
            bar->setAnchorPoint({0, 0});
            cell->addChild(bar, 0, 1);
            auto label = nv::Label::create(text, "Helvetica", 18);
            // The middle of a 220 x 50 row.
            label->setPosition({110, 25});
            cell->addChild(label, 1, 2);
        }
        return cell;
    }
    // Stores the index and not the cell, since the same cell may later stand for another row.
    void tableCellTouched(nv::TableView*, nv::TableViewCell* cell) override { touched.push_back(cell->getIdx()); }

protected:
    ListLayer() = default;
};

class TableViewTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        runEmptyScene();
    }
    // 220 x 188: the crew list (42 x 4 + 20), anchored at its top centre like the lobby's factories.
    nv::TableView* makeTable(std::size_t rows, nv::Size view = {220, 188})
    {
        // The fixture and the scene both hold the list. The table does not keep it alive, which
        // the test with the dying data source relies on.
        list = ListLayer::create(rows);
        runningScene()->addChild(list);
        auto t = nv::TableView::create(list.get(), view);
        t->setDelegate(list.get());
        t->setDirection(nv::ScrollDirection::Vertical);
        t->setVerticalFillOrder(nv::TableViewFillOrder::TopDown);
        // Puts the top edge at y 400 for any view height: with 188 the lower edge is at 212.
        t->setPosition({500, 400 - view.height});
        runningScene()->addChild(t, 100);
        // Comes after direction and fill order are set, so the first rows are already laid out
        // from the top.
        t->reloadData();
        table = t.get();
        return table;
    }
    std::string rowText(std::size_t idx)
    {
        // A row out of view has no cell; the placeholder text then fails the comparison instead of
        // a null pointer being followed.
        auto* cell = table->cellAtIndex(idx);
        return cell ? cell->getChildByTag<nv::Label>(2)->getString() : std::string("(none)");
    }
    nv::RefPtr<ListLayer> list;
    nv::TableView* table = nullptr;
};

TEST_F(TableViewTest, FillsFromTheTopWithOnlyTheVisibleRows)
{
    makeTable(400);
    EXPECT_EQ(table->getNumberOfCells(), 400u);
    EXPECT_EQ(table->getVisibleCells().size(), 4u);   // 188 / 50: rows 0..3
    EXPECT_EQ(rowText(0), "row 0");
    EXPECT_EQ(table->cellAtIndex(4), nullptr);
    // Row 0's top edge is the view's top edge.
    const nv::Rect first = table->cellAtIndex(0)->worldBoundingBox();
    EXPECT_FLOAT_EQ(first.maxY(), 400.0f);
    EXPECT_GT(first.minY(), table->cellAtIndex(1)->worldBoundingBox().minY());
}

TEST_F(TableViewTest, ScrollingFourHundredRowsReusesAHandfulOfRowNodes)
{
    makeTable(400);
    // With top-down filling the table starts at its lowest offset, 188 - 20000 = -19812, and a
    // larger y shows later rows. 800 steps of 25 make 20000, which is 188 more than the range, so
    // the last steps also push against the end.
    const nv::Vec2 top = table->getContentOffset();
    for (int step = 1; step <= 800; ++step)   // down the whole list in small steps...
        table->setContentOffset(top + nv::Vec2{0, 25.0f * static_cast<float>(step)});
    EXPECT_EQ(rowText(399), "row 399");
    for (int step = 800; step >= 0; --step)   // ...and back up
        table->setContentOffset(top + nv::Vec2{0, 25.0f * static_cast<float>(step)});
    EXPECT_EQ(rowText(0), "row 0");
    EXPECT_LE(table->getCreatedCellCount(), 6u);   // 5 can be in view at once, plus one spare
    // The table's own count and the source's must agree: no cell exists that the source did not
    // build.
    EXPECT_EQ(static_cast<std::size_t>(list->built), table->getCreatedCellCount());
    // Each pass brings about 396 rows into view, nearly 800 for both, so this holds only if almost
    // all of them were reused cells.
    EXPECT_GT(list->refreshed, 700);
    EXPECT_LE(table->getCellNodeCount(), 6u);
}

TEST_F(TableViewTest, TapOnARowTellsTheDelegateButADragDoesNot)
{
    makeTable(40);
    ASSERT_TRUE(tapNode(table->cellAtIndex(2)));
    EXPECT_THAT(list->touched, testing::ElementsAre(2u));

    // Taken before the drag, because row 1 has left the view afterwards.
    const nv::Rect r1 = table->cellAtIndex(1)->worldBoundingBox();
    const nv::Vec2 from{r1.midX(), r1.midY()};
    // 120 points are 2.4 rows, so the view then runs from 120 to 308 below the list's top: rows 2
    // to 6.
    drag(from, from + nv::Vec2{0, 120});
    EXPECT_THAT(list->touched, testing::ElementsAre(2u));
    EXPECT_EQ(table->cellAtIndex(0), nullptr);   // scrolled down by 120: rows 2.. in view
    EXPECT_NE(table->cellAtIndex(5), nullptr);

    tap({100, 100});   // outside the view
    EXPECT_EQ(list->touched.size(), 1u);
}

TEST_F(TableViewTest, ReloadKeepsTheScrollPositionAndRefreshesRows)
{
    makeTable(40);
    table->scrollToIndex(10);
    EXPECT_EQ(rowText(10), "row 10");
    list->rows = 41;
    table->reloadData();
    EXPECT_EQ(rowText(10), "row 10");
    // What is kept is the distance from the top, not the raw offset. The 41st row makes the
    // content 2050 high instead of 2000, so the old offset of -1312 would now show row 11 first.
    EXPECT_EQ(table->getVisibleCells().front()->getIdx(), 10u);

    list->rows = 3;   // fewer rows than fit: they start at the top again
    table->reloadData();
    EXPECT_EQ(table->getVisibleCells().size(), 3u);
    // Three rows are 150 high in a view of 188; the spare space must be below them, not above.
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->worldBoundingBox().maxY(), 400.0f);
}

TEST_F(TableViewTest, EmptyListAndSourceWithoutRows)
{
    makeTable(0);
    EXPECT_EQ(table->getNumberOfCells(), 0u);
    EXPECT_TRUE(table->getVisibleCells().empty());
    // Inside the table's area but on no row, so the delegate must hear nothing.
    tap({610, 380});
    EXPECT_TRUE(list->touched.empty());
    list->rows = 5;
    // No cell was ever built, so there is none to reuse and the source returns an empty reference
    // for each of the five rows. The table has to skip them.
    list->offerNoRow = true;
    table->reloadData();
    EXPECT_TRUE(table->getVisibleCells().empty());
}

TEST_F(TableViewTest, TableForgetsADataSourceThatDied)
{
    makeTable(10);
    nv::RefPtr<nv::TableView> keep(table);
    // The scene and the fixture each own the list, so both must let go before it dies.
    list->removeFromParent();
    list.reset();
    EXPECT_EQ(table->getDataSource(), nullptr);
    table->reloadData();   // would call into freed memory if it had kept a raw pointer
    EXPECT_EQ(table->getNumberOfCells(), 0u);
}

TEST_F(TableViewTest, ScrollViewClampsItsOffsetToTheContent)
{
    // The terms text: 450 x 150 window onto 1924 points of text, starting at the top.
    auto view = nv::ScrollView::create({450, 150});
    view->setDirection(nv::ScrollDirection::Vertical);
    auto label = nv::Label::create("약관", "Helvetica", 16, {450, 1924}, nv::TextHAlignment::Left);
    label->setAnchorPoint({0, 0});
    view->addChild(label);
    view->setContentSize({450, 1924});
    // Children added to the view end up in its container, the part that moves when scrolling.
    EXPECT_EQ(label->getParent(), view->getContainer());
    EXPECT_EQ(view->getScrollContentSize(), nv::Size(450, 1924));
    view->setContentOffset({0, 150 - 1924});
    // 150 - 1924 = -1774 is the lowest offset and shows the top of the text; 0 is the highest and
    // shows its end.
    EXPECT_EQ(view->getContentOffset(), nv::Vec2(0, -1774));
    view->setContentOffset({0, 500});
    EXPECT_EQ(view->getContentOffset(), nv::Vec2(0, 0));
    // Vertical scrolling ignores the x part, and y stops at the lower limit.
    view->setContentOffset({-30, -5000});
    EXPECT_EQ(view->getContentOffset(), nv::Vec2(0, -1774));

    view->setPosition({100, 200});
    runningScene()->addChild(view);
    view->setContentOffset({0, -1774});
    drag({300, 250}, {300, 320});
    // The finger moves up by 70 and the content follows it: -1774 + 70 = -1704.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -1704.0f);
    view->setContentOffset({0, -1000}, true);
    // The flag above asks for an animated move, which must have arrived within 0.15 s.
    advance(0.15);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -1000.0f);
}

} // namespace
