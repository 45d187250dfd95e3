// Scenes and the director: lifecycle order, deferred replacement, slide-in transitions, the
// always-on node, end, and tree changes from inside callbacks.
#include "engine/scene/Director.h"
#include "engine/actions/Actions.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Layer.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/TransitionScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ke;

namespace {

// Shared by all recording nodes and by the hooks below. It outlives each test, so a test that
// reads it clears it first.
std::vector<std::string> g_events;

// A node that writes its lifecycle events as "name:event".
template <typename Base> struct Recording : Base {
    std::string name;
    static Recording* create(const std::string& n)
    {
        // Autoreleased, so the caller doesn't own the result: it has to be added to a parent or
        // handed to the director before the pool drains.
        auto* r = new Recording();
        r->name = n;
        r->autorelease();
        return r;
    }
    void onEnter() override
    {
        // Recorded before the base call, because the base call is what enters the children and
        // runs the hook. Recording afterwards would list children ahead of their parents.
        g_events.push_back(name + ":enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        g_events.push_back(name + ":entered");
        Base::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        // The same order on the way out: a node's own exit is noted before its children's and
        // before its exit hook.
        g_events.push_back(name + ":exit");
        Base::onExit();
    }
};
using RecScene = Recording<Scene>;
using RecNode = Recording<Node>;

// Puts a space after every event, the last one included, so the expected strings end in a space
// too.
std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const auto& e : v) {
        s += e + " ";
    }
    return s;
}

} // namespace

TEST(DirectorTest, ParentsEnterBeforeChildrenAndReplacedScenesExitFirst)
{
    HeadlessDriver driver;
    g_events.clear();
    RecScene* first = RecScene::create("s1");
    RecNode* child = RecNode::create("child");
    Node* grandchild = RecNode::create("grandchild");
    grandchild->setOnEnterCallback([] { g_events.push_back("hook:enter"); });
    grandchild->setOnExitCallback([] { g_events.push_back("hook:exit"); });
    child->addChild(grandchild);
    first->addChild(child);
    // Entering happens within this call, with no frame needed. The whole tree gets its enter
    // events before the first node is told that the transition has finished.
    Director::getInstance()->runWithScene(first);
    EXPECT_EQ(joined(g_events),
              "s1:enter child:enter grandchild:enter hook:enter s1:entered child:entered grandchild:entered ");

    g_events.clear();
    RecScene* second = RecScene::create("s2");
    Director::getInstance()->replaceScene(second);
    EXPECT_TRUE(g_events.empty()) << "the switch waits for the end of the frame";
    EXPECT_EQ(Director::getInstance()->getRunningScene(), first);
    driver.frames(1);
    // The old tree leaves completely before the new scene enters, so the two are not on stage
    // together without a transition.
    EXPECT_EQ(joined(g_events), "s1:exit child:exit grandchild:exit hook:exit s2:enter s2:entered ");
    EXPECT_EQ(Director::getInstance()->getRunningScene(), second);
}

TEST(DirectorTest, SlideInTransitionsMoveTheNewSceneInAndBlockTouches)
{
    struct Case {
        const char* what;
        // The create function of one direction, which lets a single loop body test all four.
        TransitionSlideIn* (*make)(float, Scene*);
        // One full 800 x 480 screen away from the resting place at the origin, so the new scene
        // starts just out of sight.
        Vec2 startOffset;
    };
    const std::vector<Case> cases = {
        {"top", &TransitionSlideInT::create, Vec2(0, 480)},
        {"bottom", &TransitionSlideInB::create, Vec2(0, -480)},
        {"left", &TransitionSlideInL::create, Vec2(-800, 0)},
        {"right", &TransitionSlideInR::create, Vec2(800, 0)},
    };
    for (const Case& c : cases) {
        HeadlessDriver driver;
        g_events.clear();
        Director* d = Director::getInstance();
        d->runWithScene(RecScene::create("old"));
        RecScene* next = RecScene::create("new");
        d->replaceScene(c.make(0.6f, next));
        // The first frame puts the transition on stage with the new scene still at its full
        // offset.
        driver.frames(1);
        EXPECT_EQ(next->getPosition(), c.startOffset) << c.what;
        EXPECT_FALSE(d->getTouchDispatcher()->isDispatchEvents()) << c.what;
        // Both scenes are on stage now: the old one has not exited, and the new one has entered
        // but not yet been told that the transition is over.
        EXPECT_EQ(joined(g_events), "old:enter old:entered new:enter ") << c.what;
        driver.advance(0.3);
        Vec2 mid = next->getPosition();
        // Half of the 0.6 seconds has passed. Only a place strictly between start and end is
        // required, so the test doesn't depend on the easing curve.
        EXPECT_TRUE(mid.length() > 0 && mid.length() < c.startOffset.length()) << c.what << " halfway";
        driver.advance(0.3);
        EXPECT_EQ(next->getPosition(), Vec2()) << c.what;
        EXPECT_TRUE(d->getTouchDispatcher()->isDispatchEvents()) << c.what;
        EXPECT_EQ(d->getRunningScene(), next) << c.what;
        EXPECT_EQ(joined(g_events), "old:enter old:entered new:enter old:exit new:entered ") << c.what;
    }
}

