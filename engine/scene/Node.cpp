// The scene-graph node: tree, lifecycle, transform and its actions and timers.
#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/input/Touch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ke {

namespace {
// Gives every added or reordered child a later place among siblings of the same z-order.
std::uint64_t g_nextOrderOfArrival = 1;

// Runs `fn` on a retained snapshot of the children that are still children when their turn comes,
// so a callback may add or remove siblings while the loop runs.
template <typename Fn> void forEachChildSafely(Node* parent, const std::vector<Node*>& children, Fn fn)
{
    // All children are retained before the first callback, because an early callback may drop the
    // last other reference to a later sibling. The parent check then skips those that were removed
    // meanwhile, and children added during the loop are not in the snapshot.
    std::vector<Node*> snapshot = children;
    for (Node* c : snapshot) {
        c->retain();
    }
    for (Node* c : snapshot) {
        if (c->getParent() == parent) {
            fn(c);
        }
    }
    for (Node* c : snapshot) {
        c->release();
    }
}
} // namespace

// Both pointers are kept for the node's whole life and used again in the destructor, so the
// scheduler and action manager must outlive every node.
Node::Node()
    : m_scheduler(Director::getInstance()->getScheduler()),
      m_actionManager(Director::getInstance()->getActionManager())
{
}

Node* Node::create()
{
    Node* n = new Node();
    n->autorelease();
    return n;
}

Node::~Node()
{
    // Timer callbacks capture a raw pointer to this node, so they must be gone before its memory
    // is.
    m_scheduler->unscheduleAllForTarget(this);
    m_actionManager->removeAllActionsFromTarget(this);
    // Children may survive through references held elsewhere; clearing m_parent keeps their upward
    // walks from reaching a dead node. No exit callbacks run here.
    for (Node* c : m_children) {
        c->m_parent = nullptr;
        c->release();
    }
    if (m_userObject) {
        m_userObject->release();
    }
}

// ---------------------------------------------------------------- tree

