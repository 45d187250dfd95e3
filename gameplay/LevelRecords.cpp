// Reading and keeping the record lists.
#include "gameplay/LevelRecords.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace {

struct KeptList {
    std::string file;
    std::size_t size = 0;
    std::size_t digest = 0;
    ke::ValueMap records;
};

std::optional<KeptList>& kept()
{
    static std::optional<KeptList> list;
    return list;
}

} // namespace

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
    if (it == list->records.end() || !it->second.isString()) {
        return {};
    }
    return it->second.asString();
}

void LevelRecords::forget()
{
    kept().reset();
}
