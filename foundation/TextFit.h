// Fits a label into the box its dialog gives it: lines wrapped at the box's width by the line rules
// (no line starts with closing punctuation), then the text shrunk until every line fits.
#pragma once

#include "engine/base/Rect.h"
#include "engine/base/Size.h"

#include <string>
#include <vector>

namespace ke {
class Node;
}

/**
 * Works on both label kinds: a TrueType label (ke::LabelTTF) shrinks by font size, so it stays
 * sharp, a bitmap-font label (ke::LabelBMFont) by its scale. Sizes are in the label's parent
 * space (content size times scale) and include outline and shadow. A label is never shrunk below
 * kMinShare of the size it had; a text that does not fit even then is left at that size and a
 * warning names it, and the text-box test (tests/app/DialogTextBoxTest) fails on it.
 * Positions stay the caller's: fit a label, then place it (or place it first; fitting keeps its
 * anchor point where it is).
 */
class TextFit final {
public:
    TextFit() = delete;

    static constexpr float kMinShare = 0.5f;
    /** Texts on the dialog panel "Start/bg_pause.png" keep this far from its left and right edges
     *  (its rim and rounded corners). */
    static constexpr float kPanelTextInset = 30.0f;

    /**
     * Wraps `label` at the box's width and shrinks it until its lines fit `box`. Words break
     * inside only where the label breaks anywhere (LabelBMFont::setLineBreakWithoutSpace) or a
     * single word is wider than the box at the smallest size. True when it fits.
     */
    static bool fit(ke::Node* label, const ke::Size& box);

    /**
     * Fits `label` into `region` (its parent's space) and moves it as little as needed for all of
     * it to lie inside: a label that fits where its dialog puts it stays there. True when it fits.
     */
    static bool place(ke::Node* label, const ke::Rect& region);
    /** The same for a text of one line: shrunk to the region's width (never wrapped), then moved. */
    static bool placeLine(ke::Node* label, const ke::Rect& region);

    /** Shrinks a label that does not wrap until it is at most `width` wide. True when it fits. */
    static bool fitWidth(ke::Node* label, float width);

    /**
     * A row of one-line labels, each `spacing` right of the one before (siblings, the first one
     * staying where it is): shrinks them together until the last one ends at `right` (their
     * parent's space). True when they fit.
     */
    static bool fitRow(const std::vector<ke::Node*>& labels, float right, float spacing);

    /** The rectangle a label covers in its parent's space: its content box and the ink that
     *  reaches past it (outline, shadow, glyph pictures). */
    static ke::Rect boxInParent(const ke::Node* label);

    /** The rectangle a label's ink covers in world space (any other node: its bounding box). */
    static ke::Rect inkBox(const ke::Node* node);

    /** The lines of a label as laid out (TrueType or bitmap font); a node that is no label has none. */
    static std::vector<std::string> lines(const ke::Node* label);

    /** True when a line break of `lines` (laid out from `text`) falls inside a word. */
    static bool breaksInsideWord(const std::string& text, const std::vector<std::string>& lines);
};
