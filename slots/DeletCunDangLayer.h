// The confirmation dialog of the save-slot screen's delete button: confirm clears the slot,
// close keeps it.
#pragma once

#include "engine/scene/Layer.h"

namespace ke {
class Node;
class Ref;
} // namespace ke

/**
 * Added by SaveDataScene at z-order 1000 over its dim layer (90000). It swallows every touch below
 * it. Both buttons close it; confirm first runs the screen's doResetData.
 */
class DeletCunDangLayer : public ke::Layer {
public:
    static constexpr int kConfirmTag = 1000;
    static constexpr int kCloseTag = 1001;
    static constexpr int kPanelTag = 1;
    static constexpr int kButtonsTag = 2;
    static constexpr int kTitleTag = 3;
    static constexpr int kContentTag = 4;
    static constexpr int kCaptionTag = 5;

    static DeletCunDangLayer* create();

    /** Both buttons: stop the button's actions and pop it, then clickCallBack. */
    void doClick(ke::Ref* sender);
    void clickCallBack(ke::Node* sender);
    /** Fades the dim layer away and moves the dialog out upwards. */
    void DeletCunDangRemove();
    void DelRemoveCallback();

protected:
    DeletCunDangLayer() = default;
    bool init();

private:
    bool m_closing = false;
};
