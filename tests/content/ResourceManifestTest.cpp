// The manifest parser: expansions of name formats, frames of per-language sheets, malformed lines.
#include "ContentFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <unistd.h>
#include <filesystem>
#include <fstream>

namespace {
// Feeds small manifest texts through a real file into ResourceManifest::load and compares the
// entries it yields with literal expectations. The parser takes a path, so loadText writes, loads
// and deletes a temporary file, and names flattens the entries into one string, which lets a
// single comparison check both content and order. The last test loads the manifest of the source
// tree directly and checks it as data.
bool loadText(const std::string& text, ResourceManifest& m, std::string& error) {
    // The process id keeps test processes running side by side from overwriting each other's file.
    // Calls within one process share the name, so they must not overlap.
    const auto path = std::filesystem::temp_directory_path() / ("kelvane_manifest_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream, which flushes the text to disk before load opens the
        // file.
        std::ofstream out(path);
        out << text;
    }
    const bool ok = m.load(path.string(), error);
    std::filesystem::remove(path);
    return ok;
}

std::string names(const ResourceManifest& m) {
    std::string out;
    for (const auto& e : m.entries()) out += e.kind + ":" + (e.sheet.empty() ? "" : e.sheet + "/") + e.name + " ";
    return out;
}
} // namespace

TEST(ResourceManifestTest, ExpandsFormatsIntoTheNamesTheScreensAskFor) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Ranges include both ends, so @0-2 gives three names. A sheet format and its frame line
    // expand in step, so each frame is paired with the sheet of its own language.
    const Case cases[] = {
        {"file bg/bg.png\n", "file:bg/bg.png "},
        {"file race/sp_type_%d.png @0-2\n", "file:race/sp_type_0.png file:race/sp_type_1.png file:race/sp_type_2.png "},
        {"sheet g.plist\nframe g.plist loading%ld.png @0-1\n", "sheet:g.plist frame:g.plist/loading0.png frame:g.plist/loading1.png "},
        {"sheet s_%s.plist @cn,en\nframe s_%s.plist t.png\n",
         "sheet:s_cn.plist sheet:s_en.plist frame:s_cn.plist/t.png frame:s_en.plist/t.png "},
        {"file w_%s.png @ch,rw # comment\n\n# only a comment\n", "file:w_ch.png file:w_rw.png "},
        {"text win_title%d @0-1\n", "text:win_title0 text:win_title1 "},
    };
    for (const auto& c : cases) {
        ResourceManifest m;
        std::string error;
        ASSERT_TRUE(loadText(c.text, m, error)) << "input: " << c.text << " error: " << error;
        EXPECT_EQ(names(m), c.expected) << "input: " << c.text;
    }
}

TEST(ResourceManifestTest, TextLinesCarryTheirConversions) {
    ResourceManifest m;
    std::string error;
    ASSERT_TRUE(loadText("text formater_score = %d %d %s\ntext plain\n", m, error)) << error;
    // A fatal check, because the next lines index entries 0 and 1.
    ASSERT_EQ(m.entries().size(), 2u);
    EXPECT_EQ(m.entries()[0].conversions, (std::vector<std::string>{"%d", "%d", "%s"}));
    EXPECT_TRUE(m.entries()[1].conversions.empty());
}

TEST(ResourceManifestTest, RejectsMalformedLinesWithTheirLineNumber) {
    const char* cases[] = {
        "file a.png\nframe nosuch.plist f.png\n", // frame of an undeclared sheet
        "picture a.png\n",                        // unknown kind
        "file a_%d.png @5-2\n",                   // empty range
        "text key %d\n",                          // conversions without '='
        "sheet\n",                                // missing name
    };
    for (const char* text : cases) {
        ResourceManifest m;
        std::string error;
        EXPECT_FALSE(loadText(text, m, error)) << "input: " << text;
        EXPECT_NE(error.find(":"), std::string::npos) << "input: " << text << " error: " << error;
    }
}

TEST(ResourceManifestTest, CommittedManifestLoadsAndNamesEveryNameOnce) {
    ResourceManifest m;
    std::string error;
    ASSERT_TRUE(m.load(std::string(KELVANE_SOURCE_DIR) + "/tools/uigen/manifest.txt", error)) << error;
    std::map<std::string, int> seen;
    // The sheet is part of the key because two sheets may hold frames of the same name; only an
    // equal kind, sheet and name count as a duplicate.
    for (const auto& e : m.entries()) ++seen[e.kind + " " + e.sheet + " " + e.name];
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key << " is listed " << count << " times";
    EXPECT_GT(m.ofKind("frame").size(), 300u);
    EXPECT_EQ(m.ofKind("sound").size(), 35u); // 2 musics, 32 preloaded effects, the freeze effect
}
