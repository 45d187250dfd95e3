// The look of every bitmap font the game names: size, fill, outline and shadow.
#pragma once

#include "TextPainter.h"

#include <string>

class FontCatalog final {
public:
    /** The style of a font file such as "fonts/font_1.fnt"; false when the name is unknown. */
    static bool style(const std::string& fontName, TextStyle& out);
};
