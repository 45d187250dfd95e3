// TrueType fonts by the names the game uses ("fonts/Impact", "Arial", ...), opened once per size.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace ke {

/**
 * A name is looked up first as a font file of the package (the name itself, then with ".ttf"
 * and ".otf"); failing that it maps to a free font installed with the system: Impact-like names to
 * DejaVu Sans Condensed Bold, every other name to DejaVu Sans. Text with characters the chosen
 * font lacks (Chinese, Japanese) is drawn with WenQuanYi Micro Hei.
 */
class FontCache final {
public:
    static FontCache* getInstance();
    ~FontCache();

    /** The font for a name at a pixel size that has every character of `text`; nullptr (and one
     *  log line per name) when no font at all can be opened. Each font file is open once, whatever
     *  the sizes asked for: the font returned is at `size` until the next call (use it at once). */
    TTF_Font* fontFor(const std::string& name, int size, const std::u32string& text);
    /** How many font files are open (tests). */
    std::size_t openFonts() const { return m_fonts.size(); }
    /** The file a name resolves to (for logs and tests). */
    std::string resolve(const std::string& name);
    /** Closes every font (tests; the app at exit). */
    void clear();

private:
    FontCache() = default;
    TTF_Font* open(const std::string& file, int size);

    /** One open font per file, at the size it was last asked for. A face per size would hold the
     *  file's tables again for every size (a CJK font's are large), and text fitted to a box asks
     *  for many sizes. */
    std::map<std::string, std::pair<TTF_Font*, int>> m_fonts;
    std::map<std::string, std::shared_ptr<std::vector<unsigned char>>> m_bytes;
    std::map<std::string, std::string> m_resolved;
    std::map<std::string, bool> m_logged;
};

} // namespace ke
