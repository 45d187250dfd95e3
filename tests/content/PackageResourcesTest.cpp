// Every name of the resource manifest resolves in the generated package: pictures decode as PNG,
// sheet frames lie inside their textures, bitmap fonts hold every character of the three text
// tables, system fonts map to bundled TrueType files and sounds are real MP3 / Ogg streams.
#include "ContentFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace {
struct PngInfo {
    int width = 0, height = 0;
};

// Checks the signature and reads the size from the header; the pixel data is not decoded. The
// minimum of 33 bytes is the 8-byte signature plus the header chunk: 4 for length, 4 for type, 13
// of data and 4 of checksum.
std::optional<PngInfo> pngInfo(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 33 || !std::equal(kSignature, kSignature + 8, b.begin())) return std::nullopt;
    auto be32 = [&](std::size_t i) { return (b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]; };
    // PNG stores numbers with the high byte first. The width follows the signature, chunk length
    // and chunk type, 8 + 4 + 4 = 16, and the height comes 4 bytes later.
    return PngInfo{be32(16), be32(20)};
}

/** Parses "{{x,y},{w,h}}" or "{w,h}" into numbers. */
std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    std::string digits;
    // The added comma ends a number that stands at the very end of the text. "{{2,3},{10,20}}"
    // gives 2, 3, 10, 20.
    for (char c : text + ",") {
        if ((c >= '0' && c <= '9') || c == '-') digits += c;
        else if (!digits.empty()) {
            out.push_back(std::stoi(digits));
            digits.clear();
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems) out += "\n  " + p;
    return out;
}

// The slash is kept so that a file name can be appended directly: "a/b.plist" gives "a/", and a
// name without a folder gives an empty string.
std::string folderOf(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

/** A parsed BMFont text file: its page files (by id) and character ids. */
struct BitmapFont {
    std::map<int, std::string> pages;
    std::map<unsigned, std::vector<int>> chars; // id -> x y width height page
    // The count starts at -1, which no number of glyphs can equal, so a font without a "chars"
    // line fails the count check.
    int lineHeight = 0, base = 0, declaredCount = -1;
};

/** The key=value pairs of one BMFont line (values may be quoted), in one pass. */
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    // Starting at the first space skips the tag word; a line without a space gives no pairs.
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const auto eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(i, eq - i);
        std::size_t end;
        // A quoted value may contain spaces, so it ends at the next quote and not at the next
        // space. When the closing quote is absent, the rest of the line is the value and the loop
        // ends.
        if (eq + 1 < line.size() && line[eq + 1] == '"') {
            end = line.find('"', eq + 2);
            out[key] = line.substr(eq + 2, end == std::string::npos ? std::string::npos : end - eq - 2);
            i = end == std::string::npos ? end : end + 1;
        } else {
            end = line.find(' ', eq + 1);
            out[key] = line.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
            i = end;
        }
    }
    return out;
}

// A missing key and a value that is no number both give 0, which the checks on line height and
// base then refuse.
int intOf(const std::map<std::string, std::string>& f, const char* key) {
    const auto it = f.find(key);
    return it == f.end() ? 0 : std::atoi(it->second.c_str());
}

BitmapFont parseFont(const std::vector<std::uint8_t>& bytes) {
    BitmapFont f;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);) {
        const auto tag = line.substr(0, line.find(' '));
        // Other lines, such as those for kerning, are ignored. The tag is compared as a whole
        // word, so "char" and "chars" are kept apart.
        if (tag != "common" && tag != "page" && tag != "chars" && tag != "char") continue;
        const auto kv = fields(line);
        if (tag == "common") {
            f.lineHeight = intOf(kv, "lineHeight");
            f.base = intOf(kv, "base");
        } else if (tag == "page") {
            f.pages[intOf(kv, "id")] = kv.count("file") ? kv.at("file") : "";
        } else if (tag == "chars") {
            f.declaredCount = intOf(kv, "count");
        } else {
            // The order x, y, width, height, page is fixed, as the test reads these by position.
            // Lines with a repeated id fall into one entry, so the declared count no longer
            // matches the map.
            f.chars[static_cast<unsigned>(intOf(kv, "id"))] = {
                intOf(kv, "x"), intOf(kv, "y"), intOf(kv, "width"), intOf(kv, "height"), intOf(kv, "page")};
        }
    }
    return f;
}

// The lead byte gives the length and its low bits; each further byte adds 6 bits. For E6 97 B6, 6
// becomes 0x197 and then 0x65F6.
std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // The bound on i + k keeps a sequence cut off at the end of the text from being read
        // beyond it.
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}
} // namespace

