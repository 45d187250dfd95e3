// Table view cells.
#include "engine/ui/TableViewCell.h"

namespace ke {

TableViewCell* TableViewCell::create()
{
    auto* c = new TableViewCell();
    c->autorelease();
    return c;
}

} // namespace ke
