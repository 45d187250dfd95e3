// Greedy line filling with the line-start and line-end rules of Chinese and Japanese text.
#include "engine/render/LineBreak.h"

namespace ke {

namespace {

// Wraps a paragraph in three passes: it cuts the text into pieces, glues pieces that punctuation
// binds together into tokens, and fills lines with as many tokens as fit. Only a token wider than
// a whole line is opened up again, character by character, under the same punctuation rules.
// Widths come solely from the caller's measure function, so the code knows nothing of fonts or
// units.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

} // namespace

bool LineBreak::isIdeograph(char32_t c)
{
    // The ranges also take in kana, Hangul syllables and CJK punctuation. Such a mark is therefore
    // a piece of its own in wrap() and depends on the gluing pass to stay with its neighbour.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

bool LineBreak::isClosing(char32_t c)
{
    static const std::u32string kClosing =
        U")]},.:;!?%"
        U"\u2019\u201D\u2025\u2026\u203C\u2047\u2048\u2049"
        U"\u3001\u3002\u3005\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019\u301F\u309D\u309E\u30FB\u30FC\u30FD\u30FE"
        U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
        U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6"
        U"\uFF01\uFF05\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF61\uFF63\uFF64\uFF65\uFF70";
    return kClosing.find(c) != std::u32string::npos;
}

bool LineBreak::isOpening(char32_t c)
{
    static const std::u32string kOpening = U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D"
                                           U"\uFF08\uFF3B\uFF5B\uFF62";
    return kOpening.find(c) != std::u32string::npos;
}

std::vector<std::u32string> LineBreak::wrap(const std::u32string& paragraph, float width, bool breakAnywhere,
                                            const Measure& measure)
{
    std::vector<std::u32string> out;
    // Without a width the paragraph comes back untouched, trailing spaces included.
    if (width <= 0) {
        out.push_back(paragraph);
        return out;
    }
    // Pieces a line may end after: runs of spaces, words (or, breaking anywhere, single
    // characters), single ideographs.
    std::vector<std::u32string> pieces;
    for (std::size_t i = 0; i < paragraph.size();) {
        std::size_t j = i + 1;
        if (isSpace(paragraph[i])) {
            while (j < paragraph.size() && isSpace(paragraph[j]))
                ++j;
        } else if (!breakAnywhere && !isIdeograph(paragraph[i])) {
            while (j < paragraph.size() && !isSpace(paragraph[j]) && !isIdeograph(paragraph[j]))
                ++j;
        }
        pieces.push_back(paragraph.substr(i, j - i));
        i = j;
    }
    // A closing mark joins the piece before it (over spaces: "up !"), an opening mark the piece after.
    std::vector<std::u32string> tokens;
    for (const std::u32string& piece : pieces) {
        const bool space = isSpace(piece.front());
        if (!space && isClosing(piece.front()) && !tokens.empty()) {
            if (!isSpace(tokens.back().front())) {
                tokens.back() += piece;
                continue;
            }
            // The mark needs a token before the spaces to join. In a paragraph that starts with "
            // !" there is none, and the mark becomes a token of its own.
            if (tokens.size() >= 2) {
                std::u32string spaces = tokens.back();
                tokens.pop_back();
                tokens.back() += spaces + piece;
                continue;
            }
        }
        // Gluing chains: "(", an ideograph and ")" arrive as three pieces, the second joins the
        // opening mark, the third joins as a closing mark, and one token results.
        if (!space && !tokens.empty() && !isSpace(tokens.back().front()) && isOpening(tokens.back().back())) {
            tokens.back() += piece;
            continue;
        }
        tokens.push_back(piece);
    }

    std::u32string line;
    auto flush = [&]() {
        while (!line.empty() && isSpace(line.back()))
            line.pop_back();
        out.push_back(line);
        line.clear();
    };
    for (const std::u32string& token : tokens) {
        const bool space = isSpace(token.front());
        // Spaces at the very start of the paragraph are kept, because `out` is still empty there.
        if (space && line.empty() && !out.empty())
            continue; // no leading spaces on a wrapped line
        const std::u32string candidate = line + token;
        // Spaces are accepted even past the width, since flush() trims them if the line ends
        // there.
        if (space || measure(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.empty())
            flush();
        if (measure(token) <= width) {
            line = token;
            continue;
        }
        // Too long for a line of its own: broken between characters, where the rules allow.
        for (char32_t c : token) {
            // An empty line takes any character, so one wider than the width still gets a line and
            // the loop moves on.
            if (!line.empty() && measure(line + c) > width) {
                std::u32string carried;
                auto mayBreak = [&] {
                    const char32_t after = carried.empty() ? c : carried.front();
                    return !isClosing(after) && !isOpening(line.back());
                };
                // Characters move from the line's end to `carried` until a break is allowed. With
                // room for three, "ab(cd" fills "ab(" and then meets "c"; "(" is carried over,
                // giving "ab" and "(cd". At least one character stays, so line.back() is valid.
                while (line.size() > 1 && !mayBreak()) {
                    carried.insert(carried.begin(), line.back());
                    line.pop_back();
                }
                // "((((" with room for three allows no break at all, so the carried marks go back
                // and the line ends as "(((".
                if (!mayBreak()) { // no allowed break on the whole line: break where it is full
                    line += carried;
                    carried.clear();
                }
                flush();
                line = carried;
            }
            line.push_back(c);
        }
    }
    // This runs even when nothing is left, so an empty paragraph gives one empty line.
    flush();
    return out;
}

} // namespace ke
