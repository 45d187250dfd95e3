// The weekly race's card strip: a scroll view whose pages have their own size and origin, and that
// settles on the page nearest to where a release leaves it.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewDelegate.h"

/** What the race screen must hear: every settling reports its page. */
class MyScrollViewDelegate : public ke::ScrollViewDelegate {
public:
    void scrollViewProof(int page) override = 0;
};

/**
 * Nearest-page paging (when paging is on): `pageSize` is one card plus its gap, `origin` the
 * container offset at which page 0 is shown. The owner sets both before the container. Offsets
 * are allowed from the origin down to where the last page is centred.
 */
class MyScrollView : public ke::ScrollView {
public:
    static MyScrollView* create(const ke::Size& viewSize, ke::Node* container = nullptr);

    ke::Size pageSize{200.0f, 200.0f};
    ke::Vec2 origin;

    float pageWidth() const override { return pageSize.width; }
    ke::Vec2 minContainerOffset() override;
    ke::Vec2 maxContainerOffset() override;
    void relocateContainer(bool animated) override;
    void onTouchEnded(ke::Touch* touch) override;

    /**
     * Bounds the last page to `pages` - 1 (0 for no page): the last page the container's width
     * gives may be one off after rounding, and the strip must never settle past the last card.
     */
    void setPageCount(int pages);

    /** The page the strip settles on from offset x (clamped into 0..last page). */
    int nearestPage(float offsetX) const;

    /**
     * With the limit on, a swipe settles at most one page away from the page on show when the
     * finger came down, however far the strip glides (off by default: the nearest page, as far
     * as it goes).
     */
    void setOnePagePerSwipe(bool on) { m_onePagePerSwipe = on; }
    /** Scrolls (animated) to page `page` and reports it to the delegate. */
    void showPage(int page);

    bool onTouchBegan(ke::Touch* touch) override;

protected:
    MyScrollView() = default;

private:
    bool m_onePagePerSwipe = false;
    int m_swipeFrom = -1; ///< the page on show when the finger came down, -1 when no swipe runs
};
