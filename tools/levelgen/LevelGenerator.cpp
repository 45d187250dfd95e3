// Generates one picture pair set (see LevelGenerator.h).
#include "tools/levelgen/LevelGenerator.h"

#include "tools/levelgen/SceneRenderer.h"
#include "tools/levelgen/Theme.h"

using levelkit::Image;
using levelkit::PictureCodec;

// Composes a scene, renders it as the base picture and has a DifferencePlanner derive three
// altered variants from it, with up to six scenes tried before it gives up. An attempt that cannot
// fill all three variants is dropped whole, and the next one overwrites what it left in the
// result. The random streams are seeded from the recipe's seed mixed with the attempt and variant
// numbers. Callers must check ok first: after a failure, pictures and records can still hold parts
// of an abandoned attempt.
GeneratedLevel LevelGenerator::generate(const LevelRecipe& recipe, bool keepImages) {
    GeneratedLevel out;
    const auto& themes = Theme::all();
    // The theme number wraps round the list: with five themes, 7 would pick index 2.
    const Theme& theme = *themes[static_cast<std::size_t>(recipe.theme) % themes.size()];
    const bool lossy = recipe.plan.jpegQuality > 0;

    // A scene that admits no sound set of changes is composed anew from the next sub-stream.
    for (int attempt = 0; attempt < 6; ++attempt) {
        Rng rng(Rng::mix(recipe.seed, 0x5CE4E, static_cast<std::uint64_t>(attempt)));
        Scene base;
        base.theme = recipe.theme;
        base.layout = recipe.layout % theme.layoutCount();
        base.backdropSeed = rng.next();
        theme.composeScene(rng, recipe.plan.difficulty, base);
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
        // For JPEG the planner also gets the base as decoded from its encoded bytes, coding losses
        // included; PNG is lossless, so null is passed.
        DifferencePlanner planner(theme, base, backdrop, baseImage, lossy ? &baseDecoded : nullptr);
        // The variants of a level share no rectangle: a retry is not a memory test.
        PlanOptions options = recipe.plan;
        std::vector<std::vector<levelkit::Rect>> planned;
        bool all = true;
        for (int v = 0; v < 3 && all; ++v) {
            Rng vr(Rng::mix(recipe.seed, 0xA17E, static_cast<std::uint64_t>(attempt), static_cast<std::uint64_t>(v)));
            PlannedVariant pv;
            // A variant that finds no changes off the other variants' rectangles may share one, once
            // per level, as the rules allow.
            options.mayShare = 0;
            if (!planner.plan(vr, options, pv)) {
                // What remains of the level's sharing allowance after the variants accepted in
                // this attempt; at zero the second plan call is skipped and the attempt fails.
                options.mayShare =
                    levelkit::FairnessRules::kMaxSharedRectangles - levelkit::FairnessRules::sharedRectangles(planned);
                if (options.mayShare <= 0 || !planner.plan(vr, options, pv)) {
                    all = false;
                    break;
                }
            }
            const auto sv = static_cast<std::size_t>(v);
            // Slot 0 belongs to the base, so variant 0 goes to pictures[1] but to records[0].
            out.pictures[sv + 1] = lossy ? pv.jpeg : PictureCodec::encodePng(pv.image);
            out.records[sv] = pv.rects;
            out.changes[sv] = pv.changes;
            out.figures[sv] = pv.figures;
            // An abandoned attempt may have left entries here, and the loop below appends.
            out.facts[sv].clear();
            for (std::size_t j = 0; j < pv.rects.size(); ++j) {
                std::string change = pv.changes[j];
                for (char& ch : change)
                    if (ch == ' ')
                        ch = '-';
                out.facts[sv].push_back({change, pv.footprints[j]});
            }
            // Later variants must keep off these rectangles too.
            options.avoid.insert(options.avoid.end(), pv.rects.begin(), pv.rects.end());
            planned.push_back(pv.rects);
            if (keepImages)
                out.images[sv + 1] = std::move(pv.image);
        }
        if (!all)
            continue;
        if (!lossy)
            out.pictures[0] = PictureCodec::encodePng(baseImage);
        out.thumbnail = levelkit::Thumbnail(lossy ? baseDecoded : baseImage);
        if (keepImages)
            out.images[0] = baseImage;
        out.ok = true;
        return out;
    }
    out.error = std::string("no sound set of changes found for a ") + theme.name() + " scene (layout " +
                std::to_string(recipe.layout % theme.layoutCount()) + ")";
    return out;
}
