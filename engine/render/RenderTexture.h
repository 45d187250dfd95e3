// An off-screen picture that nodes draw into; it shows itself like a sprite and reads back.
#pragma once

#include "engine/render/Image.h"
#include "engine/scene/Node.h"

#include <string>

namespace ke {

class Sprite;
class Texture2D;

/**
 * Size in pixels = size in points. While drawing into it (between begin and end) one world point is
 * one pixel and the picture's bottom-left corner is the world origin, so a node drawn into it lands
 * at its own position. The picture shows centred on the node's position (anchor at the centre).
 * Drawing needs the current renderer (headless too); without one the calls log and do nothing.
 */
class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    /** Starts drawing into the picture (pairs with end; may nest with other render textures). */
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    /** Fills the whole picture with a colour (alpha included), outside begin/end too. */
    void clear(float r, float g, float b, float a);
    /** Draws `node` (and its subtree) into the picture as if it had no parent. */
    void renderNode(Node* node);

    /** The picture as RGBA rows top-down. */
    Image newImage();
    /** Saves the picture as PNG (RGB when `withAlpha` is false); false and a log line on failure. */
    bool saveToFile(const std::string& path, bool withAlpha = true);

    Sprite* getSprite() const { return m_sprite; }
    Texture2D* getTexture() const { return m_texture; }
    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }

protected:
    RenderTexture() = default;

private:
    bool initWithSize(int width, int height);
    Texture2D* m_texture = nullptr;
    Sprite* m_sprite = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0; // begin() nesting on this texture
};

} // namespace ke
