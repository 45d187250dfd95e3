// Fuzz target of the settings journal's reader. The first byte picks the form: even, the bytes are a
// journal file as found on disk; odd, the rest is cut into record payloads (two length bytes each)
// that get a valid header, sequence numbers and checksums around them, so that the fuzzer reaches
// the reading of the changes themselves. Nothing may fault, and what is read stays inside the input.
#include "FuzzQuiet.h"
#include "engine/io/SettingsJournal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string wrapped(const uint8_t* data, size_t size, const ke::SettingsJournal::Base& base, size_t& records)
{
    constexpr std::uint64_t kGeneration = 0x5eed;
    std::string file;
    ke::SettingsJournal::encodeHeader(kGeneration, base, file);
    size_t at = 0;
    for (std::uint64_t sequence = 1; size - at >= 2; ++sequence) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        at += 2;
        ke::SettingsJournal::appendRecord(kGeneration, sequence, reinterpret_cast<const char*>(data + at),
                                          length, file);
        at += length;
        ++records;
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    if (size == 0) {
        return 0;
    }
    const ke::SettingsJournal::Base base = ke::SettingsJournal::Base::of(nullptr);
    size_t built = 0;
    const std::string file = (data[0] & 1) != 0
                                 ? wrapped(data + 1, size - 1, base, built)
                                 : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t applied = 0;
    size_t textBytes = 0;
    const ke::SettingsJournal::Contents contents = ke::SettingsJournal::read(
        file.data(), file.size(), base, [&](const std::string& key, const std::optional<std::string>& value) {
            ++applied;
            textBytes += key.size() + (value ? value->size() : 0);
        });
    const bool valid = contents.header == ke::SettingsJournal::Contents::Header::Valid;
    if ((valid && contents.end > file.size()) || (!valid && contents.records > 0) ||
        textBytes > file.size() || (built > 0 && contents.records > built)) {
        std::fprintf(stderr, "read past its input: end %zu of %zu, %zu text bytes, %llu of %zu records\n",
                     contents.end, file.size(), textBytes, static_cast<unsigned long long>(contents.records),
                     built);
        std::abort();
    }
    return 0;
}
