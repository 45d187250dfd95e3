// Wrapping and shrinking labels into their boxes (see TextFit.h).
#include "foundation/TextFit.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/LineBreak.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace {

// What a label covers in its parent's space, relative to its origin: its content box and the ink
// that reaches past it (outline, shadow, glyph pictures).
ke::Rect coverInParent(const ke::Node* node)
{
    // Starts from the content box with its corner at (0, 0) in the label's own units. Ink of zero
    // width is not merged, so a label without ink keeps just its content box.
    ke::Rect local(ke::Vec2(), node->getContentSize());
    if (const auto* ttf = dynamic_cast<const ke::LabelTTF*>(node)) {
        if (ttf->getInkRect().size.width > 0) local = local.unionWithRect(ttf->getInkRect());
    } else if (const auto* bmf = dynamic_cast<const ke::LabelBMFont*>(node)) {
        if (bmf->getInkRect().size.width > 0) local = local.unionWithRect(bmf->getInkRect());
    }
    // Only the scale is applied, not position or rotation. Content 0..100 with ink from -3 to 104
    // at scale 0.5 gives an origin of -1.5 and a width of 53.5.
    const float sx = node->getScaleX(), sy = node->getScaleY();
    return ke::Rect(local.origin.x * sx, local.origin.y * sy, local.size.width * sx, local.size.height * sy);
}

bool fits(const ke::Node* label, const ke::Size& box)
{
    // Compares sizes only; where the label stands does not matter here.
    const ke::Rect cover = coverInParent(label);
    // Half a point of slack: sizes come from whole-pixel pictures.
    return cover.size.width <= box.width + 0.5f && cover.size.height <= box.height + 0.5f;
}

bool isWordCharacter(char32_t c)
{
    // Ideographs do not count as word characters, so a line break between two of them is never
    // taken for a split word.
    return c != U' ' && c != U'\t' && !ke::LineBreak::isIdeograph(c) && !ke::LineBreak::isClosing(c) &&
           !ke::LineBreak::isOpening(c);
}

void warnOverflow(const ke::Node* label, const ke::Size& box)
{
    // Measured at the size the label has now, so callers warn after shrinking and the numbers show
    // what is still too large.
    const ke::Rect cover = coverInParent(label);
    ke::Log::warning("text: \"%s\" needs %.0f x %.0f, its box is %.0f x %.0f", label->getString().c_str(),
                     cover.size.width, cover.size.height, box.width, box.height);
}

} // namespace

ke::Rect TextFit::boxInParent(const ke::Node* label)
{
    if (label == nullptr) return ke::Rect();
    const ke::Rect cover = coverInParent(label);
    const ke::Vec2 pos = label->getPosition();
    // The position is where the anchor point sits, so the anchor's share of the scaled content
    // leads back to the lower left corner. At x 200, anchor 0.5, width 100 and scale 0.5 that
    // corner is at 175; ink starting at -1.5 moves the left edge to 173.5.
    const float ax = label->getAnchorPoint().x * label->getContentSize().width * label->getScaleX();
    const float ay = label->getAnchorPoint().y * label->getContentSize().height * label->getScaleY();
    return ke::Rect(pos.x - ax + cover.getMinX(), pos.y - ay + cover.getMinY(), cover.size.width, cover.size.height);
}

bool TextFit::breaksInsideWord(const std::string& text, const std::vector<std::string>& lines)
{
    // Counted in code points, since `at` walks the text and the lines together and one character
    // can take several UTF-8 bytes.
    const std::u32string all = ke::utf8ToUtf32(text);
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u32string line = ke::utf8ToUtf32(lines[i]);
        // `at` is now the first character after this line. For "big red" laid out as "big" and
        // "red" it is 3, a space, which is skipped; for "bigred" split the same way it is the "r"
        // right after "g", a break inside the word.
        at += line.size();
        if (i + 1 == lines.size() || at >= all.size()) break;
        // A break at a space or at a line break of the text itself is no break inside a word.
        if (all[at] == U' ' || all[at] == U'\t' || all[at] == U'\n' || all[at] == U'\r') {
            while (at < all.size() && (all[at] == U' ' || all[at] == U'\t')) ++at;
            // Takes one line break at most, as "\r", "\n" or the pair. In "a\n\nb" the second "\n"
            // is left for the empty line, which has its own entry in `lines`.
            if (at < all.size() && all[at] == U'\r') ++at;
            if (at < all.size() && all[at] == U'\n') ++at;
            continue;
        }
        if (!line.empty() && isWordCharacter(line.back()) && isWordCharacter(all[at])) return true;
    }
    return false;
}

