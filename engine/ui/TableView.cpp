// Table views: cell positions along the scroll axis, on-demand cells, reuse, taps on cells.
#include "engine/ui/TableView.h"

#include "engine/ui/TableViewCell.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"
#include "engine/input/Touch.h"

#include <algorithm>

namespace ke {

// Turns a data source into rows or columns that exist only while they overlap the view. A reload
// measures every cell into a table of running positions, and the layout, hit testing and index
// lookups all read that table, so a change in the number or size of cells needs another reload.
// Each scroll notification converts the content offset into an index range, recycles the cells
// outside it and asks the data source for the missing ones. Cells pass between a used list and a
// free list, and one reference travels with them. The touch handlers track a single candidate
// cell, which becomes a tap only if no drag or second finger intervenes.
TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container)
{
    auto* t = new TableView();
    t->initWithViewSize(viewSize, container);
    // Direction and data source must be set before the reload, which measures along the scroll
    // axis.
    t->setDirection(Direction::Vertical);
    t->m_dataSource = dataSource;
    t->reloadData();
    t->autorelease();
    return t;
}

TableView::~TableView()
{
    // Both lists own one reference per cell, separate from the one the container holds on its
    // children.
    for (TableViewCell* c : m_used)
        c->release();
    for (TableViewCell* c : m_freeCells)
        c->release();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    // The typed pointer serves the cell callbacks; the base class keeps its own for the scroll
    // callbacks.
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (order == m_fillOrder)
        return;
    m_fillOrder = order;
    reloadData();
}

void TableView::updateCellPositions()
{
    unsigned int n = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
    // One entry more than there are cells: heights 40, 60 and 50 give 0, 40, 100, 150, and an
    // empty table gives a single 0.
    m_positions.assign(n + 1, 0.0f);
    float along = 0.0f;
    for (unsigned int i = 0; i < n; ++i) {
        m_positions[i] = along;
        Size s = m_dataSource->tableCellSizeForIndex(this, i);
        along += getDirection() == Direction::Horizontal ? s.width : s.height;
    }
    m_positions[n] = along;
}

void TableView::updateContentSize()
{
    float total = m_positions.empty() ? 0.0f : m_positions.back();
    const Size& view = getViewSize();
    if (getDirection() == Direction::Horizontal)
        setContentSize(Size(total, view.height));
    else
        setContentSize(Size(view.width, total));
}

void TableView::reloadData()
{
    // Iterates over a copy because recycle erases from m_used.
    for (TableViewCell* c : std::vector<TableViewCell*>(m_used))
        recycle(c);
    m_used.clear();
    m_touchedCell = nullptr;
    updateCellPositions();
    updateContentSize();
    // Show the first cell: the top of a vertical table, the left of a horizontal one.
    if (getDirection() == Direction::Horizontal)
        setContentOffset(Vec2(0, 0));
    else
        setContentOffset(Vec2(0, minContainerOffset().y));
    // Builds the cells even when the offset was already at its start value and nothing moved.
    scrollViewDidScroll();
}

Vec2 TableView::offsetFromIndex(unsigned int idx) const
{
    if (idx + 1 >= m_positions.size())
        return Vec2();
    if (getDirection() == Direction::Horizontal)
        return Vec2(m_positions[idx], 0);
    // Node y grows upwards, so top-down cells are placed by their end: with heights 40, 60 and 50,
    // index 0 sits at 150 - 40 = 110 and index 2 at 0.
    if (m_fillOrder == VerticalFillOrder::TopDown)
        return Vec2(0, m_positions.back() - m_positions[idx + 1]);
    return Vec2(0, m_positions[idx]);
}

int TableView::indexFromOffset(float along) const
{
    if (m_positions.size() < 2)
        return -1;
    int n = static_cast<int>(m_positions.size()) - 1;
    // Finds the last cell starting at or before the distance. With starts 0, 40 and 100, a
    // distance of 40 gives index 1, so a shared edge belongs to the later cell; the clamp maps
    // distances outside the content to the first or last cell.
    auto it = std::upper_bound(m_positions.begin(), m_positions.end() - 1, along);
    int idx = static_cast<int>(it - m_positions.begin()) - 1;
    return std::clamp(idx, 0, n - 1);
}

