// UTF-8 <-> UTF-16 conversion with replacement of malformed sequences.
#include "engine/base/TextCodec.h"

#include "engine/base/Utf8.h"

namespace ke {

namespace {

// Both directions go through one code point at a time: UTF-8 is decoded here and written by
// appendUtf16, while UTF-16 surrogates are paired here and written by appendUtf8. Neither loop
// stops at bad input; it writes U+FFFD and still moves on by at least one unit.
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600 here: the upper bits 0x3D give 0xD83D, the lower ten 0x200 give
        // 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

} // namespace

std::u16string TextCodec::utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length of the sequence and the smallest code point it may carry (to refuse overlong forms).
        size_t length = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // 0xC0 and 0xC1 could only start overlong forms, so they end in the last branch with stray
        // continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, cp = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, cp = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t used = 1;
        while (used < length && i + used < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + used]);
            if ((next & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
            ++used;
        }
        if (used < length || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
        } else {
            appendUtf16(out, cp);
        }
        // Skips only the bytes accepted, so the byte that broke a sequence is read again as a
        // lead: E3 81 41 gives one U+FFFD, then "A".
        i += used;
    }
    return out;
}

std::string TextCodec::utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace ke
