// A text label drawn with a TrueType font by name ("fonts/Impact", "Arial", ...) and size.
#pragma once

#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"
#include "engine/render/TextAlignment.h"

#include <string>

namespace ke {

class Texture2D;

/**
 * The text is rendered once per change into a texture (white, tinted by the node colour when
 * drawn). With dimensions the label is a box of that size: lines wrap at its width and the text
 * block is placed by the alignments; without, the label is as large as its text. Line breaks in
 * the text are kept. Anchor defaults to the centre.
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

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LabelTTF();

private:
    void rerender();

    std::string m_text;
    std::string m_fontName = "Arial";
    float m_fontSize = 12.0f;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::Center;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    Texture2D* m_texture = nullptr;
    Vec2 m_textOrigin; // bottom-left of the text picture inside the box
    float m_pixelScale = 1.0f; // texture pixels per point
    BlendFunc m_blend = BlendFunc::alpha();
};

} // namespace ke
