// The file loader: resolution over the package and search paths, reads, the hook, folder helpers.
#include "engine/io/FileUtils.h"

#include "support/LogCapture.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using ke::FileUtils;

// Checks the file loader against real files in two temporary folders, one standing for the package
// and one for the writable folder. The loader is a single shared instance, so it is destroyed and
// set up again around each test, which drops search paths and hooks. Some files share a name but
// differ in content, so the text that is read tells which folder answered. Tests outside the
// fixture cover the default writable folder, a relative one and the check for contained names, and
// those that change the environment or the working folder put the old value back afterwards.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from a new instance, so settings made before this test cannot leak into it.
        FileUtils::destroyInstance();
        files = FileUtils::getInstance();
        files->setPackagePath(package.path());
        files->setWritablePath(writable.path());
        // An ASSERT that fails in SetUp keeps the test body from running on a half-filled folder.
        ASSERT_TRUE(package.write("data/game.plist", "package game"));
        ASSERT_TRUE(package.write("only_package.png", "package png"));
        ASSERT_TRUE(package.write("hd/only_package.png", "package hd png"));
        ASSERT_TRUE(package.write("empty.txt", ""));
        ASSERT_TRUE(writable.write("tmpDir/data/game.plist", "downloaded game"));
        ASSERT_TRUE(writable.write("tmpDir/pic.kpz", "downloaded kpz"));
    }
    // Runs before the fixture's members are destroyed, so the instance goes while both folders
    // still exist.
    void TearDown() override { FileUtils::destroyInstance(); }

    ScopedTempDir package{"kelvane-package"};
    ScopedTempDir writable{"kelvane-writable"};
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, ResolutionTriesSearchPathsInOrderAndTellsPackageFilesApart)
{
    const std::string tmpDir = writable.path() + "/tmpDir/";
    struct Case {
        std::vector<std::string> searchPaths;
        std::string name;
        std::string expected; // "<w>" stands for the writable folder
        bool packageFile;
    };
    const Case cases[] = {
        {{""}, "data/game.plist", "data/game.plist", true},
        {{"", tmpDir}, "data/game.plist", "data/game.plist", true},
        {{tmpDir, ""}, "data/game.plist", "<w>/tmpDir/data/game.plist", false},
        {{tmpDir, ""}, "only_package.png", "only_package.png", true},
        {{"hd", ""}, "only_package.png", "hd/only_package.png", true},
        {{tmpDir}, "pic.kpz", "<w>/tmpDir/pic.kpz", false},
        {{""}, "missing.png", "missing.png", true},
        {{""}, "<w>/tmpDir/pic.kpz", "<w>/tmpDir/pic.kpz", false},
        {{""}, "", "", true},
    };
    // The writable path is known only at run time, so the table holds a marker and this puts the
    // real path in its place. The string is taken by value because it is changed here.
    auto expand = [&](std::string s) {
        size_t at = s.find("<w>");
        return at == std::string::npos ? s : s.replace(at, 3, writable.path());
    };
    for (const Case& c : cases) {
        // Replaces the whole list, so no case sees the paths of the one before.
        files->setSearchPaths(c.searchPaths);
        // The first search path that has the file wins: with "hd" and "" the picture is found as
        // hd/only_package.png, while with tmpDir and "" it is not in tmpDir and comes from the
        // package. A name found nowhere comes back unchanged.
        std::string got = files->fullPathForFilename(expand(c.name));
        std::string paths;
        for (const std::string& p : c.searchPaths) {
            // The brackets make an empty search path visible in the message, as "[]".
            paths += "[" + p + "]";
        }
        EXPECT_EQ(got, expand(c.expected)) << "name " << c.name << " search paths " << paths;
        // The relative results count as package files, including missing and empty names; the
        // absolute ones in the writable folder do not.
        EXPECT_EQ(FileUtils::isPackagePath(got), c.packageFile) << got;
    }
}

