// Nearest-page paging for the race's card strip (see MyScrollView.h).
#include "widgets/MyScrollView.h"

#include "engine/input/Touch.h"

#include <algorithm>
#include <cmath>

// The view comes back autoreleased, so a caller that keeps it must retain it or add it to a
// parent. A failed init gives nullptr.
MyScrollView* MyScrollView::create(const ke::Size& viewSize, ke::Node* container)
{
    auto* view = new MyScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ke::Vec2 MyScrollView::maxContainerOffset()
{
    if (!m_paging) return ke::ScrollView::maxContainerOffset();
    return origin;
}

// With a view 800 wide, pages of 200 and content of 1000 at scale 1 and origin 0, the limit is 400
// + 100 - 1000 = -500, which centres the fifth page. Capping at the origin keeps this limit from
// passing maxContainerOffset, as the std::clamp calls below require.
ke::Vec2 MyScrollView::minContainerOffset()
{
    if (!m_paging) return ke::ScrollView::minContainerOffset();
    ke::Node* container = getContainer();
    const ke::Size content = container ? container->getContentSize() : ke::Size();
    const float sx = container ? container->getScaleX() : 1.0f;
    const float sy = container ? container->getScaleY() : 1.0f;
    const ke::Size view = getViewSize();
    // The last page may be centred in the view; never beyond the origin.
    return ke::Vec2(std::min(origin.x, view.width / 2 + pageSize.width / 2 - content.width * sx),
                    std::min(origin.y, view.height - content.height * sy));
}

void MyScrollView::setPageCount(int pages) { m_lastPage = std::max(0, pages - 1); }

// Offsets fall below the origin as the strip moves left. For pages of 200, -330 gives page 1 with
// remainder -130, past half, so page 2; -300 is exactly half and stays on 1. The early return
// avoids a remainder by zero.
int MyScrollView::nearestPage(float offsetX) const
{
    const int width = static_cast<int>(pageSize.width);
    if (width <= 0) return 0;
    int page = static_cast<int>(-(offsetX - origin.x) / pageSize.width);
    const int remainder = static_cast<int>(offsetX - origin.x) % width;
    page = std::clamp(page, 0, m_lastPage);
    if (remainder < -pageSize.width / 2 && page < m_lastPage) ++page;
    return page;
}

void MyScrollView::relocateContainer(bool animated)
{
    if (!m_paging) {
        ke::ScrollView::relocateContainer(animated);
        return;
    }
    const ke::Vec2 old = getContentOffset();
    if (!m_hasPages) {
        ke::ScrollView::relocateContainer(animated);
        return;
    }
    int page = nearestPage(old.x);
    // A swipe begun on page 2 that ends nearest page 5 settles on 3. The value -1 means no swipe
    // is pending, and it is restored below so that a later call without a touch is not held to one
    // page.
    if (m_onePagePerSwipe && m_swipeFrom >= 0) page = std::clamp(page, m_swipeFrom - 1, m_swipeFrom + 1);
    m_swipeFrom = -1;
    m_iCurPosition = page;
    // The delegate hears of the page before the strip moves, even when the page or the offset
    // stays the same.
    if (getDelegate()) getDelegate()->scrollViewProof(page);
    const float lo = minContainerOffset().x;
    const float hi = maxContainerOffset().x;
    const ke::Vec2 target(std::clamp(origin.x - static_cast<float>(page) * pageSize.width, lo, hi), old.y);
    if (target != old) setContentOffset(target, animated);
}

bool MyScrollView::onTouchBegan(ke::Touch* touch)
{
    const bool taken = ke::ScrollView::onTouchBegan(touch);
    if (taken && m_paging && m_hasPages) m_swipeFrom = m_iCurPosition;
    return taken;
}

// Unlike relocateContainer, this may jump over several pages. A number out of range goes to the
// first or last page.
void MyScrollView::showPage(int page)
{
    if (!m_paging || !m_hasPages) return;
    page = std::clamp(page, 0, m_lastPage);
    m_iCurPosition = page;
    if (getDelegate()) getDelegate()->scrollViewProof(page);
    const ke::Vec2 old = getContentOffset();
    const ke::Vec2 target(std::clamp(origin.x - static_cast<float>(page) * pageSize.width, minContainerOffset().x,
                                     maxContainerOffset().x),
                          old.y);
    if (target != old) setContentOffset(target, true);
}

void MyScrollView::onTouchEnded(ke::Touch* touch)
{
    // Read before the base class handles the release, since that may reset it.
    const bool moved = isTouchMoved();
    ke::ScrollView::onTouchEnded(touch);
    if (!m_paging || moved || m_releaseDirection != kSamePage) return;
    // A tap on a strip that rests between pages settles it at once.
    const int width = static_cast<int>(getViewSize().width);
    if (width > 0 && static_cast<int>(getContentOffset().x - origin.x) % width != 0) relocateContainer(true);
}
