// Writes one sprite sheet: the texture page (PNG) and its property list of frame rectangles.
#include "SheetWriter.h"

#include "AtlasPacker.h"
#include "PlistText.h"

#include <algorithm>
#include <cstdint>

static std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
}

static std::string sizeText(int w, int h) {
    return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
}

namespace {
struct Trim {
    int left = 0, top = 0, w = 0, h = 0; // the kept area of the frame's picture
};

// The smallest area holding every visible pixel, widened by a pixel where needed so that its
// centre is a whole number of pixels away from the picture's centre (whole-number offsets).
Trim trimmed(const Image& img) {
    const int W = img.width(), H = img.height();
    cairo_surface_flush(img.surface());
    const unsigned char* data = cairo_image_surface_get_data(img.surface());
    const int stride = cairo_image_surface_get_stride(img.surface());
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < W; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return {0, 0, std::min(W, 2 - W % 2), std::min(H, 2 - H % 2)}; // fully clear: a token area
    Trim t{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    if ((W - t.w) % 2) {
        if (t.left + t.w < W) ++t.w;
        else --t.left, ++t.w;
    }
    if ((H - t.h) % 2) {
        if (t.top + t.h < H) ++t.h;
        else --t.top, ++t.h;
    }
    // Trimming a few rows saves nothing worth an offset.
    if (static_cast<long>(t.w) * t.h > static_cast<long>(W) * H * 85 / 100) return {0, 0, W, H};
    return t;
}
} // namespace

bool SheetWriter::write(std::vector<Frame>& frames, const std::string& textureFileName, Result& out, std::string& error) {
    std::vector<AtlasPacker::Rect> sizes;
    std::vector<Trim> trims;
    for (const auto& f : frames) {
        trims.push_back(trimmed(f.image));
        sizes.push_back({0, 0, trims.back().w, trims.back().h});
    }
    std::vector<AtlasPacker::Rect> placed;
    if (!AtlasPacker::pack(sizes, 2, 4096, placed, out.width, out.height)) {
        error = "frames do not fit on a 4096 x 4096 page";
        return false;
    }
    Image page(out.width, out.height);
    PlistText p;
    p.beginDict();
    p.beginDict("frames");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& r = placed[i];
        const Trim& t = trims[i];
        const int W = frames[i].image.width(), H = frames[i].image.height();
        cairo_set_source_surface(page.cr(), frames[i].image.surface(), r.x - t.left, r.y - t.top);
        cairo_rectangle(page.cr(), r.x, r.y, r.w, r.h);
        cairo_fill(page.cr());
        // Offset: centre of the kept area relative to the picture's centre, x right, y up.
        const int ox = (2 * t.left + t.w - W) / 2;
        const int oy = (H - 2 * t.top - t.h) / 2;
        p.beginDict(frames[i].name);
        p.string("frame", rectText(r.x, r.y, r.w, r.h));
        p.string("offset", "{" + std::to_string(ox) + "," + std::to_string(oy) + "}");
        p.boolean("rotated", false);
        p.string("sourceColorRect", rectText(t.left, t.top, t.w, t.h));
        p.string("sourceSize", sizeText(W, H));
        p.endDict();
    }
    p.endDict();
    p.beginDict("metadata");
    p.integer("format", 2);
    p.string("size", sizeText(out.width, out.height));
    p.string("textureFileName", textureFileName);
    p.endDict();
    out.plist = p.finish();
    out.png = page.png();
    return true;
}
