// A contact sheet of generated levels (see ContactSheet.h).
#include "tools/levelgen/ContactSheet.h"

#include "tools/levelkit/ContentLayout.h"

#include <cairo.h>

#include <cstdio>

using levelkit::ContentLayout;

bool ContactSheet::write(const std::vector<Entry>& entries, const std::string& path, int columns, double scale) {
    const double pw = ContentLayout::kPictureWidth * scale;
    const double ph = ContentLayout::kPictureHeight * scale;
    const double gap = 6, label = 18, margin = 12;
    const double cellW = 2 * pw + gap + 2 * margin;
    const double cellH = ph + label + margin;
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(columns * cellW),
                                                        static_cast<int>(rows * cellH + margin));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const GeneratedLevel level = LevelGenerator::generate(entries[i].recipe, true);
        const double x = (i % columns) * cellW + margin;
        const double y = (i / columns) * cellH + margin;
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, x, y + 11);
        cairo_show_text(cr, (entries[i].title + (level.ok ? "" : "  (failed: " + level.error + ")")).c_str());
        if (!level.ok)
            continue;
        for (int side = 0; side < 2; ++side) {
            const levelkit::Image& img = level.images[side == 0 ? 0 : 1];
            cairo_surface_t* s = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(img.pixels.data())), CAIRO_FORMAT_RGB24,
                img.width, img.height, img.width * 4);
            cairo_save(cr);
            cairo_translate(cr, x + side * (pw + gap), y + label);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            if (side == 1) {
                for (const auto& r : level.records[0])
                    cairo_rectangle(cr, r.x0 + 0.5, r.y0 + 0.5, r.width() - 1, r.height() - 1);
                cairo_set_source_rgba(cr, 1, 0.1, 0.6, 0.9);
                cairo_set_line_width(cr, 1.5 / scale);
                cairo_stroke(cr);
            }
            cairo_restore(cr);
            cairo_surface_destroy(s);
        }
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}
