// One picture inside a texture: the area it takes, and how it sits in its untrimmed size.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <string>

namespace ke {

class Texture2D;

class SpriteFrame final : public Ref {
public:
    /** A frame of `rect` (texture pixels, origin top-left) in `texture`. `rotated`: the area holds
     *  the picture turned 90 degrees clockwise (its size is then rect's height by width).
     *  `offset`: the trimmed picture's centre relative to the untrimmed picture's centre (points,
     *  y up). `originalSize`: the untrimmed size. */
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    /** The whole texture as a frame. */
    static SpriteFrame* createWithTexture(Texture2D* texture);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return m_texture; }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    /** The name the frame is known by: its name in the frame cache, or its texture's file for a
     *  whole-texture frame; empty otherwise. */
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

private:
    SpriteFrame() = default;
    Texture2D* m_texture = nullptr;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

} // namespace ke
