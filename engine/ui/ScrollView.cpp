// Scroll views: dragging past a threshold, gliding with deceleration, bounce and settling.
#include "engine/ui/ScrollView.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ScrollViewDelegate.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"

#include <algorithm>
#include <cmath>

namespace ke {

namespace {
// Moves a container node inside a fixed view; the scroll offset is the container's position. One
// finger drags, two zoom, and lifting a finger that has dragged starts a scheduled glide. The
// glide ends in relocateContainer(), which brings the content back within its limits or, when
// paging, onto a page. Drag and glide place the container directly, while an animated scroll runs
// an action on it. m_touches holds a reference to each tracked touch, so whatever takes a touch
// off the list has to release it.
const char* const kDecelerateKey = "ke.scrollview.decelerate";
const char* const kAnimatedKey = "ke.scrollview.animated";
constexpr int kAnimatedScrollTag = 0x5c7011;
} // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    auto* v = new ScrollView();
    v->initWithViewSize(viewSize, container);
    v->autorelease();
    return v;
}

ScrollView* ScrollView::create() { return create(Size(200, 200)); }

ScrollView::~ScrollView()
{
    for (Touch* t : m_touches)
        t->release();
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container)
{
    setViewSize(viewSize);
    setContainer(container ? container : Layer::create());
    setTouchEnabled(true);
    setSwallowsTouches(false);
    return true;
}

void ScrollView::setContainer(Node* container)
{
    if (!container || container == m_container)
        return;
    if (m_container)
        removeChild(m_container, true);
    m_container = container;
    // With the anchor at zero and in force, the container's position is its bottom-left corner,
    // which the offset arithmetic relies on.
    m_container->setIgnoreAnchorPointForPosition(false);
    m_container->setAnchorPoint(Vec2());
    addChild(m_container);
    setViewSize(m_viewSize);
    if (m_paging)
        computePages();
}

// Counts whole pages and goes back to page 0: content 960 wide with pages of 320 gives 960 / 320 -
// 1 = 2, so pages 0 to 2.
void ScrollView::computePages()
{
    const float width = m_container ? m_container->getContentSize().width : 0.0f;
    const float page = pageWidth();
    m_hasPages = width > 0.0f && page > 0.0f;
    // A container narrower than one page still has its page 0, never a page -1.
    m_lastPage = m_hasPages ? std::max(0, static_cast<int>(width / page - 1.0f)) : 0;
    m_iCurPosition = 0;
}

// Turns at most one page per swipe, however far the finger went, and tells the delegate only when
// the index changes. Page 2 in a view 320 wide lies at x = -640.
void ScrollView::settleSwipeStep(bool animated)
{
    if (m_hasPages) {
        if (m_releaseDirection == kNextPage) {
            Log::debug("iCurPosition ++%d", m_iCurPosition);
            if (m_iCurPosition < m_lastPage) {
                ++m_iCurPosition;
                if (m_delegate) m_delegate->scrollViewProof(m_iCurPosition);
            }
        } else if (m_releaseDirection == kPreviousPage) {
            Log::debug("iCurPosition --%d", m_iCurPosition);
            if (m_iCurPosition > 0) {
                --m_iCurPosition;
                if (m_delegate) m_delegate->scrollViewProof(m_iCurPosition);
            }
        }
    }
    // The direction is spent here, so a later settle without a swipe stays on the same page.
    m_releaseDirection = kSamePage;
    const Vec2 old = getContentOffset();
    const Vec2 target(-(m_viewSize.width * static_cast<float>(m_iCurPosition)), old.y);
    if (target != old)
        setContentOffset(target, animated);
}

void ScrollView::setContentSize(const Size& size)
{
    if (m_container) {
        m_container->setContentSize(size);
        return;
    }
    Node::setContentSize(size);
}

const Size& ScrollView::getContentSize() const { return m_container ? m_container->getContentSize() : Node::getContentSize(); }

void ScrollView::setViewSize(const Size& size)
{
    m_viewSize = size;
    // Calls the base version because the override would resize the container instead of the view.
    Node::setContentSize(size);
}

