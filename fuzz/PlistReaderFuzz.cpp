// Fuzz target of the property-list reader: any bytes must be read or rejected without a fault, and
// whatever is read must come back unchanged through the writer.
#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        ke::Log::setLevel(ke::Log::Level::None);
        return true;
    }();
    (void)quiet;

    std::optional<ke::PlistValue> value = ke::PlistReader::fromBuffer(data, size);
    if (!value) {
        return 0;
    }
    std::string xml = ke::PlistWriter::toXml(*value);
    std::optional<ke::PlistValue> again = ke::PlistReader::fromBuffer(xml.data(), xml.size());
    if (!again || !(*again == *value)) {
        std::fprintf(stderr, "round trip through the writer changed the value:\n%s\n", xml.c_str());
        std::abort();
    }
    return 0;
}
