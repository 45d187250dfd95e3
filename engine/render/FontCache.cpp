// Font lookup and the installed free fonts standing in for the names the game asks for.
#include "engine/render/FontCache.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/io/ResourceBytes.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace ke {

namespace {

// Picks an SDL_ttf font for a requested name, pixel size and text. A request runs from fontFor
// through resolve, which turns the name into a file, to open, which keeps one font per file and
// resizes it on demand. Installed system fonts back up names the package lacks and characters the
// chosen font cannot draw. The maps of fonts, file bytes and resolved names are shared by these
// steps and emptied together by clear.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kCondensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
const char* const kCjk = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// SDL_ttf is started by the first font that has to be opened, so looking up a name alone does not
// need it.
bool ensureTtf()
{
    if (TTF_WasInit())
        return true;
    if (TTF_Init() != 0) {
        Log::error("fonts: SDL_ttf does not start: %s", TTF_GetError());
        return false;
    }
    return true;
}

} // namespace

FontCache* FontCache::getInstance()
{
    static FontCache cache;
    return &cache;
}

FontCache::~FontCache() { clear(); }

void FontCache::clear()
{
    // Fonts close before m_bytes is emptied, because a font opened from memory goes on reading its
    // glyphs from those bytes.
    for (auto& [file, font] : m_fonts)
        TTF_CloseFont(font.first);
    m_fonts.clear();
    m_bytes.clear();
    m_resolved.clear();
}

std::string FontCache::resolve(const std::string& name)
{
    auto it = m_resolved.find(name);
    if (it != m_resolved.end())
        return it->second;
    std::string file;
    // The exact name wins over the suffixed ones.
    for (const std::string& candidate : {name, name + ".ttf", name + ".otf"}) {
        if (!candidate.empty() && FileUtils::getInstance()->isFileExist(candidate)) {
            file = candidate;
            break;
        }
    }
    if (file.empty()) {
        std::string n = lower(name);
        // Tested before "bold", so "Impact Bold" gets the condensed face. The result is never
        // empty, which open relies on when it looks at the first character.
        if (n.find("impact") != std::string::npos)
            file = fileExists(kCondensedBold) ? kCondensedBold : kSansBold;
        else if (n.find("bold") != std::string::npos)
            file = kSansBold;
        else
            file = kSans;
    }
    m_resolved[name] = file;
    return file;
}

TTF_Font* FontCache::open(const std::string& file, int size)
{
    auto it = m_fonts.find(file);
    if (it != m_fonts.end()) {
        auto& [open, openSize] = it->second;
        // The one font is resized in place, so a pointer handed out earlier for this file changes
        // size too.
        if (openSize != size) {
            if (TTF_SetFontSize(open, size) != 0) {
                Log::warning("fonts: %s cannot take size %d: %s", file.c_str(), size, TTF_GetError());
                return nullptr;
            }
            openSize = size;
        }
        return open;
    }
    if (!ensureTtf())
        return nullptr;
    TTF_Font* font = nullptr;
    if (file.front() == '/' && fileExists(file)) {
        font = TTF_OpenFont(file.c_str(), size);
    } else {
        auto& bytes = m_bytes[file];
        // A read that yields nothing is kept as an empty vector, so the file is not read again
        // until clear.
        if (!bytes)
            bytes = std::make_shared<std::vector<unsigned char>>(readResourceBytes(file));
        if (!bytes->empty())
            font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, size);
    }
    if (!font)
        return nullptr;
    m_fonts[file] = {font, size};
    return font;
}

TTF_Font* FontCache::fontFor(const std::string& name, int size, const std::u32string& text)
{
    size = std::clamp(size, 1, 512);
    std::string file = resolve(name);
    TTF_Font* font = open(file, size);
    if (!font && file != kSans)
        font = open(kSans, size);
    if (!font) {
        if (!m_logged[name]) {
            m_logged[name] = true;
            Log::error("fonts: no font for \"%s\" (tried %s)", name.c_str(), file.c_str());
        }
        return nullptr;
    }
    bool missing = false;
    // ASCII and line breaks are not looked up; one missing character switches the whole text to
    // the CJK font. If that cannot be opened, the first font is still returned.
    for (char32_t c : text)
        if (c > 0x7F && c != U'\n' && !TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) {
            missing = true;
            break;
        }
    if (missing)
        if (TTF_Font* cjk = open(kCjk, size))
            return cjk;
    return font;
}

} // namespace ke
