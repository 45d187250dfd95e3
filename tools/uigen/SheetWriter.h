// Writes one sprite sheet: the texture page (PNG) and its property list of frame rectangles.
#pragma once

#include "Image.h"

#include <string>
#include <utility>
#include <vector>

class SheetWriter final {
public:
    struct Frame {
        std::string name;
        Image image;
    };
    struct Result {
        std::string plist;            ///< the sheet's property list
        std::vector<std::uint8_t> png; ///< its texture page
        int width = 0, height = 0;
    };

    /**
     * Packs the frames (trimmed to their visible pixels, never rotated) and names the texture with
     * `textureFileName`, a name relative to the folder of the property list.
     */
    static bool write(std::vector<Frame>& frames, const std::string& textureFileName, Result& out, std::string& error);
};