std::vector<std::string> TextFit::lines(const ke::Node* label)
{
    // A null label fails both casts and gives an empty list.
    if (const auto* ttf = dynamic_cast<const ke::LabelTTF*>(label)) return ttf->getLines();
    std::vector<std::string> out;
    if (const auto* bmf = dynamic_cast<const ke::LabelBMFont*>(label)) {
        for (const auto& line : bmf->getLayout().lines) out.push_back(ke::utf32ToUtf8(line));
    }
    return out;
}

bool TextFit::fit(ke::Node* label, const ke::Size& box)
{
    if (label == nullptr) return false;
    if (auto* ttf = dynamic_cast<ke::LabelTTF*>(label)) {
        const float start = ttf->getFontSize();
        // Rounded up, so whole-pixel sizes never go below the share: from 30 the loop tries 30
        // down to 15, from 25 it stops at 13.
        const int smallest = static_cast<int>(std::ceil(start * kMinShare));
        const float scale = std::max(0.01f, ttf->getScaleX());
        const float margin = ttf->getInkMargin();
        // Wrapping works in the label's own units, so the box is divided by the scale and the ink
        // margin is taken off both sides. A box of 200 at scale 1 with margin 3 wraps at 194. The
        // floor of 1 keeps the width positive in a very narrow box.
        const float wrap = std::max(1.0f, box.width / scale - 2 * margin);
        for (int px = static_cast<int>(std::floor(start)); px >= smallest; --px) {
            ttf->setFontSize(static_cast<float>(px));
            ttf->setDimensions(ke::Size(wrap, 0));
            // A size that fits but splits a word is passed over for a smaller one; at the smallest
            // size the split is accepted.
            if (fits(ttf, box) && (px == smallest || !breaksInsideWord(ttf->getString(), ttf->getLines()))) return true;
        }
        if (!fits(ttf, box)) {
            warnOverflow(ttf, box);
            return false;
        }
        return true;
    }
    if (auto* bmf = dynamic_cast<ke::LabelBMFont*>(label)) {
        const float start = bmf->getScaleX();
        const bool anywhere = bmf->getLineBreakWithoutSpace();
        // The small tolerance keeps the step at 0.5 in the loop although repeated float
        // subtraction may land just below it.
        for (float k = 1.0f; k >= kMinShare - 1e-4f; k -= 0.025f) {
            const float scale = start * k;
            bmf->setScale(scale);
            // The width is set before the ink is read because the overhang depends on how the
            // lines wrapped. With box 200, scale 0.8 and an overhang of 9, the width is first 250,
            // then 232.
            bmf->setWidth(std::max(1.0f, box.width / scale));
            // Glyph pictures reach a little past the box at the sides: the lines wrap that much narrower.
            const ke::Rect ink = bmf->getInkRect();
            const float overhang =
                std::max(0.0f, -ink.getMinX()) + std::max(0.0f, ink.getMaxX() - bmf->getContentSize().width);
            if (overhang > 0) bmf->setWidth(std::max(1.0f, box.width / scale - 2 * overhang));
            // True when the next step would leave the loop; a split word is then accepted, as for
            // the TrueType label.
            const bool last = k - 0.025f < kMinShare - 1e-4f;
            if (fits(bmf, box) && (anywhere || last || !breaksInsideWord(bmf->getString(), lines(bmf)))) return true;
        }
        if (!fits(bmf, box)) {
            warnOverflow(bmf, box);
            return false;
        }
        return true;
    }
    return fits(label, box);
}

namespace {

// Moves a label as little as needed for what it covers to lie inside `region` (centred on it
// along a side where it is larger).
void keepInside(ke::Node* label, const ke::Rect& region)
{
    const ke::Rect cover = TextFit::boxInParent(label);
    ke::Vec2 pos = label->getPosition();
    const float left = cover.getMinX(), right = cover.getMaxX();
    const float bottom = cover.getMinY(), top = cover.getMaxY();
    // A cover no larger than the region can stick out on one side only, so one shift is enough:
    // covering 90..150 in a region 100..300, it moves right by 10.
    if (cover.size.width <= region.size.width) {
        if (left < region.getMinX()) pos.x += region.getMinX() - left;
        else if (right > region.getMaxX()) pos.x -= right - region.getMaxX();
    } else {
        pos.x += region.getMidX() - (left + right) / 2;
    }
    if (cover.size.height <= region.size.height) {
        if (bottom < region.getMinY()) pos.y += region.getMinY() - bottom;
        else if (top > region.getMaxY()) pos.y -= top - region.getMaxY();
    } else {
        pos.y += region.getMidY() - (bottom + top) / 2;
    }
    label->setPosition(pos);
}

} // namespace

