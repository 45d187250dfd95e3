// Reading the mission records of "data/mission.plist".
#include "progression/MissionRecord.h"


#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"

#include <charconv>

namespace {

// Keeps the table's file name in a function-local static: loadTable opens this name and find
// prints it in its warning, so both follow a change made through useTableFile.
std::string& tableFileName()
{
    static std::string name = MissionRecord::kTableFile;
    return name;
}

} // namespace

const std::string& MissionRecord::tableFile() { return tableFileName(); }

// Takes effect at the next loadTable; a map loaded earlier keeps its records, though find's
// warnings name the new file from then on.
void MissionRecord::useTableFile(const std::string& name) { tableFileName() = name.empty() ? kTableFile : name; }

// Splits at the first three commas and lets the fourth field run to the end of the text. So "0,
// 5,2,1" gives {0, 5, 2, 1}, while "0,5,2,1,9" leaves "1,9" as the fourth field and is refused.
std::optional<MissionRecord> MissionRecord::parse(const std::string& text)
{
    // Fields are taken strictly: a record the table cannot vouch for grants nothing.
    int fields[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? text.find(',', start) : text.size();
        if (end == std::string::npos || end == start) return std::nullopt;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        while (first < last && *first == ' ') ++first;
        while (last > first && last[-1] == ' ') --last;
        const auto [ptr, ec] = std::from_chars(first, last, fields[i]);
        // The comparison with last refuses leftovers such as the x in "5x"; ec catches a field of
        // blanks alone and a number too large for int.
        if (ec != std::errc() || ptr != last) return std::nullopt;
        start = end + 1;
    }
    return MissionRecord{fields[0], fields[1], fields[2], fields[3]};
}

std::optional<MissionRecord> MissionRecord::find(const ke::ValueMap& table, int levelNo)
{
    const std::string key = "mission_" + std::to_string(levelNo);
    const auto it = table.find(key);
    if (it == table.end() || !it->second.isString()) {
        ke::Log::warning("missions: no record %s in %s", key.c_str(), tableFile().c_str());
        return std::nullopt;
    }
    auto record = parse(it->second.asString());
    if (!record) ke::Log::warning("missions: record %s is not four integers: \"%s\"", key.c_str(),
                                  it->second.asString().c_str());
    return record;
}

ke::ValueMap MissionRecord::loadTable()
{
    auto table = ke::PlistReader::dictionaryFromFile(tableFile());
    if (!table) {
        ke::Log::warning("missions: %s is missing or no dictionary", tableFile().c_str());
        return {};
    }
    return std::move(*table);
}

const char* MissionRecord::toolNameKey(int tool)
{
    static const char* const kNames[] = {"game_hour", "game_hlep", "game_freezen", "game_nextlevel"};
    // parse sets no limit on the tool number, so a record may carry 7; the range check keeps that
    // from indexing past the four names.
    return tool >= 0 && tool <= 3 ? kNames[tool] : "";
}

const char* MissionRecord::toolIconFrame(int tool)
{
    static const char* const kIcons[] = {"img_game_icon_hour.png", "img_game_icon_revealone.png",
                                         "img_game_icon_zaptime.png", "img_game_icon_skiplevel.png"};
    return tool >= 0 && tool <= 3 ? kIcons[tool] : "";
}
