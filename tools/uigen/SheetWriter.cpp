// Writes one sprite sheet: the texture page (PNG) and its property list of frame rectangles.
#include "SheetWriter.h"

#include "AtlasPacker.h"
#include "PlistText.h"

static std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
}

static std::string sizeText(int w, int h) {
    return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
}

bool SheetWriter::write(std::vector<Frame>& frames, const std::string& textureFileName, Result& out, std::string& error) {
    std::vector<AtlasPacker::Rect> sizes;
    for (const auto& f : frames) sizes.push_back({0, 0, f.image.width(), f.image.height()});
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
        cairo_set_source_surface(page.cr(), frames[i].image.surface(), r.x, r.y);
        cairo_rectangle(page.cr(), r.x, r.y, r.w, r.h);
        cairo_fill(page.cr());
        p.beginDict(frames[i].name);
        p.string("frame", rectText(r.x, r.y, r.w, r.h));
        p.string("offset", "{0,0}");
        p.boolean("rotated", false);
        p.string("sourceColorRect", rectText(0, 0, r.w, r.h));
        p.string("sourceSize", sizeText(r.w, r.h));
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
