// What a scroll view tells its owner.
#pragma once

namespace ke {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    /** The content moved (dragging, deceleration, animated moves: every frame it moves). */
    virtual void scrollViewDidScroll(ScrollView* view) {}
    /** The content was zoomed. */
    virtual void scrollViewDidZoom(ScrollView* view) {}
    /** Paging: the strip settled on `page` (see ScrollView::setPagingEnabled). */
    virtual void scrollViewProof(int page) {}
};

} // namespace ke