Vec2 ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Vec2(); }

Vec2 ScrollView::maxContainerOffset() { return Vec2(0, 0); }

// The offset at which the content's far edge meets the view's: a view 200 wide with content 500
// wide gives -300 at scale 1 and -800 at scale 2. Content smaller than the view gives a positive
// value, above maxContainerOffset(). Needs a container.
Vec2 ScrollView::minContainerOffset()
{
    const Size& cs = m_container->getContentSize();
    return Vec2(m_viewSize.width - cs.width * m_container->getScaleX(),
                m_viewSize.height - cs.height * m_container->getScaleY());
}

void ScrollView::applyOffset(const Vec2& offset)
{
    m_container->setPosition(offset);
    scrollViewDidScroll();
}

void ScrollView::scrollViewDidScroll()
{
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

// Limits apply only to an immediate move of a view that does not bounce; otherwise the offset is
// used as given, so callers clamp it where needed.
void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    if (!m_container)
        return;
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollTime);
        return;
    }
    Vec2 o = offset;
    if (!m_bounceable) {
        Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        // The lower limit wins when the content is smaller than the view: with lo 100 and hi 0 the
        // result is 100, against the right edge (for y, the top).
        o.x = std::max(lo.x, std::min(hi.x, o.x));
        o.y = std::max(lo.y, std::min(hi.y, o.y));
    }
    applyOffset(o);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration)
{
    if (!m_container)
        return;
    m_container->stopActionByTag(kAnimatedScrollTag);
    FiniteTimeAction* move = MoveTo::create(duration, offset);
    Action* seq = Sequence::create({move, CallFunc::create([this]() { stoppedAnimatedScroll(); })});
    seq->setTag(kAnimatedScrollTag);
    m_container->runAction(seq);
    m_animating = true;
    // The action moves the container without applyOffset(), so this callback tells the delegate
    // meanwhile; the last step of the sequence unschedules it.
    schedule([this](float dt) { performedAnimatedScroll(dt); }, kAnimatedKey);
}

void ScrollView::performedAnimatedScroll(float)
{
    if (m_dragging) {
        unschedule(kAnimatedKey);
        m_animating = false;
        return;
    }
    scrollViewDidScroll();
}

void ScrollView::stoppedAnimatedScroll()
{
    unschedule(kAnimatedKey);
    m_animating = false;
    scrollViewDidScroll();
}

// Without paging, clamps just the axes the view scrolls: with limits -300 and 0, an offset of 40
// goes to 0 and -340 to -300. An offset within the limits starts no move.
void ScrollView::relocateContainer(bool animated)
{
    if (m_paging) {
        settleSwipeStep(animated);
        return;
    }
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 old = getContentOffset();
    Vec2 target = old;
    if (m_direction != Direction::Vertical)
        target.x = std::max(lo.x, std::min(hi.x, old.x));
    if (m_direction != Direction::Horizontal)
        target.y = std::max(lo.y, std::min(hi.y, old.y));
    if (target != old)
        setContentOffset(target, animated);
}

void ScrollView::setZoomScale(float scale)
{
    if (!m_container)
        return;
    float s = std::max(m_minScale, std::min(m_maxScale, scale));
    if (s == m_container->getScaleX())
        return;
    // Zoom about the view's centre.
    Vec2 centre(m_viewSize.width / 2, m_viewSize.height / 2);
    // Keeps the same content under the centre. From scale 1 to 2 with the container at 0 and the
    // centre at 100, the centre falls on container point 100 before and 50 after; the shift (50 -
    // 100) * 2 = -100 brings point 100 back.
    Vec2 before = m_container->convertToNodeSpace(convertToWorldSpace(centre));
    m_container->setScale(s);
    Vec2 after = m_container->convertToNodeSpace(convertToWorldSpace(centre));
    Vec2 shift = (after - before) * s;
    m_container->setPosition(m_container->getPosition() + shift);
    if (m_delegate)
        m_delegate->scrollViewDidZoom(this);
    scrollViewDidScroll();
}

float ScrollView::getZoomScale() const { return m_container ? m_container->getScaleX() : 1.0f; }

