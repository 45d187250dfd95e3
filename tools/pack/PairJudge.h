// The judgement of one studio picture pair: fitted to the game's picture, checked for alignment,
// its changes found and each held against the fairness rules of the generated content. A pair is
// accepted with exactly the asked number of fair differences.
#pragma once

#include "tools/levelkit/ChangeRegions.h"
#include "tools/levelkit/DifferenceRecord.h"
#include "tools/levelkit/FairnessRules.h"
#include "tools/levelkit/Image.h"
#include "tools/levelkit/PairAlignment.h"

#include <string>
#include <vector>

namespace pack {

/** One found difference. */
struct FoundDifference {
    /** In the source picture's pixels (origin top left), padding included. */
    levelkit::Rect source;
    /** In picture units of the game (360 x 340): the record's rectangle. */
    levelkit::Rect picture;
    levelkit::DifferenceFigures figures;
    /** Broken rules of this difference (empty: fair). */
    std::vector<std::string> problems;
};

struct PairVerdict {
    std::string name;
    bool accepted = false;
    /** Why the pair was refused, one readable line each. */
    std::vector<std::string> reasons;
    /** What the artist should know about an accepted pair as well (a crop). */
    std::vector<std::string> warnings;
    std::vector<FoundDifference> differences;
    /** Whether the changes were looked for (not for pairs refused before: unreadable, misaligned). */
    bool searched = false;
    levelkit::Alignment alignment;
    /** The pictures as the game shows them (360 x 340), and the perceptual difference at that size. */
    levelkit::Image base;
    levelkit::Image altered;
    levelkit::ChangeMap map;
};

struct JudgeOptions {
    /** Differences a level needs. */
    int differences = 5;
    /** Whether the pictures come from JPEG files (their coding noise sets the change threshold). */
    bool jpeg = true;
    /** Displacement (source pixels) beyond which a pair counts as moved, scaled or turned. */
    double maxMisalignment = 1.0;
};

class PairJudge final {
public:
    /** Width of the picture the changes are looked for in: source pictures above it are reduced. */
    static constexpr int kWorkWidth = 720;
    /** Padding of a record rectangle around its changed pixels, picture units (as the generator pads). */
    static constexpr int kPadding = 3;
    /** Changes closer than this (picture units) are one difference: padded rectangles keep their gap. */
    static constexpr int kJoinUnits = 12;
    /** A record rectangle's longest side, picture units. */
    static constexpr int kMaxSide = 100;

    static PairVerdict judge(const std::string& name, const levelkit::Image& base, const levelkit::Image& altered,
                             const JudgeOptions& options);
    /** Reads both files (PNG or JPEG) and judges them; a file that cannot be read refuses the pair. */
    static PairVerdict judgeFiles(const std::string& name, const std::string& basePath, const std::string& alteredPath,
                                  int differences);
};

} // namespace pack
