// The resource pack and the changed file loader: pack first, masked pictures, damaged indexes,
// the copy of the data file.
#include "platform/PackFileLoader.h"
#include "platform/ResPackMgr.h"

#include "platform/MaskedPictureFormat.h"

#include "support/ScopedTempDir.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <openssl/evp.h>

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Encodes raw as RES_INFO is stored. With lineBreaks the text is cut into lines of 76 characters,
// the last one possibly shorter, and each line ends in a newline, so the index decoder also gets
// input with whitespace in it.
std::string base64(const std::string& raw, bool lineBreaks)
{
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
    // terminating NUL, hence the extra byte: 5 raw bytes need 4 * ((5 + 2) / 3) + 1 = 9.
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    // The returned length does not count the NUL, so this resize cuts it off. Left in, it would
    // become part of RES_INFO.
    out.resize(static_cast<std::size_t>(n));
    if (lineBreaks) {
        std::string broken;
        for (std::size_t i = 0; i < out.size(); i += 76) {
            broken += out.substr(i, 76) + "\n";
        }
        return broken;
    }
    return out;
}

// A small PNG-like picture: the real signature, then bytes that stand for the rest of the file.
std::string pngBytes(const std::string& body)
{
    return std::string(kpz::kPngSignature.begin(), kpz::kPngSignature.end()) + body;
}

// The same picture masked as the content tools mask it.
std::string maskedBytes(const std::string& body, bool xorMask)
{
    // The marker stands where pngBytes puts the signature, so unmasking the result must give
    // pngBytes(body). The XOR runs over the marker as well as the body, which means the marker can
    // only be recognised after the XOR has been undone.
    std::string m = std::string(kpz::kMarker.begin(), kpz::kMarker.end()) + body;
    if (xorMask) {
        for (char& c : m) {
            c = static_cast<char>(static_cast<unsigned char>(c) ^ kpz::kXorMask);
        }
    }
    return m;
}

std::string plistXml(const std::map<std::string, std::string>& dict) { return ke::PlistWriter::toXml(dict); }

// Gives each test its own package and writable folder and a newly installed loader. Tests must
// write their RES_DATA and RES_INFO before the first sharedMgr() or load() call, because the
// shared manager keeps the index state it found until purge().
class ResPackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FileUtils and the shared ResPackMgr are process-wide, so both are dropped before use.
        // Otherwise search paths or an index from an earlier test would carry over into this one.
        // The paths are set before the loader goes in.
        ke::FileUtils::destroyInstance();
        ke::FileUtils* files = ke::FileUtils::getInstance();
        files->setPackagePath(m_package.path());
        files->setWritablePath(m_writable.path());
        ResPackMgr::purge();
        PackFileLoader::install();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the loader is taken out while the FileUtils instance still
        // exists, and that instance is destroyed last.
        PackFileLoader::uninstall();
        ResPackMgr::purge();
        ke::FileUtils::destroyInstance();
    }

    // Writes RES_DATA and a RES_INFO indexing it, both into the package.
    void writePack(const std::string& data, const std::map<std::string, std::string>& index, bool lineBreaks = false)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The test then goes on and
        // fails at its own checks.
        ASSERT_TRUE(m_package.write("RES_DATA", data));
        ASSERT_TRUE(m_package.write("RES_INFO", base64(plistXml(index), lineBreaks)));
    }

    // Reads through FileUtils, and so through the installed loader with its pack lookup and
    // unmasking. Calling getFileDataByFileName directly tests the pack alone. A failed read
    // becomes nullopt, which keeps it apart from an empty file.
    std::optional<std::string> load(const std::string& name)
    {
        std::vector<unsigned char> out;
        if (!ke::FileUtils::getInstance()->readAll(name, out)) {
            return std::nullopt;
        }
        return textOf(out);
    }

    // Both folders are members of the test object, so they outlive TearDown and are still there
    // while the loader and FileUtils are shut down.
    ScopedTempDir m_package{"kelvane-pkg"};
    ScopedTempDir m_writable{"kelvane-wr"};
};

// RES_DATA of the fixture: 200 bytes of filler with known pieces at known offsets.
struct Fixture {
    std::string data;
    std::map<std::string, std::string> index;
};

