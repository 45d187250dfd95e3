// A frame animation: sprite frames shown one after another, a fixed time each.
#pragma once

#include "engine/base/Ref.h"

#include <vector>

namespace ke {

class SpriteFrame;

class Animation final : public Ref {
public:
    /** Frames (retained, nullptr entries skipped), seconds per frame, loop count (1 = once). */
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops = 1);
    ~Animation() override;

    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delay; }
    void setDelayPerUnit(float delay) { m_delay = delay; }
    unsigned int getLoops() const { return m_loops; }
    void setLoops(unsigned int loops) { m_loops = loops; }
    /** When set, the sprite gets back the frame it showed before the animation once it ends. */
    bool getRestoreOriginalFrame() const { return m_restore; }
    void setRestoreOriginalFrame(bool restore) { m_restore = restore; }
    /** Length of one loop in seconds. */
    float getDuration() const { return m_delay * static_cast<float>(m_frames.size()); }

private:
    Animation() = default;
    std::vector<SpriteFrame*> m_frames;
    float m_delay = 0.0f;
    unsigned int m_loops = 1;
    bool m_restore = false;
};

} // namespace ke
