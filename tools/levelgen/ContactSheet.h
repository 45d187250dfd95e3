// A contact sheet of the generated levels: one level of every layout of every theme, base and
// altered picture side by side with the difference rectangles outlined on the altered one, read
// back from the content as it ships.
#pragma once

#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/Image.h"

#include <cstdint>
#include <string>
#include <vector>

class ContactSheet final {
public:
    struct Entry {
        std::string title;
        levelkit::Image base;
        levelkit::Image altered;
        std::vector<levelkit::Rect> rects;
        /** Why the pictures could not be read (the entry shows it instead). */
        std::string error;
    };

    /** The first level of every theme and layout, variant 0, from the package and server folders. */
    static std::vector<Entry> everyLayout(const std::string& packageDir, const std::string& serverDir,
                                          std::uint64_t seed);
    /** Writes the sheet as PNG; false when writing fails. */
    static bool write(const std::vector<Entry>& entries, const std::string& path, int columns, double scale);
};
