// The scratch-off cover of the eraser mode: a cover picture in a render texture that the finger
// scratches away (fully transparent shapes drawn over it), and the questions whether a point or the
// whole cover is scratched free.
#pragma once

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/input/TouchDelegate.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"

#include <string>

namespace ke {
class DrawNode;
class RenderTexture;
class Texture2D;
} // namespace ke

/**
 * The cover is centred on the sprite's position and takes the sprite's scale. Cover coordinates
 * have their origin at the cover's bottom-left corner, in the cover picture's own pixels; a screen
 * point reaches them through the sprite's node space, so a scaled cover scratches where the finger
 * is. Canvas pixels are counted in columns from the left and rows from the top, as read back.
 */
class EraserSprite final : public ke::Sprite, public ke::TouchDelegate {
public:
    /** Erasing with the brush (draw node), the kind the game uses. */
    static constexpr unsigned kEraseWithBrush = 1;
    /** Erasing by stamping the stencil texture. */
    static constexpr unsigned kEraseWithStencil = 2;

    /** A cover of picture `file`; `eraser` enables erasing; `eraseType` 1 or 2. */
    static EraserSprite* create(const std::string& file, bool eraser, unsigned eraseType);
    ~EraserSprite() override;

    bool initData(const std::string& file, bool eraser, unsigned eraseType);

    void setEraser(bool eraser) { m_eraser = eraser; }
    bool getEraser() const { return m_eraser; }
    void setDrawWidth(float width) { m_drawWidth = width; }
    float getDrawWidth() const { return m_drawWidth; }
    void setEraserOk(bool ok) { m_eraserOk = ok; }
    /** True when every pixel of the cover is scratched free (alpha 0); also kept as eraserOk. */
    bool getEraserOk();
    /** The result of the last whole-cover check. */
    bool isEraserOk() const { return m_eraserOk; }
    /**
     * Whether canvas pixel (column x, row y from the top; whole numbers, truncated) is scratched
     * free, that is its alpha is 0. A pixel outside the canvas counts as not scratched.
     */
    bool getPartEraseOk(float x, float y);
    /** Whether the cover is scratched free under a screen point (false off the cover). */
    bool isScratchedAt(const ke::Vec2& screenPoint);
    /**
     * Whether the cover was scratched free under a screen point just before the current touch
     * began, that is before the touch's own dot was drawn; answers isScratchedAt before any touch.
     * A tap is judged on the cover as the player saw it when the finger landed.
     */
    bool wasScratchedBeforeTouch(const ke::Vec2& screenPoint);
    /** A screen point in cover coordinates (origin at the cover's bottom-left corner). */
    ke::Vec2 coverPoint(const ke::Vec2& screenPoint) const;
    /** A screen point as canvas pixel: column from the left, row from the top (may lie outside). */
    ke::Vec2 canvasPixel(const ke::Vec2& screenPoint) const;

    /** Loads the stamp of erase type 2. */
    void setDrawStencil(const std::string& file);
    /** Erases at one point in cover coordinates (type 1: a dot of the brush; type 2: the stamp). */
    void eraseByBlend(const ke::Vec2& point);
    /** Draws the brush into the canvas leaving nothing but transparent pixels where it lies. */
    void eraseByColorMask();
    /** Direction from one point to another in degrees, 0 to 360 (y up; 90 straight up). */
    static float getAngle(const ke::Vec2& from, const ke::Vec2& to);

    const ke::Size& getCoverSize() const { return m_coverSize; }
    ke::RenderTexture* getCanvas() const { return m_canvas; }
    /** Shapes drawn so far (never cleared: every stroke redraws them all). */
    ke::DrawNode* getBrush() const { return m_brush; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchMoved(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;

private:
    EraserSprite() = default;
    void drawBrush();

    bool m_eraser = true;
    unsigned m_eraseType = kEraseWithBrush;
    float m_drawWidth = 10.0f;
    bool m_eraserOk = false;
    ke::Size m_coverSize;
    ke::Vec2 m_lastPoint;
    ke::Texture2D* m_stencil = nullptr; // retained
    ke::RenderTexture* m_canvas = nullptr; // child
    ke::DrawNode* m_brush = nullptr; // retained
    bool m_registered = false;
    /** The canvas as it was when the current touch began (empty before the first touch). */
    ke::Image m_beforeTouch;
};
