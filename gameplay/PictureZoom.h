// How the two pictures of a round are drawn by the assists: zoomed (1x to 2x around the pointer,
// panned by dragging) and shaken after a miss. Only the drawing changes: the round's layout and
// every test against it stay those of 1x, and a screen point is mapped back to that layout first.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

#include <functional>

class GameScene;

namespace ke {
class Node;
}

/**
 * Both pictures show the same part of themselves at the same scale: `viewOrigin` is the 1x offset
 * (design points from a picture's bottom-left corner) drawn at the picture's bottom-left corner, and
 * a 1x offset q of picture i is drawn at origin(i) + (q - viewOrigin) x scale. The view never shows
 * anything outside the picture, and while zoomed each picture is clipped to its 1x place and drawn
 * with linear filtering. The marks are children of the pictures and follow; the play mode places
 * its own sprites in its zoomChanged hook (the default moves the clipped view of the right picture).
 * At 1x, with no shake, every node is back exactly where the round put it.
 */
class PictureZoom final {
public:
    static constexpr float kMaxScale = 2.0f;
    /** One notch of the mouse wheel. */
    static constexpr float kWheelStep = 0.25f;
    /** The shake after a miss: its length (s) and amplitude (design points). */
    static constexpr float kShakeTime = 0.3f;
    static constexpr float kShakeAmplitude = 4.0f;

    /** Takes the pictures' 1x places as the round has laid them out; `changed` runs after each change. */
    PictureZoom(GameScene& scene, std::function<void()> changed);
    ~PictureZoom();
    PictureZoom(const PictureZoom&) = delete;
    PictureZoom& operator=(const PictureZoom&) = delete;

    float scale() const { return m_scale; }
    bool zoomed() const { return m_scale > 1.0f; }
    const ke::Vec2& viewOrigin() const { return m_view; }
    /** The shake's offset now (zero when still). */
    const ke::Vec2& shakeOffset() const { return m_shake; }
    /** Picture i's place at 1x (0 left, 1 right). */
    const ke::Rect& place(int picture) const { return m_places[picture]; }
    /** The picture a screen point lies on: 0 left, 1 right, -1 neither. */
    int pictureAt(const ke::Vec2& p) const;

    /** Zooms to `scale` (kept within 1..2) so that the picture point under `p` stays under it; false
     *  when `p` lies on neither picture. */
    bool zoomAt(const ke::Vec2& p, float scale);
    /** Moves the view with a finger that moved by `delta` on the screen (kept inside the pictures). */
    void panBy(const ke::Vec2& delta);
    /** Back to 1x. */
    void reset();

    /** The 1x layout point drawn at screen point p (p itself off the pictures or at 1x). */
    ke::Vec2 toLayout(const ke::Vec2& p) const;
    /** Where the 1x layout point `layout` of picture i is drawn now. */
    ke::Vec2 toScreen(int picture, const ke::Vec2& layout) const;

    /**
     * Draws a node that the round lays out over picture i at 1x (at scene point `home`, scaled
     * `homeScaleX` x `homeScaleY`) where that picture draws its layout now: moved, scaled and, while
     * zoomed, clipped to the picture's place. For the play modes' sprites outside the pictures.
     */
    void follow(ke::Node* node, int picture, const ke::Vec2& home, float homeScaleX = 1.0f,
                float homeScaleY = 1.0f) const;

    /** Starts the short shake of both pictures. */
    void shake();
    bool shaking() const { return m_shakeTime >= 0.0f; }
    /** Per frame: the shake. */
    void update(float dt);

private:
    struct Home {
        ke::Node* node = nullptr;
        ke::Vec2 position;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
    };
    void apply();
    void clampView();

    GameScene& m_scene;
    std::function<void()> m_changed;
    ke::Rect m_places[2];
    Home m_pictures[2];
    float m_scale = 1.0f;
    ke::Vec2 m_view;
    float m_shakeTime = -1.0f;
    ke::Vec2 m_shake;
};
