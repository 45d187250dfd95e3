// Parses a property list held in memory (a file served from the resource pack) into a dictionary.
#pragma once

#include "engine/io/PlistValue.h"

#include <cstddef>
#include <optional>
#include <vector>

class ResPackDictionaryMaker final {
public:
    ResPackDictionaryMaker() = delete;

    /**
     * Parses the first `length` bytes of the buffer as XML property-list text with the engine's
     * reader and releases the buffer. The root dictionary, or nothing when the text is not a
     * property list with a dictionary at its root (or `length` exceeds the buffer).
     */
    static std::optional<ke::ValueMap> dictionaryWithContentsOfBuffer(std::vector<unsigned char> buffer,
                                                                      std::size_t length);
};
