// Fuzz target of the difference records: the bytes are a record list (when they are a property
// list) or one record's text; whatever comes out must have every coordinate inside the picture.
#include "FuzzQuiet.h"

#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"
#include "gameplay/LevelRecords.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The content served as "fuzz/game.plist". Each input replaces it before the records are read, so
// the hook needs installing just once.
std::vector<unsigned char> g_file;

// Walks the four lists of a record: '|' ends a list, ',' ends a number. Lists 0 and 2 are x edges
// with the limit 360, lists 1 and 3 are y edges with the limit 340. In "10,20|5|30,40|15" the 5
// and the 15 are held against 340.
void checkInside(const std::string& record)
{
    int list = 0;
    std::size_t at = 0;
    while (at <= record.size() && list < 4) {
        // After the last separator the search gives npos; the minimum turns that into the text's
        // end, so the last number is checked too.
        const std::size_t end = std::min(record.find_first_of(",|", at), record.size());
        const long long v = std::strtoll(record.c_str() + at, nullptr, 10);
        if (v < 0 || v > (list % 2 == 0 ? 360 : 340)) {
            std::fprintf(stderr, "coordinate %lld of list %d outside the picture: \"%s\"\n", v, list, record.c_str());
            std::abort();
        }
        if (end == record.size()) break;
        if (record[end] == '|') ++list;
        at = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    static const bool hooked = [] {
        ke::FileUtils::getInstance()->setFileDataHook(
            [](const std::string& name, const char*) -> std::optional<std::vector<unsigned char>> {
                if (name == "fuzz/game.plist") return g_file;
                return std::nullopt;
            });
        return true;
    }();
    (void)hooked;

    // Both keys are asked for even when the list lacks them, which also exercises the lookup of a
    // missing record.
    std::vector<std::string> keys = {"game_1_0", "game_2_1"};
    if (std::optional<ke::ValueMap> list = ke::PlistReader::dictionaryFromBuffer(data, size)) {
        g_file.assign(data, data + size);
        for (const auto& entry : *list) keys.push_back(entry.first);
    } else {
        // Bytes that are no property list become the text of one record, so they still reach the
        // record reader.
        const std::string text(reinterpret_cast<const char*>(data), size);
        const std::string xml = ke::PlistWriter::toXml(std::map<std::string, std::string>{{"game_1_0", text}});
        g_file.assign(xml.begin(), xml.end());
    }
    for (const std::string& key : keys) {
        checkInside(LevelRecords::record("fuzz/game.plist", key));
    }
    return 0;
}
