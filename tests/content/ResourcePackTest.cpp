// The resource pack: RES_INFO indexes RES_DATA exactly, and what it serves is not shadowed by a
// stale loose copy in the package.
#include "ContentFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

// Checks the generated package from two sides: the index as plain arithmetic over offsets and
// lengths, and the contents by looking names up and reading them. Both tests stop at once when the
// index did not load, since there would be no ranges or names to judge.
TEST(ResourcePackTest, IndexCoversTheDataFileBackToBackWithoutOverlaps) {
    const PackageReader& pkg = generatedPackage();
    ASSERT_TRUE(pkg.indexLoaded()) << pkg.indexError();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const auto& [name, range] : pkg.index()) ranges.push_back(range);
    // In offset order one running end position finds both faults: (0,10) and (10,5) end at 15,
    // which must be the data size, while a second offset of 12 is a gap and 8 an overlap.
    std::sort(ranges.begin(), ranges.end());
    std::size_t expected = 0;
    for (const auto& [offset, length] : ranges) {
        EXPECT_EQ(offset, expected) << "gap or overlap before offset " << offset;
        expected = offset + length;
    }
    EXPECT_EQ(expected, pkg.dataSize());
}

TEST(ResourcePackTest, PacksTheSheetsTablesAndFontsAndNothingIsAlsoLoose) {
    const PackageReader& pkg = generatedPackage();
    ASSERT_TRUE(pkg.indexLoaded()) << pkg.indexError();
    std::vector<std::string> problems;
    // Problems are collected instead of asserted, so one run reports all bad names.
    auto expectPacked = [&](const std::string& name) {
        if (!pkg.inPack(name)) problems.push_back(name + ": not in the pack");
    };
    for (const auto& e : resourceManifest().ofKind("sheet")) expectPacked(e.name);
    for (const auto& e : resourceManifest().ofKind("font")) expectPacked(e.name);
    for (const char* t : {"data/Localizable_cn.plist", "data/Localizable_ja.plist", "data/Localizable_en.plist",
                          "data/mission.plist", "zsgame/hudie.ExportJson"})
        expectPacked(t);
    for (const auto& [name, range] : pkg.index()) {
        if (pkg.looseFile(name)) problems.push_back(name + ": also lies loose in the package");
        const auto bytes = pkg.read(name);
        // The size is tested first because size() - 6 would wrap around for a shorter name.
        const bool plist = name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0;
        if (!bytes || (plist && !PackageReader::parsePlist(*bytes))) problems.push_back(name + ": unreadable from the pack");
    }
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << all;
}
