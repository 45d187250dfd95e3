// How a system-font text of the game is drawn (font, size, fill, outline, shadow), and the two looks
// that keep a text readable on what lies behind it: dark on the cream panels, outlined on pictures.
#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/render/TextAlignment.h"

#include <cstdint>
#include <string>

namespace ke {
class LabelTTF;
class Node;
} // namespace ke

/**
 * Bitmap fonts carry their look in their pictures (tools/uigen/FontCatalog.cpp); this is the look
 * of the TrueType labels ("fonts/Impact", "Arial"), which the engine draws plain unless told.
 * Every text that sits on a panel uses onPanel, every text over a picture onPicture: both reach a
 * contrast of 4.5:1 against their background in every language (the CJK glyphs get the outline
 * too), which tests/app/ScreenReadabilityTest checks on the real screens.
 */
struct TextStyle {
    std::string font = "fonts/Impact";
    float size = 30.0f;
    ke::Color3B color = ke::Color3B::white();
    ke::Color3B outline = ke::Color3B::black();
    float outlineWidth = 0.0f;       ///< points; 0: no outline
    ke::Vec2 shadowOffset;           ///< points, y up
    std::uint8_t shadowOpacity = 0;  ///< 0: no shadow

    /** Dark brown text with a thin cream outline, for the cream dialog panels. */
    static TextStyle onPanel(float size, const std::string& font = "fonts/Impact");
    /** White text with a dark brown outline and a soft drop shadow, for texts over pictures. */
    static TextStyle onPicture(float size, const std::string& font = "fonts/Impact");

    /** The same look in another fill colour (outline and shadow kept). */
    TextStyle withColor(const ke::Color3B& fill) const;

    /** A label of `text` in this look; with `dimensions` a box whose width the lines wrap at. */
    ke::LabelTTF* createLabel(const std::string& text, const ke::Size& dimensions = ke::Size(),
                              ke::TextHAlignment hAlignment = ke::TextHAlignment::Center,
                              ke::TextVAlignment vAlignment = ke::TextVAlignment::Top) const;
    /** Gives an existing label this look. */
    void applyTo(ke::LabelTTF* label) const;

    /** Dark brown ink for the texts on the cream panels and cards. */
    static const ke::Color3B kCreamInk;
    /** Dark orange ink for the headings among them (drawn yellow as designed). */
    static const ke::Color3B kCreamAccent;
    /** Dark green ink for a done mark among them. */
    static const ke::Color3B kCreamDone;
    /**
     * A bitmap-font label on a cream panel (a white or pale font, thinly outlined): outside
     * --classic its fill is tinted to `ink`, so it stands 4.5:1 against the cream; as designed it
     * keeps its colours, which fall short there.
     */
    static void inkOnCream(ke::Node* label, const ke::Color3B& ink = kCreamInk);
};
