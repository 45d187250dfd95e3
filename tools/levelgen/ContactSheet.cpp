// A contact sheet of the generated levels (see ContactSheet.h).
#include "tools/levelgen/ContactSheet.h"

#include "tools/levelgen/ContentPlan.h"
#include "tools/levelgen/Theme.h"
#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/FileBytes.h"
#include "tools/levelkit/PackArchive.h"
#include "tools/levelkit/PictureCodec.h"

#include <cairo.h>

#include <cstdio>
#include <map>
#include <memory>

using levelkit::Bytes;
using levelkit::ContentLayout;
using levelkit::FileBytes;
using levelkit::PictureCodec;

namespace {

/** The record text of key in the record list text ("<key>K</key> <string>R</string>"). */
std::string recordText(const std::string& plist, const std::string& key) {
    // The closing tag is part of the search text, so a key that is the beginning of a longer key
    // does not match it.
    const std::string open = "<key>" + key + "</key>";
    const std::size_t k = plist.find(open);
    if (k == std::string::npos)
        return {};
    const std::size_t s = plist.find("<string>", k + open.size());
    // If no opening tag was found, s is npos and this search finds nothing either, so the result
    // is an empty string. The 8 below is the length of "<string>".
    const std::size_t e = plist.find("</string>", s);
    return s == std::string::npos || e == std::string::npos ? std::string() : plist.substr(s + 8, e - s - 8);
}

} // namespace

// Builds one entry for each layout of each theme, in theme order, from the lowest level that uses
// it. Levels are found by working out their recipes again from seed, so it must be the seed the
// package was generated with, or titles and pictures will not belong together. A failure is kept
// in the entry's error and the loop goes on.
std::vector<ContactSheet::Entry> ContactSheet::everyLayout(const std::string& packageDir, const std::string& serverDir,
                                                           std::uint64_t seed) {
    std::vector<Entry> entries;
    Bytes plistBytes;
    FileBytes::read(packageDir + "/" + ContentLayout::kRecordPlist, plistBytes);
    const std::string plist(plistBytes.begin(), plistBytes.end());
    // Keyed by zip name, so a pack that serves several of the chosen levels is loaded once per
    // call.
    std::map<std::string, std::unique_ptr<levelkit::PackArchive>> archives;
    const auto& themes = Theme::all();
    for (std::size_t t = 0; t < themes.size(); ++t)
        for (int layout = 0; layout < themes[t]->layoutCount(); ++layout) {
            Entry e;
            int level = -1;
            // The level < 0 test ends the search at the first match; -1 afterwards means that no
            // level has this layout.
            for (int l = 0; l < ContentLayout::kNormalLevels && level < 0; ++l) {
                const LevelRecipe r = ContentPlan::normalLevel(seed, l);
                if (r.theme == static_cast<int>(t) && r.layout == layout)
                    level = l;
            }
            e.title = std::string(themes[t]->name()) + ": " + themes[t]->layoutName(layout);
            if (level < 0) {
                e.error = "no level has this layout";
                entries.push_back(std::move(e));
                continue;
            }
            // Levels count from 0 in the code and from 1 in the title, so index 0 reads "level 1".
            e.title += ", level " + std::to_string(level + 1);
            // The pictures as they ship: JPEG files in the package, masked pictures in the packs.
            levelkit::Image* targets[2] = {&e.base, &e.altered};
            for (int i = 0; i < 2; ++i) {
                const std::string name = ContentLayout::normalPicture(level, i);
                const levelkit::LevelPack* pack = ContentLayout::packForLevel(level);
                Bytes data, png;
                if (!pack) {
                    FileBytes::read(packageDir + "/" + name, data);
                } else {
                    // A reference to the map slot, which is null on first use; the new archive is
                    // stored through it for later entries.
                    auto& a = archives[pack->zipName];
                    if (!a) {
                        a = std::make_unique<levelkit::PackArchive>();
                        a->load(serverDir + "/" + ContentLayout::kResourceFolder + "/" + pack->zipName);
                    }
                    // If the file is not in the pack or cannot be unmasked, data stays empty and
                    // goes to decode() that way.
                    if (const Bytes* kpz = a->file(name); kpz && PictureCodec::unmaskKpz(*kpz, png))
                        data = png;
                }
                // One failed picture marks the entire entry, and write() then shows its title and
                // error without either picture.
                if (!PictureCodec::decode(data, *targets[i], &e.error))
                    e.error = name + ": " + e.error;
            }
            levelkit::DifferenceRecord::parse(recordText(plist, ContentLayout::recordKey(level, 0)), e.rects);
            entries.push_back(std::move(e));
        }
    return entries;
}

bool ContactSheet::write(const std::vector<Entry>& entries, const std::string& path, int columns, double scale) {
    const double pw = ContentLayout::kPictureWidth * scale;
    const double ph = ContentLayout::kPictureHeight * scale;
    const double gap = 4, label = 16, margin = 10;
    const double cellW = 2 * pw + gap + 2 * margin;
    const double cellH = ph + label + margin;
    // Rounds up so that a part-filled last row gets its space: 10 entries in 4 columns give 13 / 4
    // = 3 rows. columns must be at least 1, as it is a divisor here and below.
    const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(columns * cellW),
                                                        static_cast<int>(rows * cellH + margin));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const double x = (i % columns) * cellW + margin;
        const double y = (i / columns) * cellH + margin;
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, x, y + 10);
        cairo_show_text(cr, (e.title + (e.error.empty() ? "" : "  (" + e.error + ")")).c_str());
        if (!e.error.empty())
            continue;
        for (int side = 0; side < 2; ++side) {
            const levelkit::Image& img = side == 0 ? e.base : e.altered;
            // The surface uses the image's own pixels and does not copy them, so it is destroyed
            // before the entry can go away. The const_cast only satisfies Cairo's signature, as
            // the surface serves as a source. The stride is 4 bytes for each pixel, with no
            // padding between rows.
            cairo_surface_t* s = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(img.pixels.data())), CAIRO_FORMAT_RGB24,
                img.width, img.height, img.width * 4);
            cairo_save(cr);
            cairo_translate(cr, x + side * (pw + gap), y + label);
            // From here to the restore, coordinates are picture pixels, so the rectangles below
            // can be used unscaled.
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, s, 0, 0);
            // The filter belongs to the current source pattern, so it has to be set after the
            // source.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            if (side == 1) {
                // The half-pixel inset runs the outline through the centres of the border pixels:
                // x0 = 10 with width 20 is drawn from 10.5 to 29.5.
                for (const auto& r : e.rects)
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
    // The result is stored first because the sheet still has to be released on failure.
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}
