// Reading and keeping the record lists.
#include "gameplay/LevelRecords.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// One parsed list together with the identity of the bytes it came from. File name, size and digest
// must all match before the records are used again.
struct KeptList {
    std::string file;
    std::size_t size = 0;
    std::size_t digest = 0;
    ke::ValueMap records;
};

// Holds a single list, so asking for records from two files in turn parses on each switch. It is
// empty until the first successful parse and after forget().
std::optional<KeptList>& kept()
{
    static std::optional<KeptList> list;
    return list;
}

// The picture's size in picture units: every record coordinate lies inside it.
constexpr long long kPictureWidth = 360;
constexpr long long kPictureHeight = 340;

// The record with every coordinate of its four lists (left, top, right, bottom edges) clamped to
// the picture; texts that need no clamping are kept as written.
std::string clampedToPicture(const std::string& record, const std::string& key)
{
    std::string out;
    bool clamped = false;
    // Number of '|' seen so far: 0 left, 1 top, 2 right, 3 bottom edges. Even lists are therefore
    // limited by the width and odd ones by the height.
    int list = 0;
    std::size_t at = 0;
    // The `<=` lets an empty last token pass through the loop too; the break below ends it once
    // the token reaches the end of the text.
    while (at <= record.size()) {
        const std::size_t end = std::min(record.find_first_of(",|", at), record.size());
        const std::string token = record.substr(at, end - at);
        const long long limit = list % 2 == 0 ? kPictureWidth : kPictureHeight;
        std::size_t i = 0;
        // The same white space strtol skips, since that is how the play scene reads the numbers.
        while (i < token.size() && std::strchr(" \t\n\v\f\r", token[i]) != nullptr && token[i] != '\0') ++i;
        const bool negative = i < token.size() && token[i] == '-';
        if (negative || (i < token.size() && token[i] == '+')) ++i;
        long long value = 0;
        bool digits = false;
        for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
            digits = true;
            // Capping at 2^40 on each digit keeps the next multiplication by ten far from
            // overflow, however long the number is, and the capped value still lies beyond both
            // limits.
            value = std::min(value * 10 + (token[i] - '0'), 1LL << 40);
        }
        if (negative) value = -value;
        // For example "-5,400|350" becomes "0,360|340". Tokens without digits, and whatever
        // follows a fourth '|', are copied unchanged.
        if (list < 4 && digits && (value < 0 || value > limit)) {
            out += std::to_string(std::clamp(value, 0LL, limit));
            clamped = true;
        } else {
            out += token;
        }
        if (end == record.size()) break;
        // Separators are copied as they stand, so the number of entries per list stays the same
        // and the four lists still match by index.
        out += record[end];
        if (record[end] == '|') ++list;
        at = end + 1;
    }
    if (clamped) {
        ke::Log::warning("records: \"%s\" has coordinates outside the %lld x %lld picture; clamped", key.c_str(),
                         kPictureWidth, kPictureHeight);
    }
    return out;
}

} // namespace

// The file is read on every call because the digest needs its bytes; what the kept list saves is
// the parsing. An unreadable or empty file returns "" and leaves the kept list alone.
std::string LevelRecords::record(const std::string& file, const std::string& key)
{
    std::vector<unsigned char> bytes;
    if (!ke::FileUtils::getInstance()->readAll(file, bytes) || bytes.empty()) {
        ke::Log::warning("records: \"%s\" could not be read", file.c_str());
        return {};
    }
    const std::size_t digest =
        std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::optional<KeptList>& list = kept();
    if (!list || list->file != file || list->size != bytes.size() || list->digest != digest) {
        std::optional<ke::ValueMap> records = ke::PlistReader::dictionaryFromBuffer(bytes.data(), bytes.size());
        if (!records) {
            ke::Log::warning("records: \"%s\" is no property-list dictionary", file.c_str());
            list.reset();
            return {};
        }
        list = KeptList{file, bytes.size(), digest, std::move(*records)};
    }
    const auto it = list->records.find(key);
    // A key whose value is not a string is treated like a missing key.
    if (it == list->records.end() || !it->second.isString()) {
        return {};
    }
    return clampedToPicture(it->second.asString(), key);
}

void LevelRecords::forget()
{
    kept().reset();
}
