// Edits of a photograph as an artist makes them for a pair: an object painted over, a patch copied
// from elsewhere, a region recoloured, a detail mirrored, a detail removed (filled from its edges).
#pragma once

#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/FileBytes.h"
#include "tools/levelkit/Image.h"
#include "tools/levelkit/PictureCodec.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace photo {

using levelkit::Image;
using levelkit::Rect;

enum class Edit { PaintOver, CopyPatch, Recolour, Mirror, Remove, Speck };

struct EditStep {
    Edit kind;
    Rect at;
    /** CopyPatch: where the patch comes from (its top-left corner); PaintOver: the colour's sample point. */
    int fromX = 0;
    int fromY = 0;
};

inline const char* name(Edit e) {
    switch (e) {
    case Edit::PaintOver: return "painted over";
    case Edit::CopyPatch: return "patch copied";
    case Edit::Recolour: return "recoloured";
    case Edit::Mirror: return "mirrored";
    case Edit::Remove: return "removed";
    case Edit::Speck: return "speck";
    }
    return "?";
}

inline std::uint32_t& px(Image& img, int x, int y) { return img.pixels[static_cast<std::size_t>(y) * img.width + x]; }

inline std::uint32_t rgb(int r, int g, int b) {
    auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

inline void apply(Image& img, const EditStep& e) {
    const Rect& r = e.at;
    const Image before = img;
    switch (e.kind) {
    case Edit::PaintOver:
    case Edit::Speck: {
        // A soft-edged blob in the colour found at the sample point, as a brush leaves it.
        const std::uint32_t c = e.kind == Edit::Speck ? rgb(30, 60, 200) : before.at(e.fromX, e.fromY);
        const double cx = (r.x0 + r.x1) / 2.0, cy = (r.y0 + r.y1) / 2.0;
        const double rx = r.width() / 2.0, ry = r.height() / 2.0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                const double d = ((x + 0.5 - cx) / rx) * ((x + 0.5 - cx) / rx) + ((y + 0.5 - cy) / ry) * ((y + 0.5 - cy) / ry);
                if (d > 1)
                    continue;
                const double a = std::min(1.0, (1 - d) * 4);
                const std::uint32_t o = before.at(x, y);
                px(img, x, y) = rgb(static_cast<int>(Image::red(o) * (1 - a) + Image::red(c) * a),
                                    static_cast<int>(Image::green(o) * (1 - a) + Image::green(c) * a),
                                    static_cast<int>(Image::blue(o) * (1 - a) + Image::blue(c) * a));
            }
        break;
    }
    case Edit::CopyPatch:
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
                px(img, x, y) = before.at(e.fromX + x - r.x0, e.fromY + y - r.y0);
        break;
    case Edit::Recolour:
        // Channels turned round and lightened: another hue and a clearly other lightness.
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                const std::uint32_t o = before.at(x, y);
                px(img, x, y) = rgb(255 - (255 - Image::blue(o)) * 2 / 5, 255 - (255 - Image::red(o)) * 2 / 5,
                                    255 - (255 - Image::green(o)) * 2 / 5);
            }
        break;
    case Edit::Mirror:
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
                px(img, x, y) = before.at(r.x1 - 1 - (x - r.x0), y);
        break;
    case Edit::Remove:
        // Filled across from the columns left and right of it, as a healing brush would.
        for (int y = r.y0; y < r.y1; ++y) {
            const std::uint32_t a = before.at(r.x0 - 1, y), b = before.at(r.x1, y);
            for (int x = r.x0; x < r.x1; ++x) {
                const double t = (x - r.x0 + 1.0) / (r.width() + 1.0);
                px(img, x, y) = rgb(static_cast<int>(Image::red(a) * (1 - t) + Image::red(b) * t),
                                    static_cast<int>(Image::green(a) * (1 - t) + Image::green(b) * t),
                                    static_cast<int>(Image::blue(a) * (1 - t) + Image::blue(b) * t));
            }
        }
        break;
    }
}

/** A photograph of tests/data/photos, decoded. */
inline Image load(const std::string& file) {
    levelkit::Bytes bytes;
    Image img;
    if (levelkit::FileBytes::read(std::string(KELVANE_SOURCE_DIR) + "/tests/data/photos/" + file, bytes))
        levelkit::PictureCodec::decode(bytes, img);
    return img;
}

/** A photograph with its edits, and where they lie. */
struct EditedPhoto {
    std::string file;
    std::vector<EditStep> edits;
};

/** Five edits of every kind on each photograph, on things an artist would pick. */
inline std::vector<EditedPhoto> editedPhotos() {
    using E = Edit;
    return {
        {"coffee.png",
         {{E::PaintOver, {330, 245, 400, 318}, 300, 370},  // the spoon's bowl, in the saucer's colour
          {E::CopyPatch, {240, 110, 285, 150}, 20, 10},    // dark wood over the crema
          {E::Recolour, {196, 232, 250, 300}},             // the cup's handle
          {E::Mirror, {372, 62, 432, 140}},                // the spoon's handle
          {E::Remove, {440, 300, 500, 352}}}},             // the saucer's rim
        {"astronaut.png",
         {{E::PaintOver, {132, 348, 212, 428}, 100, 440},  // the mission patch, in the suit's orange
          {E::CopyPatch, {296, 26, 340, 70}, 10, 30},      // stars of the flag on the backdrop
          {E::Recolour, {276, 338, 330, 376}},             // the name tag
          {E::Mirror, {376, 110, 462, 200}},               // the shuttle model
          {E::Remove, {14, 226, 56, 280}}}},               // a stripe of the flag
        {"rocket.jpg",
         {{E::PaintOver, {308, 128, 340, 200}, 250, 60},  // the rocket's nose, in the sky's blue
          {E::CopyPatch, {150, 40, 200, 80}, 110, 375},   // launch lights in the sky
          {E::Recolour, {380, 60, 440, 110}},             // a stretch of sky
          {E::Mirror, {250, 372, 320, 420}},              // the lights at the rocket's foot
          {E::Remove, {300, 250, 345, 300}}}},            // a stretch of the rocket
    };
}

} // namespace photo
