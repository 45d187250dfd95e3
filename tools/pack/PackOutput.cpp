// Writing the pack, the report and the contact sheets (see PackOutput.h).
#include "tools/pack/PackOutput.h"

#include "tools/levelgen/RecordPlist.h"
#include "tools/levelgen/ZipArchiveWriter.h"
#include "tools/levelkit/ContentLayout.h"
#include "tools/levelkit/FileBytes.h"
#include "tools/levelkit/PictureCodec.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pack {

namespace fs = std::filesystem;
using levelkit::Bytes;
using levelkit::ContentLayout;

namespace {

bool writeFile(const fs::path& path, const Bytes& data, std::string* error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!f) {
        if (error)
            *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string pictureName(int level, int suffix) {
    return "zc_" + std::to_string(level) + "_" + std::to_string(suffix) + ".kpz";
}

// Text broken into lines that fit width at the current font.
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double width) {
    std::vector<std::string> lines;
    std::string line, word;
    auto fits = [&](const std::string& s) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        return e.x_advance <= width;
    };
    std::size_t i = 0;
    while (i <= text.size()) {
        const std::size_t next = std::min(text.find(' ', i), text.size());
        word = text.substr(i, next - i);
        const std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && !fits(candidate)) {
            lines.push_back(line);
            line = "    " + word;
        } else {
            line = candidate;
        }
        i = next + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

cairo_surface_t* surfaceOf(const levelkit::Image& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<std::size_t>(y) * image.width, image.width,
                    reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace

bool PackOutput::write(const std::string& out, const std::string& folder, const std::vector<PairVerdict>& pairs,
                       std::string* error) {
    const fs::path root(out);
    std::error_code ec;
    // A pack folder of an earlier run could hold levels this run no longer has.
    fs::remove_all(root / folder, ec);
    fs::create_directories(root / folder, ec);

    RecordPlist records;
    std::string levels = "# level pair\n";
    std::vector<std::pair<std::string, Bytes>> files; // archive entries after the folder, in order
    int level = 0;
    for (const PairVerdict& pair : pairs) {
        if (!pair.accepted)
            continue;
        const Bytes base = levelkit::PictureCodec::maskKpz(levelkit::PictureCodec::encodePng(pair.base));
        const Bytes altered = levelkit::PictureCodec::maskKpz(levelkit::PictureCodec::encodePng(pair.altered));
        files.emplace_back(pictureName(level, 0), base);
        files.emplace_back(pictureName(level, 1), altered);
        std::vector<levelkit::Rect> rects;
        for (const FoundDifference& d : pair.differences)
            rects.push_back(d.picture);
        records.add(level, 0, rects);
        levels += std::to_string(level + 1) + " " + pair.name + "\n";
        ++level;
    }
    files.emplace_back(kRecordList, bytesOf(records.text()));
    files.emplace_back(kLevelList, bytesOf(levels));
    for (const auto& [name, data] : files)
        if (!writeFile(root / folder / name, data, error))
            return false;

    // The archive as the downloader installs it: the folder first, then its files.
    const fs::path archive = root / "server" / ContentLayout::kResourceFolder / (folder + ".zip");
    fs::create_directories(archive.parent_path(), ec);
    {
        ZipArchiveWriter zip(archive.string());
        bool ok = zip.ok() && zip.addFolder(folder + "/");
        for (const auto& [name, data] : files)
            ok = ok && zip.addFile(folder + "/" + name, data);
        if (!zip.close() || !ok) {
            if (error)
                *error = "cannot write " + archive.string();
            return false;
        }
    }
    Bytes zipped;
    if (!levelkit::FileBytes::read(archive.string(), zipped)) {
        if (error)
            *error = "cannot read back " + archive.string();
        return false;
    }
    // A new version whenever the archive changes, so a half-fetched older archive is never reused.
    std::uint64_t digest = 0xCBF29CE484222325ull;
    for (std::uint8_t b : zipped)
        digest = (digest ^ b) * 0x100000001B3ull;
    char version[32];
    std::snprintf(version, sizeof version, "1.4.0+%08x", static_cast<unsigned>(digest ^ (digest >> 32)));
    if (!writeFile(root / "server" / ContentLayout::kVersionFile, bytesOf(version), error))
        return false;

    for (const PairVerdict& pair : pairs)
        if (!writeSheet(pair, (root / "sheets" / (pair.name + ".png")).string())) {
            if (error)
                *error = "cannot write the contact sheet of " + pair.name;
            return false;
        }
    return true;
}

std::string PackOutput::report(const std::vector<PairVerdict>& pairs) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PairVerdict& pair : pairs) {
        nlohmann::ordered_json p;
        p["name"] = pair.name;
        p["verdict"] = pair.accepted ? "ok" : "refused";
        p["reasons"] = pair.reasons;
        p["warnings"] = pair.warnings;
        nlohmann::ordered_json diffs = nlohmann::ordered_json::array();
        for (const FoundDifference& d : pair.differences)
            diffs.push_back({{"x0", d.source.x0}, {"y0", d.source.y0}, {"x1", d.source.x1}, {"y1", d.source.y1}});
        p["differences"] = diffs;
        list.push_back(p);
    }
    nlohmann::ordered_json root;
    root["pairs"] = list;
    return root.dump(2) + "\n";
}

