// A view onto a larger container that the player drags, with deceleration, bounce and clipping.
#pragma once

#include "engine/scene/Layer.h"

#include <vector>

namespace ke {

class ScrollViewDelegate;
class Touch;

/**
 * The view is the rectangle (0, 0, view size) at the node's position; the container is a child
 * whose position is the content offset. Offsets are allowed between minContainerOffset() (the
 * container's far edge at the view's edge) and maxContainerOffset() (0, 0).
 *
 * Touches: the view registers as a non-swallowing targeted handler (priority settable) and claims
 * touches that begin inside it while it is visible. A drag starts once the finger has moved
 * kMoveThreshold points; after release the content glides on, its speed falling by kDeceleration
 * each frame, may overshoot by up to kBounceMargin of the view size when bounceable, and settles
 * into the allowed offsets (relocateContainer) once the glide is slower than one point per frame.
 * Two fingers zoom between the minimum and maximum scale. Subclasses override the touch
 * virtuals, the offset limits, setContainer and relocateContainer.
 *
 * Paging (off by default): pages are one view wide; a release after a horizontal swipe of more
 * than kPageSwipe points moves one page forward (leftwards swipe) or back, anything shorter returns
 * to the current page; the delegate's scrollViewProof hears every page change.
 */
class ScrollView : public Layer {
public:
    enum class Direction { Horizontal, Vertical, Both };
    static constexpr float kMoveThreshold = 7.0f;
    static constexpr float kDeceleration = 0.95f;
    static constexpr float kBounceMargin = 0.2f;
    static constexpr float kAnimatedScrollTime = 0.15f;
    static constexpr float kPageSwipe = 100.0f;
    /** Release directions of the paging. */
    enum PageDirection { kNextPage = 0, kPreviousPage = 1, kSamePage = 2 };

    /** A view of `viewSize` (an empty layer as container when none is given). */
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    static ScrollView* create();
    ~ScrollView() override;

    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // --- content ---
    virtual void setContainer(Node* container);
    Node* getContainer() const { return m_container; }
    /** The container's size (what is scrolled), not the view's. */
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }

    // --- offset ---
    /** Moves the content (clamped into the allowed offsets unless bounceable), optionally in
     *  kAnimatedScrollTime seconds. */
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    virtual Vec2 minContainerOffset();
    virtual Vec2 maxContainerOffset();
    /** Settles the content into the allowed offsets (animated or at once). */
    virtual void relocateContainer(bool animated);

    // --- zoom ---
    void setZoomScale(float scale);
    float getZoomScale() const;
    void setMinScale(float scale) { m_minScale = scale; }
    void setMaxScale(float scale) { m_maxScale = scale; }

    // --- behaviour ---
    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }
    /** True while a finger is down on the view. */
    bool isDragging() const { return m_dragging; }
    /** True once the finger moved past the threshold (until all fingers are up). */
    bool isTouchMoved() const { return m_touchMoved; }
    /** Fingers down on the view now. */
    int getTouchCount() const { return static_cast<int>(m_touches.size()); }
    /** True while the content glides after a release. */
    bool isDecelerating() const { return m_decelerating; }
    // --- paging ---
    void setPagingEnabled(bool paging) { m_paging = paging; }
    bool isPagingEnabled() const { return m_paging; }
    /** The current page; setting it does not move the strip (owners also set the offset). */
    int getiCurPosition() const { return m_iCurPosition; }
    void setiCurPosition(int page) { m_iCurPosition = page; }
    /** The last page index (0 or more), from the container's width at the last setContainer. */
    int getLastPage() const { return m_lastPage; }
    /** False when the container was empty (no page: the paging reports nothing). */
    bool hasPages() const { return m_hasPages; }
    /** The width of one page: the view's (MyScrollView has its own). */
    virtual float pageWidth() const { return m_viewSize.width; }

    /** True when the node's bounding box overlaps the view. */
    bool isNodeVisible(Node* node);

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void registerWithTouchDispatcher() override;
    void onEnter() override;
    void onExit() override;

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ScrollView() = default;
    /** Called whenever the content moved; informs the delegate (table views lay out cells first). */
    virtual void scrollViewDidScroll();
    /** The view rectangle in world space. */
    Rect viewRectInWorld() const;
    /** Recomputes the last page from the container's width and puts the current page at 0. */
    void computePages();
    /** The swipe-step settling: page by the release direction, strip to that page. */
    void settleSwipeStep(bool animated);
    /** Direction of the last release (kNextPage, kPreviousPage, kSamePage). */
    int releaseDirection() const { return m_releaseDirection; }
    float touchDownX() const { return m_touchDownX; }
    bool m_paging = false;
    int m_lastPage = 0;
    int m_iCurPosition = 0;
    float m_touchDownX = 0.0f;
    int m_releaseDirection = kSamePage;
    bool m_hasPages = false;

private:
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll();
    void applyOffset(const Vec2& offset);

    Node* m_container = nullptr;
    Size m_viewSize;
    Direction m_direction = Direction::Both;
    bool m_bounceable = true;
    bool m_clipping = true;
    ScrollViewDelegate* m_delegate = nullptr;
    std::vector<Touch*> m_touches;
    bool m_dragging = false;
    bool m_touchMoved = false;
    bool m_decelerating = false;
    bool m_animating = false;
    Vec2 m_touchPoint;
    Vec2 m_scrollDistance;
    float m_touchLength = 0.0f;
    float m_minScale = 1.0f;
    float m_maxScale = 1.0f;
};

} // namespace ke
