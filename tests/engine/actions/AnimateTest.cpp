// Frame animation: which frame shows when, loops, and putting the original frame back.
#include "engine/actions/Actions.h"
#include "engine/actions/Animation.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ke;

namespace {

// A frame told apart by its width in pixels.
SpriteFrame* frameOfWidth(int width)
{
    return SpriteFrame::createWithTexture(Texture2D::createWithImage(Image(width, 1)));
}

int shownWidth(Sprite* s)
{
    return static_cast<int>(s->getTextureRect().size.width);
}

} // namespace

TEST(AnimateTest, FramesChangeOnMultiplesOfTheDelayLoopAndMayRestoreTheOriginal)
{
    struct Case {
        float delay;
        unsigned loops;
        bool restore;
        int framesPerSample;
        std::vector<int> samples; // width shown after each sample's frames (frames of 1/60 s)
        int widthAtEnd;
    };
    // Four frames of widths 10, 11, 12, 13; the sprite shows width 99 before.
    const std::vector<Case> cases = {
        // 0.08 s each, sampled at 1, 6, 11 ... frames: 0.017 0.1 0.183 0.267 0.35 0.433 s.
        {0.08f, 1, false, 5, {10, 11, 12, 13, 13, 13}, 13},
        {0.08f, 2, false, 5, {10, 11, 12, 13, 10, 11}, 13},
        {0.08f, 1, true, 5, {10, 11, 12, 13, 99, 99}, 99},
        // Two frames of 1/60 s each: a change falls exactly on a frame boundary and must not slip.
        {1.0f / 30, 1, false, 1, {10, 11, 11, 12, 12, 13, 13, 13, 13}, 13},
    };
    for (const Case& c : cases) {
        HeadlessDriver driver;
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Sprite* sprite = Sprite::createWithSpriteFrame(frameOfWidth(99));
        scene->addChild(sprite);
        Animation* animation = Animation::createWithSpriteFrames(
            {frameOfWidth(10), frameOfWidth(11), frameOfWidth(12), frameOfWidth(13)}, c.delay, c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        Animate* animate = Animate::create(animation);
        EXPECT_FLOAT_EQ(animate->getDuration(), 4 * c.delay * c.loops);
        sprite->runAction(animate);
        std::vector<int> seen;
        driver.frames(1);
        seen.push_back(shownWidth(sprite));
        while (seen.size() < c.samples.size()) {
            driver.frames(c.framesPerSample);
            seen.push_back(shownWidth(sprite));
        }
        EXPECT_EQ(seen, c.samples) << "delay " << c.delay << " loops " << c.loops << " restore " << c.restore;
        driver.advance(1.0);
        EXPECT_EQ(shownWidth(sprite), c.widthAtEnd) << "delay " << c.delay << " loops " << c.loops;
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    }
}
