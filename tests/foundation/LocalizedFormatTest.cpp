// The checked filler of localized formats: which texts fit which values, and what they become.
#include "foundation/LocalizedFormat.h"

#include <gtest/gtest.h>

namespace {

using Arg = LocalizedFormat::Arg;

TEST(LocalizedFormatTest, FillsTextsWhoseConversionsFitAndRefusesTheRest)
{
    struct Case {
        const char* format;
        std::vector<Arg> args;
        // nullptr and "" mean different things here: an empty format is accepted and fills to an
        // empty text, so a refusal needs a value of its own.
        const char* filled; // nullptr: refused
    };
    // Arguments must match the conversions both in kind and in number. One too few is refused, and
    // so is one too many: "%d" with {1, 2} gives nothing, although the first value alone would
    // fill the text.
    const Case cases[] = {
        {"Score %d - level %d", {120, 7}, "Score 120 - level 7"},
        {"Mission done! +%d %s", {2, "freezes"}, "Mission done! +2 freezes"},
        {"Level %s", {"12"}, "Level 12"},
        {"%03d|%-4d|%+d|%ld|%lld|%i", {7, 5, 3, 4, 5, 6}, "007|5   |+3|4|5|6"},
        {"100%% done: %d", {9}, "100% done: 9"},
        {"%.2s", {"abcdef"}, "ab"},
        {"no conversions", {}, "no conversions"},
        {"", {}, ""},
        {"%d", {2147483647LL * 4}, "8589934588"},
        // Refused: what would crash, read or write memory, or take the wrong value.
        {"%s", {5}, nullptr},
        {"%d", {"text"}, nullptr},
        {"%d %d", {1}, nullptr},
        {"%d", {1, 2}, nullptr},
        {"%n", {1}, nullptr},
        {"%d%n", {1}, nullptr},
        {"%p", {1}, nullptr},
        {"%x", {1}, nullptr},
        {"%f", {1}, nullptr},
        {"%*d", {1, 2}, nullptr},
        {"%99999d", {1}, nullptr},
        {"%", {}, nullptr},
        {"%l", {1}, nullptr},
        {"%ls", {"a"}, nullptr},
        {"%1$d", {1}, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> out = LocalizedFormat::fill(c.format, c.args);
        if (c.filled == nullptr) {
            EXPECT_FALSE(out.has_value()) << "\"" << c.format << "\" gave \"" << out.value_or("") << "\"";
            EXPECT_FALSE(LocalizedFormat::mismatch(c.format, c.args).empty()) << c.format;
        } else {
            // A wrongly refused case compares a text built from mismatch(), so the failure prints
            // the reason beside the expected text. The fallback is built for accepted cases too,
            // because value_or() evaluates its argument first.
            EXPECT_EQ(out.value_or("<refused: " + LocalizedFormat::mismatch(c.format, c.args) + ">"), c.filled)
                << "\"" << c.format << "\"";
        }
    }
}

} // namespace
