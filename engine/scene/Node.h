// The scene-graph node: tree, lifecycle, transform, cascading opacity/colour, actions and timers.
#pragma once

#include "engine/base/AffineTransform.h"
#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scheduler.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ke {

class Action;
class ActionManager;
class Renderer;
class Touch;

/**
 * A node of the scene graph.
 *
 * Space: position is in the parent's space, in design points (y up); the anchor point is a fraction
 * of the content size and is the point that sits at `position` and around which the node scales
 * and rotates (rotation in degrees, clockwise). Opacity (0-255) and colour cascade: what is drawn is
 * the product of the node's own value and its ancestors'.
 *
 * Ownership: a parent retains its children. Removing a child releases it at the end of the frame,
 * so a node may remove itself (or its parent) from inside one of its own callbacks.
 *
 * Order: children draw in z-order; equal z-orders keep the order they were added in. Children with
 * a negative z draw before their parent's own content.
 */
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    /** An empty node (autoreleased). */
    static Node* create();
    ~Node() override;

    // ---------------------------------------------------------------- tree

    /** Adds `child` (which must have no parent). If this node is on stage the child enters it. */
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    /**
     * Removes `child`: it exits the stage if it was on it, and with `cleanup` its actions and timers
     * (and those of its subtree) stop for good. The child is released when the frame ends.
     */
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    /** Changes the z-order of a child; it then draws after the siblings of the same z-order. */
    virtual void reorderChild(Node* child, int zOrder);

    /** First child with this tag (direct children only), or null. */
    Node* getChildByTag(int tag) const;
    /** First child with this name (direct children only), or null. */
    Node* getChildByName(const std::string& name) const;
    /** Children in drawing order. */
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    /** True while the node is part of the running scene (between onEnter and onExit). */
    bool isRunning() const { return m_running; }

    // ---------------------------------------------------------------- lifecycle
    // Overrides must call the base version. Each may add or remove nodes, run actions, schedule.

    /**
     * Called when the node enters the stage (its scene starts running, or it is added to a node on
     * stage). The node is marked running and its timers and actions resume; then its children
     * enter, so a parent always enters before its children.
     */
    virtual void onEnter();
    /** Called after onEnter once the scene's slide-in transition (if any) has finished. */
    virtual void onEnterTransitionDidFinish();
    /** Called when the node's scene starts sliding out, before onExit. */
    virtual void onExitTransitionDidStart();
    /**
     * Called when the node leaves the stage: its timers and actions pause (they resume if it
     * enters again), then its children exit.
     */
    virtual void onExit();
    /** Stops the node's actions and timers for good, and those of its whole subtree. */
    virtual void cleanup();

    /** Called at the end of onEnter / at the start of onExit, for code that does not subclass. */
    void setOnEnterCallback(std::function<void()> callback) { m_onEnterCallback = std::move(callback); }
    void setOnExitCallback(std::function<void()> callback) { m_onExitCallback = std::move(callback); }

    // ---------------------------------------------------------------- properties

    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    /** When set, `position` places the node's origin (bottom-left) instead of its anchor point. */
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    virtual void setScale(float scale);
    /** The x scale (same as y when both were set together). */
    float getScale() const { return m_scaleX; }
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    /** Degrees, clockwise. */
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    /** True when this node and all its ancestors are visible. */
    bool isVisibleOnScreen() const;

    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    /** Opacity as drawn: own opacity times every ancestor's. */
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    /** Colour as drawn: own colour times every ancestor's, per channel. */
    Color3B getDisplayedColor() const;

    /** Z-order among siblings (changing it reorders the parent's children). */
    void setZOrder(int zOrder);
    int getZOrder() const { return m_zOrder; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    /** An untyped pointer for the game's own use; never owned. */
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    /** A reference-counted object the node keeps (retained) for the game's use. */
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }

    /** The text the node shows (labels override this); empty for other nodes. */
    virtual std::string getString() const { return {}; }
    /** The picture file or sprite-frame name the node shows (sprites and their kin override
     *  this); empty for nodes that draw no picture. Scripts find buttons by it. */
    virtual std::string getPictureName() const { return {}; }

    // ---------------------------------------------------------------- actions

    /** Runs `action` on this node (it starts with the next frame); returns the action. */
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    /** Actions running or waiting to run (an action still counts during its last callback). */
    std::size_t getNumberOfRunningActions() const;

    // ---------------------------------------------------------------- timers
    // Timers run only while the node is on stage; cleanup stops them.

    /** The per-frame hook; runs after scheduleUpdate(). */
    virtual void update(float dt);
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();

    /** Calls `callback` every `interval` seconds of game time (0: every frame) under `key`. */
    void schedule(Scheduler::Callback callback, const std::string& key, float interval = 0.0f,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0.0f);
    /** Calls `callback` once after `delay` seconds. */
    void scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    /** Stops every timer and the per-frame update of this node. */
    void unscheduleAllSelectors();
    /** Holds this node's timers and actions where they are (until resumed or the node re-enters). */
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    /** Member-function forms: `schedule(&GameScene::tick, 0.05f)`, `unschedule(&GameScene::tick)`. */
    template <typename T>
    void schedule(void (T::*fn)(float), float interval = 0.0f, unsigned repeat = Scheduler::kRepeatForever,
                  float delay = 0.0f)
    {
        T* self = static_cast<T*>(this);
        schedule([self, fn](float dt) { (self->*fn)(dt); }, keyOf(fn), interval, repeat, delay);
    }
    template <typename T> void scheduleOnce(void (T::*fn)(float), float delay)
    {
        T* self = static_cast<T*>(this);
        scheduleOnce([self, fn](float dt) { (self->*fn)(dt); }, delay, keyOf(fn));
    }
    template <typename T> void unschedule(void (T::*fn)(float)) { unschedule(keyOf(fn)); }
    template <typename T> bool isScheduled(void (T::*fn)(float)) const { return isScheduled(keyOf(fn)); }
    /** The timer key a member function is scheduled under. */
    template <typename T> static std::string keyOf(void (T::*fn)(float))
    {
        unsigned char bytes[sizeof(fn)];
        std::memcpy(bytes, &fn, sizeof(fn));
        static const char* hex = "0123456789abcdef";
        std::string key = "#";
        for (unsigned char b : bytes) {
            key += hex[b >> 4];
            key += hex[b & 15];
        }
        return key;
    }

    // ---------------------------------------------------------------- space

    /** Node space to parent space. */
    const AffineTransform& nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().invert(); }
    /** Node space to world (scene) space. */
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().invert(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /** As above, relative to the anchor point. */
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    /** The node's rectangle (0, 0, content size) in its parent's space. */
    Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }

    // ---------------------------------------------------------------- drawing

    /**
     * Draws the node and its subtree: children with negative z, then draw(), then the others.
     * Invisible nodes draw nothing. Called by the director's render backend; must not change the tree.
     */
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    /**
     * Clips the node and its subtree to a rectangle of the parent's space (a zoomed picture that
     * must stay inside its place); nested clips intersect. Without one (the default) nothing is clipped.
     */
    void setClipRect(const Rect& inParent);
    void clearClipRect() { m_hasClipRect = false; }
    bool hasClipRect() const { return m_hasClipRect; }
    const Rect& getClipRect() const { return m_clipRect; }
    /** Draws this node's own content; the default draws nothing. */
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

protected:
    Node();
    /** Sorts the children into drawing order if the order changed. */
    void sortAllChildren() const;
    void markTransformDirty() { m_transformDirty = true; }

    Scheduler* m_scheduler;
    ActionManager* m_actionManager;

private:
    void insertChild(Node* child, int zOrder);
    void detachChild(std::size_t index, bool cleanup);

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Vec2 m_anchorPointInPoints;
    Size m_contentSize;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    bool m_visible = true;
    bool m_hasClipRect = false;
    Rect m_clipRect;
    bool m_ignoreAnchorPointForPosition = false;
    bool m_running = false;
    uint8_t m_opacity = 255;
    Color3B m_color;
    int m_zOrder = 0;
    int m_tag = kInvalidTag;
    std::string m_name;
    void* m_userData = nullptr;
    Ref* m_userObject = nullptr;
    std::uint64_t m_orderOfArrival = 0;

    std::function<void()> m_onEnterCallback;
    std::function<void()> m_onExitCallback;

    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children;
    mutable bool m_reorderDirty = false;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_transform;
};

} // namespace ke
