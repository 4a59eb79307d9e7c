#pragma once
// A table view: a scroll view that shows rows (cells) from a data source and reuses them.
//
// Only the rows inside the view exist as nodes; a row scrolled out is taken off the container and
// kept for reuse: the data source's tableCellAtIndex calls dequeueCell() and refreshes the row it
// gets, or builds a new one when there is none. reloadData() asks the data source again for the
// row count and every visible row (all current rows go back for reuse first), keeping the scroll
// position measured from the start of the list.
// Vertical views fill from the top by default (row 0 at the top, TableViewFillOrder::TopDown).
// A tap (no drag) on a row calls the delegate's tableCellTouched.
//
// The data source and delegate are not owned. When they are nodes (the usual case: the screen
// layer that owns the table) they are held weakly and the table stops asking them once they die.

#include "platform/ScrollView.hpp"

#include <cstddef>
#include <deque>
#include <vector>

namespace nv {

class TableView;

class TableViewCell : public Node {
public:
    static RefPtr<TableViewCell> create();
    std::size_t getIdx() const { return m_idx; }
    void setIdx(std::size_t idx) { m_idx = idx; }
    // Called when the row goes back for reuse.
    virtual void reset() { m_idx = static_cast<std::size_t>(-1); }
    void describe(NodeDescription& out) const override;

protected:
    TableViewCell() { setAnchorPoint({0, 0}); }

private:
    friend class TableView;
    std::size_t m_idx = static_cast<std::size_t>(-1);
    bool m_known = false;   // the table has seen this row before (counts rows ever made)
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // Size of row idx; by default every row has cellSizeForTable's size.
    virtual Size tableCellSizeForIndex(TableView* table, std::size_t idx) { (void)idx; return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* table) { (void)table; return {0, 0}; }
    // The row node for idx (a dequeued row refreshed, or a new one); may be null (no row shown).
    virtual RefPtr<TableViewCell> tableCellAtIndex(TableView* table, std::size_t idx) = 0;
    virtual std::size_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) { (void)table; (void)cell; }
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) { (void)table; (void)cell; }
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

enum class TableViewFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
public:
    static RefPtr<TableView> create(TableViewDataSource* source, Size viewSize);

    void setDataSource(TableViewDataSource* source);
    TableViewDataSource* getDataSource() const;
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const;
    void setVerticalFillOrder(TableViewFillOrder order);
    TableViewFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    void reloadData();
    // A row kept for reuse, or null.
    RefPtr<TableViewCell> dequeueCell();
    // The row node now shown for idx, or null when it is not in view.
    TableViewCell* cellAtIndex(std::size_t idx) const;
    // Asks the data source for row idx again (when it is in view).
    void updateCellAtIndex(std::size_t idx);
    // Scrolls so that row idx is at the start of the view.
    void scrollToIndex(std::size_t idx);

    std::size_t getNumberOfCells() const { return m_count; }
    // Rows shown now, in index order.
    std::vector<TableViewCell*> getVisibleCells() const;
    // How many row nodes exist (shown and kept for reuse) and how many were ever made.
    std::size_t getCellNodeCount() const { return m_used.size() + m_free.size(); }
    std::size_t getCreatedCellCount() const { return m_created; }
    // Index of the row at a screen point, or -1.
    long indexAtWorldPoint(Vec2 worldPoint) const;
    // Offset of row idx from the container's origin, and its size.
    Vec2 offsetFromIndex(std::size_t idx) const;
    Size cellSizeAt(std::size_t idx) const;

    bool onTouchBegan(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void describe(NodeDescription& out) const override;

protected:
    explicit TableView(Size viewSize);
    void scrolled() override;

private:
    TableViewDataSource* m_source = nullptr;
    WeakRef<Node> m_sourceNode;      // set when the source is a node
    bool m_sourceIsNode = false;
    TableViewDelegate* m_delegate = nullptr;
    WeakRef<Node> m_delegateNode;
    bool m_delegateIsNode = false;
    TableViewFillOrder m_fillOrder = TableViewFillOrder::TopDown;

    std::size_t m_count = 0;
    std::vector<float> m_positions;              // start of each row along the scroll axis, plus the end
    std::vector<RefPtr<TableViewCell>> m_used;   // shown, by index
    std::deque<RefPtr<TableViewCell>> m_free;    // kept for reuse
    std::size_t m_created = 0;
    WeakRef<TableViewCell> m_touchedCell;
    bool m_reloading = false;
    bool m_loadedOnce = false;

    bool vertical() const { return getDirection() != ScrollDirection::Horizontal; }
    void computePositions();
    void updateContentSize();
    void layoutVisible();
    void moveToFree(std::size_t usedPos);
    void placeCell(TableViewCell& cell, std::size_t idx);
    long indexFromOffset(float along) const;
    TableViewDataSource* source() const;
    TableViewDelegate* delegate() const;
    RefPtr<TableViewCell> fetchCell(std::size_t idx);
};

} // namespace nv
