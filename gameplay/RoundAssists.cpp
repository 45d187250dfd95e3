// A round's assists (see RoundAssists.h).
#include "gameplay/RoundAssists.h"

#include "foundation/Assists.h"
#include "gameplay/GameScene.h"
#include "gameplay/modes/PlayModeRules.h"

#include "engine/actions/Actions.h"
#include "engine/base/Color4F.h"
#include "engine/input/Touch.h"
#include "engine/render/DrawNode.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Lays helpers over a round: a count of finds, a cross where a wrong tap landed, a timed look at
// the missed differences, and zooming. The scene passes touches and gestures in, and a true result
// means the event was used up here. On a zoomed picture one finger is held by its id from
// touchBegan() to touchEnded(), so that the lift can tell a tap from a pan. The review hangs on
// one stored callback, whose presence is the reviewing state. The master switch is read at the
// moment of acting.
constexpr const char* kCounterFont = "fonts/font_1.fnt";
constexpr const char* kReviewKey = "assistReview";

// The review's outline: a bright frame inside a dark one, so it reads on light and dark pictures.
void outlineRect(ke::DrawNode* node, float width, float height)
{
    // Half sizes put the box around the node's origin, so the caller places it by the rectangle's
    // centre: 40 x 20 gives corners from (-20, -10) to (20, 10).
    const float w = width / 2;
    const float h = height / 2;
    const std::vector<ke::Vec2> box = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    const ke::Color4F none(0, 0, 0, 0);
    // The order matters: the wider dark line goes down first and the narrower bright one over it
    // leaves a dark rim.
    node->drawPolygon(box, none, 3.5f, ke::Color4F(0.1f, 0.05f, 0.0f, 0.75f));
    node->drawPolygon(box, none, 2.0f, ke::Color4F(1.0f, 0.86f, 0.1f, 1.0f));
}

} // namespace

// The counter is made here, so the scene must already have its frame and score label; without the
// label no counter appears until a later refreshCounter().
RoundAssists::RoundAssists(GameScene& scene, std::function<void()> zoomChanged)
    : m_scene(scene), m_zoom(scene, std::move(zoomChanged))
{
    refreshCounter();
}

int RoundAssists::tapSlack()
{
    return Assists::tapSlack() ? Assists::kTapSlack : 0;
}

// ---------------------------------------------------------------------------------------------
// The counter

void RoundAssists::refreshCounter()
{
    // Both labels are looked up by tag rather than kept as pointers, so one removed elsewhere
    // leaves nothing dangling here.
    ke::Node* existing = m_scene.getChildByTag(kCounterTag);
    ke::Node* score = m_scene.getChildByTag(GameScene::kScoreLabelTag);
    if (Assists::classic() || score == nullptr) {
        if (existing != nullptr) {
            existing->removeFromParentAndCleanup(true);
        }
        return;
    }
    // Three finds read "3/5"; the clamp holds the text between 0/5 and 5/5 whatever foundNum()
    // returns.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", std::clamp(m_scene.foundNum(), 0, GameScene::kWinCount),
                  GameScene::kWinCount);
    if (auto* label = dynamic_cast<ke::LabelBMFont*>(existing)) {
        label->setString(text);
        return;
    }
    ke::LabelBMFont* label = ke::LabelBMFont::create(text, kCounterFont);
    if (label == nullptr) {
        return;
    }
    // Under the level label, in its font, on the frame's band beside its star: the header line
    // itself has no room left between the score and the time bar.
    ke::Node* frame = m_scene.frame();
    // Offsets are scaled with the frame: at scale 1 the text starts 60 points right of the frame's
    // left edge, centred 30 below its top.
    const ke::Rect box = frame->boundingBox();
    const float k = frame->getScaleX();
    label->setAnchorPoint(ke::Vec2(0.0f, 0.5f));
    label->setPosition(box.getMinX() + 60.0f * k, box.getMaxY() - 30.0f * k);
    m_scene.addChild(label, 2, kCounterTag);
}

