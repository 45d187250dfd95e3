// Writes PlistValue as an XML property list that any property-list tool reads.
#pragma once

#include "engine/io/PlistValue.h"

#include <map>
#include <string>
#include <string_view>

namespace ke {

/**
 * XML property-list writer. Output is deterministic (dictionary keys in byte order, one tab per
 * level) so that equal values give equal files. Text is escaped so that PlistReader gives back
 * exactly the bytes written, line ends included; control characters other than tab and newline
 * cannot be written as XML 1.0 text and are kept as character references, which PlistReader reads
 * but stricter tools reject. A null value is written as an empty string.
 */
class PlistWriter final {
public:
    PlistWriter() = delete;

    /** The whole document: XML declaration, doctype, <plist version="1.0"> and the value. */
    static std::string toXml(const PlistValue& root);

    /** A dictionary of strings, written as toXml would write it (the settings store's format). */
    static std::string toXml(const std::map<std::string, std::string>& strings);
    /**
     * The same text into `out` (replacing what it held): a buffer kept across calls keeps its
     * capacity, so the settings store's commit does not allocate.
     */
    static void writeXml(const std::map<std::string, std::string>& strings, std::string& out);

    /** `text` escaped for use as XML character data. */
    static std::string escapeText(const std::string& text);
    /** Appends `text` escaped for use as XML character data. */
    static void appendEscaped(std::string& out, std::string_view text);
};

} // namespace ke