void Node::addChild(Node* child)
{
    // A null child gets placeholder values so that it reaches the error check in the
    // three-argument overload instead of being dereferenced here.
    addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder)
{
    addChild(child, zOrder, child ? child->m_tag : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder, int tag)
{
    // Every rejection happens before the first change, so a refused child keeps its tag, z-order
    // and parent.
    if (!child) {
        Log::error("Node::addChild: null child");
        return;
    }
    if (child->m_parent) {
        Log::error("Node::addChild: the child already has a parent");
        return;
    }
    if (child == this) {
        Log::error("Node::addChild: a node cannot be its own child");
        return;
    }
    // This reference belongs to m_children; detachChild() or the destructor gives it back.
    child->retain();
    child->m_tag = tag;
    insertChild(child, zOrder);
    // The parent is set before onEnter() so that the child's callbacks can already use world
    // coordinates and displayed opacity, or remove the child again.
    child->m_parent = this;
    if (m_running) {
        child->onEnter();
        // The node may have been removed again from inside its own onEnter.
        if (child->m_parent == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::insertChild(Node* child, int zOrder)
{
    child->m_zOrder = zOrder;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    m_children.push_back(child);
    // Appending ignores z-order; the list is sorted only when someone needs the drawing order, so
    // adding many children in a row costs one sort.
    m_reorderDirty = true;
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (!child) {
        return;
    }
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) {
        return;
    }
    detachChild(static_cast<std::size_t>(it - m_children.begin()), cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup)
{
    // The index is valid only up to this point, since the callbacks below may shift the list.
    Node* child = m_children[index];
    // Keep the child alive through its exit callbacks.
    RefGuard<Node> guard(child);
    if (m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Cleanup follows the exit callbacks, so timers and actions they start on the child are
    // stopped too.
    if (cleanup) {
        child->cleanup();
    }
    // The exit callbacks may have changed the children: find the child again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // If a callback already removed the child, its list reference has been given back, and a
    // second autorelease would release it once too often.
    if (it != m_children.end()) {
        m_children.erase(it);
        child->m_parent = nullptr;
        // Released when the frame ends, so code running inside the child stays valid.
        child->autorelease();
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        Log::warning("Node::removeChildByTag: no child with tag %d", tag);
    }
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // Iterates over a copy because each removal erases from m_children. A child that an earlier
    // callback already removed is no longer found by removeChild() and is skipped; one added
    // meanwhile stays.
    std::vector<Node*> children = m_children;
    for (Node* c : children) {
        removeChild(c, cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (m_parent) {
        m_parent->removeChild(this, cleanup);
    }
}

void Node::reorderChild(Node* child, int zOrder)
{
    if (!child || child->m_parent != this) {
        return;
    }
    child->m_zOrder = zOrder;
    // A fresh arrival number is given even when the z-order is unchanged. With A (arrival 1) and B
    // (arrival 2) both at z 0, reordering A to 0 gives it arrival 3, so the drawing order becomes
    // B, A.
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    m_reorderDirty = true;
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* c : m_children) {
        if (c->m_tag == tag) {
            return c;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    for (Node* c : m_children) {
        if (c->m_name == name) {
            return c;
        }
    }
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const
{
    // The result refers to the live list, so adding, removing or sorting children while iterating
    // over it disturbs the loop; copy it first if that can happen.
    sortAllChildren();
    return m_children;
}

void Node::sortAllChildren() const
{
    if (!m_reorderDirty) {
        return;
    }
    // Arrival numbers are unique, so no two children compare equal and the unstable std::sort
    // still gives one fixed order.
    std::sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        return a->m_zOrder != b->m_zOrder ? a->m_zOrder < b->m_zOrder
                                          : a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderDirty = false;
}

// ---------------------------------------------------------------- lifecycle

void Node::onEnter()
{
    // Set before the children enter: a child added by one of their callbacks then enters through
    // addChild(), and as it is not in the snapshot it does not enter twice.
    m_running = true;
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    forEachChildSafely(this, m_children, [](Node* c) { c->onEnter(); });
    if (m_onEnterCallback) {
        // Runs a copy, so the callback may replace or clear the stored one while it is executing.
        auto cb = m_onEnterCallback;
        cb();
    }
}

void Node::onEnterTransitionDidFinish()
{
    forEachChildSafely(this, m_children, [](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart()
{
    forEachChildSafely(this, m_children, [](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit()
{
    // The callback comes first and still sees the node running, with timers and actions not yet
    // paused.
    if (m_onExitCallback) {
        auto cb = m_onExitCallback;
        cb();
    }
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
    // Cleared before the children exit, so a child added by one of their callbacks does not enter
    // a node that is leaving the stage.
    m_running = false;
    forEachChildSafely(this, m_children, [](Node* c) { c->onExit(); });
}

void Node::cleanup()
{
    stopAllActions();
    unscheduleAllSelectors();
    forEachChildSafely(this, m_children, [](Node* c) { c->cleanup(); });
}

// ---------------------------------------------------------------- properties

void Node::setPosition(const Vec2& position)
{
    m_position = position;
    m_transformDirty = true;
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    m_anchorPoint = anchor;
    // m_anchorPointInPoints must equal content size times anchor; setContentSize() refreshes it as
    // well. A 100 x 50 node with anchor (0.5, 1) gets (50, 50).
    m_anchorPointInPoints = Vec2(m_contentSize.width * anchor.x, m_contentSize.height * anchor.y);
    m_transformDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    m_ignoreAnchorPointForPosition = ignore;
    m_transformDirty = true;
}

void Node::setContentSize(const Size& size)
{
    m_contentSize = size;
    m_anchorPointInPoints = Vec2(size.width * m_anchorPoint.x, size.height * m_anchorPoint.y);
    m_transformDirty = true;
}

void Node::setScale(float scale)
{
    m_scaleX = m_scaleY = scale;
    m_transformDirty = true;
}

void Node::setScaleX(float scaleX)
{
    m_scaleX = scaleX;
    m_transformDirty = true;
}

void Node::setScaleY(float scaleY)
{
    m_scaleY = scaleY;
    m_transformDirty = true;
}

void Node::setRotation(float degrees)
{
    m_rotation = degrees;
    m_transformDirty = true;
}

void Node::setVisible(bool visible)
{
    m_visible = visible;
}

bool Node::isVisibleOnScreen() const
{
    for (const Node* n = this; n; n = n->m_parent) {
        if (!n->m_visible) {
            return false;
        }
    }
    return true;
}

void Node::setOpacity(uint8_t opacity)
{
    m_opacity = opacity;
}

uint8_t Node::getDisplayedOpacity() const
{
    unsigned value = m_opacity;
    // Each step rounds down: own opacity 200 under a parent at 100 gives 20000 / 255 = 78, and a
    // grandparent at 128 makes it 39. Once the value is 0 no ancestor can raise it, so the walk
    // stops.
    for (const Node* n = m_parent; n && value > 0; n = n->m_parent) {
        value = value * n->m_opacity / 255;
    }
    return static_cast<uint8_t>(value);
}

void Node::setColor(const Color3B& color)
{
    m_color = color;
}

Color3B Node::getDisplayedColor() const
{
    unsigned r = m_color.r, g = m_color.g, b = m_color.b;
    // Channels multiply separately, with 255 as neutral: (200, 100, 50) under a parent of (128,
    // 255, 0) shows as (100, 100, 0).
    for (const Node* n = m_parent; n; n = n->m_parent) {
        r = r * n->m_color.r / 255;
        g = g * n->m_color.g / 255;
        b = b * n->m_color.b / 255;
    }
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

void Node::setZOrder(int zOrder)
{
    // Goes through the parent so that the arrival number and the sort flag change too. Without a
    // parent the value is just stored, and addChild(child) uses it later.
    if (m_parent) {
        m_parent->reorderChild(this, zOrder);
    } else {
        m_zOrder = zOrder;
    }
}

void Node::setUserObject(Ref* object)
{
    assignRetained(m_userObject, object);
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action)
{
    if (!action) {
        Log::error("Node::runAction: null action");
        return nullptr;
    }
    // The last argument starts the action paused while the node is off stage; onEnter() resumes
    // it.
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions()
{
    m_actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    m_actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag)
{
    m_actionManager->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const
{
    return m_actionManager->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const
{
    return m_actionManager->getNumberOfRunningActionsInTarget(this);
}

// ---------------------------------------------------------------- timers

void Node::update(float) {}

void Node::scheduleUpdateWithPriority(int priority)
{
    m_scheduler->scheduleUpdate(
        [this](float dt) {
            // update() may remove this node, so the guard keeps it alive until the call returns.
            RefGuard<Node> guard(this);
            update(dt);
        },
        this, priority, !m_running);
}

void Node::unscheduleUpdate()
{
    m_scheduler->unscheduleUpdate(this);
}

void Node::schedule(Scheduler::Callback callback, const std::string& key, float interval, unsigned repeat,
                    float delay)
{
    m_scheduler->schedule(
        [this, cb = std::move(callback)](float dt) {
            // The callback may remove this node; keep it alive until the callback returns.
            RefGuard<Node> guard(this);
            cb(dt);
        },
        this, interval, repeat, delay, !m_running, key);
}

void Node::scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key)
{
    m_scheduler->scheduleOnce(
        [this, cb = std::move(callback)](float dt) {
            RefGuard<Node> guard(this);
            cb(dt);
        },
        this, delay, !m_running, key);
}

void Node::unschedule(const std::string& key)
{
    m_scheduler->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const
{
    return m_scheduler->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllSelectors()
{
    m_scheduler->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions()
{
    // Affects this node only; its children keep running, and m_running stays as it is.
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
}

void Node::resumeSchedulerAndActions()
{
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
}

// ---------------------------------------------------------------- space

const AffineTransform& Node::nodeToParentTransform() const
{
    // The cached matrix depends only on this node's own properties, so each setter that affects it
    // must mark it dirty. A parent's movement does not matter here, because nodeToWorldTransform()
    // walks the chain on each call.
    if (m_transformDirty) {
        // Rotation is clockwise in a y-up space, hence the negative angle.
        double radians = -static_cast<double>(m_rotation) * std::numbers::pi / 180.0;
        float c = 1.0f, s = 0.0f;
        if (m_rotation != 0.0f) {
            c = static_cast<float>(std::cos(radians));
            s = static_cast<float>(std::sin(radians));
        }
        float a = c * m_scaleX, b = s * m_scaleX, cc = -s * m_scaleY, d = c * m_scaleY;
        Vec2 pos = m_position;
        // Adding the anchor offset cancels the subtraction below when the node is unscaled and
        // unrotated, which puts the origin at the position. Scaling and rotation still pivot on
        // the anchor.
        if (m_ignoreAnchorPointForPosition) {
            pos += m_anchorPointInPoints;
        }
        // Picks the translation that lands the anchor on pos. With size 100 x 50, anchor (0.5,
        // 0.5), scale 2 and position (200, 100), tx is 200 - 2 * 50 = 100 and ty is 100 - 2 * 25 =
        // 50, so the anchor (50, 25) maps back to (200, 100).
        float tx = pos.x - (a * m_anchorPointInPoints.x + cc * m_anchorPointInPoints.y);
        float ty = pos.y - (b * m_anchorPointInPoints.x + d * m_anchorPointInPoints.y);
        m_transform = AffineTransform(a, b, cc, d, tx, ty);
        m_transformDirty = false;
    }
    return m_transform;
}

AffineTransform Node::nodeToWorldTransform() const
{
    // Applies the node's own transform first, then each ancestor's outwards. A child origin at
    // (10, 0) in a parent at (100, 50) with scale 2 and a zero anchor ends up at (120, 50).
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) {
        t = t.concat(p->nodeToParentTransform());
    }
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    // Builds and inverts the whole chain on each call, and needs a non-zero scale on every node in
    // it, as a flattened space has no inverse.
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // With the anchor at (50, 25), a point at (60, 25) in node space comes back as (10, 0).
    return convertToNodeSpace(worldPoint) - m_anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + m_anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::boundingBox() const
{
    // Only the content size counts; children that reach beyond it do not enlarge the box.
    return nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!m_visible) {
        return;
    }
    // The two loops below split the list at the first child whose z-order is not negative, which
    // works only on a sorted list.
    sortAllChildren();
    if (m_hasClipRect) {
        // The clip rectangle is in the parent's space, so it uses parentToWorld rather than this
        // node's transform, and moving or scaling the node leaves it in place.
        renderer.pushClipRect(parentToWorld.apply(m_clipRect));
    }
    AffineTransform toWorld = nodeToParentTransform().concat(parentToWorld);
    // Index loop: drawing must not change the tree, but a bad draw() must not crash either.
    std::size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_zOrder < 0; ++i) {
        m_children[i]->visit(renderer, toWorld);
    }
    draw(renderer, toWorld);
    // Continues from the index where the first loop stopped, so children at z 0 and above cover
    // this node's own content.
    for (; i < m_children.size(); ++i) {
        m_children[i]->visit(renderer, toWorld);
    }
    if (m_hasClipRect) {
        renderer.popClipRect();
    }
}

void Node::setClipRect(const Rect& inParent)
{
    m_clipRect = inParent;
    m_hasClipRect = true;
}

void Node::draw(Renderer&, const AffineTransform&) {}

} // namespace ke
