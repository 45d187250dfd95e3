// Fuzz target of the bitmap-font reader (BMFont text format): any text is read or refused without a
// fault, and a font that is read names no page outside its folder.
#include "FuzzQuiet.h"

#include "engine/io/FileUtils.h"
#include "engine/render/BMFontConfiguration.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<ke::BMFontConfiguration> font = ke::BMFontConfiguration::parse(text, "fonts/");
    if (!font) return 0;
    for (const std::string& page : font->pages()) {
        if (!page.empty() && (page.rfind("fonts/", 0) != 0 || !ke::FileUtils::isContainedName(page.substr(6)))) {
            std::fprintf(stderr, "page outside the font's folder: %s\n", page.c_str());
            std::abort();
        }
    }
    // Every glyph lookup and kerning read must be safe.
    for (char32_t c : {U'A', U'0', U' ', U'\0', char32_t(0x10FFFF)}) {
        (void)font->glyph(c);
        (void)font->kerning(c, U'A');
    }
    return 0;
}
