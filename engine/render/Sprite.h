// A node that shows a picture: a texture area or a sprite frame, flippable, tinted, blended.
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>

namespace ke {

class SpriteFrame;
class Texture2D;

/**
 * Content size is the picture's untrimmed size; the anchor point defaults to the centre. A sprite
 * without a texture draws a plain white rectangle of its texture-rect size (tinted and faded like
 * a picture), which is what an "empty sprite with a texture rectangle" shows.
 */
class Sprite : public Node {
public:
    /** A sprite without picture. */
    static Sprite* create();
    /** By name: the sprite frame of that name when one is loaded, else the picture file.
     *  nullptr (and a log line) when neither exists. */
    static Sprite* create(const std::string& name);
    /** Part of a picture file (texture pixels, origin top-left). */
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /** nullptr (and a log line) when no frame of that name is loaded. */
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    // Initialisers for subclasses (`new Derived` + init + autorelease); false on failure.
    bool init();
    bool initWithFile(const std::string& name);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);

    Texture2D* getTexture() const { return m_texture; }
    /** Shows the whole texture (keeps the texture rect when the size is the same). */
    virtual void setTexture(Texture2D* texture);
    /** Shows `rect` of the texture; the content size becomes `untrimmedSize` (default rect's). */
    void setTextureRect(const Rect& rect, bool rotated = false);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rotated; }

    /** Shows a frame (its texture, area, offset and size). */
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    /** A frame describing what the sprite shows now (autoreleased), or nullptr without texture. */
    SpriteFrame* getSpriteFrame() const;
    SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }
    void setFlippedX(bool flip) { m_flipX = flip; }
    void setFlippedY(bool flip) { m_flipY = flip; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    /** The picture file or frame name the sprite was made from, or that of the frame it shows
     *  now (an animation changes it); empty for a sprite made from a texture of no file. */
    std::string getPictureName() const override { return m_pictureName; }

    /** Draws the picture in world space. */
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    /** World corners (bottom-left, bottom-right, top-left, top-right) of the picture as drawn. */
    void pictureCorners(const AffineTransform& nodeToWorld, Vec2 out[4]) const;
    /**
     * The smallest rectangle, in node space, holding the picture's pixels of at least `minAlpha`
     * that lie in the node-space columns [fromX, toX] (all columns when toX <= fromX); empty when
     * there are none. Reads the texture's pixels, so it is for layout code and tests, not for every
     * frame; a rotated frame answers with its whole picture.
     */
    Rect getOpaqueRect(std::uint8_t minAlpha = 32, float fromX = 0.0f, float toX = 0.0f) const;

protected:
    Sprite();

private:
    Texture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset; // trimmed picture's centre relative to the untrimmed centre
    bool m_flipX = false;
    bool m_flipY = false;
    BlendFunc m_blend = BlendFunc::alpha();
    std::string m_pictureName;
};

} // namespace ke
