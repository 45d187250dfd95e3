// A text label drawn with a bitmap font (AngelCode BMFont text format).
#pragma once

#include "engine/base/Rect.h"
#include "engine/render/BMFontLayout.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/TextAlignment.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ke {

class Texture2D;

/**
 * Content size is the laid-out box (see BMFontLayout); the anchor defaults to the centre. Colour
 * and opacity tint the glyph pictures. A font that cannot be loaded leaves an empty label (logged
 * once by the font loader) that still keeps its text. The label holds only the font pages its
 * text's glyphs lie on, loading each when the text first needs it.
 */
class LabelBMFont : public Node {
public:
    /** `width` 0: no wrapping. */
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0.0f,
                               TextHAlignment alignment = TextHAlignment::Left);
    static LabelBMFont* create();
    ~LabelBMFont() override;

    bool initWithString(const std::string& text, const std::string& fntFile, float width = 0.0f,
                        TextHAlignment alignment = TextHAlignment::Left);

    virtual void setString(const std::string& text);
    void setCString(const char* text) { setString(text ? text : ""); }
    std::string getString() const override { return m_text; }
    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return m_fntFile; }
    /** Wrap width (0: none). */
    void setWidth(float width);
    float getWidth() const { return m_width; }
    void setAlignment(TextHAlignment alignment);
    TextHAlignment getAlignment() const { return m_alignment; }
    /** Allow line breaks anywhere, not only at spaces. */
    void setLineBreakWithoutSpace(bool breakAnywhere);
    bool getLineBreakWithoutSpace() const { return m_breakAnywhere; }
    /** Lines after wrapping (for tests and layout code). */
    std::size_t getLineCount() const { return m_layout.lines.size(); }
    const BMFontLayout& getLayout() const { return m_layout; }
    /** Alpha (0-255) from which a pixel counts as ink for getInkRect. */
    static constexpr std::uint8_t kInkAlpha = 24;
    /** The area the glyphs' visible pixels cover, in the label's own space (outline and shadow
     *  included; it may reach a little past the content box). Empty for an empty text. */
    Rect getInkRect() const;

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LabelBMFont();

private:
    /** A font page as this label holds it. */
    struct Page {
        Texture2D* texture = nullptr; ///< retained while the text has glyphs on it
        bool asked = false;           ///< the cache was asked for it (it may not have loaded)
    };

    void relayout();
    /** Holds the pages of the laid-out glyphs and lets the others go. */
    void holdPagesOfLayout();
    void releasePages();
    /** The loaded page of a glyph, or nullptr. */
    Texture2D* pageOf(const BMFontGlyph& glyph) const;

    std::string m_text;
    std::string m_fntFile;
    float m_width = 0.0f;
    TextHAlignment m_alignment = TextHAlignment::Left;
    bool m_breakAnywhere = false;
    const BMFontConfiguration* m_font = nullptr;
    std::vector<Page> m_pages;
    BMFontLayout m_layout;
    BlendFunc m_blend = BlendFunc::alpha();
};

} // namespace ke