// ---------------------------------------------------------------------------------------------
// The miss marker

void RoundAssists::showMiss(const ke::Vec2& p)
{
    if (Assists::classic()) {
        return;
    }
    ke::DrawNode* cross = ke::DrawNode::create();
    const float arm = 7.0f;
    // White strokes of radius 3 first, then red ones of radius 1.6 on top, which leaves a light
    // edge around the cross.
    for (const auto& [radius, colour] :
         {std::pair{3.0f, ke::Color4F(1, 1, 1, 0.9f)}, std::pair{1.6f, ke::Color4F(0.9f, 0.1f, 0.1f, 1)}}) {
        cross->drawSegment(ke::Vec2(-arm, -arm), ke::Vec2(arm, arm), radius, colour);
        cross->drawSegment(ke::Vec2(-arm, arm), ke::Vec2(arm, -arm), radius, colour);
    }
    cross->setPosition(p);
    // Above the pictures and the mode's sprites, under the dialogs.
    m_scene.addChild(cross, 7, kMissMarkerTag);
    // The cross removes itself after the fade, so quick misses in a row can each show their own.
    cross->runAction(ke::Sequence::createWith(ke::FadeOut::create(kMissFadeTime), ke::RemoveSelf::create()));
    m_zoom.shake();
}

// ---------------------------------------------------------------------------------------------
// The review

bool RoundAssists::startReview(std::function<void()> done)
{
    // A second start during a review is refused, which keeps the first callback from being
    // overwritten.
    if (Assists::classic() || reviewing()) {
        return false;
    }
    const bool mirrored = m_scene.rules().mirrorsRight();
    int shown = 0;
    for (int i = 0; i < m_scene.differenceCount(); ++i) {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        if (m_scene.isFound(i) || !m_scene.differenceRect(i, x0, y0, x1, y1)) {
            continue;
        }
        // Picture units, y up, like the marks: exactly the record's rectangle.
        const float cx = static_cast<float>(x0 + x1) / 2.0f;
        // Records count y downwards and nodes count it upwards, hence the flip: a rectangle from
        // (100, 50) to (140, 90) has its centre at (120, 270) and measures 40 x 40.
        const float cy = GameScene::kPictureHeight - static_cast<float>(y0 + y1) / 2.0f;
        const float w = static_cast<float>(std::abs(x1 - x0));
        const float h = static_cast<float>(std::abs(y1 - y0));
        ke::Node* pictures[2] = {m_scene.basePicture(), m_scene.alteredPicture()};
        for (int side = 0; side < 2; ++side) {
            if (pictures[side] == nullptr) {
                continue;
            }
            ke::DrawNode* outline = ke::DrawNode::create();
            outlineRect(outline, w, h);
            outline->setContentSize(ke::Size(w, h));
            // In a mirrored mode the right picture needs the x reflected about its width: a centre
            // at 120 goes to 360 - 120 = 240.
            outline->setPosition(side == 1 && mirrored ? GameScene::kPictureWidth - cx : cx, cy);
            outline->runAction(ke::RepeatForever::create(ke::Sequence::createWith(
                ke::ScaleTo::create(0.35f, 1.15f), ke::ScaleTo::create(0.35f, 1.0f))));
            // As a child of the picture the outline follows its position and scale, so no zoom
            // arithmetic is needed here.
            pictures[side]->addChild(outline, 2, kFirstReviewTag + i);
        }
        ++shown;
    }
    if (shown == 0) {
        return false;
    }
    // `done` must not be empty: reviewing() tests this very member, and an empty function would
    // read as no review.
    m_reviewDone = std::move(done);
    m_scene.scheduleOnce([this](float) { endReview(); }, kReviewTime, kReviewKey);
    return true;
}

