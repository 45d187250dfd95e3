// Writing content files: unchanged bytes leave a file alone (so rebuilds touch nothing), changed
// bytes replace it whole; the record list is a property list the checker reads back.
#include "tools/levelgen/ContentBuilder.h"

#include "tools/ToolFixtures.h"
#include "tools/levelgen/RecordPlist.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

TEST(ContentBuilderTest, WritesOnlyWhenTheBytesChange) {
    ScratchDir dir;
    const std::string path = dir.path("a/b/file.txt");
    bool written = false;
    ASSERT_TRUE(ContentBuilder::writeIfChanged(path, {'o', 'n', 'e'}, &written));
    EXPECT_TRUE(written);
    // Age the file, then write the same bytes: it must keep its time.
    const auto old = fs::last_write_time(path) - std::chrono::hours(1);
    fs::last_write_time(path, old);
    ASSERT_TRUE(ContentBuilder::writeIfChanged(path, {'o', 'n', 'e'}, &written));
    EXPECT_FALSE(written);
    EXPECT_EQ(fs::last_write_time(path), old);
    ASSERT_TRUE(ContentBuilder::writeIfChanged(path, {'t', 'w', 'o'}, &written));
    EXPECT_TRUE(written);
    EXPECT_EQ(readText(path), "two");
    EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST(ContentBuilderTest, RecordListIsAPropertyListInKeyOrder) {
    RecordPlist plist;
    plist.add(10, 0, {{1, 2, 30, 40}});
    plist.add(2, 1, {{5, 6, 70, 80}, {100, 110, 120, 130}});
    const std::string text = plist.text();
    EXPECT_NE(text.find("<plist version=\"1.0\">"), std::string::npos);
    const auto first = text.find("<key>game_2_1</key>\n\t<string>5,100|6,110|70,120|80,130</string>");
    const auto second = text.find("<key>game_10_0</key>\n\t<string>1|2|30|40</string>");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
}
