// Draws scenes into pictures (see SceneRenderer.h).
#include "tools/levelgen/SceneRenderer.h"

#include "tools/levelkit/ContentLayout.h"

#include <cmath>
#include <cstring>

using levelkit::ContentLayout;
using levelkit::Image;

namespace {

constexpr int kW = ContentLayout::kPictureWidth;
constexpr int kH = ContentLayout::kPictureHeight;

} // namespace

// Moves the origin to the item's anchor before scaling, so themes draw in unscaled units around
// (0, 0). A flip is a negative x scale, which mirrors the object about its anchor.
void SceneRenderer::drawItem(cairo_t* cr, const Theme& theme, const Item& item) {
    cairo_save(cr);
    cairo_translate(cr, item.x, item.y);
    cairo_scale(cr, item.flip ? -item.size : item.size, item.size);
    // cairo_save does not cover the current path, so leftovers from an earlier drawing would
    // otherwise join the theme's first shape.
    cairo_new_path(cr);
    theme.drawItem(cr, item);
    cairo_restore(cr);
}

namespace {

template <typename Paint>
Image paintOpaque(Image image, Paint paint) {
    // Cairo draws straight into the image's own memory, so the image must be kW x kH words with no
    // row padding.
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels.data()),
                                                             CAIRO_FORMAT_RGB24, kW, kH, kW * 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_tolerance(cr, SceneRenderer::kTolerance);
    paint(cr);
    cairo_destroy(cr);
    // Pending drawing has to reach the pixels before the loop below reads them.
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    // Cairo leaves the unused top byte of RGB24 words undefined; the pictures compare whole words.
    for (auto& p : image.pixels)
        p &= 0x00FFFFFFu;
    return image;
}

} // namespace

Image SceneRenderer::renderBackdrop(const Theme& theme, const Scene& scene) {
    return paintOpaque(Image(kW, kH), [&](cairo_t* cr) { theme.paintBackdrop(cr, scene); });
}

Image SceneRenderer::render(const Theme& theme, const Scene& scene, const Image* backdrop) {
    return paintOpaque(backdrop ? *backdrop : Image(kW, kH), [&](cairo_t* cr) {
        if (!backdrop)
            theme.paintBackdrop(cr, scene);
        // Items are painted in vector order, so the scene must already be sorted.
        for (const Item& it : scene.items)
            drawItem(cr, theme, it);
    });
}

levelkit::Rect SceneRenderer::nominalArea(const Theme& theme, const Item& item, double margin) {
    const KindInfo& k = theme.kinds()[static_cast<std::size_t>(item.kind)];
    const double w = k.width * item.size, h = k.height * item.size;
    // Rounds outwards so no partly covered pixel is lost. A 24 x 60 object of size 1 at (100, 200)
    // with margin 0.4 gives x 72 to 128 and y 110 to 230.
    levelkit::Rect r{static_cast<int>(std::floor(item.x - w / 2 - w * margin - 6)),
                     static_cast<int>(std::floor(item.y - h - h * margin - 6)),
                     static_cast<int>(std::ceil(item.x + w / 2 + w * margin + 6)),
                     static_cast<int>(std::ceil(item.y + h * margin + 6))};
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, kW);
    r.y1 = std::min(r.y1, kH);
    return r;
}

SceneRenderer::Alone SceneRenderer::renderAlone(const Theme& theme, const Item& item) {
    // Draw into a canvas around the object's nominal box; when ink reaches the canvas edge the
    // object is larger than it claims, and it is drawn again on a wider canvas.
    double margin = 0.4;
    // Margins go 0.4, 1.0, 2.5; the fourth round takes the whole picture, which ends the loop.
    for (int round = 0;; ++round) {
        Alone a;
        a.bounds = round >= 3 ? levelkit::Rect{0, 0, kW, kH} : nominalArea(theme, item, margin);
        const int bw = a.bounds.width(), bh = a.bounds.height();
        // Clipping to the picture leaves no width or height for an object lying wholly outside it.
        if (bw <= 0 || bh <= 0)
            return {{0, 0, 0, 0}, {}};
        a.pixels.assign(static_cast<std::size_t>(bw) * bh, 0);
        cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(a.pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, bw, bh, bw * 4);
        cairo_t* cr = cairo_create(s);
        cairo_set_tolerance(cr, kTolerance);
        // Shifts picture coordinates so that the top left corner of bounds lands on canvas pixel
        // (0, 0).
        cairo_translate(cr, -a.bounds.x0, -a.bounds.y0);
        drawItem(cr, theme, item);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        cairo_surface_destroy(s);
        if (round >= 3)
            return a;
        bool touches = false;
        // Edges that coincide with the picture's border are not tested, because ink beyond them
        // could not be seen anyway.
        for (int x = 0; x < bw && !touches; ++x)
            touches = (a.bounds.y0 > 0 && a.pixels[static_cast<std::size_t>(x)] != 0) ||
                      (a.bounds.y1 < kH && a.pixels[static_cast<std::size_t>(bh - 1) * bw + x] != 0);
        for (int y = 0; y < bh && !touches; ++y)
            touches = (a.bounds.x0 > 0 && a.pixels[static_cast<std::size_t>(y) * bw] != 0) ||
                      (a.bounds.x1 < kW && a.pixels[static_cast<std::size_t>(y) * bw + bw - 1] != 0);
        if (!touches)
            return a;
        margin *= 2.5;
    }
}
