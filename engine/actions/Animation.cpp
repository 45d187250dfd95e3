// Frame animations hold their frames.
#include "engine/actions/Animation.h"

#include "engine/render/SpriteFrame.h"

namespace ke {

// Builds an autoreleased animation that holds one reference per stored frame until its destructor
// releases them. Skipped null entries take no time, as the duration counts stored frames only.
Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops)
{
    auto* a = new Animation();
    for (SpriteFrame* f : frames)
        if (f) {
            f->retain();
            a->m_frames.push_back(f);
        }
    a->m_delay = delayPerUnit;
    a->m_loops = loops;
    a->autorelease();
    return a;
}

Animation::~Animation()
{
    for (SpriteFrame* f : m_frames)
        f->release();
}

} // namespace ke
