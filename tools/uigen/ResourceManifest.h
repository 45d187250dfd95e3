// Reads the resource manifest: every picture, sheet frame, font, sound, text key and table the game
// names, with formats such as "img_counter%d.png" expanded to the names the screens ask for.
// Header-only so that the tests read the same list the generator draws from.
#pragma once

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

/**
 * Line format (one entry per line, '#' starts a comment):
 *   sheet   <sheet>              [@expansion]   a sprite sheet property list (and its texture)
 *   frame   <sheet> <name>       [@expansion]   a frame of that sheet (of every expansion of it)
 *   file    <name>               [@expansion]   a loose picture or other file of the package
 *   font    <name>                              a bitmap font (.fnt) and its page pictures
 *   sysfont <name>                              a system-font name mapped to a bundled TrueType font
 *   sound   <name>                              an effect or music file under raw/
 *   text    <key>                [@expansion] [= conversions]   a key of all three text tables
 *   data    <name>                              a table or description the game reads
 * An expansion "@1-31" fills the pattern's %d (or %ld) with every number of the range, "@a,b,c"
 * fills its %d or %s with each item. Conversions list the printf conversions the text must take,
 * in order ("= %d %s").
 */
class ResourceManifest final {
public:
    struct Entry {
        std::string kind;     ///< sheet, frame, file, font, sysfont, sound, text, data
        std::string name;     ///< expanded name (frame name, file name, text key)
        std::string sheet;    ///< frames: expanded sheet name
        std::string pattern;  ///< the name as written in the manifest (before expansion)
        std::string arg;      ///< the expansion item that filled the pattern ("" when none)
        std::string sheetArg; ///< frames: the expansion item of the sheet (a language code)
        std::vector<std::string> conversions; ///< texts: expected printf conversions
        int line = 0;
    };

    /** Loads the manifest; returns false and fills `error` on a malformed line. */
    bool load(const std::string& path, std::string& error) {
        std::ifstream in(path);
        if (!in) {
            error = "cannot open " + path;
            return false;
        }
        std::string text;
        int lineNo = 0;
        while (std::getline(in, text)) {
            ++lineNo;
            const auto hash = text.find('#');
            if (hash != std::string::npos) text.erase(hash);
            std::vector<std::string> words;
            std::istringstream ws(text);
            for (std::string w; ws >> w;) words.push_back(w);
            if (words.empty()) continue;
            if (!addLine(words, lineNo, error)) {
                error = path + ":" + std::to_string(lineNo) + ": " + error;
                return false;
            }
        }
        return true;
    }

    const std::vector<Entry>& entries() const { return m_entries; }

    std::vector<Entry> ofKind(const std::string& kind) const {
        std::vector<Entry> out;
        for (const auto& e : m_entries)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    /** Fills the first %d, %ld or %s of `pattern` with `item`. */
    static std::string fill(const std::string& pattern, const std::string& item) {
        for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
            if (pattern[i] != '%') continue;
            std::size_t len = 0;
            if (pattern[i + 1] == 'd' || pattern[i + 1] == 's') len = 2;
            else if (pattern.compare(i + 1, 2, "ld") == 0) len = 3;
            if (len) return pattern.substr(0, i) + item + pattern.substr(i + len);
        }
        return pattern;
    }

    /** Expands "@1-31" or "@a,b,c" into its items; "" (no expansion) gives one empty item. */
    static bool expand(const std::string& spec, std::vector<std::string>& items) {
        items.clear();
        if (spec.empty()) {
            items.push_back("");
            return true;
        }
        if (spec[0] != '@') return false;
        const std::string body = spec.substr(1);
        const auto dash = body.find('-');
        if (dash != std::string::npos && body.find(',') == std::string::npos && dash > 0 &&
            std::isdigit(static_cast<unsigned char>(body[0]))) {
            const int from = std::stoi(body.substr(0, dash));
            const int to = std::stoi(body.substr(dash + 1));
            if (to < from) return false;
            for (int i = from; i <= to; ++i) items.push_back(std::to_string(i));
            return true;
        }
        std::stringstream ss(body);
        for (std::string item; std::getline(ss, item, ',');)
            if (!item.empty()) items.push_back(item);
        return !items.empty();
    }

private:
    bool addLine(const std::vector<std::string>& w, int lineNo, std::string& error) {
        const std::string& kind = w[0];
        auto optional = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
        std::vector<std::string> items;
        if (kind == "sheet") {
            if (w.size() < 2 || !expand(optional(2), items)) return fail(error, "bad sheet line");
            m_sheetItems[w[1]] = items;
            for (const auto& item : items) push(kind, fill(w[1], item), "", w[1], item, "", {}, lineNo);
            return true;
        }
        if (kind == "frame") {
            if (w.size() < 3 || !expand(optional(3), items)) return fail(error, "bad frame line");
            const auto sheet = m_sheetItems.find(w[1]);
            if (sheet == m_sheetItems.end()) return fail(error, "frame of an undeclared sheet " + w[1]);
            for (const auto& sheetItem : sheet->second)
                for (const auto& item : items)
                    push(kind, fill(w[2], item), fill(w[1], sheetItem), w[2], item, sheetItem, {}, lineNo);
            return true;
        }
        if (kind == "text") {
            std::size_t i = 2;
            std::string spec;
            if (i < w.size() && w[i][0] == '@') spec = w[i++];
            std::vector<std::string> conversions;
            if (i < w.size()) {
                if (w[i] != "=") return fail(error, "expected '=' before conversions");
                conversions.assign(w.begin() + static_cast<long>(i) + 1, w.end());
            }
            if (w.size() < 2 || !expand(spec, items)) return fail(error, "bad text line");
            for (const auto& item : items) push(kind, fill(w[1], item), "", w[1], item, "", conversions, lineNo);
            return true;
        }
        if (kind == "file" || kind == "font" || kind == "sysfont" || kind == "sound" || kind == "data") {
            if (w.size() < 2 || !expand(optional(2), items)) return fail(error, "bad " + kind + " line");
            for (const auto& item : items) push(kind, fill(w[1], item), "", w[1], item, "", {}, lineNo);
            return true;
        }
        return fail(error, "unknown kind " + kind);
    }

    static bool fail(std::string& error, const std::string& what) {
        error = what;
        return false;
    }

    void push(const std::string& kind, const std::string& name, const std::string& sheet,
              const std::string& pattern, const std::string& arg, const std::string& sheetArg,
              const std::vector<std::string>& conversions, int line) {
        m_entries.push_back({kind, name, sheet, pattern, arg, sheetArg, conversions, line});
    }

    std::vector<Entry> m_entries;
    std::map<std::string, std::vector<std::string>> m_sheetItems;
};
