// The three localization tables: every text key of the manifest is in all of them, and a format
// string takes the same conversions, in the same order, in every language.
#include "ContentFixture.h"

#include <gtest/gtest.h>

namespace {
/** printf conversions of a text in order ("%02d" counts as "%d"; "%%" is no conversion). */
std::vector<std::string> conversionsOf(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            i = j;
            continue;
        }
        while (j < text.size() && std::string("-+ #0123456789.lhzjt").find(text[j]) != std::string::npos) ++j;
        if (j < text.size()) out.push_back(std::string("%") + text[j]);
        i = j;
    }
    return out;
}

std::string list(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += s + " ";
    return out.empty() ? "(none)" : out;
}

const char* kLanguages[] = {"cn", "ja", "en"};
} // namespace

TEST(TextTablesTest, ConversionReaderCountsArgumentsNotPercentSigns) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Downloading %d%%", {"%d"}},
        {"%02d:%02d", {"%d", "%d"}},
        {"%s x %d", {"%s", "%d"}},
        {"100%% sure", {}},
        {"Lv %ld", {"%d"}},
    };
    for (const auto& c : cases) EXPECT_EQ(conversionsOf(c.text), c.expected) << "text: " << c.text;
}

TEST(TextTablesTest, EveryManifestKeyHasATextInAllThreeTables) {
    std::map<std::string, PlistNode> tables;
    for (const char* lang : kLanguages) {
        const auto t = generatedPackage().plist(std::string("data/Localizable_") + lang + ".plist");
        ASSERT_TRUE(t && t->type == PlistNode::Type::Dict) << "table " << lang << " missing";
        tables[lang] = *t;
    }
    std::vector<std::string> problems;
    for (const auto& e : resourceManifest().ofKind("text"))
        for (const char* lang : kLanguages) {
            const PlistNode* v = tables[lang].get(e.name);
            if (!v || v->type != PlistNode::Type::String || v->text.empty())
                problems.push_back(std::string(lang) + ": " + e.name + " missing or empty");
        }
    // No table may carry a key the others lack: a missing text would fall back to English silently.
    for (const char* lang : kLanguages)
        for (const auto& [key, value] : tables[lang].dict)
            for (const char* other : kLanguages)
                if (!tables[other].get(key)) problems.push_back(std::string(other) + ": lacks " + key + " of " + lang);
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << all;
}

TEST(TextTablesTest, FormatStringsTakeTheManifestsConversionsInEveryLanguage) {
    std::vector<std::string> problems;
    for (const char* lang : kLanguages) {
        const auto table = generatedPackage().plist(std::string("data/Localizable_") + lang + ".plist");
        ASSERT_TRUE(table) << "table " << lang << " missing";
        for (const auto& e : resourceManifest().ofKind("text")) {
            const PlistNode* v = table->get(e.name);
            if (!v) continue; // reported by the test above
            const auto got = conversionsOf(v->text);
            if (got != e.conversions)
                problems.push_back(std::string(lang) + ": " + e.name + " takes " + list(got) + "instead of " +
                                   list(e.conversions) + "in \"" + v->text + "\"");
        }
    }
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << all;
}