// Builds data and index together so that offsets follow from the real sizes. Index values have the
// form offset+length in decimal: "120+4" names the 4 bytes from offset 120, which are WXYZ.
Fixture makeFixture()
{
    Fixture f;
    f.data.assign(200, '.');
    f.data.replace(120, 4, "WXYZ");
    const std::string sheet = plistXml({{"frame", "{{0,0},{8,8}}"}});
    const std::string kpzRaw = maskedBytes("packed-picture", false);
    f.data += sheet;
    f.data += kpzRaw;
    // Must equal the length of the filler assigned above, since the property list is appended
    // right behind it. The masked picture follows at 200 + sheet.size().
    const std::size_t sheetAt = 200;
    const std::size_t kpzAt = sheetAt + sheet.size();
    // The later entries probe the limits. tail.bin starts 3 bytes before the end but claims 10,
    // past.bin starts 5 bytes behind the end, and the offset of too-long.bin has 22 digits, more
    // than a 64-bit integer can hold.
    f.index = {
        {"four.bin", "120+4"},
        {"shared.txt", "120+2"},
        {"sheets/ui.plist", std::to_string(sheetAt) + "+" + std::to_string(sheet.size())},
        {"zhaocha/packed.kpz", std::to_string(kpzAt) + "+" + std::to_string(kpzRaw.size())},
        {"tail.bin", std::to_string(f.data.size() - 3) + "+10"},
        {"past.bin", std::to_string(f.data.size() + 5) + "+4"},
        {"huge.bin", "0+999999999999999"},
        {"letters.bin", "12a+4"},
        {"one-number.bin", "120"},
        {"three.bin", "1+2+3"},
        {"negative.bin", "-5+3"},
        {"too-long.bin", "1234567890123456789012+1"},
    };
    return f;
}

TEST_F(ResPackTest, LookupsByIndexEntry)
{
    const Fixture f = makeFixture();
    writePack(f.data, f.index);
    ResPackMgr* mgr = ResPackMgr::sharedMgr();
    ASSERT_TRUE(mgr->hasIndex());
    // The package copy of RES_DATA is not read in place: the manager's path points at the copy in
    // the writable folder.
    EXPECT_EQ(mgr->getPath(), m_writable.file("RES_DATA"));

    const std::string wholeData = f.data;
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    // An offset inside the data with too great a length is cut to what is there, while an offset
    // past the end gives nothing. Entries must split into exactly two numbers: "120" yields one
    // piece and "1+2+3" three. "-5+3" does yield two, but the negative offset is refused.
    const Case cases[] = {
        {"four.bin", std::string("WXYZ")},
        {"tail.bin", wholeData.substr(wholeData.size() - 3)}, // fewer bytes than claimed: the bytes read
        {"huge.bin", wholeData},                              // never allocates past the data
        {"past.bin", std::nullopt},
        {"letters.bin", std::nullopt},
        {"one-number.bin", std::nullopt},
        {"three.bin", std::nullopt},
        {"negative.bin", std::nullopt},
        {"too-long.bin", std::nullopt},
        {"not-in-index.bin", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Bytes> got = mgr->getFileDataByFileName(c.name);
        // Must stop the test on a mismatch, because the comparison below dereferences c.expected
        // whenever got holds a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(textOf(*got), *c.expected) << c.name;
        }
    }
}

