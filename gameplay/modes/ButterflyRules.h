// Butterfly mode (8): five butterflies sit on the right picture, three of them on differences; a
// touch on a butterfly sends it flying to another place, freeing what lay under it.
#pragma once

#include "gameplay/modes/SpecialModeRules.h"

#include "engine/base/Vec2.h"

#include <array>
#include <vector>

namespace ke {
class SkeletonNode;
}

class ButterflyRules final : public SpecialModeRules {
public:
    static constexpr const char* kFigureFile = "zsgame/hudie.ExportJson";
    static constexpr const char* kFigure = "hudie";
    /** Tags of the five butterflies on the right picture (4921 .. 4925). */
    static constexpr int kFirstTag = 4921;
    static constexpr int kButterflies = 5;
    /** How many butterflies start on differences. */
    static constexpr int kOnDifferences = 3;

    ButterflyRules() = default;

    PlayMode mode() const override { return PlayMode::kButterfly; }
    /** The skeletal figure is loaded with the scene. */
    void initView(PlayRound& round) override;
    /** The butterflies: three on differences (never the record's last one), two at random places. */
    void levelLoaded(PlayRound& round) override;
    /** Every 8 s all butterflies stop and idle. */
    void roundStart(PlayRound& round) override;
    /** A touch on a butterfly sends it flying (2 s along a curve) and is used up. */
    bool touchBegan(PlayRound& round, ke::Touch* touch) override;

    /** The butterfly of tag 4921 + i on the right picture, or nullptr. */
    static ke::SkeletonNode* butterfly(const PlayRound& round, int i);
    /** Differences still free for a butterfly to land on. */
    std::size_t placesLeft() const { return m_places.size(); }
    /** All butterflies stop what they do and idle ("daiji"). */
    void update_mhd(PlayRound& round);

private:
    /**
     * The next resting place in the right picture's own units (360 x 340, y up): the centre of a
     * random difference not used yet while any is left, else a random place inside the picture.
     */
    ke::Vec2 nextPlace(const ke::Vec2& figureSize);
    /** A random place for a figure of that size inside the picture (its own units). */
    static ke::Vec2 randomPlace(const ke::Vec2& figureSize);
    void flyOff(ke::SkeletonNode* butterfly);

    std::vector<std::array<int, 4>> m_places; // x0, y0, x1, y1 of the differences not used yet
};
