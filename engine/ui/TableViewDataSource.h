// What a table view asks its owner: how many cells, how large, and the cell for an index.
#pragma once

#include "engine/base/Size.h"

namespace ke {

class TableView;
class TableViewCell;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual unsigned int numberOfCellsInTableView(TableView* table) = 0;
    /** Size of every cell (used unless tableCellSizeForIndex is overridden). */
    virtual Size cellSizeForTable(TableView* table) { return Size(); }
    virtual Size tableCellSizeForIndex(TableView* table, unsigned int idx) { return cellSizeForTable(table); }
    /** The cell to show at `idx`: a reused one from table->dequeueCell() or a new one. */
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned int idx) = 0;
};

} // namespace ke
