// Conversions between UTF-8 (the game's text) and UTF-16 (what Java strings hold).
#pragma once

#include <string>
#include <string_view>

namespace ke {

/** UTF-8 <-> UTF-16 conversion. Malformed input never fails: each bad sequence becomes U+FFFD. */
class TextCodec final {
public:
    TextCodec() = delete;

    /** Decodes UTF-8 (overlong forms, surrogate code points and truncated sequences are replaced). */
    static std::u16string utf8ToUtf16(std::string_view text);

    /** Encodes UTF-16 as UTF-8 (unpaired surrogates are replaced). */
    static std::string utf16ToUtf8(std::u16string_view text);
};

} // namespace ke
