// Pictures of the engine demo, drawn in code so the demo needs no content files.
#pragma once

#include "engine/render/Image.h"

namespace ke::demo {

class DemoArt final {
public:
    DemoArt() = delete;
    /** Registers the demo's pictures as sprite frames ("demo/..." names); safe to call again. */
    static void registerFrames();
    /** A 360 x 340 picture of circles and boxes; `variant` 1 differs from 0 in three places. */
    static Image picture(int variant);
    /** A button face of the given size and colour, with a lighter rim. */
    static Image button(int width, int height, unsigned char r, unsigned char g, unsigned char b);
    /** A soft round dot (streak texture, star). */
    static Image dot(int size);
};

} // namespace ke::demo
