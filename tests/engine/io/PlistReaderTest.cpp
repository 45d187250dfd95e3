// Property-list reading and writing: a file from an independent writer, damaged input, exact escaping.
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

#include "support/LogCapture.h"
#include "support/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using ke::PlistReader;
using ke::PlistValue;
using ke::ValueMap;
using ke::ValueVector;

// Reads the file in binary mode so its bytes arrive unchanged. A file that cannot be opened gives
// an empty string rather than an error, so callers have to check for that themselves.
std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(KELVANE_SOURCE_DIR) + "/tests/data/services/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The pair type has a const key because that is the map's own element type, which lets the braced
// list go straight into the ValueMap. Returning a PlistValue lets these calls nest inside each
// other and inside array().
PlistValue dict(std::initializer_list<std::pair<const std::string, PlistValue>> entries)
{
    return PlistValue(ValueMap(entries));
}

PlistValue array(std::initializer_list<PlistValue> elements) { return PlistValue(ValueVector(elements)); }

// What tests/data/services/make_plistlib_fixture.py writes.
PlistValue plistlibFixtureValue()
{
    // These entries have to match the fixture one for one: the test compares each value and then
    // the number of keys. They include values that are easily changed on the way, such as text of
    // spaces only, 2 to the power 40, which needs 64 bits, and a real with no fraction.
    return dict({
        {"name", PlistValue("Kelvane")},
        {"empty", PlistValue("")},
        {"spaces", PlistValue("   ")},
        {"markup", PlistValue("<a href=\"x\">&amp;</a> 'quoted'")},
        {"unicode", PlistValue("\xe4\xb8\xad\xe6\x96\x87 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e caf\xc3\xa9")},
        {"multiline", PlistValue("first line\nsecond line\n")},
        {"zero", PlistValue(0)},
        {"negative", PlistValue(-42)},
        {"big", PlistValue(int64_t{1} << 40)},
        {"half", PlistValue(0.5)},
        {"tiny", PlistValue(-1.25e-10)},
        {"whole real", PlistValue(3.0)},
        {"yes", PlistValue(true)},
        {"no", PlistValue(false)},
        {"frames", array({dict({{"frame", PlistValue("{{0,0},{32,32}}")}, {"rotated", PlistValue(false)}}),
                          dict({{"frame", PlistValue("{{32,0},{16,48}}")}, {"rotated", PlistValue(true)}})})},
        {"nested", dict({{"levels", array({PlistValue(1), PlistValue(2),
                                           array({PlistValue(3), array({PlistValue(4)})})})},
                         {"inner", dict({{"deep", PlistValue("bottom")}})}})},
        {"empty array", PlistValue(ValueVector{})},
        {"empty dict", PlistValue(ValueMap{})},
    });
}

// Checks the reader against a file it did not produce, then sends the result through the writer
// and reads it again. A mistake that reader and writer share would cancel out in the second half
// alone, so the first half is needed as well.
TEST(PlistReaderTest, FileWrittenByPythonPlistlibReadsWithTheSameValues)
{
    std::string xml = readFixture("plistlib_fixture.plist");
    // readFixture gives an empty string for a missing file; stopping here keeps that from looking
    // like a parser failure.
    ASSERT_FALSE(xml.empty()) << "fixture missing";
    std::optional<ValueMap> read = PlistReader::dictionaryFromBuffer(xml.data(), xml.size());
    ASSERT_TRUE(read.has_value());
    PlistValue expected = plistlibFixtureValue();
    // Walks the expected entries rather than the ones read, so an absent key is reported by name.
    // This loop cannot notice additional keys; the size comparison after it does.
    for (const auto& [key, value] : expected.asDictionary()) {
        auto it = read->find(key);
        ASSERT_NE(it, read->end()) << "missing key " << key;
        EXPECT_EQ(it->second, value) << "key " << key << " read as " << it->second.asString();
    }
    EXPECT_EQ(read->size(), expected.asDictionary().size());

    // And back out through our writer, in again: still the same values.
    std::string again = ke::PlistWriter::toXml(PlistValue(*read));
    std::optional<PlistValue> reread = PlistReader::fromBuffer(again.data(), again.size());
    ASSERT_TRUE(reread.has_value());
    // Compared with the hand-written values, not with the first reading, so both passes are held
    // to the same reference.
    EXPECT_EQ(*reread, expected);
}

