// UTF-8 to code points, for laying out text glyph by glyph.
#pragma once

#include <string>

namespace ke {

/** Decodes UTF-8; each malformed byte becomes U+FFFD, so damaged text still lays out. */
std::u32string utf8ToUtf32(const std::string& text);
std::string utf32ToUtf8(const std::u32string& text);
/** Appends code point `c` as one to four UTF-8 bytes (the caller keeps `c` a valid code point). */
void appendUtf8(std::string& out, char32_t c);

} // namespace ke
