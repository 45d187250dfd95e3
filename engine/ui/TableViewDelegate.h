// What a table view tells its owner about touches on cells (and scrolling, as a scroll view).
#pragma once

#include "engine/ui/ScrollViewDelegate.h"

namespace ke {

class TableView;
class TableViewCell;

class TableViewDelegate : public ScrollViewDelegate {
public:
    /** A tap on the cell: down and up on it without dragging. */
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    /** A finger went down on the cell. */
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    /** The finger left the cell, dragged, or was lifted. */
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    /** The cell goes out of sight and will be reused. */
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

} // namespace ke