TEST_F(FileUtilsTest, AddSearchPathInsertsAtTheFrontWithoutDuplicates)
{
    // The list starts with one empty entry, which stands for the package root.
    EXPECT_EQ(files->getSearchPaths(), std::vector<std::string>{""});
    const std::string tmpDir = writable.path() + "/tmpDir";
    files->addSearchPath(tmpDir, true);
    files->addSearchPath("hd", false);
    // Both paths were given without a closing slash and are stored with one, which is why "hd/" is
    // later recognised as the same entry as "hd".
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{tmpDir + "/", "", "hd/"}));
    // Adding again at the front moves it there; again at the back changes nothing.
    files->addSearchPath("hd/", true);
    files->addSearchPath(tmpDir + "/", false);
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"hd/", tmpDir + "/", ""}));
    // The folder hd has no such file, so the next entry answers, and it comes before the package
    // root.
    EXPECT_EQ(files->fullPathForFilename("data/game.plist"), tmpDir + "/data/game.plist");
}

TEST_F(FileUtilsTest, ReadsGiveCallerOwnedBuffersOfTheWholeFile)
{
    files->addSearchPath(writable.path() + "/tmpDir/", true);
    size_t size = 99;
    unsigned char* data = files->getFileData("pic.kpz", "rb", &size);
    ASSERT_NE(data, nullptr);
    // The string is built with the reported size, so the check covers the length too and needs no
    // closing NUL.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "downloaded kpz");
    // The buffer belongs to the caller and is given back with free, not delete[].
    std::free(data);

    data = files->getFileData("only_package.png", "r", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "package png");
    std::free(data);

    EXPECT_EQ(files->getStringFromFile("data/game.plist"), "downloaded game");
    std::vector<unsigned char> bytes = files->readAll("only_package.png");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "package png");
    // The text "package png" is 11 bytes long.
    EXPECT_EQ(files->getFileSize("only_package.png"), 11);
    EXPECT_TRUE(files->isFileExist("data/game.plist"));
    // A folder is not a file, although the name exists.
    EXPECT_FALSE(files->isFileExist("data"));
    EXPECT_TRUE(files->isDirectoryExist("data"));
}

TEST_F(FileUtilsTest, NothingToReadGivesNullWithALogLine)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* logged; // nullptr: no line expected
    };
    const Case cases[] = {
        {"missing.png", "rb", "missing.png"},
        {"empty.txt", "rb", "empty.txt"},
        {"data", "rb", "data"}, // a folder
        {"", "rb", nullptr},
        {"only_package.png", "", nullptr},
        {"only_package.png", nullptr, nullptr},
        {"only_package.png", "w+", "not a read mode"},
        {"only_package.png", "r+", "not a read mode"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Starts at a value other than 0, so the check below proves that a failed read resets it.
        size_t size = 5;
        unsigned char* data = files->getFileData(c.name, c.mode, &size);
        EXPECT_EQ(data, nullptr) << c.name << " / " << (c.mode ? c.mode : "(null)");
        // Freeing null does nothing; the call matters only if a buffer came back against
        // expectation.
        std::free(data);
        EXPECT_EQ(size, 0u) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.name << "\n" << log.all();
        }
    }
    // Refusing a writing mode must leave the file as it was.
    EXPECT_EQ(package.read("only_package.png"), "package png");
}