TableViewCell* TableView::dequeueCell()
{
    if (m_freeCells.empty())
        return nullptr;
    TableViewCell* cell = m_freeCells.front();
    m_freeCells.erase(m_freeCells.begin());
    cell->autorelease(); // the reference we held now goes with the caller until placed again
    return cell;
}

TableViewCell* TableView::cellAtIndex(unsigned int idx) const
{
    for (TableViewCell* c : m_used)
        if (c->getIdx() == static_cast<int>(idx))
            return c;
    return nullptr;
}

std::vector<unsigned int> TableView::visibleIndices() const
{
    std::vector<unsigned int> out;
    for (TableViewCell* c : m_used)
        out.push_back(static_cast<unsigned int>(c->getIdx()));
    std::sort(out.begin(), out.end());
    return out;
}

void TableView::placeCell(TableViewCell* cell, unsigned int idx)
{
    cell->setIdx(static_cast<int>(idx));
    cell->setIgnoreAnchorPointForPosition(false);
    // With the anchor at the origin the position is the cell's lower left corner, which
    // cellUnderTouch relies on.
    cell->setAnchorPoint(Vec2());
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getParent() != getContainer()) {
        if (cell->getParent())
            cell->removeFromParentAndCleanup(true);
        getContainer()->addChild(cell);
    }
    // Retains only on first entry, so a cell placed twice still holds one list reference.
    if (std::find(m_used.begin(), m_used.end(), cell) == m_used.end()) {
        cell->retain();
        m_used.push_back(cell);
    }
}

void TableView::recycle(TableViewCell* cell)
{
    // The delegate is told first, while the cell still has its index and parent.
    if (m_tableDelegate)
        m_tableDelegate->tableCellWillRecycle(this, cell);
    if (cell == m_touchedCell)
        m_touchedCell = nullptr;
    auto it = std::find(m_used.begin(), m_used.end(), cell);
    if (it != m_used.end())
        m_used.erase(it); // its reference moves to the free list
    if (cell->getParent())
        cell->removeFromParentAndCleanup(true);
    cell->reset();
    m_freeCells.push_back(cell);
}

void TableView::updateCellAtIndex(unsigned int idx)
{
    if (!m_dataSource || idx + 1 >= m_positions.size())
        return;
    // Recycling first lets the data source dequeue a cell for the replacement. Positions are not
    // measured again here.
    if (TableViewCell* old = cellAtIndex(idx))
        recycle(old);
    if (TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx))
        placeCell(cell, idx);
}

void TableView::scrollViewDidScroll()
{
    // Callbacks made during the layout may move the content; the flag stops a nested pass from
    // changing the lists midway.
    if (m_inLayout || !getContainer())
        return;
    m_inLayout = true;
    unsigned int n = m_positions.empty() ? 0 : static_cast<unsigned int>(m_positions.size() - 1);
    if (n == 0 || !m_dataSource) {
        for (TableViewCell* c : std::vector<TableViewCell*>(m_used))
            recycle(c);
    } else {
        Vec2 o = getContentOffset();
        const Size& view = getViewSize();
        float total = m_positions.back();
        float a0, a1;
        if (getDirection() == Direction::Horizontal) {
            a0 = -o.x;
            a1 = -o.x + view.width;
        } else if (m_fillOrder == VerticalFillOrder::TopDown) {
            // Distances run from the content's top. With total 1000 and view height 300, offset
            // -700 shows 0 to 300 and offset 0 shows 700 to 1000.
            a0 = total + o.y - view.height;
            a1 = total + o.y;
        } else {
            a0 = -o.y;
            a1 = -o.y + view.height;
        }
        int first = indexFromOffset(std::max(0.0f, a0));
        // A cell that only touches the far edge is not in sight.
        int last = indexFromOffset(std::max(0.0f, a1 - 0.001f));
        // Content entirely out of view gets an empty range, so every cell is recycled and none
        // requested.
        if (a1 <= 0.0f || a0 >= total) {
            first = 1;
            last = 0;
        }
        // Recycling before filling makes the departing cells available to dequeueCell in the same
        // pass.
        for (TableViewCell* c : std::vector<TableViewCell*>(m_used))
            if (c->getIdx() < first || c->getIdx() > last)
                recycle(c);
        for (int i = first; i <= last; ++i)
            if (!cellAtIndex(static_cast<unsigned int>(i)))
                if (TableViewCell* cell = m_dataSource->tableCellAtIndex(this, static_cast<unsigned int>(i)))
                    placeCell(cell, static_cast<unsigned int>(i));
    }
    // Cleared before the delegate hears of the scroll, so a move it makes there is laid out too.
    m_inLayout = false;
    ScrollView::scrollViewDidScroll();
}

