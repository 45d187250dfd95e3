// Chooses the changes of one altered version of a scene (recolour, remove, add, mirror, resize or
// a changed detail), renders it, and derives each difference rectangle from the pixels that really
// changed, so every record is exact. Every change must keep the fairness rules (FairnessRules) and
// the targets of the level's difficulty on the pictures as they ship; changes that end up hidden,
// too faint, too small, too large, too close to another or on a rectangle of another variant of the
// level are replaced by others.
#pragma once

#include "tools/levelgen/Rng.h"
#include "tools/levelgen/SceneRenderer.h"
#include "tools/levelgen/Scene.h"
#include "tools/levelgen/Theme.h"
#include "tools/levelkit/ChangeMask.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/Image.h"
#include "tools/levelkit/PictureCodec.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct PlanOptions {
    int count = 5;
    /** 0 (first levels: big, bold changes) to 1 (last levels: small, subtle ones). */
    double difficulty = 0;
    /** Mirrored objects as a change kind (not in the mirror mode, whose right picture is flipped). */
    bool allowMirror = true;
    /** JPEG quality of the shipped pictures; 0 for lossless pictures. */
    int jpegQuality = 0;
    /** Play mode of the pictures (-1 normal levels): its sprites' fixed places count as covered. */
    int mode = -1;
    /** Rectangles of the level's other variants, which no new rectangle may share... */
    std::vector<levelkit::Rect> avoid;
    /** ...but for this many (the rules allow a level one shared rectangle; the generator uses it
     *  only when a scene leaves no other way). */
    int mayShare = 0;
};

/**
 * What the level's difficulty asks of each change, on top of the fairness floors: larger, bolder and
 * plainer in sight early, down to just above the floors late.
 */
struct ChangeTargets {
    int changedPixels;
    /** Changes planned to show more than this are left for easier levels. */
    int maxChangedPixels;
    double lightness;
    double simulatedLightness;
    double visibleShare;

    static ChangeTargets forDifficulty(double difficulty);
};

struct PlannedVariant {
    Scene scene;
    levelkit::Image image;
    std::vector<levelkit::Rect> rects;
    /** The picture as shipped when it is a JPEG one (empty for lossless pictures). */
    levelkit::Bytes jpeg;
    /** One entry per change ("recolour tulip", ...), in the order of rects. */
    std::vector<std::string> changes;
    /** The changed object's footprint of every change, in the order of rects. */
    std::vector<levelkit::ChangeMask> footprints;
    /** The fairness figures of every change on the shipped pictures. */
    std::vector<levelkit::DifferenceFigures> figures;
};

class DifferencePlanner final {
public:
    /** Border kept around the changed pixels inside their rectangle. */
    static constexpr int kPad = 3;
    /** A change's pixels must span this much each way, so its rectangle reaches the least side. */
    static constexpr int kMinSpan = levelkit::FairnessRules::kMinShortSide - 2 * kPad;
    /** Alone renders differing by more than this (premultiplied, any channel) make the footprint. */
    static constexpr int kFootprintThreshold = 16;

    /**
     * backdrop: the scene's backdrop alone; baseImage: the base picture; baseDecoded: the base
     * picture after JPEG coding (null for lossless pictures).
     */
    DifferencePlanner(const Theme& theme, const Scene& base, const levelkit::Image& backdrop,
                      const levelkit::Image& baseImage, const levelkit::Image* baseDecoded);

    /** Plans one altered version; false when no sound set of changes was found. */
    bool plan(Rng& rng, const PlanOptions& options, PlannedVariant& out);

private:
    enum class Kind { Recolour, Remove, Add, Mirror, Resize, Detail };
    struct Candidate {
        Kind kind;
        int index;            // base item (-1 for an added object)
        Item after;           // the changed or added object
        levelkit::Rect predicted;       // every pixel the change can touch
        levelkit::ChangeMask footprint; // the pixels it plainly changes
    };
    /** What a change is expected to show before the altered picture is drawn. */
    struct Estimate {
        int changedPixels = 0;
        double visibleShare = 0;
        double lightness = 0;           // mean |ΔL*| with normal vision
        double simulatedLightness = 0;  // the least mean |ΔL*| under the simulated visions
    };

    std::optional<Candidate> propose(Rng& rng, const PlanOptions& o, const std::vector<Candidate>& accepted);
    Estimate predict(Candidate& c, const PlanOptions& o);
    const SceneRenderer::Alone& alone(int index);
    /** Renders the changes and checks them; fills failed with the indexes of changes to replace. */
    bool verify(const std::vector<Candidate>& accepted, const PlanOptions& o, PlannedVariant& out,
                std::vector<std::size_t>& failed);
    std::string describe(const Candidate& c) const;

    const Theme& m_theme;
    const Scene& m_base;
    const levelkit::Image& m_backdrop;
    const levelkit::Image& m_baseImage;
    const levelkit::Image* m_baseDecoded;
    std::vector<std::optional<SceneRenderer::Alone>> m_alone;
    /** Changes (item index x 8 + kind) that failed once in this plan. */
    std::set<int> m_rejected;
    /** Changes that show too little in this scene, whatever else changes (kept for all variants). */
    std::set<int> m_unfit;
    /** Changes of base objects already drawn and weighed (item index x 8 + kind). */
    std::map<int, std::pair<Candidate, Estimate>> m_predicted;
};