TEST_F(FileUtilsTest, HookIsAskedFirstAndMayDecline)
{
    std::vector<std::string> asked;
    // Returning bytes replaces the read, and returning nullopt leaves it to the loader. The hook
    // keeps a reference to the list of names, so that list must live as long as the hook is set.
    files->setFileDataHook([&](const std::string& name, const char* mode) -> std::optional<std::vector<unsigned char>> {
        asked.push_back(name + "|" + mode);
        if (name == "only_package.png") {
            std::string packed = "from the pack";
            return std::vector<unsigned char>(packed.begin(), packed.end());
        }
        if (name == "unmask.kpz") {
            // A hook finds and reads the file itself, with the loader's raw read.
            std::string full = files->fullPathForFilename("pic.kpz");
            // The raw read does not go through the hook again: pic.kpz is missing from the names
            // asked below.
            std::optional<std::vector<unsigned char>> raw = files->readFile(full);
            if (raw) {
                std::reverse(raw->begin(), raw->end());
            }
            return raw;
        }
        return std::nullopt;
    });
    files->addSearchPath(writable.path() + "/tmpDir/", true);

    EXPECT_EQ(files->getStringFromFile("only_package.png"), "from the pack");
    EXPECT_EQ(files->getStringFromFile("data/game.plist"), "downloaded game");
    // No file has this name, so the hook must be asked before the loader looks for one. The result
    // is "downloaded kpz" read backwards.
    EXPECT_EQ(files->getStringFromFile("unmask.kpz"), "zpk dedaolnwod");
    size_t size = 0;
    unsigned char* data = files->getFileData("only_package.png", "r", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "from the pack");
    std::free(data);
    // The hook gets the name as the caller wrote it, not the resolved path. Reading into a string
    // asks with mode "rb", while getFileData passes its own mode on.
    EXPECT_EQ(asked, (std::vector<std::string>{"only_package.png|rb", "data/game.plist|rb", "unmask.kpz|rb",
                                               "only_package.png|r"}));

    // With the hook gone, the same name gives the content of the real file again.
    files->setFileDataHook(nullptr);
    EXPECT_EQ(files->getStringFromFile("only_package.png"), "package png");
}

TEST_F(FileUtilsTest, FolderHelpersListCreateAndRemove)
{
    std::string root = writable.path() + "/tmpDir/test";
    // The folders test, a and b are made in one call, and the closing slash does no harm.
    ASSERT_TRUE(FileUtils::createDirectory(root + "/a/b/", 0777));
    EXPECT_TRUE(FileUtils::createDirectory(root + "/a")); // already there
    ASSERT_TRUE(writable.write("tmpDir/test/one.kpz", "1"));
    ASSERT_TRUE(writable.write("tmpDir/test/a/b/two.kpz", "2"));

    std::optional<std::vector<std::string>> names = FileUtils::listDirectory(root);
    ASSERT_TRUE(names.has_value());
    // A folder listing comes in no fixed order, so it is sorted before comparing.
    std::sort(names->begin(), names->end());
    // The listing includes the two dot entries and does not go down into folders: two.kpz in a/b
    // is absent.
    EXPECT_EQ(*names, (std::vector<std::string>{".", "..", "a", "one.kpz"}));
    // A missing folder gives no list at all, which a caller can tell apart from an empty one.
    EXPECT_FALSE(FileUtils::listDirectory(root + "/missing").has_value());

    // A file in the way is not a folder.
    EXPECT_FALSE(FileUtils::createDirectory(root + "/one.kpz/c"));

    // Removing a tree takes links away without following them.
    std::filesystem::create_directory_symlink(package.path(), root + "/a/link");
    ASSERT_TRUE(FileUtils::removePath(root));
    EXPECT_FALSE(std::filesystem::exists(root));
    // The link inside the tree pointed at the package folder, so this file would be gone if the
    // removal had followed it.
    EXPECT_EQ(package.read("only_package.png"), "package png");
    EXPECT_TRUE(FileUtils::removePath(root)); // nothing left to remove
}

