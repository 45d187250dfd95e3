// A bitmap font in the AngelCode BMFont text format: glyph rectangles on page pictures.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ke {

struct BMFontGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

class BMFontConfiguration final {
public:
    /** Parses the text of a .fnt file; page file names are taken relative to `folder` (which ends
     *  with '/' or is empty). Unknown lines are ignored; std::nullopt when there is no "common"
     *  line, no page or no glyph. */
    static std::optional<BMFontConfiguration> parse(const std::string& text, const std::string& folder = {});
    /** The configuration of a .fnt file read through the file loader, parsed once and kept for
     *  the whole run; nullptr (and a log line) when it is missing or damaged. */
    static const BMFontConfiguration* load(const std::string& file);
    /** Forgets every loaded font (tests). */
    static void purgeCache();

    int lineHeight() const { return m_lineHeight; }
    int base() const { return m_base; }
    const std::vector<std::string>& pages() const { return m_pages; }
    /** The glyph of a code point, or nullptr. */
    const BMFontGlyph* glyph(char32_t c) const;
    int kerning(char32_t first, char32_t second) const;
    std::size_t glyphCount() const { return m_glyphs.size(); }

private:
    int m_lineHeight = 0;
    int m_base = 0;
    std::vector<std::string> m_pages;
    std::map<char32_t, BMFontGlyph> m_glyphs;
    std::map<std::uint64_t, int> m_kerning;
};

} // namespace ke
