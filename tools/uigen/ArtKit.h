// Building blocks the picture recipes share: the stock buttons, badges, titles and localized words.
#pragma once

#include "Image.h"
#include "Painter.h"
#include "Palette.h"
#include "TextPainter.h"

#include <string>

class ArtKit final {
public:
    /** A rounded candy button of w x h, optionally with an icon on its left or centre. */
    static Image button(int w, int h, const Rgba& color, bool pressed);
    static Image iconButton(int w, int h, const Rgba& color, bool pressed, Icon icon, double iconSize = 0);
    static Image roundButton(int size, const Rgba& color, bool pressed, Icon icon);
    /** Big display text: coloured gradient, thick dark outline, drop shadow. */
    static void title(cairo_t* cr, const std::string& text, double size, const Rgba& top, const Rgba& bottom,
                      double cx, double cy, double maxWidth = 0, const Rgba& outline = palette::kOutline);
    /** Plain caption text in white with a dark outline. */
    static void caption(cairo_t* cr, const std::string& text, double size, double cx, double cy, double maxWidth = 0);
    /** A red round badge (counts on buttons). */
    static Image badge(int size);
    /** Words drawn into localized pictures, by picture key and language code ("cn"/"ch", "ja"/"rw", "en"). */
    static std::string word(const std::string& key, const std::string& lang);
    /** A pseudo-random number stream with a fixed seed, so every run draws the same pictures. */
    static double random(unsigned& state);
};
