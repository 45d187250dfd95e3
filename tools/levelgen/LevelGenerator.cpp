// Generates one picture pair set (see LevelGenerator.h).
#include "tools/levelgen/LevelGenerator.h"

#include "tools/levelgen/SceneRenderer.h"
#include "tools/levelgen/Theme.h"

using levelkit::Image;
using levelkit::PictureCodec;

GeneratedLevel LevelGenerator::generate(const LevelRecipe& recipe, bool keepImages) {
    GeneratedLevel out;
    const auto& themes = Theme::all();
    const Theme& theme = *themes[static_cast<std::size_t>(recipe.theme) % themes.size()];
    const bool lossy = recipe.plan.jpegQuality > 0;

    // A scene that admits no sound set of changes is composed anew from the next sub-stream.
    for (int attempt = 0; attempt < 6; ++attempt) {
        Rng rng(Rng::mix(recipe.seed, 0x5CE4E, static_cast<std::uint64_t>(attempt)));
        Scene base;
        base.theme = recipe.theme;
        base.backdropSeed = rng.next();
        theme.compose(rng, recipe.plan.difficulty, base);
        base.sort();
        const Image backdrop = SceneRenderer::renderBackdrop(theme, base);
        const Image baseImage = SceneRenderer::render(theme, base, &backdrop);
        Image baseDecoded;
        if (lossy) {
            out.pictures[0] = PictureCodec::encodeJpeg(baseImage, recipe.plan.jpegQuality);
            if (!PictureCodec::decode(out.pictures[0], baseDecoded)) {
                out.error = "JPEG coding of the base picture failed";
                return out;
            }
        }
        DifferencePlanner planner(theme, base, backdrop, baseImage, lossy ? &baseDecoded : nullptr);
        bool all = true;
        for (int v = 0; v < 3 && all; ++v) {
            Rng vr(Rng::mix(recipe.seed, 0xA17E, static_cast<std::uint64_t>(attempt), static_cast<std::uint64_t>(v)));
            PlannedVariant pv;
            if (!planner.plan(vr, recipe.plan, pv)) {
                all = false;
                break;
            }
            out.pictures[static_cast<std::size_t>(v) + 1] = lossy ? pv.jpeg : PictureCodec::encodePng(pv.image);
            out.records[static_cast<std::size_t>(v)] = pv.rects;
            out.changes[static_cast<std::size_t>(v)] = pv.changes;
            if (keepImages)
                out.images[static_cast<std::size_t>(v) + 1] = std::move(pv.image);
        }
        if (!all)
            continue;
        if (!lossy)
            out.pictures[0] = PictureCodec::encodePng(baseImage);
        if (keepImages)
            out.images[0] = baseImage;
        out.ok = true;
        return out;
    }
    out.error = std::string("no sound set of changes found for a ") + theme.name() + " scene";
    return out;
}