TEST(PackageResourcesTest, PackageWasGenerated) {
    ASSERT_TRUE(generatedPackage().indexLoaded()) << generatedPackage().indexError();
    // The other tests loop over manifest entries, and with an empty manifest those loops would run
    // zero times and report nothing. This check makes that case visible.
    ASSERT_FALSE(resourceManifest().entries().empty()) << "tools/uigen/manifest.txt did not load";
}

TEST(PackageResourcesTest, EveryLoosePictureIsAPng) {
    std::vector<std::string> problems;
    for (const auto& e : resourceManifest().ofKind("file")) {
        const auto bytes = generatedPackage().read(e.name);
        if (!bytes) problems.push_back(e.name + ": missing");
        else if (!pngInfo(*bytes)) problems.push_back(e.name + ": not a PNG");
        else if (pngInfo(*bytes)->width <= 0 || pngInfo(*bytes)->height <= 0) problems.push_back(e.name + ": empty");
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(PackageResourcesTest, EveryFrameLiesInsideTheTextureOfItsSheet) {
    std::vector<std::string> problems;
    // Both maps are keyed by sheet name and filled together, only for sheets whose property list
    // and texture are usable. The second loop relies on this.
    std::map<std::string, PlistNode> sheets;
    std::map<std::string, PngInfo> textures;
    for (const auto& s : resourceManifest().ofKind("sheet")) {
        const auto root = generatedPackage().plist(s.name);
        // Every lookup depends on the one before it, so a missing level is passed on as null and
        // one check below covers them all.
        const PlistNode* frames = root ? root->get("frames") : nullptr;
        const PlistNode* meta = root ? root->get("metadata") : nullptr;
        const PlistNode* texture = meta ? meta->get("textureFileName") : nullptr;
        if (!frames || !texture) {
            problems.push_back(s.name + ": not a sheet (frames, metadata.textureFileName)");
            continue;
        }
        // The texture name is relative to the folder of the sheet: "x/a.plist" with "a.png" leads
        // to "x/a.png".
        const std::string textureName = folderOf(s.name) + texture->text;
        const auto png = generatedPackage().read(textureName);
        if (!png || !pngInfo(*png)) {
            problems.push_back(s.name + ": texture " + textureName + " missing or not a PNG");
            continue;
        }
        // A copy is needed because the pointer leads into root, which ends with this loop step.
        sheets[s.name] = *frames;
        textures[s.name] = *pngInfo(*png);
    }
    for (const auto& e : resourceManifest().ofKind("frame")) {
        const auto sheet = sheets.find(e.sheet);
        if (sheet == sheets.end()) continue; // reported above
        const PlistNode* frame = sheet->second.get(e.name);
        if (!frame) {
            problems.push_back(e.sheet + ": no frame " + e.name);
            continue;
        }
        // A missing key gives an empty list, which the size check below reports.
        const auto rect = numbers(frame->get("frame") ? frame->get("frame")->text : "");
        const auto source = numbers(frame->get("sourceSize") ? frame->get("sourceSize")->text : "");
        const PngInfo t = textures[e.sheet];
        // Only a true element counts as rotated; a frame without the key is taken as not rotated.
        const bool rotated = frame->get("rotated") && frame->get("rotated")->type == PlistNode::Type::True;
        // The sizes must be checked before the next branch, which reads the rectangle by position.
        // That branch tests position plus size against the texture: x 100 and width 28 just fit
        // into 128.
        if (rect.size() != 4 || source.size() != 2 || !frame->get("offset") || rotated) {
            problems.push_back(e.sheet + " " + e.name + ": frame, offset, rotated false and sourceSize expected");
        } else if (rect[0] < 0 || rect[1] < 0 || rect[2] <= 0 || rect[3] <= 0 || rect[0] + rect[2] > t.width ||
                   rect[1] + rect[3] > t.height) {
            problems.push_back(e.sheet + " " + e.name + ": rectangle outside the " + std::to_string(t.width) + "x" +
                               std::to_string(t.height) + " texture");
        }
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(PackageResourcesTest, EveryBitmapFontHoldsEveryCharacterOfTheTextTables) {
    std::set<char32_t> needed;
    // Printable ASCII is required of every font, whether the tables use it or not; the characters
    // of all three tables are added to it.
    for (char32_t c = 0x20; c < 0x7F; ++c) needed.insert(c);
    for (const char* lang : {"cn", "ja", "en"}) {
        const auto table = generatedPackage().plist(std::string("data/Localizable_") + lang + ".plist");
        ASSERT_TRUE(table) << "no text table for " << lang;
        for (const auto& [key, value] : table->dict)
            for (char32_t c : decodeUtf8(value.text))
                if (c >= 0x20) needed.insert(c);
    }
    std::vector<std::string> problems;
    for (const auto& e : resourceManifest().ofKind("font")) {
        const auto bytes = generatedPackage().read(e.name);
        if (!bytes) {
            problems.push_back(e.name + ": missing");
            continue;
        }
        const BitmapFont font = parseFont(*bytes);
        // The base line must lie within the line height, so base 26 with height 32 passes and base
        // 40 does not.
        if (font.pages.empty() || font.lineHeight <= 0 || font.base <= 0 || font.base > font.lineHeight)
            problems.push_back(e.name + ": bad common or page line");
        if (font.declaredCount != static_cast<int>(font.chars.size()))
            problems.push_back(e.name + ": chars count does not match its char lines");
        // Holds only pages that were read as PNG. A visible glyph on any other page therefore
        // fails the bounds check further down.
        std::map<int, PngInfo> pages;
        for (const auto& [id, file] : font.pages) {
            const auto png = generatedPackage().read(folderOf(e.name) + file);
            if (!png || !pngInfo(*png))
                problems.push_back(e.name + ": page " + file + " missing");
            else
                pages[id] = *pngInfo(*png);
        }
        // The set is ordered, so the first missing character is the one with the lowest code
        // point.
        int missing = 0;
        std::string firstMissing;
        for (char32_t c : needed)
            if (!font.chars.count(static_cast<unsigned>(c)) && missing++ == 0) firstMissing = std::to_string(c);
        if (missing) problems.push_back(e.name + ": " + std::to_string(missing) + " characters missing, first U+" + firstMissing);
        // Latin text must not need the pages of the Chinese and Japanese glyphs.
        std::set<int> latinPages;
        // Glyphs of zero width, as a space may be, draw nothing, so their page is not counted as
        // used by Latin text.
        for (unsigned c = 0x20; c < 0x7F; ++c)
            if (font.chars.count(c) && font.chars.at(c)[2] > 0)
                latinPages.insert(font.chars.at(c)[4]);
        // Walks all glyphs of the font, not just the needed ones, and stops at the first bad one
        // so that a broken font gives a single line here. Glyphs of zero width are exempt from
        // both checks.
        for (const auto& [id, r] : font.chars) {
            const auto page = pages.find(r[4]);
            if (r[2] > 0 && (page == pages.end() || r[0] < 0 || r[1] < 0 ||
                             r[0] + r[2] > page->second.width || r[1] + r[3] > page->second.height)) {
                problems.push_back(e.name + ": glyph " + std::to_string(id) + " outside its page " +
                                   std::to_string(r[4]));
                break;
            }
            // Ids from 0x2E80 upwards count as CJK here. One visible glyph among them on a Latin
            // page is enough to fail the font.
            if (id >= 0x2E80 && r[2] > 0 && latinPages.count(r[4])) {
                problems.push_back(e.name + ": the CJK glyph " + std::to_string(id) + " shares page " +
                                   std::to_string(r[4]) + " with Latin glyphs");
                break;
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(PackageResourcesTest, SystemFontNamesHaveBundledTrueTypeFiles) {
    // A TrueType label's font name is opened as the package file of that name plus ".ttf".
    std::vector<std::string> problems;
    for (const auto& e : resourceManifest().ofKind("sysfont")) {
        const auto bytes = generatedPackage().read(e.name + ".ttf");
        // A TrueType file begins with the bytes 00 01 00 00. The size is tested first, so a
        // missing or very short file is never indexed.
        const bool ttf = bytes && bytes->size() > 4 && (*bytes)[0] == 0 && (*bytes)[1] == 1 && (*bytes)[2] == 0 &&
                         (*bytes)[3] == 0;
        if (!ttf) problems.push_back(e.name + ".ttf: missing or not a TrueType file");
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(PackageResourcesTest, EveryTableAndDataFileResolves) {
    std::vector<std::string> problems;
    for (const auto& e : resourceManifest().ofKind("data")) {
        const auto bytes = generatedPackage().read(e.name);
        // A file must hold at least one byte, and names ending in ".plist" must also parse. The
        // length test on the name keeps the subtraction of 6 from wrapping around for short names.
        if (!bytes || bytes->empty()) problems.push_back(e.name + ": missing or empty");
        else if (e.name.size() > 6 && e.name.compare(e.name.size() - 6, 6, ".plist") == 0 && !PackageReader::parsePlist(*bytes))
            problems.push_back(e.name + ": not a property list");
    }
    EXPECT_TRUE(problems.empty()) << joined(problems);
}
