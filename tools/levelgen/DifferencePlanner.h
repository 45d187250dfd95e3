// Chooses the changes of one altered version of a scene (recolour, remove, add, mirror, resize or
// a changed detail), renders it, and derives each difference rectangle from the pixels that really
// changed, so every record is exact. Changes that end up hidden, too faint, too large or too close
// to another are replaced by others.
#pragma once

#include "tools/levelgen/Rng.h"
#include "tools/levelgen/SceneRenderer.h"
#include "tools/levelgen/Scene.h"
#include "tools/levelgen/Theme.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/Image.h"
#include "tools/levelkit/PictureCodec.h"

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
};

struct PlannedVariant {
    Scene scene;
    levelkit::Image image;
    std::vector<levelkit::Rect> rects;
    /** The picture as shipped when it is a JPEG one (empty for lossless pictures). */
    levelkit::Bytes jpeg;
    /** One line per change ("recolour tulip", ...), in the order of rects. */
    std::vector<std::string> changes;
};

class DifferencePlanner final {
public:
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
        levelkit::Rect predicted;
    };

    std::optional<Candidate> propose(Rng& rng, const PlanOptions& o, const std::vector<Candidate>& accepted);
    /** Finds the pixels the change can touch; returns how many of them no later object covers. */
    int predict(Candidate& c);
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
};
