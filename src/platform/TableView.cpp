/*
 * Shows a long list with few nodes by creating cells just for the rows that cross the view.
 * reloadData() asks the source for the count and sizes and turns them into m_positions, the
 * running row starts that the layout, scrolling and hit tests read. Scrolling leads to
 * layoutVisible(), which moves cells that left the view from m_used to m_free and fetches the
 * missing ones. Touches remember the pressed cell weakly and reach the delegate as highlight,
 * unhighlight and touched calls. A new table stays empty until reloadData() is called.
 */
#include "platform/TableView.hpp"

#include "platform/Log.hpp"

#include <algorithm>
#include <cstdio>

namespace nv {

// ---- Cells -----------------------------------------------------------------------------------

RefPtr<TableViewCell> TableViewCell::create()
{
    return RefPtr<TableViewCell>(new TableViewCell());
}

void TableViewCell::describe(NodeDescription& out) const
{
    out.kind = "TableViewCell";
    // The cast makes a cell without an index print as -1 instead of a huge unsigned number.
    out.extra.emplace_back("row", std::to_string(static_cast<long>(m_idx)));
}

// ---- Table -----------------------------------------------------------------------------------

TableView::TableView(Size viewSize) : ScrollView(viewSize)
{
    setDirection(ScrollDirection::Vertical);
}

RefPtr<TableView> TableView::create(TableViewDataSource* source, Size viewSize)
{
    RefPtr<TableView> t(new TableView(viewSize));
    t->setDataSource(source);
    return t;
}

void TableView::setDataSource(TableViewDataSource* source)
{
    m_source = source;
    // The raw pointer cannot tell whether its object still exists. If the source is also a Node,
    // the weak reference can, and the flag separates "never was a node" from "was a node and has
    // died", since the weak reference is empty in both cases.
    auto* node = dynamic_cast<Node*>(source);
    m_sourceIsNode = node != nullptr;
    m_sourceNode = WeakRef<Node>(node);
}

TableViewDataSource* TableView::source() const
{
    if (m_sourceIsNode && !m_sourceNode)
        return nullptr;   // the screen that fed the table is gone
    return m_source;
}

TableViewDataSource* TableView::getDataSource() const
{
    return source();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_delegate = delegate;
    auto* node = dynamic_cast<Node*>(delegate);
    m_delegateIsNode = node != nullptr;
    m_delegateNode = WeakRef<Node>(node);
}

TableViewDelegate* TableView::delegate() const
{
    if (m_delegateIsNode && !m_delegateNode)
        return nullptr;
    return m_delegate;
}

TableViewDelegate* TableView::getDelegate() const
{
    return delegate();
}

void TableView::setVerticalFillOrder(TableViewFillOrder order)
{
    if (order == m_fillOrder)
        return;
    m_fillOrder = order;
    // Before the first load there are no rows to place again, so the new order just waits for
    // reloadData().
    if (m_count > 0)
        reloadData();
}

Size TableView::cellSizeAt(std::size_t idx) const
{
    TableViewDataSource* src = source();
    return src ? src->tableCellSizeForIndex(const_cast<TableView*>(this), idx) : Size{0, 0};
}

void TableView::computePositions()
{
    TableViewDataSource* src = source();
    m_count = src ? src->numberOfCellsInTableView(this) : 0;
    // One entry more than there are rows: row heights 40, 60 and 50 give 0, 40, 100, 150. Row i
    // spans entries i to i + 1, and the last entry is the total length.
    m_positions.assign(m_count + 1, 0.0f);
    float along = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        m_positions[i] = along;
        const Size s = cellSizeAt(i);
        along += vertical() ? s.height : s.width;
    }
    m_positions[m_count] = along;
}

void TableView::updateContentSize()
{
    const Size view = getViewSize();
    const float total = m_positions.empty() ? 0.0f : m_positions.back();
    const Size content = vertical() ? Size{view.width, total} : Size{total, view.height};
    getContainer()->setContentSize(content);
}

Vec2 TableView::offsetFromIndex(std::size_t idx) const
{
    if (idx >= m_count)
        return {};
    const float start = m_positions[idx];
    if (!vertical())
        return {start, 0};
    if (m_fillOrder == TableViewFillOrder::BottomUp)
        return {0, start};
    const float total = m_positions.back();
    // The container's y axis points up, so a top-down row's lower edge is the total minus the
    // row's end. With heights 40, 60 and 50, row 0 sits at 150 - 40 = 110 and row 2 at 0.
    return {0, total - m_positions[idx + 1]};
}

