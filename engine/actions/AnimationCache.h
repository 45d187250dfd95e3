// Frame animations registered by name, shared across scenes.
#pragma once

#include <map>
#include <string>

namespace ke {

class Animation;

class AnimationCache final {
public:
    static AnimationCache* getInstance();

    /** Registers (retains) an animation under a name, replacing an older one. */
    void addAnimation(Animation* animation, const std::string& name);
    /** The animation of that name, or nullptr. */
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();

    /** Releases what the cache holds (at exit). */
    ~AnimationCache();

private:
    AnimationCache() = default;
    std::map<std::string, Animation*> m_animations;
};

} // namespace ke