// The node's box is in its parent's space, so it goes through world space into the view's. A
// partial overlap counts as visible.
bool ScrollView::isNodeVisible(Node* node)
{
    Rect view(0, 0, m_viewSize.width, m_viewSize.height);
    Rect box = node->boundingBox();
    AffineTransform toView = node->getParent() ? node->getParent()->nodeToWorldTransform().concat(worldToNodeTransform())
                                               : AffineTransform::identity();
    return view.intersectsRect(toView.apply(box));
}

Rect ScrollView::viewRectInWorld() const
{
    return nodeToWorldTransform().apply(Rect(0, 0, m_viewSize.width, m_viewSize.height));
}

void ScrollView::registerWithTouchDispatcher()
{
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), isSwallowsTouches());
}

void ScrollView::onEnter() { Layer::onEnter(); }

// Drops the gesture together with its touches; a late end event for one of them is then ignored by
// onTouchEnded().
void ScrollView::onExit()
{
    unschedule(kDecelerateKey);
    unschedule(kAnimatedKey);
    m_decelerating = false;
    for (Touch* t : m_touches)
        t->release();
    m_touches.clear();
    m_dragging = false;
    m_touchMoved = false;
    Layer::onExit();
}

bool ScrollView::onTouchBegan(Touch* touch)
{
    if (!isVisibleOnScreen() || !m_container)
        return false;
    if (!viewRectInWorld().containsPoint(touch->getLocation()))
        return false;
    // Two fingers at most, and none joins once a drag has moved, so a drag cannot turn into a zoom
    // midway.
    if (m_touches.size() >= 2 || m_touchMoved)
        return false;
    if (m_touches.empty())
        m_touchDownX = touch->getLocation().x;
    touch->retain();
    m_touches.push_back(touch);
    if (m_touches.size() == 1) {
        m_touchPoint = convertTouchToNodeSpace(touch);
        m_touchMoved = false;
        m_dragging = true;
        m_scrollDistance = Vec2();
        m_touchLength = 0.0f;
        unschedule(kDecelerateKey);
        m_decelerating = false;
    } else {
        m_touchPoint = (convertTouchToNodeSpace(m_touches[0]) + convertTouchToNodeSpace(m_touches[1])) * 0.5f;
        m_touchLength = m_container->convertTouchToNodeSpace(m_touches[0])
                            .distance(m_container->convertTouchToNodeSpace(m_touches[1]));
        // Only a first touch sets this flag, so the finger left over after a zoom does not start
        // dragging.
        m_dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch)
{
    if (!isVisibleOnScreen() || std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end())
        return;
    if (m_touches.size() == 1 && m_dragging) {
        Vec2 newPoint = convertTouchToNodeSpace(touch);
        Vec2 moveDistance = newPoint - m_touchPoint;
        float dis = m_direction == Direction::Vertical     ? moveDistance.y
                    : m_direction == Direction::Horizontal ? moveDistance.x
                                                           : moveDistance.length();
        if (!m_touchMoved) {
            if (std::fabs(dis) < kMoveThreshold)
                return;
            // Past the threshold: start dragging from here, without a jump.
            moveDistance = Vec2();
        }
        // Stored before the check against the frame, so a finger that leaves the view and returns
        // does not make the content jump.
        m_touchPoint = newPoint;
        m_touchMoved = true;
        Rect frame(0, 0, m_viewSize.width, m_viewSize.height);
        if (!frame.containsPoint(newPoint))
            return;
        if (m_direction == Direction::Vertical)
            moveDistance.x = 0;
        else if (m_direction == Direction::Horizontal)
            moveDistance.y = 0;
        // The last step of the drag is also the first step of the glide.
        m_scrollDistance = moveDistance;
        Vec2 o = getContentOffset() + moveDistance;
        if (m_bounceable) {
            // Dragging may pull the content at most the bounce margin beyond the limits.
            Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
            float mx = m_viewSize.width * kBounceMargin, my = m_viewSize.height * kBounceMargin;
            o.x = std::max(lo.x - mx, std::min(hi.x + mx, o.x));
            o.y = std::max(lo.y - my, std::min(hi.y + my, o.y));
        }
        setContentOffset(o);
    } else if (m_touches.size() == 2 && !m_dragging) {
        // Distances in container space shrink as the scale grows, so the starting length stays
        // valid. Fingers 100 apart at scale 1, then 150, give 1.5; the next move measures 150 /
        // 1.5 = 100 and keeps 1.5.
        float len = m_container->convertTouchToNodeSpace(m_touches[0])
                        .distance(m_container->convertTouchToNodeSpace(m_touches[1]));
        if (m_touchLength > 0)
            setZoomScale(getZoomScale() * len / m_touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch)
{
    auto it = std::find(m_touches.begin(), m_touches.end(), touch);
    if (it == m_touches.end())
        return;
    if (m_paging) {
        const float dx = touch->getLocation().x - m_touchDownX;
        // A finger moving right pulls in the previous page, one moving left the next.
        m_releaseDirection = dx > kPageSwipe ? kPreviousPage : dx < -kPageSwipe ? kNextPage : kSamePage;
    }
    // m_dragging is still set here; it is cleared below, before the first tick, which would
    // otherwise cancel the glide.
    if (m_touches.size() == 1 && m_touchMoved) {
        m_decelerating = true;
        schedule([this](float dt) { deaccelerateScrolling(dt); }, kDecelerateKey);
    }
    (*it)->release();
    m_touches.erase(it);
    if (m_touches.empty()) {
        m_dragging = false;
        m_touchMoved = false;
    }
}

// Unlike a normal end, this starts no glide and sets no page direction.
void ScrollView::onTouchCancelled(Touch* touch)
{
    auto it = std::find(m_touches.begin(), m_touches.end(), touch);
    if (it == m_touches.end())
        return;
    (*it)->release();
    m_touches.erase(it);
    if (m_touches.empty()) {
        m_dragging = false;
        m_touchMoved = false;
    }
}

// One glide step per tick, each shorter by the factor kDeceleration. Once a step is at most 1 on
// both axes, or the content reaches the outer limit, relocateContainer() takes over.
void ScrollView::deaccelerateScrolling(float)
{
    if (m_dragging) {
        unschedule(kDecelerateKey);
        m_decelerating = false;
        return;
    }
    Vec2 o = getContentOffset() + m_scrollDistance;
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    float mx = m_bounceable ? m_viewSize.width * kBounceMargin : 0.0f;
    float my = m_bounceable ? m_viewSize.height * kBounceMargin : 0.0f;
    o.x = std::max(lo.x - mx, std::min(hi.x + mx, o.x));
    o.y = std::max(lo.y - my, std::min(hi.y + my, o.y));
    applyOffset(o);
    m_scrollDistance = m_scrollDistance * kDeceleration;
    bool slow = std::fabs(m_scrollDistance.x) <= 1.0f && std::fabs(m_scrollDistance.y) <= 1.0f;
    // Only a scrolled axis may end the glide: content exactly as high as a view that does not
    // bounce has y limits 0 and 0, and would stop a horizontal glide at its first step.
    bool atEdge = (m_direction != Direction::Vertical && (o.x <= lo.x - mx || o.x >= hi.x + mx)) ||
                  (m_direction != Direction::Horizontal && (o.y <= lo.y - my || o.y >= hi.y + my));
    if (slow || atEdge) {
        unschedule(kDecelerateKey);
        m_decelerating = false;
        relocateContainer(true);
    }
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!isVisible())
        return;
    if (!m_clipping) {
        Layer::visit(renderer, parentToWorld);
        return;
    }
    // Layer::visit() is given the parent's transform, so the view's own is added here to place the
    // clip rectangle in world space.
    AffineTransform toWorld = nodeToParentTransform().concat(parentToWorld);
    renderer.pushClipRect(toWorld.apply(Rect(0, 0, m_viewSize.width, m_viewSize.height)));
    Layer::visit(renderer, parentToWorld);
    renderer.popClipRect();
}

} // namespace ke
