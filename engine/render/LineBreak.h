// Where a line of text may break, for every label that wraps: between words, between ideographs,
// never before closing punctuation nor after opening punctuation.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ke {

class LineBreak final {
public:
    LineBreak() = delete;

    /** Chinese and Japanese characters (and full-width forms): a line may break between any two. */
    static bool isIdeograph(char32_t c);
    /** Characters no line may start with: closing brackets and quotes, commas, stops, "!", "?",
     *  the Japanese small kana and prolonged sound mark. */
    static bool isClosing(char32_t c);
    /** Characters no line may end with: opening brackets and quotes. */
    static bool isOpening(char32_t c);

    /** Width of a piece of text, in the units of the wrap width. */
    using Measure = std::function<float(const std::u32string&)>;

    /**
     * Splits one paragraph (no line breaks in it) into lines no wider than `width` (0: one line).
     * Words move to the next line whole; a word longer than the width is broken inside; with
     * `breakAnywhere` every character may start a line. A closing mark stays on the line of the
     * character before it and an opening mark goes with the character after it (the character
     * before a closing mark moves down with it when the mark alone does not fit). Spaces at the end
     * of a wrapped line and at the start of the next are dropped.
     */
    static std::vector<std::u32string> wrap(const std::u32string& paragraph, float width, bool breakAnywhere,
                                            const Measure& measure);
};

} // namespace ke
