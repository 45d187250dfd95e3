// Drives the engine without a window: virtual time, injected touches and keys, node lookup.
#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"

#include <cstdint>
#include <string>

namespace ke {

class Node;

/** What a test or script reads of a node. */
struct NodeInfo {
    int tag = -1;
    std::string name;
    Vec2 position;      // in the parent's space
    Vec2 worldPosition; // of the anchor point, in scene space
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    bool visible = true;         // own flag
    bool visibleOnScreen = true; // own flag and every ancestor's
    uint8_t opacity = 255;
    uint8_t displayedOpacity = 255;
    Color3B color;
    int zOrder = 0;
    bool running = false;
    std::size_t runningActions = 0;
    std::size_t children = 0;
    std::string text; // Node::getString()
};

/**
 * One driver serves tests, automation scripts and benchmarks. Creating it resets the director
 * (no drawing per frame, clock at 0); destroying it tears the stage down again so that nothing
 * of one test leaks into the next.
 *
 * Time: advance(seconds) runs whole frames of the animation interval and keeps the remainder, so
 * advance(0.5) five times runs exactly as many frames as advance(2.5). Frames run as fast as the
 * machine allows, except while a network transfer is in flight (NetworkActivity): then game time runs
 * no faster than real time, so waiting for a reply takes as long as it does for a player.
 */
class HeadlessDriver final {
public:
    HeadlessDriver();
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    /** Advances game time by `seconds` in frames of the animation interval. */
    void advance(double seconds);
    /** Runs `count` frames. */
    void frames(int count);

    void touchDown(const Vec2& location, int id = 0);
    void touchMove(const Vec2& location, int id = 0);
    void touchUp(const Vec2& location, int id = 0);
    void touchCancel(int id = 0);
    /** Down and up at the same point, one frame apart. */
    void tap(const Vec2& location, int id = 0);
    /** Down at `from`, moves in `steps` frames to `to`, up there. */
    void drag(const Vec2& from, const Vec2& to, int steps = 5, int id = 0);
    void pressBack();
    /** The mouse wheel at `location`, `steps` notches (positive: zoom in). */
    void wheel(const Vec2& location, float steps);
    /** One pinch event around `centre`: the fingers' distance became `factor` times what it was. */
    void pinch(const Vec2& centre, float factor);

    /**
     * A node by a path of tags from the running scene: "2222/7109/1000" is the child tagged 1000
     * of the child 7109 of the child 2222 of the scene. A part may be a name instead of a tag
     * ("menu/1000"). An empty path is the scene itself. Null when a step is missing.
     */
    Node* find(const std::string& path) const;
    /** The same from any root (the always-on node, a dialog). */
    static Node* findFrom(Node* root, const std::string& path);
    static NodeInfo inspect(const Node* node);
    /** A readable listing of a subtree (tags, names, positions, visibility) for failure messages. */
    static std::string dump(const Node* node, int depth = 0);
};

} // namespace ke
