// The back key: every on-stage layer that enabled it, in the order they enabled it.
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ke;

namespace {

// Presses the back key through a headless driver and compares the names that layers append to one
// global list. The list outlives a single press, so it is cleared before each part of the test. A
// layer logs itself first and then runs its optional hook, which lets a handler change the scene
// during the dispatch.
std::vector<std::string> g_backs;

struct BackLayer : Layer {
    std::string name;
    std::function<void()> onBack;
    static BackLayer* create(const std::string& n)
    {
        auto* l = new BackLayer();
        l->name = n;
        l->autorelease();
        return l;
    }
    void keyBackClicked() override
    {
        g_backs.push_back(name);
        if (onBack) {
            onBack();
        }
    }
};

} // namespace

TEST(KeypadTest, BackKeyReachesEnabledOnStageLayersInEnablingOrder)
{
    HeadlessDriver driver;
    g_backs.clear();
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    BackLayer* first = BackLayer::create("first");
    BackLayer* second = BackLayer::create("second");
    BackLayer* offStage = BackLayer::create("offStage");
    BackLayer* disabled = BackLayer::create("disabled");
    scene->addChild(second);
    scene->addChild(first);
    scene->addChild(disabled);
    second->setKeypadEnabled(true);
    first->setKeypadEnabled(true);
    offStage->setKeypadEnabled(true);
    driver.pressBack();
    // The layer offStage enabled the key but was never added to the scene, and disabled is in the
    // scene but never enabled it, so neither is heard.
    EXPECT_EQ(g_backs, (std::vector<std::string>{"second", "first"}));

    // A handler that removes another and itself: the removed ones hear nothing more.
    g_backs.clear();
    // Second is asked first, so first is gone before its turn, and the second press finds nobody:
    // one entry for two presses.
    second->onBack = [&] {
        first->removeFromParent();
        second->removeFromParent();
    };
    driver.pressBack();
    driver.pressBack();
    EXPECT_EQ(g_backs, (std::vector<std::string>{"second"}));
}