long TableView::indexFromOffset(float along) const
{
    if (m_count == 0 || along < 0 || along >= m_positions.back())
        return -1;
    // Finds the first row starting after the point and steps back one; the end entry is left out
    // of the search. With starts 0, 40 and 100, a point at 40 belongs to row 1 and one at 39 to
    // row 0.
    auto it = std::upper_bound(m_positions.begin(), m_positions.begin() + static_cast<long>(m_count), along);
    return static_cast<long>(it - m_positions.begin()) - 1;
}

void TableView::placeCell(TableViewCell& cell, std::size_t idx)
{
    cell.setIgnoreAnchorPointForPosition(false);
    cell.setAnchorPoint({0, 0});
    cell.setContentSize(cellSizeAt(idx));   // so the row can be hit-tested and inspected
    cell.setPosition(offsetFromIndex(idx));
    cell.setIdx(idx);
}

void TableView::moveToFree(std::size_t usedPos)
{
    // This reference keeps the cell alive while it is taken out of m_used and off the container.
    RefPtr<TableViewCell> cell = m_used[usedPos];
    m_used.erase(m_used.begin() + static_cast<long>(usedPos));
    cell->reset();
    if (cell->getParent() == getContainer())
        getContainer()->removeChild(cell.get(), true);
    m_free.push_back(cell);
}

RefPtr<TableViewCell> TableView::dequeueCell()
{
    if (m_free.empty())
        return nullptr;
    RefPtr<TableViewCell> cell = m_free.front();
    m_free.pop_front();
    return cell;
}

RefPtr<TableViewCell> TableView::fetchCell(std::size_t idx)
{
    TableViewDataSource* src = source();
    if (!src)
        return nullptr;
    // Keeps the table alive if the source drops its own reference during the callback.
    RefPtr<TableView> keep(this);
    RefPtr<TableViewCell> cell = src->tableCellAtIndex(this, idx);
    if (!cell)
        return nullptr;
    if (cell->getParent() && cell->getParent() != getContainer()) {
        log("TableView: row %zu belongs to another node; not shown", idx);
        return nullptr;
    }
    // A row handed out twice (the source returned one that is already shown) moves to its new index.
    auto shown = std::find(m_used.begin(), m_used.end(), cell);
    if (shown != m_used.end())
        m_used.erase(shown);
    // The source may return a waiting cell without dequeuing it; left in m_free, it could be
    // handed out again while on screen.
    std::erase(m_free, cell);
    if (!cell->m_known) {
        cell->m_known = true;
        ++m_created;
    }
    return cell;
}

void TableView::layoutVisible()
{
    // While reloadData() swaps rows and positions, a layout would read half-updated data.
    if (m_reloading)
        return;
    if (!source() || m_count == 0) {
        while (!m_used.empty())
            moveToFree(m_used.size() - 1);
        return;
    }
    // The part of the list (along its axis, from its start) that the view shows.
    const Vec2 offset = getContentOffset();
    const Size view = getViewSize();
    const float total = m_positions.back();
    float from, to;
    if (!vertical()) {
        from = -offset.x;
        to = from + view.width;
    } else if (m_fillOrder == TableViewFillOrder::BottomUp) {
        from = -offset.y;
        to = from + view.height;
    } else {
        // Top-down, the distance scrolled from the start is the total plus the offset minus the
        // view height. With a total of 150 and a view of 100, offset -50 shows 0 to 100 and offset
        // 0 shows 50 to 150.
        from = total + offset.y - view.height;
        to = from + view.height;
    }
    from = std::max(from, 0.0f);
    to = std::min(to, total);
    long first = indexFromOffset(from);
    // The small step back keeps out a row that starts exactly at the view's end: with a row
    // starting at 100 and to = 100, the lookup at 99.999 yields the row before it.
    long last = indexFromOffset(std::max(from, to - 0.001f));
    if (first < 0 || to <= from) {
        while (!m_used.empty())
            moveToFree(m_used.size() - 1);
        return;
    }
    // In a very long list the step back is lost to float rounding (40000 - 0.001 is still 40000),
    // so the lookup falls on the exclusive end and returns -1; the last row is meant.
    if (last < 0)
        last = static_cast<long>(m_count) - 1;

    // Runs before the fetch loop so that freed cells can be dequeued there, and backwards because
    // moveToFree() erases from m_used.
    for (std::size_t i = m_used.size(); i-- > 0;) {
        const auto idx = static_cast<long>(m_used[i]->getIdx());
        if (idx < first || idx > last || idx >= static_cast<long>(m_count))
            moveToFree(i);
    }
    for (long idx = first; idx <= last; ++idx) {
        if (cellAtIndex(static_cast<std::size_t>(idx)))
            continue;
        RefPtr<TableViewCell> cell = fetchCell(static_cast<std::size_t>(idx));
        // A null cell leaves a gap, and the source is asked for this row again at the next layout.
        if (!cell)
            continue;
        placeCell(*cell, static_cast<std::size_t>(idx));
        if (cell->getParent() != getContainer())
            getContainer()->addChild(cell);
        // Needs the index that placeCell() just set. Keeping m_used sorted is what lets
        // getVisibleCells() and describe() rely on index order.
        auto pos = std::lower_bound(m_used.begin(), m_used.end(), cell->getIdx(),
                                    [](const RefPtr<TableViewCell>& c, std::size_t i) { return c->getIdx() < i; });
        m_used.insert(pos, cell);
    }
}