TEST_F(ResPackTest, LoaderServesPackFirstAndUnmasksOnlyFileSystemPictures)
{
    const Fixture f = makeFixture();
    writePack(f.data, f.index);
    // Same name in the pack and in a search path: the pack wins.
    ASSERT_TRUE(m_package.write("shared.txt", "from the search path"));
    // Masked pictures: XOR-masked in the writable folder, only marked in the package.
    ASSERT_TRUE(m_writable.write("tmpDir/pic.kpz", maskedBytes("picture-body", true)));
    ASSERT_TRUE(m_package.write("zhaocha/pic.kpz", maskedBytes("picture-body", false)));
    // A package picture that someone XOR-masked anyway stays masked (the package is not unmasked).
    ASSERT_TRUE(m_package.write("zhaocha/xored.kpz", maskedBytes("picture-body", true)));
    // Exactly the 8 marker bytes: never taken for a masked picture.
    ASSERT_TRUE(m_package.write("eight.kpz", maskedBytes("", false)));
    // The marker in a file that is not named kpz is replaced too (the name only decides the XOR).
    ASSERT_TRUE(m_package.write("marked.png", maskedBytes("x", false)));
    // A file-system file not named kpz is not XORed.
    ASSERT_TRUE(m_writable.write("tmpDir/plain.txt", "plain"));
    // Makes relative names such as tmpDir/pic.kpz resolve in the writable folder too.
    ke::FileUtils::getInstance()->addSearchPath(m_writable.path(), true);

    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    // shared.txt tells the two sources apart: its entry "120+2" gives WX from the pack, whereas
    // the search path would give the longer text.
    const Case cases[] = {
        {"shared.txt", std::string("WX")},
        {"four.bin", std::string("WXYZ")},
        {"tmpDir/pic.kpz", pngBytes("picture-body")},
        {"zhaocha/pic.kpz", pngBytes("picture-body")},
        {"zhaocha/xored.kpz", maskedBytes("picture-body", true)},
        {"eight.kpz", maskedBytes("", false)},
        {"marked.png", pngBytes("x")},
        {"tmpDir/plain.txt", std::string("plain")},
        // Served from the pack: returned raw, marker and all.
        {"zhaocha/packed.kpz", maskedBytes("packed-picture", false)},
        {"missing.png", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> got = load(c.name);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.name;
        }
    }
    // An absolute path of the file system is unmasked the same way.
    EXPECT_EQ(load(m_writable.file("tmpDir/pic.kpz")), pngBytes("picture-body"));
}

TEST_F(ResPackTest, PropertyListsInThePackAreParsedFromMemory)
{
    const Fixture f = makeFixture();
    writePack(f.data, f.index, /*lineBreaks=*/true);
    // sheets/ui.plist exists only as a range of RES_DATA, so a parsed dictionary shows that the
    // reader got its bytes through the loader. The line breaks in RES_INFO must not stop the index
    // from being decoded.
    const std::optional<ke::ValueMap> dict = ke::PlistReader::dictionaryFromFile("sheets/ui.plist");
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(dict->at("frame").asString(), "{{0,0},{8,8}}");
}

TEST_F(ResPackTest, UnreadableIndexesGiveNoIndexAndEverythingComesFromTheSearchPaths)
{
    // A valid index entry for a.txt. If a damaged index were accepted after all, the lookup would
    // return "P", the first byte of RES_DATA, and not the text of the package file.
    const std::string xml = plistXml({{"a.txt", "0+1"}});
    struct Case {
        const char* what;
        std::optional<std::string> info; // nothing: no RES_INFO at all
    };
    // The cases fail at different stages: reading the file, decoding the Base64, parsing the
    // property list, and requiring a dictionary at its root. The cut text has 21 characters, five
    // full groups of 4 and one left over.
    const Case cases[] = {
        {"no RES_INFO", std::nullopt},
        {"not Base64", std::string("this is * not Base64 !!")},
        {"Base64 cut short", base64(xml, false).substr(0, 21)},
        {"Base64 of text that is no property list", base64("<html>hello</html>", false)},
        {"Base64 of a property list with an array root",
         base64("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>", false)},
        {"empty RES_INFO", std::string()},
    };
    for (const Case& c : cases) {
        // All cases share one pair of folders. The purge makes the next sharedMgr() read RES_INFO
        // afresh, and the unlink removes the one left by the previous case, which the first case
        // relies on being absent.
        ResPackMgr::purge();
        ::unlink(m_package.file("RES_INFO").c_str());
        ASSERT_TRUE(m_package.write("RES_DATA", "P"));
        if (c.info) {
            ASSERT_TRUE(m_package.write("RES_INFO", *c.info)) << c.what;
        }
        ASSERT_TRUE(m_package.write("a.txt", "from the package"));
        EXPECT_FALSE(ResPackMgr::sharedMgr()->hasIndex()) << c.what;
        EXPECT_FALSE(ResPackMgr::sharedMgr()->getFileDataByFileName("a.txt").has_value()) << c.what;
        EXPECT_EQ(load("a.txt"), std::string("from the package")) << c.what;
    }
}

