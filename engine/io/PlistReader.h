// Reads XML property lists (dict, array, key, string, integer, real, true, false) into PlistValue.
#pragma once

#include "engine/io/PlistValue.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ke {

/**
 * XML property-list reader. Elements of other kinds (date, data, unknown names) and values nested
 * deeper than `kMaxDepth` are skipped with a log line, the rest of the document is kept; a document
 * that is not well-formed XML or has no value at its root gives no value at all. Never throws and
 * never trusts the input.
 */
class PlistReader final {
public:
    /** Deeper values are skipped (no property list anyone writes nests that far). */
    static constexpr int kMaxDepth = 256;

    PlistReader() = delete;

    /** The root value of `size` bytes of XML (no terminator needed), or std::nullopt. */
    static std::optional<PlistValue> fromBuffer(const void* data, size_t size);

    /**
     * The root value of a file, read through the file loader (so a name is resolved with the
     * search paths and the game's file hook is asked first), or std::nullopt.
     */
    static std::optional<PlistValue> fromFile(const std::string& path);

    /** As fromBuffer / fromFile, but only a dictionary at the root counts. */
    static std::optional<ValueMap> dictionaryFromBuffer(const void* data, size_t size);
    static std::optional<ValueMap> dictionaryFromFile(const std::string& path);

    /**
     * The entries of a dictionary that is damaged (not well-formed any more), one by one: every
     * <key> whose text and whose value element right after it (string, integer, real, true,
     * false) still read as written is kept, text as text; an entry that does not read is skipped
     * (counted in `unreadable`) and the next <key> is read on. Values are kept as their text.
     */
    static ValueMap recoverDictionary(const void* data, size_t size, size_t& unreadable);
};

} // namespace ke
