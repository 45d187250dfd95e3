// Pack archives as the downloader unpacks them: the folder first, folders before their files,
// nothing outside the folder, and the entry count of the presence tests ("." and ".." counted).
#include "tools/levelkit/PackArchive.h"

#include "tools/ToolFixtures.h"
#include "tools/levelgen/ZipArchiveWriter.h"

#include <gtest/gtest.h>

namespace {

/** Writes an archive whose entries are the given names (a trailing "/" makes a folder). */
std::string makeArchive(const ScratchDir& dir, const std::vector<std::string>& names) {
    // The name is fixed, so a second archive in the same scratch folder would take the place of
    // the first. Entries are written in the order given, which the order tests depend on.
    const std::string path = dir.path("pack.zip");
    ZipArchiveWriter zip(path);
    for (const auto& n : names)
        if (n.back() == '/')
            zip.addFolder(n);
        else
            zip.addFile(n, levelkit::Bytes{'k', 'p', 'z'});
    // A zip file's directory stands at its end, so the archive has to be closed before its path is
    // handed out for loading.
    EXPECT_TRUE(zip.close());
    return path;
}

// Makes file names only; a caller that wants the folder entry adds it and so decides where it
// stands.
std::vector<std::string> files(const std::string& folder, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(folder + "/zc_" + std::to_string(i) + ".kpz");
    return names;
}

} // namespace

TEST(PackArchiveTest, ReadsEntriesInArchiveOrder) {
    ScratchDir dir;
    levelkit::PackArchive a;
    std::string error;
    ASSERT_TRUE(a.load(makeArchive(dir, {"test/", "test/zc_100_0.kpz", "test/zc_100_1.kpz"}), &error)) << error;
    EXPECT_EQ(a.names(), (std::vector<std::string>{"test/", "test/zc_100_0.kpz", "test/zc_100_1.kpz"}));
    ASSERT_NE(a.file("test/zc_100_1.kpz"), nullptr);
    EXPECT_EQ(*a.file("test/zc_100_1.kpz"), (levelkit::Bytes{'k', 'p', 'z'}));
    // A folder entry is listed among the names but has no content to return, so asking for it as a
    // file gives null.
    EXPECT_EQ(a.file("test/"), nullptr);
    // Two files plus "." and ".." make 4; the folder's own entry is not counted.
    EXPECT_EQ(a.listingSize("test"), 4);
}

TEST(PackArchiveTest, ChecksTheStructureThePresenceTestsNeed) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int needed;
        const char* problem;  // nullptr: sound
    };
    // Joins two name lists, keeping their order. The head is taken by value, so the caller's list
    // stays as it was, and calls can be nested to put entries before, between or after the files.
    auto with = [](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The count cases sit right at the limit: 78 files and the two dot entries make exactly 80,
    // while 77 make 79 and fall short. The order and placement cases carry 40 or more files, so
    // the count is met and their fault lies elsewhere.
    const Case cases[] = {
        {"78 files reach 80 with . and ..", with({"png_120_140/"}, files("png_120_140", 78)), 80, nullptr},
        {"77 files do not", with({"png_120_140/"}, files("png_120_140", 77)), 80, "needs 80"},
        {"38 files reach 40", with({"png_qq_1_10/"}, files("png_qq_1_10", 38)), 40, nullptr},
        {"37 files do not", with({"png_qq_1_10/"}, files("png_qq_1_10", 37)), 40, "needs 40"},
        {"folder not first", with(files("png_qq_1_10", 1), with({"png_qq_1_10/"}, files("png_qq_1_10", 40))), 40,
         "must come first"},
        {"sub-folder after its file", with({"p/", "p/s/x.kpz", "p/s/"}, files("p", 40)), 40, "comes before its folder"},
        {"entry outside the folder", with({"p/"}, with(files("p", 40), {"other.kpz"})), 40, "outside the folder"},
        {"no folder entry at all", files("p", 40), 40, "must come first"},
    };
    for (const auto& c : cases) {
        // A new scratch folder for each case, because makeArchive uses the same file name every
        // time.
        ScratchDir dir;
        levelkit::PackArchive a;
        ASSERT_TRUE(a.load(makeArchive(dir, c.names))) << c.what;
        const std::string folder = c.names.front().substr(0, c.names.front().find('/'));
        const auto problems = a.checkStructure(c.names[0].back() == '/' ? folder : "p", c.needed);
        // Gathers all reported problems, so a failing case shows what the check did find.
        std::string shown = c.what;
        for (const auto& p : problems)
            shown += "\n  " + p;
        // A sound archive must report nothing at all. For the others one problem with the expected
        // phrase is enough, and further problems beside it are accepted.
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << shown;
        } else {
            bool found = false;
            for (const auto& p : problems)
                found = found || p.find(c.problem) != std::string::npos;
            EXPECT_TRUE(found) << shown << "\n  expected \"" << c.problem << "\"";
        }
    }
}

// Covers two ways to fail, a file that does not exist and one that is no zip archive. Both must
// come back as false, and the first must name the file in its error.
TEST(PackArchiveTest, ReportsArchivesThatCannotBeRead) {
    ScratchDir dir;
    levelkit::PackArchive a;
    std::string error;
    EXPECT_FALSE(a.load(dir.path("missing.zip"), &error));
    EXPECT_NE(error.find("missing.zip"), std::string::npos);
    writeText(dir.path("garbage.zip"), "this is not a zip archive at all");
    EXPECT_FALSE(a.load(dir.path("garbage.zip"), &error));
}