TEST(FileUtilsDefaultsTest, WritableFolderFollowsXdgDataHomeAndIsCreated)
{
    ScopedTempDir home;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied because setting a variable may invalidate what getenv returned. Afterwards the old
    // pointers are only tested for null.
    std::string savedXdg = oldXdg ? oldXdg : "";
    std::string savedHome = oldHome ? oldHome : "";

    struct Case {
        const char* xdg; // nullptr: unset
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, home.path() + "/.local/share/kelvane/"},
        {"", home.path() + "/.local/share/kelvane/"},
        {"relative/ignored", home.path() + "/.local/share/kelvane/"},
        {"<home>/xdg", home.path() + "/xdg/kelvane/"},
    };
    ::setenv("HOME", home.path().c_str(), 1);
    // An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME; an absolute
    // one is used directly.
    for (const Case& c : cases) {
        if (c.xdg == nullptr) {
            ::unsetenv("XDG_DATA_HOME");
        } else {
            std::string v = c.xdg;
            if (v.rfind("<home>", 0) == 0) {
                // The marker is 6 characters long, so "<home>/xdg" becomes the temporary folder
                // followed by "/xdg".
                v = home.path() + v.substr(6);
            }
            ::setenv("XDG_DATA_HOME", v.c_str(), 1);
        }
        // The new instance has to work out its default folder again from the variables just set.
        FileUtils::destroyInstance();
        std::string got = FileUtils::getInstance()->getWritablePath();
        EXPECT_EQ(got, c.expected) << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
        EXPECT_TRUE(std::filesystem::is_directory(got)) << got;
    }
    FileUtils::destroyInstance();
    // An unset variable and an empty one are different states, so the old pointer decides which of
    // the two is restored.
    if (oldXdg) {
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    if (oldHome) {
        ::setenv("HOME", savedHome.c_str(), 1);
    }
}

} // namespace

// A relative writable folder is made absolute against the working folder, so a downloaded pack in
// it resolves as a writable file and not as a path inside the package.
TEST(FileUtilsRelativeTest, RelativeWritableFolderIsMadeAbsolute)
{
    ScopedTempDir work;
    // The working folder belongs to the whole process, so it is remembered here and put back
    // below.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    FileUtils::destroyInstance();
    FileUtils* files = FileUtils::getInstance();
    // The path has a "." part and no closing slash; it should come back absolute, without the dot
    // and with the slash.
    files->setWritablePath("saves/./d");
    const std::string writable = files->getWritablePath();
    ASSERT_TRUE(work.write("saves/d/tmpDir/png_120_140/a.kpz", "pack"));
    files->setSearchPaths({writable + "tmpDir/", ""});
    const std::string got = files->fullPathForFilename("png_120_140/a.kpz");
    // Goes back before the checks, which compare stored strings and no longer need the temporary
    // working folder.
    std::filesystem::current_path(before);
    FileUtils::destroyInstance();

    const std::string expected =
        (std::filesystem::path(work.path()) / "saves/d/").lexically_normal().string();
    EXPECT_EQ(writable, expected);
    EXPECT_EQ(got, writable + "tmpDir/png_120_140/a.kpz");
    EXPECT_FALSE(FileUtils::isPackagePath(got)) << got;
}

namespace {

TEST(FileUtilsContainedNameTest, OnlyRelativeNamesThatStayInTheirFolderAreContained)
{
    // Two dots count only as a whole path part, so "a..b.png" and "..png" pass. "a/.." is refused
    // although it does not climb above the folder, and backslashes are treated as separators too.
    const std::pair<const char*, bool> cases[] = {
        {"sheet.png", true},        {"fonts/page_0.png", true}, {"a..b.png", true},   {"..png", true},
        {"", false},                {"/etc/passwd", false},     {"../x.png", false},   {"a/../../x.png", false},
        {"a/..", false},            {"..", false},              {"a\\..\\x.png", false},
    };
    for (const auto& [name, contained] : cases) {
        EXPECT_EQ(ke::FileUtils::isContainedName(name), contained) << "\"" << name << "\"";
    }
    // The length is given because a plain C string would end at the NUL and test just "a".
    EXPECT_FALSE(ke::FileUtils::isContainedName(std::string("a\0b", 3)));
}

} // namespace
