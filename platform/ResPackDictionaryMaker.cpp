// Dictionary from an in-memory property list through the engine's reader.
#include "platform/ResPackDictionaryMaker.h"

#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"

// Guards the property-list reader, which gets a bare pointer and a length, and passes its empty
// result on after logging it.
std::optional<ke::ValueMap> ResPackDictionaryMaker::dictionaryWithContentsOfBuffer(std::vector<unsigned char> buffer,
                                                                                  std::size_t length)
{
    // A smaller length parses just that prefix; a larger one would send the reader past the end.
    if (length > buffer.size()) {
        ke::Log::warning("res : property list of %zu bytes claims %zu", buffer.size(), length);
        return std::nullopt;
    }
    std::optional<ke::ValueMap> dict = ke::PlistReader::dictionaryFromBuffer(buffer.data(), length);
    if (!dict) {
        ke::Log::warning("res : buffer of %zu bytes is no property-list dictionary", length);
    }
    return dict;
}