// The rows mix broken XML with well-formed input whose root is not a dictionary. Both kinds must
// give an empty optional and a log line.
TEST(PlistReaderTest, DamagedInputGivesNoDictionary)
{
    struct Case {
        const char* what;
        // A std::string and not a C string, because the binary row begins with a NUL byte and
        // needs its explicit length of 5.
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not xml", "hello, world"},
        {"binary", std::string("\x00\x01\x02\xff\xfe", 5)},
        {"unclosed dict", "<plist><dict><key>a</key><string>b</string></plist>"},
        {"mismatched tags", "<plist><dict><key>a</string></dict></plist>"},
        {"empty plist", "<plist version=\"1.0\"></plist>"},
        {"array root", "<plist><array><string>x</string></array></plist>"},
        {"string root", "<plist><string>x</string></plist>"},
        {"only unsupported", "<plist><date>2015-03-07T00:00:00Z</date></plist>"},
        {"two roots", "<plist><dict/></plist><plist><dict/></plist>"},
        {"binary plist magic", "bplist00\xd1\x01\x02"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so that the report of one row cannot satisfy the check of the
        // next.
        LogCapture log;
        EXPECT_FALSE(PlistReader::dictionaryFromBuffer(c.bytes.data(), c.bytes.size()).has_value())
            << c.what << ": " << c.bytes;
        EXPECT_TRUE(log.contains("plist:")) << c.what << " was not reported";
    }
}

// Tries each proper prefix of the fixture, from zero bytes up to one byte short of the end. The
// loop counts acceptances instead of asserting, so it runs to its end and the log level is put
// back.
TEST(PlistReaderTest, EveryTruncationOfAValidFileIsRejected)
{
    std::string xml = readFixture("plistlib_fixture.plist");
    // Whitespace after the last closing tag is not part of the document. Cutting only that would
    // leave a complete file, which may be accepted, and the expected count of 0 would no longer
    // hold.
    while (!xml.empty() && (xml.back() == '\n' || xml.back() == ' ')) {
        xml.pop_back();
    }
    ASSERT_TRUE(PlistReader::dictionaryFromBuffer(xml.data(), xml.size()).has_value());
    // Set for the whole loop, since each rejected prefix would otherwise log its own complaint. It
    // has to be raised again before the test ends, or later tests that look for log lines would be
    // affected.
    ke::Log::setLevel(ke::Log::Level::None);
    size_t accepted = 0;
    std::string firstAccepted;
    for (size_t n = 0; n < xml.size(); ++n) {
        if (PlistReader::dictionaryFromBuffer(xml.data(), n).has_value()) {
            // Keeps only the first hit, which is also the shortest accepted prefix because n
            // grows.
            if (accepted++ == 0) {
                firstAccepted = xml.substr(0, n);
            }
        }
    }
    ke::Log::setLevel(ke::Log::Level::Info);
    EXPECT_EQ(accepted, 0u) << "a truncated file was accepted, e.g.:\n" << firstAccepted;
}

TEST(PlistReaderTest, UnsupportedAndStrayElementsAreSkippedWithALogLine)
{
    // One dictionary with each kind of trouble between good entries: two unsupported types under
    // keys, a value with no key before it, an unsupported element inside an array, and a final key
    // with no value.
    const std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                            "<key>when</key><date>2015-03-07T00:00:00Z</date>"
                            "<key>blob</key><data>AAEC</data>"
                            "<string>value without key</string>"
                            "<key>kept</key><string>yes</string>"
                            "<key>list</key><array><integer> 12 </integer><date/><real>2.5</real></array>"
                            "<key>dangling</key>"
                            "</dict></plist>";
    LogCapture log;
    std::optional<ValueMap> read = PlistReader::dictionaryFromBuffer(xml.data(), xml.size());
    ASSERT_TRUE(read.has_value());
    // Comparing the whole map shows that skipped entries leave no placeholder. The array closes up
    // too: its three elements become the two values 12 and 2.5, and the spaces around 12 do not
    // matter.
    EXPECT_EQ(*read, (ValueMap{{"kept", PlistValue("yes")}, {"list", array({PlistValue(12), PlistValue(2.5)})}}));
    for (const char* said : {"<date>", "<data>", "without a key", "\"dangling\" has no value"}) {
        EXPECT_TRUE(log.contains(said)) << said << "\n" << log.all();
    }
}

// Too much depth costs only the part beyond the limit, not the file. The entries before and after
// the deep one show that the reader finds its place again once the nesting closes.
TEST(PlistReaderTest, ValuesNestedBeyondTheLimitAreSkippedAndTheRestIsKept)
{
    // Builds a dictionary whose middle entry k holds that many arrays, one inside the other, with
    // the innermost empty. The entries on either side stay the same whatever the depth.
    auto nested = [](int depth) {
        std::string xml = "<plist><dict><key>before</key><string>1</string><key>k</key>";
        for (int i = 0; i < depth; ++i) {
            xml += "<array>";
        }
        for (int i = 0; i < depth; ++i) {
            xml += "</array>";
        }
        return xml + "<key>after</key><string>2</string></dict></plist>";
    };
    // Stays two below the limit, and the arrays already sit inside a dictionary; this much nesting
    // has to be accepted.
    std::string ok = nested(PlistReader::kMaxDepth - 2);
    EXPECT_TRUE(PlistReader::dictionaryFromBuffer(ok.data(), ok.size()).has_value());
    LogCapture log;
    // Far past the limit on purpose: a reader that made a nested call per level with no bound
    // could exhaust the stack here.
    std::string tooDeep = nested(100000);
    std::optional<ValueMap> read = PlistReader::dictionaryFromBuffer(tooDeep.data(), tooDeep.size());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ((*read)["before"].asString(), "1");
    EXPECT_EQ((*read)["after"].asString(), "2");
    // The deep entry keeps its outer levels, cut off where the limit lies.
    int depth = 0;
    // Follows the first element down and counts the arrays that contain something. The innermost
    // empty one ends the walk uncounted, so three nested arrays give a depth of 2.
    for (const PlistValue* v = &(*read)["k"]; v->isArray() && !v->asArray().empty(); v = &v->asArray().front()) {
        ++depth;
    }
    EXPECT_LT(depth, PlistReader::kMaxDepth);
    EXPECT_TRUE(log.contains("deeper"));
}

TEST(PlistReaderTest, WriterEscapesSoThatEveryTextComesBackByteForByte)
{
    // Texts that XML handling tends to alter: whitespace only, carriage returns, which XML
    // line-end rules turn into newlines when written raw, markup characters, control characters,
    // and bytes that are not valid UTF-8.
    const std::string texts[] = {
        "",
        " ",
        "\n",
        "a\r\nb\rc",
        "\ttabbed\t",
        "<&>\"'",
        "]]>",
        "&amp; is not unescaped twice",
        "\xe4\xb8\xad\xe6\x96\x87",
        "ctrl \x01\x02\x1f\x7f end",
        "\xff\xfe not UTF-8",
    };
    std::map<std::string, std::string> strings;
    int n = 0;
    for (const std::string& t : texts) {
        // The text goes into the key as well as the value, so keys are tested for escaping too.
        // The number keeps keys distinct, and the empty text gives a key ending in a space, which
        // would be lost if keys were trimmed.
        strings["key " + std::to_string(n++) + " " + t] = t;
    }
    std::string xml = ke::PlistWriter::toXml(strings);
    std::optional<ValueMap> read = PlistReader::dictionaryFromBuffer(xml.data(), xml.size());
    ASSERT_TRUE(read.has_value()) << xml;
    for (const auto& [key, text] : strings) {
        auto it = read->find(key);
        ASSERT_NE(it, read->end()) << "key lost: [" << key << "]\n" << xml;
        EXPECT_EQ(it->second.asString(), text) << "key [" << key << "]";
    }
}

TEST(PlistReaderTest, FromFileGoesThroughTheFileLoader)
{
    ScopedTempDir package;
    ASSERT_TRUE(package.write("data/table.plist", "<plist><dict><key>a</key><string>1</string></dict></plist>"));
    ASSERT_TRUE(package.write("data/empty.plist", ""));
    // FileUtils is a shared instance, so anything an earlier test set on it is dropped before this
    // package path is set.
    ke::FileUtils::destroyInstance();
    ke::FileUtils* files = ke::FileUtils::getInstance();
    files->setPackagePath(package.path());

    std::optional<ValueMap> table = PlistReader::dictionaryFromFile("data/table.plist");
    ASSERT_TRUE(table.has_value());
    // The file holds a string element; asInt converts its text.
    EXPECT_EQ((*table)["a"].asInt(), 1);

    LogCapture log;
    // The empty file exists and the other one does not, yet both end in an empty optional. Only
    // the missing one is required to be named in the log.
    EXPECT_FALSE(PlistReader::dictionaryFromFile("data/empty.plist").has_value());
    EXPECT_FALSE(PlistReader::dictionaryFromFile("data/missing.plist").has_value());
    EXPECT_TRUE(log.contains("data/missing.plist"));

    // A file the game's hook serves is parsed from those bytes.
    files->setFileDataHook([](const std::string& name, const char*) -> std::optional<std::vector<unsigned char>> {
        // Other names are declined with nullopt. No file called packed.plist was written to the
        // package, so the value read below can only come from these bytes.
        if (name != "packed.plist") {
            return std::nullopt;
        }
        std::string xml = "<plist><dict><key>from</key><string>hook</string></dict></plist>";
        return std::vector<unsigned char>(xml.begin(), xml.end());
    });
    std::optional<ValueMap> packed = PlistReader::dictionaryFromFile("packed.plist");
    ASSERT_TRUE(packed.has_value());
    EXPECT_EQ((*packed)["from"].asString(), "hook");
    // Drops the hook and the path while the temporary folder still exists; the folder object goes
    // out of scope after this.
    ke::FileUtils::destroyInstance();
}

// Pins down the conversions, which never fail. Integers beyond the int range stop at INT32_MAX,
// reals are cut towards zero (-2.75 gives -2), and text is read up to where its number ends (12abc
// gives 12). The text true counts as true but has the number 0, and an array gives the defaults
// throughout.
TEST(PlistValueTest, ReadsAsOtherTypesGiveUsefulValuesOrDefaults)
{
    struct Case {
        PlistValue value;
        bool asBool;
        int asInt;
        double asDouble;
        std::string asString;
    };
    const Case cases[] = {
        {PlistValue(), false, 0, 0.0, ""},
        {PlistValue(true), true, 1, 1.0, "true"},
        {PlistValue(0), false, 0, 0.0, "0"},
        {PlistValue(-7), true, -7, -7.0, "-7"},
        {PlistValue(int64_t{1} << 40), true, INT32_MAX, 1099511627776.0, "1099511627776"},
        {PlistValue(2.75), true, 2, 2.75, "2.75"},
        {PlistValue(-2.75), true, -2, -2.75, "-2.75"},
        {PlistValue(1e300), true, INT32_MAX, 1e300, "1e+300"},
        {PlistValue("12abc"), true, 12, 12.0, "12abc"},
        {PlistValue("  -3"), true, -3, -3.0, "  -3"},
        {PlistValue("true"), true, 0, 0.0, "true"},
        {PlistValue("abc"), false, 0, 0.0, "abc"},
        {PlistValue("99999999999"), true, INT32_MAX, 99999999999.0, "99999999999"},
        {PlistValue(ValueVector{PlistValue(1)}), false, 0, 0.0, ""},
    };
    for (const Case& c : cases) {
        // The rows carry no label, so type and text identify the failing one.
        SCOPED_TRACE(std::string(PlistValue::typeName(c.value.getType())) + " [" + c.value.asString() + "]");
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(PlistValueTest, CopiesAreDeepAndSelfAssignmentIsSafe)
{
    PlistValue a = dict({{"list", array({PlistValue(1), PlistValue("two")})}});
    PlistValue b = a;
    // Changes a list two levels down in the copy. A copy that shared its inner containers would
    // show the third element in a as well.
    b.asDictionary()["list"].asArray().push_back(PlistValue(3));
    EXPECT_EQ(a["list"].asArray().size(), 2u);
    EXPECT_EQ(b["list"].asArray().size(), 3u);

    // Assigning a value its own element must not read freed memory.
    a = a["list"];
    ASSERT_TRUE(a.isArray());
    EXPECT_EQ(a.asArray()[1].asString(), "two");
    PlistValue c = dict({{"inner", dict({{"x", PlistValue(5)}})}});
    // The source lives inside the dictionary that this assignment replaces, so its contents must
    // be taken out before the old ones are destroyed. The move form needs this just as the copy
    // form above does.
    c = std::move(c.asDictionary()["inner"]);
    EXPECT_EQ(c["x"].asInt(), 5);
}

} // namespace

namespace {

// The store's file, read as the store reads it: whole when it is well-formed, else entry by entry.
std::map<std::string, std::string> readAsTheStore(const std::string& xml, size_t& unreadable)
{
    // Set here because recoverDictionary runs only when the whole reading fails; otherwise the
    // caller would see its old value.
    unreadable = 0;
    std::optional<ValueMap> whole = PlistReader::dictionaryFromBuffer(xml.data(), xml.size());
    ValueMap entries =
        whole ? std::move(*whole) : PlistReader::recoverDictionary(xml.data(), xml.size(), unreadable);
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : entries) {
        // A value that is neither string nor number is left out, so damage that turns an entry
        // into another kind shows up as a lost key.
        if (value.isString() || value.isNumber()) {
            out[key] = value.asString();
        }
    }
    return out;
}

// Any one flipped bit anywhere in a settings file costs at most the one entry it lies in (or the
// markup around it): every other entry reads back exactly, whatever escaping it needed.
TEST(PlistRecoveryTest, AnyFlippedBitCostsAtMostTheEntryItTouches)
{
    // Plain values sit beside ones that need escaping, a control character, an empty text and
    // non-ASCII text, so flips also land inside escape sequences and multi-byte characters.
    const std::map<std::string, std::string> entries = {
        {"first", "1"},
        {"music", "1"},
        {"score_1", "120"},
        {"Tarvex_score_1", "90ff13d984072a2c2fbcd2f6789a4502b9a96123"},
        {"a&b", "<x> & \"y\" 'z'"},
        {"lines", "a\r\nb\tc"},
        {"control", std::string("bell\x07", 5)},
        {"empty", ""},
        {"unicode", "\xe4\xb8\xad\xe6\x96\x87 caf\xc3\xa9"},
        {"race_model", "100-100-100-100-100"},
    };
    std::string xml;
    ke::PlistWriter::writeXml(entries, xml);
    LogCapture quiet;
    size_t recovered = 0;
    for (size_t at = 0; at < xml.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            // Each flip starts from an undamaged copy, so damage never adds up.
            std::string damaged = xml;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            size_t unreadable = 0;
            const std::map<std::string, std::string> read = readAsTheStore(damaged, unreadable);
            // Counts flips that cost an entry or left something unreadable. A flip that only
            // changes the text of a value is not counted here, though it is counted as lost below.
            recovered += unreadable > 0 || read.size() < entries.size() ? 1 : 0;
            int lost = 0;
            for (const auto& [key, value] : entries) {
                auto it = read.find(key);
                lost += it == read.end() || it->second != value ? 1 : 0;
            }
            // A flip in a key's name makes one entry lost and one extra: the lowest bit of the m
            // in music turns it into lusic. That is why one of each is allowed.
            int extra = 0;
            for (const auto& entry : read) {
                extra += entries.count(entry.first) == 0 ? 1 : 0;
            }
            ASSERT_LE(lost, 1) << "bit " << bit << " of byte " << at << " ('" << xml[at] << "')";
            ASSERT_LE(extra, 1) << "bit " << bit << " of byte " << at << " ('" << xml[at] << "')";
        }
    }
    EXPECT_GT(recovered, 0u) << "some flips must have needed the entry-by-entry reading";
}

// Feeds recoverDictionary directly with fragments, some without any surrounding plist or dict, and
// checks both what is kept and how many entries are given up.
TEST(PlistRecoveryTest, EntriesThatDoNotReadAreSkippedAndCounted)
{
    struct Case {
        const char* what;
        std::string xml;
        std::map<std::string, std::string> kept;
        // Counts entries, not faults: a key with a broken closing tag counts once, and its intact
        // value adds nothing.
        size_t unreadable;
    };
    const Case cases[] = {
        {"every kind of value",
         "<plist><dict><key>s</key><string>t</string><key>e</key><string/><key>i</key><integer> 12 </integer>"
         "<key>r</key><real>1.5</real><key>y</key><true/><key>n</key><false/>",
         {{"s", "t"}, {"e", ""}, {"i", "12"}, {"r", "1.5"}, {"y", "true"}, {"n", "false"}},
         0},
        {"character references",
         "<key>&#x4e2d;&#13;&#10;</key><string>&lt;&#65;&gt;</string>",
         {{"\xe4\xb8\xad\r\n", "<A>"}},
         0},
        {"a value element that lost its closing tag",
         "<key>a</key><string>1</strinf><key>b</key><string>2</string>",
         {{"b", "2"}},
         1},
        {"a key that lost its closing tag",
         "<key>a</kez><string>1</string><key>b</key><string>2</string>",
         {{"b", "2"}},
         1},
        {"a value of another kind",
         "<key>a</key><array/><key>b</key><data>AA==</data><key>c</key><string>3</string>",
         {{"c", "3"}},
         2},
        {"a number that is no number any more",
         "<key>a</key><integer>1x</integer><key>b</key><integer>2</integer>",
         {{"b", "2"}},
         1},
        {"references that do not decode",
         "<key>a</key><string>&bogus;</string><key>b</key><string>&#0;</string><key>c</key><string>&amp</"
         "string>",
         {},
         3},
        {"the last key cut short", "<key>a</key><string>1</string><key>b</ke", {{"a", "1"}}, 1},
        {"nothing at all", "", {}, 0},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value no row expects, so the rows with 0 prove that the call sets the count
        // itself.
        size_t unreadable = 99;
        ValueMap read = PlistReader::recoverDictionary(c.xml.data(), c.xml.size(), unreadable);
        std::map<std::string, std::string> texts;
        for (const auto& [key, value] : read) {
            // Recovered values are all strings, whatever their element was: the integer 12 comes
            // back as text and the boolean as the word true.
            ASSERT_TRUE(value.isString()) << key;
            texts[key] = value.asString();
        }
        EXPECT_EQ(texts, c.kept);
        EXPECT_EQ(unreadable, c.unreadable);
    }
}

} // namespace
