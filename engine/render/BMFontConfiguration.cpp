// BMFont text-format parser: lines of "tag key=value key="quoted value" ...".
#include "engine/render/BMFontConfiguration.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/ResourceBytes.h"

#include <cstdlib>
#include <memory>
#include <sstream>

namespace ke {

namespace {

// key=value pairs of one line after its tag.
std::map<std::string, std::string> fieldsOf(const std::string& line, std::size_t from)
{
    // Scans once from left to right: skip blanks, read a key up to '=' or a blank, then read a
    // quoted or bare value. A key that comes twice keeps its last value.
    std::map<std::string, std::string> out;
    std::size_t i = from;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        if (i >= n || line[i] != '=') {
            // A word without '=' is dropped; i already stands past it, so the loop still moves
            // forward.
            continue;
        }
        ++i;
        std::string value;
        // Quotes let a value hold blanks: file="my font.png" gives my font.png, while a bare value
        // would stop after my.
        if (i < n && line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            // With no closing quote the value runs to the end of the line; i then becomes n + 1,
            // which ends the outer loop.
            if (end == std::string::npos)
                end = n;
            value = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            std::size_t start = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(start, i - start);
        }
        if (!key.empty())
            out[key] = value;
    }
    return out;
}

// Returns the fallback when the key is missing or its value does not start with a number; trailing
// text is ignored, so "12px" gives 12. Results are held within one million either way, which keeps
// later int sums such as xoffset + width far from overflow.
int intOf(const std::map<std::string, std::string>& f, const char* key, int fallback = 0)
{
    auto it = f.find(key);
    if (it == f.end())
        return fallback;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str())
        return fallback;
    if (v > 1000000)
        v = 1000000;
    if (v < -1000000)
        v = -1000000;
    return static_cast<int>(v);
}

// The cache shared by load and purgeCache, built on first use. It has no lock, so calls that touch
// it must not overlap on different threads.
std::map<std::string, std::unique_ptr<BMFontConfiguration>>& loaded()
{
    static std::map<std::string, std::unique_ptr<BMFontConfiguration>> fonts;
    return fonts;
}

} // namespace

// Reads line by line and picks the handler by the first word. Entries with unusable ids or sizes
// are skipped one at a time, so one bad line does not reject the font; only the check after the
// loop does.
std::optional<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text, const std::string& folder)
{
    BMFontConfiguration config;
    bool haveCommon = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t tagEnd = line.find_first_of(" \t\r");
        std::string tag = line.substr(0, tagEnd);
        if (tagEnd == std::string::npos)
            tagEnd = line.size();
        if (tag == "common") {
            auto f = fieldsOf(line, tagEnd);
            config.m_lineHeight = intOf(f, "lineHeight");
            config.m_base = intOf(f, "base");
            haveCommon = true;
        } else if (tag == "page") {
            auto f = fieldsOf(line, tagEnd);
            int id = intOf(f, "id", -1);
            auto file = f.find("file");
            // The upper limit keeps a stray id from growing the page list without bound, since the
            // id is used directly as an index below.
            if (id < 0 || id > 255 || file == f.end() || file->second.empty())
                continue;
            // The page picture lies beside the font: a name that leaves its folder is refused.
            if (!FileUtils::isContainedName(file->second)) {
                Log::warning("bitmap font: page \"%s\" lies outside the font's folder; ignored", file->second.c_str());
                continue;
            }
            // Pages may come in any order. Ids that are never named leave empty strings: a lone
            // page with id 2 gives three entries, the first two empty.
            if (config.m_pages.size() <= static_cast<std::size_t>(id))
                config.m_pages.resize(static_cast<std::size_t>(id) + 1);
            config.m_pages[static_cast<std::size_t>(id)] = folder + file->second;
        } else if (tag == "char") {
            auto f = fieldsOf(line, tagEnd);
            int id = intOf(f, "id", -1);
            if (id < 0)
                continue;
            BMFontGlyph g;
            g.x = intOf(f, "x");
            g.y = intOf(f, "y");
            g.width = intOf(f, "width");
            g.height = intOf(f, "height");
            g.xoffset = intOf(f, "xoffset");
            g.yoffset = intOf(f, "yoffset");
            g.xadvance = intOf(f, "xadvance");
            g.page = intOf(f, "page");
            // Zero sizes pass, so a glyph without a picture, such as a space, still supplies its
            // advance.
            if (g.width < 0 || g.height < 0)
                continue;
            config.m_glyphs[static_cast<char32_t>(id)] = g;
        } else if (tag == "kerning") {
            auto f = fieldsOf(line, tagEnd);
            int a = intOf(f, "first", -1), b = intOf(f, "second", -1);
            // The pair is packed into one key, first in the upper 32 bits and second in the lower:
            // 65 and 86 give 65 * 2^32 + 86. The widening must come before the shift, and
            // kerning() must pack the same way.
            if (a >= 0 && b >= 0)
                config.m_kerning[(std::uint64_t(a) << 32) | std::uint32_t(b)] = intOf(f, "amount");
        }
    }
    if (!haveCommon || config.m_pages.empty() || config.m_glyphs.empty())
        return std::nullopt;
    return config;
}

// Looks in the cache under the exact file string, and reads and parses only on a miss. Failures
// are not cached, so each further call for a bad file reads it and logs again. The cache owns the
// result; callers must not delete it.
const BMFontConfiguration* BMFontConfiguration::load(const std::string& file)
{
    auto& fonts = loaded();
    auto it = fonts.find(file);
    if (it != fonts.end())
        return it->second.get();
    std::vector<unsigned char> bytes = readResourceBytes(file);
    if (bytes.empty()) {
        Log::warning("bitmap font: \"%s\" not found", file.c_str());
        return nullptr;
    }
    auto slash = file.find_last_of('/');
    // Keeps the slash, because parse simply joins folder and page name: "fonts/a.fnt" gives
    // "fonts/", and a bare "a.fnt" gives an empty folder.
    std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    auto config = parse(std::string(bytes.begin(), bytes.end()), folder);
    if (!config) {
        Log::warning("bitmap font: \"%s\" is not a BMFont text file", file.c_str());
        return nullptr;
    }
    auto stored = std::make_unique<BMFontConfiguration>(std::move(*config));
    // Taken before the move below, which leaves stored empty.
    const BMFontConfiguration* p = stored.get();
    fonts[file] = std::move(stored);
    return p;
}

// Destroys the configurations, so pointers from load, and glyph pointers taken from them, must no
// longer be used afterwards.
void BMFontConfiguration::purgeCache() { loaded().clear(); }

// The pointer refers into this configuration's own map and is valid only as long as the
// configuration is.
const BMFontGlyph* BMFontConfiguration::glyph(char32_t c) const
{
    auto it = m_glyphs.find(c);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

int BMFontConfiguration::kerning(char32_t first, char32_t second) const
{
    if (m_kerning.empty())
        return 0;
    // Order matters: the pair (A, V) is a different key from (V, A). A pair not listed needs no
    // adjustment and gives 0.
    auto it = m_kerning.find((std::uint64_t(first) << 32) | std::uint32_t(second));
    return it == m_kerning.end() ? 0 : it->second;
}

} // namespace ke