void TableView::reloadData()
{
    RefPtr<TableView> keep(this);
    // Keep the scroll position measured from the start of the list.
    const Vec2 oldOffset = getContentOffset();
    const Size oldContent = getScrollContentSize();
    const Size view = getViewSize();
    const bool firstLoad = !m_loadedOnce;
    float fromStart = 0;
    if (!vertical())
        fromStart = -oldOffset.x;
    else if (m_fillOrder == TableViewFillOrder::BottomUp)
        fromStart = -oldOffset.y;
    else
        fromStart = oldContent.height + oldOffset.y - view.height;
    // A list pulled past its start counts as being at the start.
    fromStart = std::max(0.0f, fromStart);

    m_reloading = true;
    while (!m_used.empty())
        moveToFree(m_used.size() - 1);
    computePositions();
    updateContentSize();
    m_reloading = false;
    m_loadedOnce = true;

    const Size content = getScrollContentSize();
    // Before the first load the old content size describes no rows, so the position computed from
    // it is meaningless.
    if (firstLoad)
        fromStart = 0;
    // Turns the distance from the start back into an offset for the new length. Top-down with a
    // view of 100, a distance of 30 and a new length of 300, y becomes 100 - 300 + 30 = -170.
    Vec2 offset;
    if (!vertical())
        offset = {-fromStart, 0};
    else if (m_fillOrder == TableViewFillOrder::BottomUp)
        offset = {0, -fromStart};
    else
        offset = {0, view.height - content.height + fromStart};
    setContentOffset(offset, false);
}

TableViewCell* TableView::cellAtIndex(std::size_t idx) const
{
    for (const auto& c : m_used)
        if (c->getIdx() == idx)
            return c.get();
    return nullptr;
}

void TableView::updateCellAtIndex(std::size_t idx)
{
    if (idx >= m_count)
        return;
    for (std::size_t i = 0; i < m_used.size(); ++i)
        if (m_used[i]->getIdx() == idx) {
            // The cell's absence from m_used makes layoutVisible() fetch the row again if it is in
            // view. Row starts are not recomputed, so a changed row size needs reloadData().
            moveToFree(i);
            break;
        }
    layoutVisible();
}

void TableView::scrollToIndex(std::size_t idx)
{
    if (idx >= m_count)
        return;
    const Size view = getViewSize();
    const float start = m_positions[idx];
    if (!vertical())
        setContentOffset({-start, 0});
    else if (m_fillOrder == TableViewFillOrder::BottomUp)
        setContentOffset({0, -start});
    else
        setContentOffset({0, view.height - m_positions.back() + start});
}

std::vector<TableViewCell*> TableView::getVisibleCells() const
{
    std::vector<TableViewCell*> out;
    out.reserve(m_used.size());
    for (const auto& c : m_used)
        out.push_back(c.get());
    return out;
}