bool TextFit::place(ke::Node* label, const ke::Rect& region)
{
    if (label == nullptr) return false;
    // Fitting comes first because it changes what the label covers. The move follows even when
    // fitting failed, which centres the label along the side that is too large.
    const bool fitted = fit(label, region.size);
    keepInside(label, region);
    return fitted;
}

bool TextFit::placeLine(ke::Node* label, const ke::Rect& region)
{
    if (label == nullptr) return false;
    // Only the width drives the shrinking; a line that is still too tall gives false.
    const bool fitted = fitWidth(label, region.size.width) && fits(label, region.size);
    keepInside(label, region);
    return fitted;
}

bool TextFit::fitWidth(ke::Node* label, float width)
{
    if (label == nullptr) return false;
    // The huge height leaves width as the only limit in the checks below.
    const ke::Size box(width, 1e9f);
    if (fits(label, box)) return true;
    if (auto* ttf = dynamic_cast<ke::LabelTTF*>(label)) {
        const float start = ttf->getFontSize();
        const int smallest = static_cast<int>(std::ceil(start * kMinShare));
        // Starts one below the current size, which was already found too wide.
        for (int px = static_cast<int>(std::floor(start)) - 1; px >= smallest; --px) {
            ttf->setFontSize(static_cast<float>(px));
            if (fits(ttf, box)) return true;
        }
    } else {
        const float start = label->getScaleX();
        const float needed = coverInParent(label).size.width;
        // Width grows in step with scale, so one division finds the size: 160 wide for a width of
        // 100 gives 0.625 of the start, while 250 would give 0.4 and is held at 0.5.
        label->setScale(std::max(start * kMinShare, start * width / needed));
        if (fits(label, box)) return true;
    }
    warnOverflow(label, box);
    return false;
}

bool TextFit::fitRow(const std::vector<ke::Node*>& labels, float right, float spacing)
{
    if (labels.empty()) return true;
    std::vector<float> start;
    // The starting scales are kept so that each round shrinks from them and not from the round
    // before. Every pointer in the row must be non-null.
    for (const ke::Node* label : labels) start.push_back(label->getScaleX());
    for (float k = 1.0f; k >= kMinShare - 1e-4f; k -= 0.02f) {
        // The left edge is worked out for this round's scale, so the first label's anchor stays
        // put: at x 100, anchor 0.5 and width 80 the edge is 60 at full size and 80 at half, and
        // both lead back to 100.
        float x = labels.front()->getPositionX() -
                  labels.front()->getAnchorPoint().x * labels.front()->getContentSize().width * start.front() * k;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            ke::Node* label = labels[i];
            label->setScale(start[i] * k);
            const float width = label->getContentSize().width * label->getScaleX();
            label->setPositionX(x + label->getAnchorPoint().x * width);
            // The spacing is not scaled; only the labels get smaller.
            x += width + spacing;
        }
        // Includes the last label's ink, so an outline or shadow past `right` counts too. If no
        // step passes, the row keeps the last scale tried.
        if (boxInParent(labels.back()).getMaxX() <= right + 0.5f) return true;
    }
    ke::Log::warning("text: a row of %zu labels ending in \"%s\" does not fit before x %.0f", labels.size(),
                     labels.back()->getString().c_str(), right);
    return false;
}

ke::Rect TextFit::inkBox(const ke::Node* node)
{
    if (node == nullptr) return ke::Rect();
    ke::Rect local;
    if (const auto* ttf = dynamic_cast<const ke::LabelTTF*>(node)) {
        local = ttf->getInkRect();
    } else if (const auto* bmf = dynamic_cast<const ke::LabelBMFont*>(node)) {
        local = bmf->getInkRect();
    } else {
        local = ke::Rect(ke::Vec2(), node->getContentSize());
    }
    // All four corners are converted because rotation or a negative scale can make any of them the
    // outermost; the minimum and maximum then give an upright rectangle around them.
    const ke::Vec2 corners[4] = {node->convertToWorldSpace(local.origin),
                                 node->convertToWorldSpace(ke::Vec2(local.getMaxX(), local.getMinY())),
                                 node->convertToWorldSpace(ke::Vec2(local.getMinX(), local.getMaxY())),
                                 node->convertToWorldSpace(ke::Vec2(local.getMaxX(), local.getMaxY()))};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const ke::Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return ke::Rect(x0, y0, x1 - x0, y1 - y0);
}
