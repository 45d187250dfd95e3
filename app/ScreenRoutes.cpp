// Who opens whom: the one place that knows every screen of the game. Routes to screens that are
// not part of the game yet stand in with the play scene of the current slot's current level (the
// pack download with a panel that only says a pack is needed), and say so in the log.
#include "app/ScreenRoutes.h"

#include "foundation/CommFunc.h"
#include "foundation/SceneRouter.h"
#include "gameplay/GameScene.h"
#include "progression/LevelScene.h"
#include "slots/SaveDataScene.h"

#include "engine/base/Log.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <utility>

namespace {

// Until the download screen is part of the game: a full-window panel over the opener that blocks
// its touches, names the missing pack's need and closes with its back button or the back key.
ke::Layer* downloadStandIn()
{
    ke::Log::info("router: the pack download screen is not part of this build; a panel stands in");
    const ke::Size win = ke::Director::getInstance()->getWinSize();
    ke::Layer* panel = ke::Layer::create();
    panel->addChild(CommFunc::createBackgroundTarget());
    if (ke::Sprite* bg = CommFunc::getBgSprite("bg/bg.png")) panel->addChild(bg);
    auto* tip = ke::LabelBMFont::create(CommFunc::getLocalizable("tip_add_level"), "fonts/font_3.fnt");
    tip->setPosition(ke::Vec2(win.width / 2, win.height / 2 + 50));
    panel->addChild(tip, 1);
    if (ke::MenuItemImage* back = ke::MenuItemImage::create("bless/btn_back.png", "bless/btn_back_clicked.png",
                                                            [panel](ke::Ref*) { panel->removeFromParent(); })) {
        back->setPosition(ke::Vec2(win.width - back->getContentSize().width / 2 - 10,
                                   win.height - back->getContentSize().height / 2 - 2));
        ke::Menu* menu = ke::Menu::createWith(back);
        menu->setPosition(ke::Vec2(0, 0));
        panel->addChild(menu, 2);
    }
    return panel;
}

} // namespace

void ScreenRoutes::install()
{
    SceneRouter::Screens screens;
    screens.first = [] { return GameScene::scene(); };
    screens.levelSelect = [](int resultKind, int argument) { return LevelScene::scene(resultKind, argument); };
    screens.mainMenu = []() -> ke::Scene* {
        ke::Log::info("router: the main menu opens the play scene of the current level");
        return GameScene::scene();
    };
    screens.weekRace = []() -> ke::Scene* {
        ke::Log::info("router: the weekly race opens the play scene of the current level");
        return GameScene::scene();
    };
    screens.saveSlots = [] { return SaveDataScene::scene(); };
    screens.downloadScreen = [] { return downloadStandIn(); };
    // The stand-in never downloads: the back key always closes it.
    screens.downloadScreenBack = [](ke::Node* screen) { screen->removeFromParent(); };
    SceneRouter::install(std::move(screens));
}
