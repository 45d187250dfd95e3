// The installed package folder beside an executable's folder, as the runner looks it up.
#include "engine/app/InstallLayout.h"

#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(InstallLayout, FindsTheShareFolderBesideTheProgramsFolderOnlyWhenItIsAFolder)
{
    ScopedTempDir prefix("kelvane-install-layout");
    std::filesystem::create_directories(prefix.file("bin"));
    std::filesystem::create_directories(prefix.file("share/kelvane/package"));
    // A file where the server's folder would be is no folder to read.
    ASSERT_TRUE(prefix.write("share/kelvane/server", "not a folder"));
    const std::string package = prefix.file("share/kelvane/package");

    struct Case {
        std::string binDir;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {prefix.file("bin"), "package", package},
        // The base path the engine reports ends with a separator.
        {prefix.file("bin") + "/", "package", package},
        {prefix.file("bin/../bin"), "package", package},
        {prefix.file("bin"), "server", ""},
        {prefix.file("bin"), "missing", ""},
        // A program outside the prefix (a build tree, a JVM) has nothing installed beside it.
        {prefix.file("build/bin"), "package", ""},
        {"", "package", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ke::InstallLayout::shareDir(c.binDir, c.name), c.expected)
            << "binDir=\"" << c.binDir << "\" name=" << c.name;
}

} // namespace
