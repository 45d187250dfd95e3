// UTF-8 <-> UTF-16 conversion, as used for Java strings.
#include "engine/base/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex(std::string_view bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x ", c);
        out += buf;
    }
    return out;
}

} // namespace

TEST(TextCodec, Utf8ToUtf16)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"101|0|0|37", u"101|0|0|37"},
        {"\xe4\xb8\xad\xe6\x96\x87", u"\u4e2d\u6587"},           // CJK
        {"\xc3\xa9", u"\u00e9"},                                 // two bytes
        {"\xf0\x9f\x98\x80", u"\U0001F600"},                     // outside the BMP: a surrogate pair
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},    // NUL kept as NUL
        {"\xff", u"\ufffd"},                                     // never a lead byte
        {"\xc0\xaf", u"\ufffd\ufffd"},                           // overlong lead byte
        {"\xe0\x80\xaf", u"\ufffd"},                             // overlong three-byte form
        {"\xed\xa0\x80", u"\ufffd"},                             // encoded surrogate
        {"\xf4\x90\x80\x80", u"\ufffd"},                         // above U+10FFFF
        {"\xe4\xb8", u"\ufffd"},                                 // truncated at the end
        {"\xe4\xb8x", u"\ufffdx"},                               // truncated before a plain byte
        {"\x80x", u"\ufffdx"},                                   // stray continuation byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ke::TextCodec::utf8ToUtf16(c.utf8), c.utf16) << "input " << hex(c.utf8);
    }
}

TEST(TextCodec, Utf16ToUtf8)
{
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"", ""},
        {u"kelvane", "kelvane"},
        {u"\u4e2d\u6587", "\xe4\xb8\xad\xe6\x96\x87"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {u"\u00e9\u07ff\u0800\uffff", "\xc3\xa9\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
        {std::u16string(1, char16_t(0xD83D)), "\xef\xbf\xbd"},          // lone high surrogate
        {std::u16string(1, char16_t(0xDE00)) + u"a", "\xef\xbf\xbd" "a"}, // lone low surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ke::TextCodec::utf16ToUtf8(c.utf16), c.utf8) << "expected " << hex(c.utf8);
    }
}
