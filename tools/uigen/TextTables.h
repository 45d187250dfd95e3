// The game's texts in Chinese, Japanese and English: read from texts.tsv, written as the three
// localization tables, and the set of characters every bitmap font must hold.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class TextTables final {
public:
    /** Language codes of the table columns, in file order. */
    static const std::vector<std::string>& languages();

    bool load(const std::string& tsvPath, std::string& error);
    /** Text of `key` in language `lang` ("" when missing). */
    std::string text(const std::string& lang, const std::string& key) const;
    const std::vector<std::string>& keys() const { return m_keys; }
    /** "data/Localizable_<lang>.plist" content. */
    std::string plist(const std::string& lang) const;
    /** Every code point of every text, plus printable ASCII and the few symbols the screens add. */
    std::set<char32_t> charset() const;
    /** printf conversions of a text, in order ("%d", "%s", ...; "%%" is not one). */
    static std::vector<std::string> conversions(const std::string& text);
    /** Checks that every key takes the same conversions in all languages; lists the offenders. */
    std::vector<std::string> conversionMismatches() const;

    static std::vector<char32_t> decodeUtf8(const std::string& text);

private:
    std::vector<std::string> m_keys;
    std::map<std::string, std::map<std::string, std::string>> m_texts; // lang -> key -> text
};
