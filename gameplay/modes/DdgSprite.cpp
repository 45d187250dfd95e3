// The troublemaker mode's figure.
#include "gameplay/modes/DdgSprite.h"

#include <algorithm>

// Builds a figure from a frame and sets its heading, speed and generation, which also fixes its
// scale. The sprite is autoreleased only once its frame has loaded, so a failed one is deleted
// directly.
DdgSprite* DdgSprite::createDdgSprite(const std::string& frame, int dirX, int dirY, int generation, float speedX,
                                      float speedY)
{
    auto* sprite = new DdgSprite();
    if (!sprite->initWithFile(frame)) {
        delete sprite;
        return nullptr;
    }
    sprite->dirX = dirX;
    sprite->dirY = dirY;
    // Out-of-range generations are clamped: 5 becomes 3, scale 0.2333.
    sprite->generation = std::clamp(generation, 0, kLastGeneration);
    sprite->speedX = speedX;
    sprite->speedY = speedY;
    sprite->setScale(scaleOf(sprite->generation));
    sprite->autorelease();
    return sprite;
}

float DdgSprite::scaleOf(int generation)
{
    static const float kScales[kLastGeneration + 1] = {1.0f, 0.6f, 0.4f, 0.2333f};
    return kScales[std::clamp(generation, 0, kLastGeneration)];
}
