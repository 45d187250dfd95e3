// Drives the engine without a window.
#include "engine/app/HeadlessDriver.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/input/GestureDispatcher.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/base/NotificationCenter.h"
#include "engine/scene/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/NetworkActivity.h"

#ifdef __EMSCRIPTEN__
#include "engine/app/WebPage.h"
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

namespace ke {

namespace {
// Whole frames are run; this much of a frame left over counts as a full one (rounding of sums).
constexpr double kFrameEpsilon = 1e-9;
// Game time requested through advance() but not yet run as frames, always less than one interval
// between calls. It is file state shared by every driver, so the constructor and destructor both
// zero it; otherwise a remainder from one test could add a frame to the next.
double g_pendingTime = 0.0;

// While a transfer is in flight, game time may not run ahead of the wall clock: from the frame
// the network became busy, the game time run so far is never more than the real time passed.
struct RealTimePace {
    bool on = false;
    std::chrono::steady_clock::time_point start;
    double gameTime = 0.0;
} g_pace;

// Both advance() and frames() run their frames through here, so the wait for the network applies
// however a frame was asked for.
void tick(Director* d, double interval)
{
    if (NetworkActivity::count() > 0) {
        // The first busy frame fixes the wall-clock start. An idle frame turns the pace off again,
        // so the next transfer gets a new start and time that passed in between is not credited to
        // it.
        if (!g_pace.on) {
            g_pace = RealTimePace{true, std::chrono::steady_clock::now(), 0.0};
        }
        // The interval is added before waiting, so a frame runs only once its own length has
        // passed in real time. At 1/60 s the third busy frame waits until 50 ms after the start;
        // if that moment is already past, it runs at once.
        g_pace.gameTime += interval;
        const auto until = g_pace.start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(g_pace.gameTime));
#ifdef __EMSCRIPTEN__
        // The reply arrives in the page's event loop, which runs only while the game waits.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Called even with 0 when the game is late, because the page still needs its turn to
        // deliver the reply.
        web::sleep(left.count() > 0 ? static_cast<unsigned>(left.count()) : 0);
#else
        std::this_thread::sleep_until(until);
#endif
    } else {
        g_pace.on = false;
    }
    d->tick(interval);
}
} // namespace

HeadlessDriver::HeadlessDriver()
{
    Director::getInstance()->reset();
    Director::getInstance()->setRendersEveryFrame(false);
    g_pendingTime = 0.0;
    // A start time kept from an earlier driver would lie far in the past, and the first transfer
    // would then run without waiting.
    g_pace = RealTimePace{};
}

HeadlessDriver::~HeadlessDriver()
{
    Director::getInstance()->reset();
    NotificationCenter::getInstance()->clear();
    // Drained after the two calls above, so whatever they autorelease is let go here too and not
    // during the next test.
    AutoreleasePool::current().drain();
    g_pendingTime = 0.0;
}

void HeadlessDriver::advance(double seconds)
{
    Director* d = Director::getInstance();
    // Read once for the whole call: if a frame changes the interval, advance() uses the new one
    // from its next call, while frames() reads it anew for each frame. It must be above zero for
    // the loop to end.
    double interval = d->getAnimationInterval();
    g_pendingTime += seconds;
    // Half a second at 1/60 s should be 30 frames, but repeated subtraction can leave a hair less
    // than one interval for the last; the epsilon lets that frame run.
    while (g_pendingTime + kFrameEpsilon >= interval) {
        tick(d, interval);
        g_pendingTime -= interval;
    }
    // A frame run thanks to the epsilon leaves a remainder just below zero, which would otherwise
    // build up over many calls.
    if (g_pendingTime < 0.0) {
        g_pendingTime = 0.0;
    }
}

// Leaves g_pendingTime alone, so a remainder from an earlier advance() still counts towards the
// next one. A count of zero or less runs nothing.
void HeadlessDriver::frames(int count)
{
    Director* d = Director::getInstance();
    for (int i = 0; i < count; ++i) {
        tick(d, d->getAnimationInterval());
    }
}

void HeadlessDriver::touchDown(const Vec2& location, int id)
{
    Director::getInstance()->getTouchDispatcher()->handleTouchDown(id, location);
}

void HeadlessDriver::touchMove(const Vec2& location, int id)
{
    Director::getInstance()->getTouchDispatcher()->handleTouchMove(id, location);
}

