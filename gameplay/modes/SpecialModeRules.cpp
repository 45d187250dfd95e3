// The special modes' shared rules.
#include "gameplay/modes/SpecialModeRules.h"

#include "foundation/AppState.h"
#include "gameplay/PlayRound.h"
#include "host/MyShare.h"

#include "engine/actions/Animation.h"
#include "engine/actions/AnimationCache.h"
#include "engine/render/SpriteFrameCache.h"

#include <cstdio>
#include <vector>

// Supplies the parts the special modes share: stored progress, the rank button, the tick length
// and chapter sizes, all read from AppState or passed on to it. The static helpers serve the
// modes' sprites: feedsSprites gates their creation, and frameAnimation builds an animation once
// and then answers from the shared cache.
RoundPlace SpecialModeRules::readRound()
{
    return readStoredRound();
}

void SpecialModeRules::initMenu(PlayRound& round)
{
    round.addMenuButton("btn_game_rank", PlayRound::kRankButtonTag, 290);
}

float SpecialModeRules::tickInterval(const PlayRound&) const
{
    // The float divisor keeps the fraction: a step of 50 ms gives 0.05 s, where integer division
    // would give 0.
    return AppState::shared().modeTimeStep / 1000.0f;
}

bool SpecialModeRules::doMenu(PlayRound& round, int tag)
{
    if (tag != PlayRound::kRankButtonTag) {
        return false;
    }
    // The tag counts as handled in any state, but the page opens only while playing.
    if (round.roundState() == PlayRound::kPlaying) {
        MyShare::sendMsgToOpenUrl(1);
    }
    return true;
}

int SpecialModeRules::levelsBefore(int chapter) const
{
    // Chapters count from 0: with 10 levels a chapter, chapter 0 has 0 before it and chapter 3 has
    // 30.
    return AppState::shared().modeStartSize * chapter;
}

bool SpecialModeRules::feedsSprites(const PlayRound& round)
{
    return round.roundState() == PlayRound::kPlaying || round.roundState() == PlayRound::kFrozen ||
           round.roundState() == PlayRound::kAutoSolving;
}

ke::Size SpecialModeRules::clipViewSize()
{
    const AppState& state = AppState::shared();
    return {PlayRound::kPictureWidth * state.scaleX + 4, PlayRound::kPictureHeight * state.scaleY + 2};
}

ke::Animation* SpecialModeRules::frameAnimation(const char* name, const char* format, int first, int count,
                                                float delay)
{
    ke::AnimationCache* cache = ke::AnimationCache::getInstance();
    // The name alone is the key: a later call with another format, range or delay still gets the
    // first animation.
    if (ke::Animation* animation = cache->getAnimation(name)) {
        return animation;
    }
    std::vector<ke::SpriteFrame*> frames;
    for (int i = first; i < first + count; ++i) {
        char frameName[64];
        std::snprintf(frameName, sizeof frameName, format, i);
        // A frame that is not loaded is skipped, which shortens the animation. With no frames at
        // all nothing is cached, so a later call tries again.
        if (ke::SpriteFrame* frame = ke::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
            frames.push_back(frame);
        }
    }
    if (frames.empty()) {
        return nullptr;
    }
    ke::Animation* animation = ke::Animation::createWithSpriteFrames(frames, delay);
    cache->addAnimation(animation, name);
    return animation;
}