long TableView::indexAtWorldPoint(Vec2 worldPoint) const
{
    // The container reaches beyond the view, so without this test rows scrolled out of sight could
    // be hit.
    if (!isInsideView(worldPoint))
        return -1;
    const Vec2 local = getContainer()->convertToNodeSpace(worldPoint);
    float along;
    if (!vertical())
        along = local.x;
    else if (m_fillOrder == TableViewFillOrder::BottomUp)
        along = local.y;
    else
        along = (m_positions.empty() ? 0.0f : m_positions.back()) - local.y;
    const long idx = indexFromOffset(along);
    if (idx < 0)
        return -1;
    const Size s = cellSizeAt(static_cast<std::size_t>(idx));
    const float across = vertical() ? local.x : local.y;
    // A row whose size across the list is zero is treated as filling the view, so it can still be
    // tapped.
    const float extent = vertical() ? (s.width > 0 ? s.width : getViewSize().width)
                                    : (s.height > 0 ? s.height : getViewSize().height);
    return across >= 0 && across <= extent ? idx : -1;
}

void TableView::scrolled()
{
    // Rows are brought up to date first, so the delegate sees the cells for the new position.
    layoutVisible();
    if (TableViewDelegate* d = delegate())
        d->scrollViewDidScroll(this);
}

bool TableView::onTouchBegan(const Touch& touch)
{
    // The table adds row tracking only to touches the scroll view accepts; an accepted touch that
    // hits no row still returns true, so it can scroll.
    if (!ScrollView::onTouchBegan(touch))
        return false;
    m_touchedCell.reset();
    const long idx = indexAtWorldPoint(touch.getLocation());
    if (idx >= 0)
        if (TableViewCell* cell = cellAtIndex(static_cast<std::size_t>(idx))) {
            m_touchedCell = WeakRef<TableViewCell>(cell);
            if (TableViewDelegate* d = delegate())
                d->tableCellHighlight(this, cell);
        }
    return true;
}

void TableView::onTouchMoved(const Touch& touch)
{
    ScrollView::onTouchMoved(touch);
    if (isTouchMoved())
        if (TableViewCell* cell = m_touchedCell.get()) {
            // Clearing the cell makes the unhighlight happen once per drag and also makes
            // onTouchEnded() return early, so a drag does not count as a tap.
            m_touchedCell.reset();
            if (TableViewDelegate* d = delegate())
                d->tableCellUnhighlight(this, cell);
        }
}

void TableView::onTouchEnded(const Touch& touch)
{
    RefPtr<TableView> keep(this);   // the delegate may remove the list
    // Read before the base class handles the end of the touch, so it describes this gesture
    // whatever the base does to its state.
    const bool wasTap = !isTouchMoved();
    ScrollView::onTouchEnded(touch);
    RefPtr<TableViewCell> cell(m_touchedCell.get());
    m_touchedCell.reset();
    if (!cell)
        return;
    TableViewDelegate* d = delegate();
    if (d)
        d->tableCellUnhighlight(this, cell.get());
    const long idx = indexAtWorldPoint(touch.getLocation());
    // The unhighlight callback may have reloaded or scrolled the list, so the cell must still be
    // on the container and still stand for the row under the finger; a recycled cell has lost its
    // parent.
    if (d && wasTap && idx >= 0 && static_cast<std::size_t>(idx) == cell->getIdx() && cell->getParent() == getContainer())
        d->tableCellTouched(this, cell.get());
}

void TableView::onTouchCancelled(const Touch& touch)
{
    ScrollView::onTouchCancelled(touch);
    // A cancelled touch undoes the highlight but never reports a tap.
    if (TableViewCell* cell = m_touchedCell.get()) {
        m_touchedCell.reset();
        if (TableViewDelegate* d = delegate())
            d->tableCellUnhighlight(this, cell);
    }
}

void TableView::describe(NodeDescription& out) const
{
    // The base class writes first, so the kind set afterwards is the one that stays.
    ScrollView::describe(out);
    out.kind = "TableView";
    out.extra.emplace_back("rows", std::to_string(m_count));
    out.extra.emplace_back("rowNodes", std::to_string(getCellNodeCount()));
    // The first row in view (rows are shown in index order), -1 when none is.
    out.extra.emplace_back("first", m_used.empty() ? "-1" : std::to_string(m_used.front()->getIdx()));
}

} // namespace nv