TEST_F(ResPackTest, NoPackageDataMeansNoCopyAndALoggedFailedLookup)
{
    // An index whose data file is missing: the lookup fails and the loader goes on.
    ASSERT_TRUE(m_package.write("RES_INFO", base64(plistXml({{"a.txt", "0+1"}}), false)));
    ASSERT_TRUE(m_package.write("a.txt", "from the package"));
    // The index loads on its own, without RES_DATA. Only the lookup needs the data, and its
    // failure sends the loader on to the search path.
    EXPECT_TRUE(ResPackMgr::sharedMgr()->hasIndex());
    struct stat st{};
    EXPECT_NE(::stat(m_writable.file("RES_DATA").c_str(), &st), 0);
    EXPECT_FALSE(ResPackMgr::sharedMgr()->getFileDataByFileName("a.txt").has_value());
    EXPECT_EQ(load("a.txt"), std::string("from the package"));
}

// Tells a replaced file from one left alone: a new file moved over the old path brings another
// inode number. Returns 0 if the path cannot be examined.
ino_t inodeOf(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(ResPackTest, DataCopyFollowsThePackageContent)
{
    const std::string copy = m_writable.file("RES_DATA");
    ASSERT_TRUE(m_package.write("RES_DATA", "version-one"));
    // Works on a temporary manager, so the copying is tested apart from the shared instance and
    // its index.
    ResPackMgr().copyData("RES_DATA");
    EXPECT_EQ(m_writable.read("RES_DATA"), "version-one");
    const ino_t first = inodeOf(copy);

    // Unchanged package: the copy is left alone.
    ResPackMgr().copyData("RES_DATA");
    EXPECT_EQ(inodeOf(copy), first);

    // One change of the package, plus an optional change to the writable folder that runs after
    // the package is written and before copyData.
    struct Step {
        const char* what;
        const char* package;
        void (*before)(const ScopedTempDir& writable);
    };
    // The steps build on each other: each starts from the copy and digest the previous one left.
    // "version-three!" and "version-four!!" both have 14 bytes, so comparing sizes is not enough
    // to notice the change. In the "f0ur" step the size and the stored digest both still match the
    // package, so only the bytes of the copy reveal the damage. The last step needs new package
    // content, or no copy would be due, and its folder is not empty, so a plain remove would fail.
    const Step steps[] = {
        {"other size", "version-three!", nullptr},
        {"same size, other bytes", "version-four!!", nullptr},
        {"interrupted copy: digest missing", "version-four!!",
         [](const ScopedTempDir& w) { ::unlink(w.file("RES_DATA.sha1").c_str()); }},
        {"interrupted copy: copy torn, old digest", "version-four!!",
         [](const ScopedTempDir& w) { ASSERT_TRUE(w.write("RES_DATA", "version-thr")); }},
        {"copy damaged in place: same size, digest kept", "version-four!!",
         [](const ScopedTempDir& w) { ASSERT_TRUE(w.write("RES_DATA", "version-f0ur!!")); }},
        {"a folder where the temporary copy goes", "version-five!!",
         [](const ScopedTempDir& w) { std::filesystem::create_directories(w.file("RES_DATA.part/x")); }},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(m_package.write("RES_DATA", s.package));
        if (s.before != nullptr) {
            s.before(m_writable);
        }
        ResPackMgr().copyData("RES_DATA");
        EXPECT_EQ(m_writable.read("RES_DATA"), s.package) << s.what;
        // The temporary file or folder must be gone once copyData returns, whatever state it
        // started from.
        EXPECT_FALSE(ke::FileUtils::getInstance()->isFileExist(m_writable.file("RES_DATA.part"))) << s.what;
    }
}

TEST_F(ResPackTest, SplittingDropsEmptyPieces)
{
    // Separators at the start, at the end or doubled add no empty strings: "+120++4+" gives the
    // same two pieces as "120+4". Empty text and a lone separator give an empty list.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"120+4", {"120", "4"}}, {"+120++4+", {"120", "4"}}, {"", {}}, {"+", {}}, {"a-b+c", {"a-b", "c"}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ResPackMgr::stringSplit(text, "+"), expected) << "\"" << text << "\"";
    }
    // The second argument is a set of single separator characters, not one string to search for:
    // "+-" splits at either sign, although "+-" itself does not occur in the text.
    EXPECT_EQ(ResPackMgr::stringSplit("a-b+c", "+-"), (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