TEST(DirectorTest, ReplacingDuringATransitionEndsItCleanly)
{
    HeadlessDriver driver;
    g_events.clear();
    Director* d = Director::getInstance();
    d->runWithScene(RecScene::create("a"));
    d->replaceScene(TransitionSlideInT::create(1.0f, RecScene::create("b")));
    // Two frames are far less than the one second the slide takes, so the replacement below
    // arrives in the middle of it.
    driver.frames(2);
    RecScene* c = RecScene::create("c");
    d->replaceScene(c);
    driver.frames(1);
    EXPECT_EQ(d->getRunningScene(), c);
    EXPECT_TRUE(d->getTouchDispatcher()->isDispatchEvents());
    // Both scenes of the interrupted transition exit before the third enters, and b never gets its
    // entered event because its slide did not finish.
    EXPECT_EQ(joined(g_events), "a:enter a:entered b:enter a:exit b:exit c:enter c:entered ");
    // Runs past the time at which the slide would have ended, so a leftover of it that still
    // switched scenes would show up here.
    driver.advance(2.0);
    EXPECT_EQ(d->getRunningScene(), c);
}

TEST(DirectorTest, DialogThatRemovesItselfAndReplacesTheSceneFromItsCallbackIsSafe)
{
    HeadlessDriver driver;
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Layer* dialog = Layer::create();
    scene->addChild(dialog, 10, 7109);
    Scene* next = nullptr;
    // Captures by reference, which works because dialog and next are locals of the test and the
    // tap comes before it returns.
    MenuItem* close = MenuItem::create([&](Ref*) {
        // The button being tapped sits inside this dialog, so it leaves the tree while its own
        // callback is still running.
        dialog->removeFromParentAndCleanup(true);
        next = Scene::create();
        d->replaceScene(TransitionSlideInT::create(0.6f, next));
        dialog->setVisible(false); // still valid until the frame ends
    });
    close->setContentSize(Size(40, 40));
    close->setPosition(400, 240);
    Menu* menu = Menu::create({close});
    // With the menu at the origin, the button's position (400, 240) is also its place on screen,
    // where the tap goes.
    menu->setPosition(Vec2());
    dialog->addChild(menu);
    driver.tap(Vec2(400, 240));
    driver.advance(1.0);
    EXPECT_EQ(d->getRunningScene(), next);
    EXPECT_EQ(driver.find("7109"), nullptr);
}

TEST(DirectorTest, AlwaysOnNodeSurvivesSceneChangesAndPauseStopsIt)
{
    HeadlessDriver driver;
    Director* d = Director::getInstance();
    d->runWithScene(Scene::create());
    Node* always = Node::create();
    d->setNotificationNode(always);
    // The node belongs to no scene, so the test makes the two lifecycle calls itself before
    // scheduling the clock.
    always->onEnter();
    always->onEnterTransitionDidFinish();
    int seconds = 0;
    always->schedule([&](float) { ++seconds; }, "clock", 1.0f);
    d->replaceScene(TransitionSlideInL::create(0.5f, Scene::create()));
    driver.advance(2.0);
    d->replaceScene(Scene::create());
    driver.advance(1.0);
    // 2.0 + 1.0 seconds over two scene changes give three ticks, so neither change stopped or
    // restarted the clock.
    EXPECT_EQ(seconds, 3);
    d->pause();
    driver.advance(5.0);
    EXPECT_EQ(seconds, 3);
    d->resume();
    driver.advance(1.0);
    // One second after resuming adds one tick; the five paused seconds are not made up.
    EXPECT_EQ(seconds, 4);
}

TEST(DirectorTest, EndMakesTheSceneLeaveTheStage)
{
    HeadlessDriver driver;
    g_events.clear();
    Director* d = Director::getInstance();
    d->runWithScene(RecScene::create("s"));
    d->end();
    // The flag is set at once, while the scene's exit is checked only after the next frame.
    EXPECT_TRUE(d->isEnded());
    driver.frames(1);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(joined(g_events), "s:enter s:entered s:exit ");
}

TEST(DirectorTest, ChildrenMayChangeTheTreeFromTheirLifecycleCallbacks)
{
    HeadlessDriver driver;
    struct SelfRemoving : Node {
        static SelfRemoving* create()
        {
            auto* n = new SelfRemoving();
            n->autorelease();
            return n;
        }
        void onEnter() override
        {
            // The base call comes first, so this node has entered when it changes its parent's
            // children. The parent is still entering them at that moment.
            Node::onEnter();
            // Remove a sibling that has not entered yet and add a new one.
            getParent()->removeChildByTag(2);
            getParent()->addChild(Node::create(), 0, 3);
        }
    };
    Scene* scene = Scene::create();
    // Tag 1 is added before tag 2 at the same z order, so its callback runs while its sibling is
    // still waiting to enter.
    scene->addChild(SelfRemoving::create(), 0, 1);
    scene->addChild(Node::create(), 0, 2);
    Director::getInstance()->runWithScene(scene);
    // Two children, less the removed one, plus the new one. The check is fatal, as is the one for
    // tag 3, which is used as a pointer below.
    ASSERT_EQ(scene->getChildrenCount(), 2u);
    EXPECT_EQ(scene->getChildByTag(2), nullptr);
    ASSERT_NE(scene->getChildByTag(3), nullptr);
    // A child added while its parent is entering must be entered as well, not left idle in the
    // tree.
    EXPECT_TRUE(scene->getChildByTag(3)->isRunning());
    driver.frames(1);
}

TEST(DirectorTest, HeadlessTimeAdvancesInWholeFramesAndKeepsTheRemainder)
{
    HeadlessDriver driver;
    Director* d = Director::getInstance();
    for (int i = 0; i < 10; ++i) {
        driver.advance(0.25);
    }
    // 150 frames in 2.5 seconds is 60 a second, so each call of 0.25 runs 15 frames. A sixtieth
    // has no exact binary form, so dropping the remainder of each call could leave the total a
    // frame short.
    EXPECT_EQ(d->getTotalFrames(), 150u);
    EXPECT_NEAR(d->getTotalTime(), 2.5, 1e-9);
}
