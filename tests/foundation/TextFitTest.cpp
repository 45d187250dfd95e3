// Fitting labels into boxes: wrapping and shrinking within limits, moving as little as needed,
// rows of labels, and telling a break inside a word from one between words.
#include "foundation/TextFit.h"
#include "foundation/TextStyle.h"

#include "support/RenderHarness.h"

#include "engine/base/Utf8.h"
#include "engine/render/LabelTTF.h"
#include "engine/render/LineBreak.h"

#include <gtest/gtest.h>

namespace {

// The Chinese text has no spaces, so it can be wrapped between characters, while the English one
// has to be wrapped at its spaces. Both contain punctuation that must not be pushed to the start
// of a line.
const char* const kChinese = "时间到了！复活后可以重新挑战本关，已有的进度不会丢失。";
const char* const kEnglish = "Time is up! Revive to play this level again and keep your progress.";

// fit() reports through its return value whether the text got into the box, and changes the label
// either way. Each case therefore checks the result, the font size and the lines together.
TEST(TextFitTest, WrapsAndShrinksATextIntoItsBoxButNotBelowHalfItsSize)
{
    kt::RenderHarness harness;
    struct Case {
        const char* text;
        float width, height;
        bool fits;
        bool shrunk;
    };
    const Case cases[] = {
        {kChinese, 240, 200, true, false}, // room enough: wrapped at 30
        {kChinese, 240, 90, true, true},   // three lines only at a smaller size
        {kEnglish, 260, 110, true, true},
        {kChinese, 40, 20, false, true},   // hopeless: half the size, and says so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width) + " x " + std::to_string(c.height));
        ke::LabelTTF* label = TextStyle::onPanel(30).createLabel(c.text);
        EXPECT_EQ(TextFit::fit(label, ke::Size(c.width, c.height)), c.fits);
        EXPECT_EQ(label->getFontSize() < 30, c.shrunk);
        // 15 is half of the 30 the label starts with. The floor holds in the hopeless 40 x 20 case
        // too, where fit() returns false instead of shrinking further.
        EXPECT_GE(label->getFontSize(), 15);
        const ke::Rect box = TextFit::boxInParent(label);
        if (c.fits) {
            // Half a point of tolerance allows for rounding in the measured text.
            EXPECT_LE(box.size.width, c.width + 0.5f);
            EXPECT_LE(box.size.height, c.height + 0.5f);
            EXPECT_FALSE(TextFit::breaksInsideWord(label->getString(), label->getLines()));
        }
        // Checked for the text that does not fit as well: however narrow the box, no line may
        // begin with a closing character. front() needs at least one character, so this relies on
        // getLines() giving no empty line.
        for (const std::string& line : label->getLines())
            EXPECT_FALSE(ke::LineBreak::isClosing(ke::utf8ToUtf32(line).front())) << line;
    }
}

TEST(TextFitTest, APlacedTextStaysWhereItFitsAndOtherwiseMovesOnlyAsFarAsNeeded)
{
    kt::RenderHarness harness;
    ke::LabelTTF* label = TextStyle::onPicture(24).createLabel("Score 500");
    label->setPosition(ke::Vec2(200, 100));
    // Measured before the first placement, since the second region is derived from where the label
    // stood originally.
    const ke::Rect start = TextFit::boxInParent(label);
    EXPECT_TRUE(TextFit::placeLine(label, ke::Rect(0, 0, 400, 200)));
    EXPECT_EQ(label->getPosition(), ke::Vec2(200, 100));
    // A region whose left edge cuts the label: it moves right until its left edge is on it.
    const float edge = start.getMinX() + 10;
    EXPECT_TRUE(TextFit::placeLine(label, ke::Rect(edge, 0, 400, 200)));
    EXPECT_NEAR(TextFit::boxInParent(label).getMinX(), edge, 0.01f);
    // The region cuts the label on its left side alone, so the height must stay as it was. The
    // unchanged font size below shows that moving is tried before shrinking.
    EXPECT_EQ(label->getPositionY(), 100);
    EXPECT_EQ(label->getFontSize(), 24);
}

TEST(TextFitTest, ARowOfLabelsShrinksTogetherAndKeepsItsSpacing)
{
    kt::RenderHarness harness;
    std::vector<ke::Node*> row;
    float x = 10;
    for (const char* text : {"Lv ", "580", "(1234567)"}) {
        ke::LabelTTF* label = ke::LabelTTF::create(text, "Arial", 22);
        // With the anchor at the top left, a label's x is its left edge. Scaling then leaves that
        // edge in place, and the sums below need no anchor correction.
        label->setAnchorPoint(ke::Vec2(0, 1));
        label->setPosition(ke::Vec2(x, 465));
        x += label->getContentSize().width + 5;
        row.push_back(label);
    }
    // 120 is the right edge the row has to stay within and 5 the gap between labels. The first
    // label keeps its x of 10.
    EXPECT_TRUE(TextFit::fitRow(row, 120, 5));
    EXPECT_LE(TextFit::boxInParent(row.back()).getMaxX(), 120.5f);
    EXPECT_EQ(row.front()->getPositionX(), 10);
    for (std::size_t i = 1; i < row.size(); ++i) {
        EXPECT_EQ(row[i]->getScaleX(), row[0]->getScaleX());
        // The content size does not include the scale, so it is multiplied in. A label at 10 that
        // is 40 wide and scaled by 0.8 ends at 42, and the next one belongs at 47.
        const float previousEnd = row[i - 1]->getPositionX() + row[i - 1]->getContentSize().width * row[i - 1]->getScaleX();
        EXPECT_NEAR(row[i]->getPositionX() - previousEnd, 5, 0.01f);
    }
    // From x = 10 to 30 there are 20 points, and two gaps of 5 take half of them. The 10 left are
    // too few for three texts even at half size.
    EXPECT_FALSE(TextFit::fitRow(row, 30, 5)) << "half size is the limit";
}

TEST(TextFitTest, TellsABreakInsideAWordFromOneBetweenWords)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        bool inside;
    };
    // The lines no longer hold the space or newline at which they were broken, so they have to be
    // compared with the original text. A break between two Chinese characters counts as one
    // between words, and a comma stays with the word before it.
    const Case cases[] = {
        {"play this level", {"play this", "level"}, false},
        {"progress", {"prog", "ress"}, true},
        {"复活后可以", {"复活", "后可以"}, false},
        {"one\ntwo", {"one", "two"}, false},
        {"Revive, now", {"Revive,", "now"}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TextFit::breaksInsideWord(c.text, c.lines), c.inside) << c.text;
}

} // namespace
