// Menus: an item fires only when the touch that began on it ends on it; selected image; priority.
#include "engine/input/Menu.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Layer.h"
#include "engine/input/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/input/Touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ke;

namespace {

// An image stand-in: a plain node of the given size.
Node* image(float w, float h)
{
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

// A running scene with a menu at the origin holding one 100 x 50 item centred at (200, 100), so
// the item covers x 150..250, y 75..125.
struct MenuStage {
    // Members are built in the order they are declared, so the driver exists before the scene is
    // created and is destroyed after the other members.
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Menu* menu = nullptr;
    MenuItemSprite* item = nullptr;
    int fired = 0;
    MenuStage()
    {
        Director::getInstance()->runWithScene(scene);
        // Three separate nodes are passed, one for each state, so a test can tell by their
        // visibility which one is shown.
        item =
            MenuItemSprite::create(image(100, 50), image(100, 50), image(100, 50), [this](Ref*) { ++fired; });
        item->setPosition(200, 100);
        menu = Menu::create({item});
        menu->setPosition(Vec2());
        scene->addChild(menu);
    }
};

const Vec2 kOn(200, 100);
// This is the corner of the item, 200 - 50 and 100 - 25; the edge counts as part of the item.
const Vec2 kOnEdge(150, 75);
// The item ends at x 250, so this point is 50 to the right of it.
const Vec2 kOff(300, 100);

} // namespace

TEST(MenuTest, ItemFiresOnlyWhenTheTouchEndsOnIt)
{
    struct Case {
        const char* what;
        std::vector<Vec2> path; // down, moves..., up
        bool fires;
    };
    const std::vector<Case> cases = {
        {"tap on the item", {kOn, kOn}, true},   {"tap on the item's edge", {kOnEdge, kOnEdge}, true},
        {"down on, up off", {kOn, kOff}, false}, {"down on, away and back, up on", {kOn, kOff, kOn}, true},
        {"down off, up on", {kOff, kOn}, false}, {"down off, up off", {kOff, kOff}, false},
    };
    for (const Case& c : cases) {
        // A new stage for each case starts the count at 0, so one case cannot add to the next.
        MenuStage s;
        s.driver.touchDown(c.path.front());
        // Visits the points between the first and the last: for three points just index 1, for two
        // points none. Writing i + 1 on the left avoids subtracting from an unsigned size.
        for (std::size_t i = 1; i + 1 < c.path.size(); ++i) {
            s.driver.touchMove(c.path[i]);
        }
        // The finger is moved to the last point before it is lifted there, so {kOn, kOff} becomes
        // down at x 200, move to 300, up at 300.
        s.driver.touchMove(c.path.back());
        s.driver.touchUp(c.path.back());
        EXPECT_EQ(s.fired, c.fires ? 1 : 0) << c.what;
        // The item must be left unselected whether or not it fired.
        EXPECT_FALSE(s.item->isSelected()) << c.what;
    }
}

TEST(MenuTest, DisabledOrHiddenItemsAndMenusTakeNoTouch)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing and work on the
        // stage they are given.
        void (*setup)(MenuStage&);
    };
    const std::vector<Case> cases = {
        {"disabled item", [](MenuStage& s) { s.item->setEnabled(false); }},
        {"hidden item", [](MenuStage& s) { s.item->setVisible(false); }},
        {"hidden menu", [](MenuStage& s) { s.menu->setVisible(false); }},
        {"hidden ancestor",
         [](MenuStage& s) {
             // The extra reference keeps the menu alive between leaving the scene and joining the
             // new parent; the release below balances it.
             s.menu->retain();
             s.scene->removeChild(s.menu, false);
             Node* parent = Node::create();
             parent->setVisible(false);
             s.scene->addChild(parent);
             parent->addChild(s.menu);
             s.menu->release();
         }},
        {"disabled menu", [](MenuStage& s) { s.menu->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        MenuStage s;
        c.setup(s);
        s.driver.tap(kOn);
        EXPECT_EQ(s.fired, 0) << c.what;
    }
}

TEST(MenuTest, SelectedImageShowsWhileTheFingerIsOnTheItem)
{
    MenuStage s;
    Node* normal = s.item->getNormalImage();
    Node* selected = s.item->getSelectedImage();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
    s.driver.touchDown(kOn);
    EXPECT_TRUE(selected->isVisible());
    EXPECT_FALSE(normal->isVisible());
    // Selection follows the finger while it is down: sliding off brings the normal image back, and
    // sliding on again selects the item once more.
    s.driver.touchMove(kOff);
    EXPECT_TRUE(normal->isVisible());
    s.driver.touchMove(kOn);
    EXPECT_TRUE(selected->isVisible());
    s.driver.touchUp(kOn);
    EXPECT_TRUE(normal->isVisible());
    // Disabling swaps the image at once, without a touch.
    s.item->setEnabled(false);
    EXPECT_TRUE(s.item->getDisabledImage()->isVisible());
    EXPECT_FALSE(normal->isVisible());
}

TEST(MenuTest, MenuComesBeforeLayersAndSwallows)
{
    MenuStage s;
    struct Background : Layer {
        int began = 0;
        static Background* create()
        {
            auto* b = new Background();
            b->autorelease();
            return b;
        }
        bool onTouchBegan(Touch*) override
        {
            ++began;
            // The layer claims whatever it is offered, so its count shows exactly which touches
            // got past the menu.
            return true;
        }
    };
    Background* background = Background::create();
    background->setTouchEnabled(true);
    s.scene->addChild(background); // registered after the menu, at priority 0
    s.driver.tap(kOn);
    EXPECT_EQ(s.fired, 1);
    // Among equal priorities the later registration is asked first, so a count of 0 here means the
    // menu is placed ahead by its priority and not by its age.
    EXPECT_EQ(background->began, 0);
    s.driver.tap(kOff);
    EXPECT_EQ(background->began, 1) << "a touch off every item goes on to the layer";
}
