// Animation cache: holds one reference to each animation.
#include "engine/actions/AnimationCache.h"

#include "engine/actions/Animation.h"

namespace ke {

// Maps names to animations and owns one reference per entry, which is released on replacement,
// removal or destruction of the single static instance. Lookups hand out the plain pointer without
// an extra reference.
AnimationCache::~AnimationCache() { removeAllAnimations(); }

AnimationCache* AnimationCache::getInstance()
{
    static AnimationCache cache;
    return &cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    if (!animation)
        return;
    // Retained before the old entry goes: re-adding an animation under its own name could
    // otherwise free it in removeAnimation().
    animation->retain();
    removeAnimation(name);
    m_animations[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const
{
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name)
{
    auto it = m_animations.find(name);
    if (it == m_animations.end())
        return;
    it->second->release();
    m_animations.erase(it);
}

void AnimationCache::removeAllAnimations()
{
    for (auto& [name, a] : m_animations)
        a->release();
    m_animations.clear();
}

} // namespace ke
