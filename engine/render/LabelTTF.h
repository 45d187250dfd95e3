// A text label drawn with a TrueType font by name ("fonts/Impact", "Arial", ...) and size.
#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/TextAlignment.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ke {

class Texture2D;

/**
 * The text is rendered once per change into a texture (white, tinted by the node colour when
 * drawn). With dimensions the label is a box of that size: lines wrap at its width by the rules of
 * LineBreak and the text block is placed by the alignments; without, the label is as large as its
 * text. Line breaks in the text are kept. Anchor defaults to the centre.
 *
 * An outline (stroke) is drawn around the glyphs in a colour of its own, under the fill; a shadow
 * is the outlined text again in black, offset, under both. Neither changes the content size: they
 * reach `getInkMargin()` points past the box.
 */
class LabelTTF : public Node {
public:
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(),
                            TextHAlignment hAlignment = TextHAlignment::Center,
                            TextVAlignment vAlignment = TextVAlignment::Top);
    static LabelTTF* create();
    ~LabelTTF() override;

    virtual void setString(const std::string& text);
    std::string getString() const override { return m_text; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);

    /** An outline `width` points wide in `color` around the glyphs (width 0: none). */
    void enableStroke(const Color3B& color, float width);
    void disableStroke() { enableStroke(m_strokeColor, 0.0f); }
    float getStrokeWidth() const { return m_strokeWidth; }
    const Color3B& getStrokeColor() const { return m_strokeColor; }
    /** A black copy of the (outlined) text `offset` points away, at `opacity` (0-255) of the label's. */
    void enableShadow(const Vec2& offset, std::uint8_t opacity);
    void disableShadow() { enableShadow(Vec2(), 0); }
    const Vec2& getShadowOffset() const { return m_shadowOffset; }
    std::uint8_t getShadowOpacity() const { return m_shadowOpacity; }
    /** How far outline and shadow reach past the content box, in points (for layout checks). */
    float getInkMargin() const;
    /** Alpha (0-255) from which a pixel counts as ink for getInkRect. */
    static constexpr std::uint8_t kInkAlpha = 24;
    /** The area the text's visible pixels cover, outline and shadow included, in the label's own
     *  space. Empty for an empty text. */
    Rect getInkRect() const;
    /** The lines as laid out (after wrapping at the box's width). */
    const std::vector<std::string>& getLines() const { return m_lines; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LabelTTF();

private:
    void rerender();

    std::string m_text;
    std::vector<std::string> m_lines;
    std::string m_fontName = "Arial";
    float m_fontSize = 12.0f;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::Center;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    Texture2D* m_texture = nullptr;
    Texture2D* m_strokeTexture = nullptr;
    Rect m_inkPixels; // the visible pixels, in pixels of the fill picture (rows from the top) // the outlined glyphs, white (tinted by m_strokeColor)
    Color3B m_strokeColor = Color3B::black();
    float m_strokeWidth = 0.0f;
    Vec2 m_shadowOffset;
    std::uint8_t m_shadowOpacity = 0;
    Vec2 m_textOrigin; // bottom-left of the text picture inside the box
    float m_pixelScale = 1.0f; // texture pixels per point
    BlendFunc m_blend = BlendFunc::alpha();
};

} // namespace ke
