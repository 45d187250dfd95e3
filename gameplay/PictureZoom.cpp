// The zoomed and shaken drawing of a round's two pictures (see PictureZoom.h).
#include "gameplay/PictureZoom.h"

#include "foundation/AppState.h"
#include "gameplay/GameScene.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

PictureZoom::PictureZoom(GameScene& scene, std::function<void()> changed)
    : m_scene(scene), m_changed(std::move(changed))
{
    const AppState& state = AppState::shared();
    const float width = GameScene::kPictureWidth * state.scaleX;
    const float height = GameScene::kPictureHeight * state.scaleY;
    // A place's origin is its bottom-left corner, so the bottom edge is found by going down from
    // the top by the scaled height. The places are measured once here; a later change of layout
    // would not reach them.
    const float bottom = scene.picTop() - height;
    m_places[0] = ke::Rect(scene.leftX(), bottom, width, height);
    m_places[1] = ke::Rect(scene.rightX(), bottom, width, height);
    ke::Sprite* sprites[2] = {scene.basePicture(), scene.alteredPicture()};
    for (int i = 0; i < 2; ++i) {
        if (sprites[i] != nullptr) {
            // The retain keeps the sprite alive for as long as its home values are held, and the
            // destructor's release pairs with it. A missing sprite leaves its node null, which
            // apply and the destructor skip.
            sprites[i]->retain();
            m_pictures[i] = {sprites[i], sprites[i]->getPosition(), sprites[i]->getScaleX(),
                             sprites[i]->getScaleY()};
        }
    }
}

PictureZoom::~PictureZoom()
{
    for (Home& home : m_pictures) {
        if (home.node != nullptr) {
            if (auto* sprite = dynamic_cast<ke::Sprite*>(home.node);
                sprite != nullptr && sprite->getTexture()) {
                // Linear filtering is set on the texture, not on the sprite, and the texture may
                // outlive this object, so the setting is turned off here.
                sprite->getTexture()->setForceLinear(false);
            }
            home.node->release();
        }
    }
}

int PictureZoom::pictureAt(const ke::Vec2& p) const
{
    for (int i = 0; i < 2; ++i) {
        if (m_places[i].containsPoint(p)) {
            return i;
        }
    }
    return -1;
}

bool PictureZoom::zoomAt(const ke::Vec2& p, float scale)
{
    const int picture = pictureAt(p);
    if (picture < 0) {
        return false;
    }
    const float next = std::clamp(scale, 1.0f, kMaxScale);
    // The 1x offset under the pointer stays under it: view' = q - (p - origin) / scale'.
    const ke::Vec2 local = p - m_places[picture].origin;
    // q is the 1x offset now under the pointer, so it must be worked out with the old scale before
    // m_scale changes. Going from 1x to 2x with local x = 100 gives q = 100 and a view of 100 - 50
    // = 50, and (100 - 50) x 2 puts the point back at 100.
    const ke::Vec2 q = m_view + local * (1.0f / m_scale);
    m_scale = next;
    m_view = q - local * (1.0f / m_scale);
    // Near an edge the clamp wins over keeping the point under the pointer. At scale 1 the span is
    // 0, so zooming fully out also brings the view back to zero.
    clampView();
    apply();
    return true;
}

void PictureZoom::panBy(const ke::Vec2& delta)
{
    if (!zoomed()) {
        return;
    }
    // The view moves against the finger so that the picture goes with it, and by less when
    // enlarged: at 2x a drag of 10 to the right lowers the view's x by 5.
    m_view = m_view - delta * (1.0f / m_scale);
    clampView();
    apply();
}

void PictureZoom::reset()
{
    if (!zoomed()) {
        return;
    }
    m_scale = 1.0f;
    m_view = ke::Vec2();
    apply();
}

void PictureZoom::clampView()
{
    // Both places are built with the same size, so the left one serves for both pictures. At 2x
    // the visible part is half the width, which lets the view start anywhere from 0 to the other
    // half.
    const ke::Size& size = m_places[0].size;
    const float spanX = size.width - size.width / m_scale;
    const float spanY = size.height - size.height / m_scale;
    m_view.x = std::clamp(m_view.x, 0.0f, std::max(0.0f, spanX));
    m_view.y = std::clamp(m_view.y, 0.0f, std::max(0.0f, spanY));
}

