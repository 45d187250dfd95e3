// A contact sheet of generated levels: base and altered picture side by side, the difference
// rectangles outlined on the altered one, for looking the content over.
#pragma once

#include "tools/levelgen/LevelGenerator.h"

#include <string>
#include <vector>

class ContactSheet final {
public:
    struct Entry {
        std::string title;
        LevelRecipe recipe;
    };
    /** Generates the entries and writes the sheet as PNG; false when writing fails. */
    static bool write(const std::vector<Entry>& entries, const std::string& path, int columns, double scale);
};
