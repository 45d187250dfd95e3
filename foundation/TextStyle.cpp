// The looks of the game's TrueType texts (see TextStyle.h).
#include "foundation/TextStyle.h"

#include "foundation/Assists.h"

#include "engine/render/LabelTTF.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace {

const ke::Color3B kDarkBrown(0x5A, 0x32, 0x10);
const ke::Color3B kCream(0xFF, 0xF6, 0xE0);
// Nearly black, so that the outline also stands 4.5:1 against mid tones (a red badge, an orange button).
const ke::Color3B kOutlineBrown(0x2B, 0x17, 0x08);

} // namespace

const ke::Color3B TextStyle::kCreamInk(0x5A, 0x2E, 0x0E);
const ke::Color3B TextStyle::kCreamAccent(0x9A, 0x40, 0x00);
const ke::Color3B TextStyle::kCreamDone(0x1E, 0x62, 0x10);

void TextStyle::inkOnCream(ke::Node* label, const ke::Color3B& ink)
{
    if (label != nullptr && !Assists::classic()) label->setColor(ink);
}

TextStyle TextStyle::onPanel(float size, const std::string& font)
{
    TextStyle s;
    s.font = font;
    s.size = size;
    s.color = kDarkBrown;
    s.outline = kCream;
    s.outlineWidth = std::max(1.5f, size * 0.05f);
    return s;
}

TextStyle TextStyle::onPicture(float size, const std::string& font)
{
    TextStyle s;
    s.font = font;
    s.size = size;
    s.color = ke::Color3B::white();
    s.outline = kOutlineBrown;
    // Thick enough to read at a glance over the brightest parts of a picture; grows with the text.
    s.outlineWidth = std::max(2.0f, size * 0.07f);
    s.shadowOffset = ke::Vec2(0.0f, -std::max(2.0f, size * 0.05f));
    s.shadowOpacity = 110;
    return s;
}

TextStyle TextStyle::withColor(const ke::Color3B& fill) const
{
    TextStyle s = *this;
    s.color = fill;
    return s;
}

ke::LabelTTF* TextStyle::createLabel(const std::string& text, const ke::Size& dimensions,
                                     ke::TextHAlignment hAlignment, ke::TextVAlignment vAlignment) const
{
    ke::LabelTTF* label = ke::LabelTTF::create(text, font, size, dimensions, hAlignment, vAlignment);
    applyTo(label);
    return label;
}

void TextStyle::applyTo(ke::LabelTTF* label) const
{
    if (label == nullptr) return;
    if (label->getFontName() != font) label->setFontName(font);
    if (label->getFontSize() != size) label->setFontSize(size);
    label->setColor(color);
    label->enableStroke(outline, outlineWidth);
    label->enableShadow(shadowOffset, shadowOpacity);
}
