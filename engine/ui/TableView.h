// A scroll view of equal-width rows (or columns) built on demand from a data source, reusing cells.
#pragma once

#include "engine/ui/ScrollView.h"

#include <vector>

namespace ke {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

/**
 * Only the cells that overlap the view exist in the container; a cell that scrolls out of sight is
 * handed to tableCellWillRecycle and kept for dequeueCell(). Vertical tables fill from the top down
 * (index 0 at the top) or from the bottom up. A tap on a cell (no drag) calls tableCellTouched.
 */
class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TopDown, BottomUp };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getTableDelegate() const { return m_tableDelegate; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    /** Drops every cell (into the reuse list) and asks the data source again. The offset returns
     *  to the first cell (top for top-down tables). */
    void reloadData();
    /** A free cell to fill in, or nullptr. */
    TableViewCell* dequeueCell();
    /** The shown cell of that index, or nullptr when it is out of sight. */
    TableViewCell* cellAtIndex(unsigned int idx) const;
    /** Asks the data source for the cell at idx again (if it is in sight). */
    void updateCellAtIndex(unsigned int idx);
    /** Cells that exist in the container now, by index. */
    std::vector<unsigned int> visibleIndices() const;
    /** Cells created by the data source so far that are waiting for reuse. */
    std::size_t freeCellCount() const { return m_freeCells.size(); }
    /** Position of the cell of `idx` in the container. */
    Vec2 offsetFromIndex(unsigned int idx) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    TableView() = default;
    void scrollViewDidScroll() override;

private:
    void updateCellPositions();
    void updateContentSize();
    int indexFromOffset(float along) const;
    void placeCell(TableViewCell* cell, unsigned int idx);
    void recycle(TableViewCell* cell);
    TableViewCell* cellUnderTouch(Touch* touch) const;

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    VerticalFillOrder m_fillOrder = VerticalFillOrder::BottomUp;
    std::vector<float> m_positions; // start of each cell along the scroll axis, plus the end
    std::vector<TableViewCell*> m_used;  // retained
    std::vector<TableViewCell*> m_freeCells; // retained
    TableViewCell* m_touchedCell = nullptr;
    bool m_inLayout = false;
};

} // namespace ke
