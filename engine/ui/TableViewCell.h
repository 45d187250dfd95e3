// One row (or column) of a table view; reused for other indices when it scrolls out of sight.
#pragma once

#include "engine/scene/Node.h"

namespace ke {

class TableViewCell : public Node {
public:
    static constexpr int kInvalidIndex = -1;
    static TableViewCell* create();

    int getIdx() const { return m_idx; }
    void setIdx(int idx) { m_idx = idx; }
    /** Forgets the index (the cell is free for reuse). */
    void reset() { m_idx = kInvalidIndex; }

protected:
    TableViewCell() = default;

private:
    int m_idx = kInvalidIndex;
};

} // namespace ke
