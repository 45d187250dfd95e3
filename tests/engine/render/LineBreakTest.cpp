// The line breaker every wrapping label uses: words, ideographs, and the rules that keep closing
// punctuation off the start of a line and opening punctuation off its end.
#include "engine/base/Utf8.h"
#include "engine/render/LineBreak.h"

#include <gtest/gtest.h>

namespace {

// Every character is 10 wide.
float tenEach(const std::u32string& s) { return 10.0f * static_cast<float>(s.size()); }

std::string wrapped(const char* text, float width, bool anywhere)
{
    std::string out;
    for (const auto& line : ke::LineBreak::wrap(ke::utf8ToUtf32(text), width, anywhere, tenEach))
        out += "[" + ke::utf32ToUtf8(line) + "]";
    return out;
}

TEST(LineBreakTest, BreaksBetweenWordsAndIdeographsButNeverBeforeClosingOrAfterOpeningMarks)
{
    struct Case {
        const char* text;
        float width;
        bool anywhere;
        const char* lines;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 0, false, "[aaa bbb ccc]"},
        {"aaa bbb ccc", 75, false, "[aaa bbb][ccc]"},
        {"aaaaaaa", 35, false, "[aaa][aaa][a]"},
        {"ab cdefg", 45, true, "[ab c][defg]"},
        {"中中中中中", 25, false, "[中中][中中][中]"},
        // The comma and the full stop stay with the character before them, which moves down too.
        {"一二三，四", 30, false, "[一二][三，四]"},
        {"一二三四。", 40, false, "[一二三][四。]"},
        {"一二三」。四", 30, false, "[一二][三」。][四]"},
        // An opening bracket goes to the next line with what it opens.
        {"一二（三）", 30, false, "[一二][（三）]"},
        // Japanese small kana and the prolonged sound mark do not start a line either.
        {"カードゲーム", 30, false, "[カード][ゲーム]"},
        {"あいうえっと", 40, false, "[あいう][えっと]"},
        // Latin punctuation after a space stays on the line of the word before it.
        {"Time is up !", 100, false, "[Time is][up !]"},
        {"aaa,", 30, false, "[aa][a,]"},
        {"it. ok", 20, true, "[i][t.][ok]"},
        {"", 40, false, "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapped(c.text, c.width, c.anywhere), c.lines) << "text \"" << c.text << "\" width " << c.width;
}

TEST(LineBreakTest, ARealTextNeverStartsALineWithClosingPunctuationAtAnyWidth)
{
    const char* texts[] = {"时间到了！复活后可以重新挑战本关，已有的进度不会丢失。",
                           "時間切れ！復活すればこのレベルに再挑戦でき、進み具合もそのままです。",
                           "Time is up! Revive to play this level again and keep your progress."};
    for (const char* text : texts) {
        for (float width = 20; width <= 200; width += 10) {
            const auto lines = ke::LineBreak::wrap(ke::utf8ToUtf32(text), width, false, tenEach);
            std::u32string joined;
            for (const auto& line : lines) {
                ASSERT_FALSE(line.empty()) << text << " at " << width;
                EXPECT_FALSE(ke::LineBreak::isClosing(line.front())) << text << " at " << width << ": "
                                                                       << ke::utf32ToUtf8(line);
                EXPECT_LE(tenEach(line), width) << text << " at " << width << ": " << ke::utf32ToUtf8(line);
                joined += line;
            }
            // Nothing is lost but the spaces at the breaks.
            std::u32string letters;
            for (char32_t ch : ke::utf8ToUtf32(text))
                if (ch != U' ') letters += ch;
            std::u32string kept;
            for (char32_t ch : joined)
                if (ch != U' ') kept += ch;
            EXPECT_EQ(ke::utf32ToUtf8(kept), ke::utf32ToUtf8(letters)) << text << " at " << width;
        }
    }
}

} // namespace
