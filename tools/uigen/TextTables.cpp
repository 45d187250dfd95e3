// The game's texts in Chinese, Japanese and English: read from texts.tsv, written as the three
// localization tables, and the set of characters every bitmap font must hold.
#include "TextTables.h"

#include "PlistText.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

// Reads tab-separated rows into a key list and a map per language, and derives from them the
// property lists, the character set and the check of printf conversions. The order of the codes
// below is the order of the text columns, so changing it changes which column load assigns to
// which language. load has to run before the lookups and derived results; m_keys keeps the file
// order, which the sorted maps lose.
const std::vector<std::string>& TextTables::languages() {
    static const std::vector<std::string> langs = {"cn", "ja", "en"};
    return langs;
}

bool TextTables::load(const std::string& tsvPath, std::string& error) {
    std::ifstream in(tsvPath);
    if (!in) {
        error = "cannot open " + tsvPath;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::stringstream ss(line);
        // getline yields no field after a final tab, so a row with an empty last text has too few
        // columns and is refused, while an empty text in the middle is accepted.
        for (std::string col; std::getline(ss, col, '\t');) cols.push_back(col);
        if (cols.size() != 1 + languages().size()) {
            error = tsvPath + ":" + std::to_string(lineNo) + ": expected key and three texts";
            return false;
        }
        // Looking in one language is enough, because each accepted row fills them all.
        if (m_texts["en"].count(cols[0])) {
            error = tsvPath + ":" + std::to_string(lineNo) + ": duplicate key " + cols[0];
            return false;
        }
        m_keys.push_back(cols[0]);
        for (std::size_t i = 0; i < languages().size(); ++i) m_texts[languages()[i]][cols[0]] = cols[i + 1];
    }
    return true;
}

std::string TextTables::text(const std::string& lang, const std::string& key) const {
    const auto l = m_texts.find(lang);
    if (l == m_texts.end()) return {};
    const auto t = l->second.find(key);
    return t == l->second.end() ? std::string() : t->second;
}

// Walks m_keys so that the entries keep the order of the file.
std::string TextTables::plist(const std::string& lang) const {
    PlistText p;
    p.beginDict();
    for (const auto& key : m_keys) p.string(key, text(lang, key));
    return p.finish();
}

std::vector<char32_t> TextTables::decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 110xxxxx shifted by 5 is 6, 1110xxxx by 4 is 14,
        // 11110xxx by 3 is 30. Any other byte stands for itself. C3 97 gives 3, then 3 * 64 + 0x17
        // = U+00D7.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // The size test ends a sequence cut off by the end of the text without reading past it.
        for (int k = 1; k < len && i + static_cast<std::size_t>(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::set<char32_t> TextTables::charset() const {
    std::set<char32_t> set;
    for (char32_t c = 0x20; c < 0x7F; ++c) set.insert(c);
    // Symbols the screens put around the texts: the reward multiplier and the ellipsis.
    set.insert(U'\u00D7');
    set.insert(U'\u2026');
    for (const auto& [lang, table] : m_texts)
        for (const auto& [key, text] : table)
            for (char32_t c : decodeUtf8(text))
                if (c >= 0x20) set.insert(c);
    return set;
}

// "%-5.2f%% of %d" gives "%f" and "%d". A space counts as a flag, so "5% off" would yield "%o"; a
// literal percent sign has to be written "%%".
std::vector<std::string> TextTables::conversions(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        // Flags, width, precision and length do not change which argument is read.
        while (j < text.size() && std::strchr("-+ #0123456789.lhzjt", text[j])) ++j;
        if (j < text.size()) out.push_back(std::string("%") + text[j]);
        i = j;
    }
    return out;
}

// Order matters as well as type: "%s %d" against an English "%d %s" is a mismatch, reported as
// "ja:key".
std::vector<std::string> TextTables::conversionMismatches() const {
    std::vector<std::string> bad;
    for (const auto& key : m_keys) {
        const auto ref = conversions(text("en", key));
        for (const auto& lang : languages())
            if (conversions(text(lang, key)) != ref) bad.push_back(lang + ":" + key);
    }
    return bad;
}