TableViewCell* TableView::cellUnderTouch(Touch* touch) const
{
    // The container can reach beyond the view, so cells outside the view rectangle must not react.
    if (!viewRectInWorld().containsPoint(touch->getLocation()))
        return nullptr;
    Vec2 p = getContainer()->convertTouchToNodeSpace(touch);
    for (TableViewCell* c : m_used) {
        Vec2 pos = c->getPosition();
        Size s = m_dataSource->tableCellSizeForIndex(const_cast<TableView*>(this), static_cast<unsigned int>(c->getIdx()));
        // A row without a width counts as wide as the view.
        if (getDirection() != Direction::Horizontal && s.width <= 0)
            s.width = getViewSize().width;
        if (Rect(pos, s).containsPoint(p))
            return c;
    }
    return nullptr;
}

bool TableView::onTouchBegan(Touch* touch)
{
    if (!ScrollView::onTouchBegan(touch))
        return false;
    if (getTouchCount() == 1) {
        m_touchedCell = cellUnderTouch(touch);
        if (m_touchedCell && m_tableDelegate)
            m_tableDelegate->tableCellHighlight(this, m_touchedCell);
    } else if (m_touchedCell) {
        // A second finger ends the tap candidate.
        if (m_tableDelegate)
            m_tableDelegate->tableCellUnhighlight(this, m_touchedCell);
        m_touchedCell = nullptr;
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch)
{
    ScrollView::onTouchMoved(touch);
    // The base class updates the drag state first; past its threshold the touch can no longer be a
    // tap.
    if (m_touchedCell && isTouchMoved()) {
        if (m_tableDelegate)
            m_tableDelegate->tableCellUnhighlight(this, m_touchedCell);
        m_touchedCell = nullptr;
    }
}

void TableView::onTouchEnded(Touch* touch)
{
    if (!isVisibleOnScreen()) {
        ScrollView::onTouchEnded(touch);
        return;
    }
    if (m_touchedCell) {
        TableViewCell* cell = m_touchedCell;
        // The delegate may reload the table, so the member is cleared, the cell kept alive and the
        // hit test done before any callback.
        m_touchedCell = nullptr;
        RefGuard<TableViewCell> keep(cell);
        bool onCell = cellUnderTouch(touch) == cell;
        if (m_tableDelegate) {
            m_tableDelegate->tableCellUnhighlight(this, cell);
            if (onCell)
                m_tableDelegate->tableCellTouched(this, cell);
        }
    }
    ScrollView::onTouchEnded(touch);
}

void TableView::onTouchCancelled(Touch* touch)
{
    if (m_touchedCell) {
        if (m_tableDelegate)
            m_tableDelegate->tableCellUnhighlight(this, m_touchedCell);
        m_touchedCell = nullptr;
    }
    ScrollView::onTouchCancelled(touch);
}

} // namespace ke
