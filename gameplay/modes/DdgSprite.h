// A troublemaker of the troublemaker mode: a walking figure with its own direction and speed, and
// the generation it belongs to (each split makes two of the next, smaller generation).
#pragma once

#include "engine/render/Sprite.h"

#include <string>

class DdgSprite final : public ke::Sprite {
public:
    static constexpr int kRight = 1;
    static constexpr int kLeft = 0;
    static constexpr int kUp = 2;
    static constexpr int kDown = 3;
    /** The last generation: it never splits. */
    static constexpr int kLastGeneration = 3;

    /**
     * A troublemaker showing `frame`, heading `dirX` (1 right, 0 left) and `dirY` (2 up, 3 down), of
     * `generation` 0..3, moving `speedX` and `speedY` units a frame; nullptr when the frame is missing.
     */
    static DdgSprite* createDdgSprite(const std::string& frame, int dirX, int dirY, int generation, float speedX,
                                      float speedY);
    /** The scale of a generation: 1, 0.6, 0.4, 0.2333. */
    static float scaleOf(int generation);

    int dirX = kRight;
    int dirY = kUp;
    int generation = 0;
    float speedX = 0.0f;
    float speedY = 0.0f;

private:
    DdgSprite() = default;
};