// Reached from the timer or from a tap, whichever comes first; the later one finds no callback and
// does nothing.
void RoundAssists::endReview()
{
    if (!reviewing()) {
        return;
    }
    // After a tap the timer is still pending and must go, or it could cut short a later review.
    m_scene.unschedule(kReviewKey);
    // The callback is moved out and the member cleared before the call, so reviewing() is already
    // false inside it. Nothing here touches the object after the call.
    std::function<void()> done = std::move(m_reviewDone);
    m_reviewDone = nullptr;
    done();
}

// ---------------------------------------------------------------------------------------------
// Zoom and touches

bool RoundAssists::mayZoom() const
{
    return m_scene.inPlay() && !Assists::classic();
}

// The tap that skips a review is used up without being held, so its lift does not come back as a
// tap on the pictures.
bool RoundAssists::touchBegan(ke::Touch* touch)
{
    if (reviewing()) {
        endReview();
        return true;
    }
    // Zoomed, a finger on a picture may be a tap or a pan: it is decided when it lifts.
    if (!m_zoom.zoomed() || !m_scene.inPlay() || !m_scene.rules().dragPansZoom() || m_heldTouch >= 0) {
        return false;
    }
    const ke::Vec2 p = touch->getLocation();
    if (!GameScene::inPictureBand(p.y) || m_zoom.pictureAt(p) < 0) {
        return false;
    }
    // From here the finger is known by its id; while it is held, another finger gets false above
    // and is not taken.
    m_heldTouch = touch->getId();
    m_panning = false;
    return true;
}

bool RoundAssists::touchMoved(ke::Touch* touch)
{
    if (touch->getId() != m_heldTouch) {
        return false;
    }
    if (m_panning) {
        m_zoom.panBy(touch->getDelta());
        return true;
    }
    // Once past the threshold the view takes the whole way the finger has come.
    const ke::Vec2 moved = touch->getLocation() - touch->getStartLocation();
    // Fractions are cut off before the comparison, so 10.9 points still count as a tap and 11
    // start a pan. Once set, the flag stays until the finger is released, even if it returns to
    // its start.
    m_panning = std::abs(static_cast<int>(moved.x)) > kPanThreshold ||
                std::abs(static_cast<int>(moved.y)) > kPanThreshold;
    if (m_panning) {
        m_zoom.panBy(moved);
    }
    return true;
}

// `tap` is written only when the result is true; the caller must not read it otherwise.
bool RoundAssists::touchEnded(ke::Touch* touch, bool& tap)
{
    if (touch->getId() != m_heldTouch) {
        return false;
    }
    m_heldTouch = -1;
    tap = !m_panning;
    m_panning = false;
    return true;
}

void RoundAssists::touchCancelled(ke::Touch* touch)
{
    // A cancelled touch frees the hold without reporting a tap.
    if (touch->getId() == m_heldTouch) {
        m_heldTouch = -1;
        m_panning = false;
    }
}

bool RoundAssists::wheel(const ke::Vec2& location, float steps)
{
    if (!mayZoom()) {
        return false;
    }
    // The wheel adds to the scale by steps, while a pinch multiplies it by its factor.
    return m_zoom.zoomAt(location, m_zoom.scale() + steps * PictureZoom::kWheelStep);
}

bool RoundAssists::pinch(const ke::Vec2& centre, float factor)
{
    if (!mayZoom()) {
        return false;
    }
    return m_zoom.zoomAt(centre, m_zoom.scale() * factor);
}

void RoundAssists::update(float dt)
{
    // When play stops the hold is dropped too, so the lift of a finger still down is no longer
    // reported as a tap.
    if (m_zoom.zoomed() && !m_scene.inPlay()) {
        m_zoom.reset();
        m_heldTouch = -1;
        m_panning = false;
    }
    m_zoom.update(dt);
}

void RoundAssists::switchesChanged()
{
    refreshCounter();
    if (Assists::classic()) {
        m_zoom.reset();
    }
}