ke::Vec2 PictureZoom::toLayout(const ke::Vec2& p) const
{
    const int picture = pictureAt(p);
    if (picture < 0 || !zoomed()) {
        return p;
    }
    const ke::Vec2& origin = m_places[picture].origin;
    // Undoes the zoom of toScreen: the distance from the picture's corner is divided by the scale
    // and the view offset added. With a view x of 50 at 2x, a point 100 from the corner maps to 50
    // + 50 = 100.
    return origin + m_view + (p - origin) * (1.0f / m_scale);
}

ke::Vec2 PictureZoom::toScreen(int picture, const ke::Vec2& layout) const
{
    const ke::Vec2& origin = m_places[std::clamp(picture, 0, 1)].origin;
    return origin + (layout - origin - m_view) * m_scale + m_shake;
}

void PictureZoom::follow(ke::Node* node, int picture, const ke::Vec2& home, float homeScaleX,
                         float homeScaleY) const
{
    if (node == nullptr) {
        return;
    }
    // At rest the home point is used directly, so the node returns to exactly that position
    // without rounding from the mapping arithmetic.
    if (!zoomed() && !shaking()) {
        node->setPosition(home);
    } else {
        node->setPosition(toScreen(picture, home));
    }
    node->setScaleX(homeScaleX * m_scale);
    node->setScaleY(homeScaleY * m_scale);
    if (zoomed()) {
        node->setClipRect(m_places[std::clamp(picture, 0, 1)]);
    } else {
        node->clearClipRect();
    }
}

void PictureZoom::shake()
{
    // A time of zero or more marks the shake as running, so calling this during a shake starts it
    // afresh. The zero-length update applies the first offset, which is 0 because the sine starts
    // there.
    m_shakeTime = 0.0f;
    update(0.0f);
}

void PictureZoom::update(float dt)
{
    if (!shaking()) {
        return;
    }
    m_shakeTime += dt;
    if (m_shakeTime >= kShakeTime) {
        // The negative time ends the shake, and the offset is cleared before apply runs so that
        // this last pass draws the pictures without it.
        m_shakeTime = -1.0f;
        m_shake = ke::Vec2();
    } else {
        // Three half swings that die away.
        const float t = m_shakeTime / kShakeTime;
        // At 0.05 s, t is 1/6 and the sine is at its first peak, so the offset is 4 x 5/6, about
        // 3.3 points to the right.
        m_shake =
            ke::Vec2(kShakeAmplitude * (1.0f - t) * std::sin(3.0f * std::numbers::pi_v<float> * t), 0.0f);
    }
    apply();
}

void PictureZoom::apply()
{
    for (int i = 0; i < 2; ++i) {
        Home& home = m_pictures[i];
        if (home.node == nullptr) {
            continue;
        }
        // Positions are computed from the stored home values, not from the node's present ones, so
        // repeated calls do not build up error or scale twice.
        if (zoomed()) {
            home.node->setPosition(home.position + (ke::Vec2() - m_view) * m_scale + m_shake);
            home.node->setScaleX(home.scaleX * m_scale);
            home.node->setScaleY(home.scaleY * m_scale);
            home.node->setClipRect(m_places[i]);
        } else {
            home.node->setPosition(home.position + m_shake);
            home.node->setScaleX(home.scaleX);
            home.node->setScaleY(home.scaleY);
            home.node->clearClipRect();
        }
        if (auto* sprite = dynamic_cast<ke::Sprite*>(home.node); sprite != nullptr && sprite->getTexture()) {
            sprite->getTexture()->setForceLinear(zoomed());
        }
    }
    // Runs last, when both pictures are already in place, so the callback can read the new scale,
    // view and shake. It also runs on each frame of a shake, and an empty callback is skipped.
    if (m_changed) {
        m_changed();
    }
}
