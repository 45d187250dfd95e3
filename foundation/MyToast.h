// A short message in the middle of the screen that fades away by itself.
#pragma once

#include "engine/scene/Layer.h"

#include <string>

namespace ke {
class LabelBMFont;
class Sprite;
} // namespace ke

/**
 * A layer holding the background "common/toast_bg.png" (tag 101) and a bitmap-font label (tag 100). It adds
 * itself to the running scene, so it outlives the caller's layer but not a scene change; 2 s after
 * it was made the label and the background fade out over 0.3 s and the toast removes itself.
 */
class MyToast : public ke::Layer {
public:
    static constexpr int kLabelTag = 100;
    static constexpr int kBackgroundTag = 101;
    /** Above the screen's own layers and dialogs. */
    static constexpr int kZOrder = 10000;
    /** The text keeps this far inside the background's sides and its top and bottom (its rim). */
    static constexpr float kTextInsetX = 6.0f;
    static constexpr float kTextInsetY = 4.0f;
    /** The background keeps this far from the window's sides. */
    static constexpr float kWindowMargin = 4.0f;

    /** Shows the localized text of a key in "fonts/font_5.fnt"; a text that is no key shows unchanged. */
    static MyToast* createWithText(const std::string& key);
    /**
     * Shows the text unchanged in "fonts/font_5_1.fnt", after turning up to three escaped line
     * breaks (a backslash and an n) into line breaks.
     */
    static MyToast* createWithTextS(const std::string& text);

    /** Up to three "\\n" pairs as line breaks; the rest stays as it is. */
    static std::string unescapeLineBreaks(const std::string& text);

protected:
    MyToast() = default;

private:
    // Lays the toast out with the label's text and font, adds it to the running scene and starts
    // its timing. `margin` is taken off the wrap width; a text that would then cover the rim is
    // wrapped and shrunk (TextFit) to lie inside it.
    static MyToast* show(const std::string& text, const char* font, float margin);
};