void HeadlessDriver::touchUp(const Vec2& location, int id)
{
    Director::getInstance()->getTouchDispatcher()->handleTouchUp(id, location);
}

void HeadlessDriver::touchCancel(int id)
{
    Director::getInstance()->getTouchDispatcher()->handleTouchCancel(id);
}

void HeadlessDriver::tap(const Vec2& location, int id)
{
    touchDown(location, id);
    // Lets the game see the touch held for a frame. None is run after the up, so effects that need
    // a frame show only once the caller runs one.
    frames(1);
    touchUp(location, id);
}

void HeadlessDriver::drag(const Vec2& from, const Vec2& to, int steps, int id)
{
    touchDown(from, id);
    // Keeps the division below away from zero; with 0 steps the drag is a single move straight to
    // the end.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        frames(1);
        // From x=0 to x=100 in 5 steps the moves land on 20, 40, 60, 80 and 100, each after a
        // frame. The last one is already at the end point, so the up adds no further movement.
        touchMove(from.lerp(to, static_cast<float>(i) / steps), id);
    }
    touchUp(to, id);
}

void HeadlessDriver::pressBack()
{
    Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
}

void HeadlessDriver::wheel(const Vec2& location, float steps)
{
    Director::getInstance()->getGestureDispatcher()->handleWheel(location, steps);
}

void HeadlessDriver::pinch(const Vec2& centre, float factor)
{
    Director::getInstance()->getGestureDispatcher()->handlePinch(centre, factor);
}

Node* HeadlessDriver::find(const std::string& path) const
{
    return findFrom(Director::getInstance()->getRunningScene(), path);
}

Node* HeadlessDriver::findFrom(Node* root, const std::string& path)
{
    Node* node = root;
    std::size_t pos = 0;
    // A missing child makes the node null and ends the walk, so null is returned however many
    // parts remain. A null root, such as no running scene, comes back the same way.
    while (node && pos < path.size()) {
        std::size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? path.size() : slash + 1;
        // Leading, doubled and trailing slashes are ignored: "/2222//7109/" finds the same node as
        // "2222/7109".
        if (part.empty()) {
            continue;
        }
        int tag = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), tag);
        // The whole part must be a number to count as a tag. "12ab" stops after 12 and is looked
        // up as a name, as is a number too large for int; a child named "7" can't be reached by
        // that name, since 7 is taken as a tag.
        if (ec == std::errc() && end == part.data() + part.size()) {
            node = node->getChildByTag(tag);
        } else {
            node = node->getChildByName(part);
        }
    }
    return node;
}

NodeInfo HeadlessDriver::inspect(const Node* node)
{
    NodeInfo info;
    // Without a node the caller gets the defaults, where visible is true and tag is -1, so a null
    // has to be checked for before the call.
    if (!node) {
        return info;
    }
    info.tag = node->getTag();
    info.name = node->getName();
    info.position = node->getPosition();
    info.worldPosition = node->convertToWorldSpace(node->getAnchorPointInPoints());
    info.scaleX = node->getScaleX();
    info.scaleY = node->getScaleY();
    info.rotation = node->getRotation();
    info.visible = node->isVisible();
    info.visibleOnScreen = node->isVisibleOnScreen();
    info.opacity = node->getOpacity();
    info.displayedOpacity = node->getDisplayedOpacity();
    info.color = node->getColor();
    info.zOrder = node->getZOrder();
    info.running = node->isRunning();
    info.runningActions = node->getNumberOfRunningActions();
    info.children = node->getChildrenCount();
    info.text = node->getString();
    return info;
}

std::string HeadlessDriver::dump(const Node* node, int depth)
{
    if (!node) {
        return "(null)\n";
    }
    char line[256];
    // The width argument with an empty string prints depth * 2 spaces as indentation. The
    // temporary holding the text lives until the call has returned, so its c_str() stays valid for
    // it.
    std::snprintf(line, sizeof(line), "%*stag=%d name='%s' pos=(%.1f,%.1f) z=%d %s%s\n", depth * 2, "",
                  node->getTag(), node->getName().c_str(), node->getPosition().x, node->getPosition().y,
                  node->getZOrder(), node->isVisible() ? "visible" : "hidden",
                  node->getString().empty() ? "" : (" text='" + node->getString() + "'").c_str());
    std::string out = line;
    for (const Node* c : node->getChildren()) {
        out += dump(c, depth + 1);
    }
    return out;
}

} // namespace ke
