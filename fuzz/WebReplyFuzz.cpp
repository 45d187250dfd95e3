// Fuzz target of the engine's JSON reader as the web-service replies use it: parse any bytes, then
// read fields of every type and walk the document; nothing may throw or fault.
#include "FuzzQuiet.h"

#include "engine/io/Json.h"

#include <cstdint>
#include <string>

namespace {

void walk(const ke::Json& value, int depth)
{
    if (depth > 64) return;
    (void)value.asString();
    (void)value.asInt();
    (void)value.asFloat();
    (void)value.asDouble();
    (void)value.asBool();
    for (const std::string& key : value.keys()) {
        walk(value[key], depth + 1);
    }
    for (size_t i = 0; i < value.size() && i < 64; ++i) {
        walk(value[i], depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    ke::Json reply = ke::Json::parse(data, size);
    if (!reply.isValid()) return 0;
    // The fields the server-time, activity and countdown replies are read by.
    (void)reply["data"].getFloat("countdown", 10);
    (void)reply["data"].getInt("inTime");
    (void)reply.getString("nowtime");
    (void)reply["data"]["mode_num"][0].asInt();
    walk(reply, 0);
    return 0;
}