bool PackOutput::writeSheet(const PairVerdict& pair, const std::string& path) {
    constexpr int kW = ContentLayout::kPictureWidth, kH = ContentLayout::kPictureHeight;
    constexpr int kGap = 12, kTitle = 30, kLine = 17;
    const int width = 3 * kW + 4 * kGap;

    // Measure the text first, so the sheet is as tall as its explanation.
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* pc = cairo_create(probe);
    cairo_select_font_face(pc, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(pc, 13);
    std::vector<std::pair<std::string, int>> lines; // text, kind: 0 reason, 1 warning, 2 note
    for (const std::string& r : pair.reasons)
        for (const std::string& l : wrap(pc, "\xE2\x80\xA2 " + r, width - 2 * kGap))
            lines.emplace_back(l, 0);
    for (const std::string& w : pair.warnings)
        for (const std::string& l : wrap(pc, "\xE2\x80\xA2 note: " + w, width - 2 * kGap))
            lines.emplace_back(l, 1);
    cairo_destroy(pc);
    cairo_surface_destroy(probe);

    const int height = kTitle + kH + 2 * kGap + 20 + static_cast<int>(lines.size()) * kLine + kGap;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.15, 0.16, 0.19);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    if (pair.accepted)
        cairo_set_source_rgb(cr, 0.45, 0.9, 0.5);
    else
        cairo_set_source_rgb(cr, 1.0, 0.45, 0.4);
    cairo_move_to(cr, kGap, 20);
    const std::string title =
        pair.name + (pair.accepted ? ": accepted, " : ": refused, ") +
        (pair.searched ? std::to_string(pair.differences.size()) + " differences found" : "not judged further");
    cairo_show_text(cr, title.c_str());
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    const char* captions[3] = {"original", "changed, with the differences", "what changed (perceptual difference)"};
    for (int i = 0; i < 3; ++i) {
        cairo_set_source_rgb(cr, 0.75, 0.75, 0.78);
        cairo_move_to(cr, kGap + i * (kW + kGap), kTitle + kH + kGap + 4);
        cairo_show_text(cr, captions[i]);
    }

    const double top = kTitle;
    if (!pair.base.empty() && !pair.altered.empty()) {
        const levelkit::Image* pictures[2] = {&pair.base, &pair.altered};
        for (int i = 0; i < 2; ++i) {
            cairo_surface_t* s = surfaceOf(*pictures[i]);
            cairo_set_source_surface(cr, s, kGap + i * (kW + kGap), top);
            cairo_paint(cr);
            cairo_surface_destroy(s);
        }
        // The change map: the original in grey, the change in red by its strength.
        levelkit::Image map(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int grey = levelkit::Image::luma(pair.base.at(x, y)) / 3 + 40;
                const double t = pair.map.width == kW ? std::min(1.0, pair.map.at(x, y) / 30.0) : 0.0;
                const int r = static_cast<int>(grey + t * (255 - grey));
                const int g = static_cast<int>(grey * (1 - t) + t * 40);
                map.pixels[static_cast<std::size_t>(y) * kW + x] =
                    (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
                    static_cast<std::uint32_t>(g);
            }
        cairo_surface_t* s = surfaceOf(map);
        cairo_set_source_surface(cr, s, kGap + 2 * (kW + kGap), top);
        cairo_paint(cr);
        cairo_surface_destroy(s);

        // Each difference on all three panels: green when fair, red when it breaks a rule.
        for (std::size_t n = 0; n < pair.differences.size(); ++n) {
            const FoundDifference& d = pair.differences[n];
            for (int panel = 0; panel < 3; ++panel) {
                const double x = kGap + panel * (kW + kGap) + d.picture.x0, y = top + d.picture.y0;
                cairo_rectangle(cr, x + 0.5, y + 0.5, d.picture.width() - 1, d.picture.height() - 1);
                if (d.problems.empty())
                    cairo_set_source_rgb(cr, 0.2, 1.0, 0.35);
                else
                    cairo_set_source_rgb(cr, 1.0, 0.2, 0.2);
                cairo_set_line_width(cr, panel == 0 ? 1.0 : 2.0);
                cairo_stroke(cr);
                if (panel == 1) {
                    // The number on a dark tab, where the report's reasons refer to it.
                    const std::string label = std::to_string(n + 1);
                    // Above the box, or below it when the box touches the top of the picture.
                    const double lx = x, ly = y - 14 >= top ? y - 2 : top + d.picture.y1 + 13;
                    cairo_set_source_rgb(cr, 0, 0, 0);
                    cairo_rectangle(cr, lx, ly - 12, 9 + 7 * static_cast<double>(label.size()), 14);
                    cairo_fill(cr);
                    cairo_set_source_rgb(cr, 1, 1, 1);
                    cairo_move_to(cr, lx + 3, ly);
                    cairo_show_text(cr, label.c_str());
                }
            }
        }
    } else {
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.33);
        for (int i = 0; i < 3; ++i) {
            cairo_rectangle(cr, kGap + i * (kW + kGap), top, kW, kH);
            cairo_fill(cr);
        }
    }

    cairo_set_font_size(cr, 13);
    double y = kTitle + kH + kGap + 26;
    for (const auto& [text, kind] : lines) {
        if (kind == 0)
            cairo_set_source_rgb(cr, 1.0, 0.7, 0.65);
        else
            cairo_set_source_rgb(cr, 0.85, 0.85, 0.6);
        y += kLine;
        cairo_move_to(cr, kGap, y - 4);
        cairo_show_text(cr, text.c_str());
    }
    cairo_destroy(cr);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

} // namespace pack
