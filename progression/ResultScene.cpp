// The result screen: the outcome of the round and the way back to the levels.
#include "progression/ResultScene.h"

#include "foundation/CommFunc.h"
#include "foundation/SceneRouter.h"
#include "foundation/SoundManager.h"

#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TransitionScene.h"

#include <string>

ke::Scene* ResultScene::scene(bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed)
{
    ke::Scene* scene = ke::Scene::create();
    if (ResultScene* layer = create(isWin, chapterIndex, levelInChapter, roundValue, toolUsed)) {
        scene->addChild(layer);
    }
    return scene;
}

ResultScene* ResultScene::create(bool isWin, int chapterIndex, int levelInChapter, int roundValue, bool toolUsed)
{
    auto* layer = new ResultScene();
    layer->isWin = isWin;
    layer->chapterIndex = chapterIndex;
    layer->levelInChapter = levelInChapter;
    layer->roundValue = roundValue;
    layer->toolUsed = toolUsed;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ResultScene::init()
{
    setKeypadEnabled(true);
    setTouchEnabled(true);
    setSwallowsTouches(true);
    return true;
}

void ResultScene::onEnter()
{
    ke::Layer::onEnter();
    ke::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game/game.plist");
    leaving = false;
    initSprite();
}

void ResultScene::initSprite()
{
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    resultKind = isWin ? 2 : 1;
    if (ke::Sprite* bg = CommFunc::getBgSprite("bg/bg.png")) {
        addChild(bg, 0);
    }
    if (ke::Sprite* outcome = ke::Sprite::create(isWin ? "bg_result_win.png" : "bg_result_lose.png")) {
        outcome->setPosition(win.width / 2, win.height / 2 + 40);
        addChild(outcome, 1);
    }
    if (ke::LabelBMFont* value = ke::LabelBMFont::create(std::to_string(roundValue), "fonts/font_1.fnt")) {
        value->setPosition(win.width / 2, win.height / 2 - 150);
        addChild(value, 2, 100);
    }
}

bool ResultScene::onTouchBegan(ke::Touch*)
{
    SoundManager::sharedSoundManager()->playSound("snd_skip.mp3");
    return true;
}

void ResultScene::onTouchEnded(ke::Touch*)
{
    goLevel();
}

void ResultScene::goLevel()
{
    if (leaving) {
        return;
    }
    leaving = true;
    ke::Director::getInstance()->replaceScene(
        ke::TransitionSlideInT::create(0.6f, SceneRouter::levelScene(resultKind, 0)));
}
