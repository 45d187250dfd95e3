// Actions and eases: exact end values, durations, composites, callbacks.
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace ke;

namespace {

// A running scene with one node at (400, 240) on it.
struct Stage {
    // Members are built in declaration order, so the driver exists before the scene and the node
    // are created.
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    Stage()
    {
        // The scene runs before the node joins it, so the node is on stage at once and its actions
        // advance with the next frames.
        Director::getInstance()->runWithScene(scene);
        node->setPosition(400, 240);
        scene->addChild(node);
    }
};

} // namespace

TEST(ActionTest, DropBounceMovesEndExactlyNinetyPointsDown)
{
    Stage s;
    // The steps last 0.15 + 0.1 + 0.2 + 0.15 + 0.15 = 0.75 s and add up to -125 - 10 + 65 - 35 +
    // 15 = -90, so y goes from 240 to 150.
    s.node->runAction(Sequence::create({
        MoveBy::create(0.15f, Vec2(0, -125)),
        MoveBy::create(0.1f, Vec2(0, -10)),
        MoveBy::create(0.2f, Vec2(0, 65)),
        MoveBy::create(0.15f, Vec2(0, -35)),
        MoveBy::create(0.15f, Vec2(0, 15)),
    }));
    s.driver.advance(0.75);
    EXPECT_EQ(s.node->getPosition(), Vec2(400, 150));
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
}

TEST(ActionTest, PopAnimationCallsBackOnceAtItsEnd)
{
    Stage s;
    int calls = 0;
    // A callback that never runs leaves -1 here, which also fails the time check below.
    double calledAt = -1;
    auto pop = [&]() {
        // A second tap while the node runs any action is ignored.
        if (s.node->getNumberOfRunningActions() > 0) {
            return;
        }
        // The scales take 0.1 + 0.1 + 0.1 + 0.03 = 0.33 s. The callback runs after pop has
        // returned, so it may refer only to the test's locals, which live longer.
        s.node->runAction(Sequence::create({ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.1f, 0.9f),
                                            ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.03f, 1.0f),
                                            CallFunc::create([&]() {
                                                ++calls;
                                                calledAt = Director::getInstance()->getTotalTime();
                                            })}));
    };
    pop();
    s.driver.advance(0.1);
    // At 0.1 s the sequence has 0.23 s to go, so this tap returns early. Had it started a second
    // sequence, calls would be 2.
    pop();
    s.driver.advance(0.5);
    EXPECT_EQ(calls, 1);
    // The callback runs during the frame that reaches 0.33 s (frame 20 ends at 0.3333 s).
    EXPECT_NEAR(calledAt, 0.33, 1.0 / 60);
    EXPECT_FLOAT_EQ(s.node->getScale(), 1.0f);
}

TEST(ActionTest, EveryActionEndsAtItsExactEndValueWhenItsDurationHasElapsed)
{
    struct Case {
        const char* name;
        // A factory, not a finished action: each action is created inside the loop, after its own
        // stage.
        std::function<FiniteTimeAction*()> make;
        std::function<bool(Node*)> atEnd;
    };
    // Each row starts at (400, 240) with opacity 255 and must hit its end value exactly, without a
    // tolerance. TintBy ends at 255 - 55 = 200, 155 and 0; RotateBy keeps -720 and is not reduced
    // to 0; Repeat moves 3 x 1.5 = 4.5.
    const std::vector<Case> cases = {
        {"MoveTo", [] { return MoveTo::create(0.3f, Vec2(10.3f, 20.7f)); },
         [](Node* n) { return n->getPosition() == Vec2(10.3f, 20.7f); }},
        {"MoveBy", [] { return MoveBy::create(0.3f, Vec2(-0.1f, 33.3f)); },
         [](Node* n) { return n->getPosition() == Vec2(400.0f - 0.1f, 240.0f + 33.3f); }},
        {"ScaleTo", [] { return ScaleTo::create(0.3f, 0.7f, 1.3f); },
         [](Node* n) { return n->getScaleX() == 0.7f && n->getScaleY() == 1.3f; }},
        {"ScaleBy", [] { return ScaleBy::create(0.3f, 2.0f); },
         [](Node* n) { return n->getScale() == 2.0f; }},
        {"RotateTo", [] { return RotateTo::create(0.3f, 270.0f); },
         [](Node* n) { return n->getRotation() == 270.0f; }},
        {"RotateBy", [] { return RotateBy::create(0.3f, -720.0f); },
         [](Node* n) { return n->getRotation() == -720.0f; }},
        {"FadeTo", [] { return FadeTo::create(0.3f, 77); }, [](Node* n) { return n->getOpacity() == 77; }},
        {"FadeOut", [] { return FadeOut::create(0.3f); }, [](Node* n) { return n->getOpacity() == 0; }},
        {"TintTo", [] { return TintTo::create(0.3f, 10, 20, 30); },
         [](Node* n) { return n->getColor() == Color3B(10, 20, 30); }},
        {"TintBy", [] { return TintBy::create(0.3f, -55, -100, -255); },
         [](Node* n) { return n->getColor() == Color3B(200, 155, 0); }},
        {"JumpBy", [] { return JumpBy::create(0.3f, Vec2(50, 0), 80, 3); },
         [](Node* n) { return n->getPosition() == Vec2(450, 240); }},
        {"JumpTo", [] { return JumpTo::create(0.3f, Vec2(7, 9), 80, 2); },
         [](Node* n) { return n->getPosition() == Vec2(7, 9); }},
        {"BezierBy",
         [] {
             // The first point is the end of the curve, relative to the start: 400 + 100 = 500.
             // The other two only bend the path.
             return BezierBy::create(0.3f, {Vec2(100, 0), Vec2(30, 90), Vec2(70, 90)});
         },
         [](Node* n) { return n->getPosition() == Vec2(500, 240); }},
        {"BezierTo",
         [] {
             return BezierTo::create(0.3f, {Vec2(1, 2), Vec2(30, 90), Vec2(70, 90)});
         },
         [](Node* n) { return n->getPosition() == Vec2(1, 2); }},
        {"EaseIn", [] { return EaseIn::create(MoveBy::create(0.3f, Vec2(0, 90)), 3.0f); },
         [](Node* n) { return n->getPosition() == Vec2(400, 330); }},
        {"EaseOut", [] { return EaseOut::create(MoveTo::create(0.3f, Vec2(0, 90)), 4.0f); },
         [](Node* n) { return n->getPosition() == Vec2(0, 90); }},
        {"EaseBounceOut", [] { return EaseBounceOut::create(MoveBy::create(0.3f, Vec2(0, -20))); },
         [](Node* n) { return n->getPosition() == Vec2(400, 220); }},
        {"EaseElasticOut", [] { return EaseElasticOut::create(ScaleTo::create(0.3f, 3.0f)); },
         [](Node* n) { return n->getScale() == 3.0f; }},
        {"EaseBackInOut", [] { return EaseBackInOut::create(RotateTo::create(0.3f, 45.0f)); },
         [](Node* n) { return n->getRotation() == 45.0f; }},
        {"Spawn",
         [] {
             // A spawn lasts as long as its longest part, 0.3 s; the fade is over after 0.1 s and
             // must hold 9 until then.
             return Spawn::create({MoveBy::create(0.3f, Vec2(5, 5)), FadeTo::create(0.1f, 9)});
         },
         [](Node* n) { return n->getPosition() == Vec2(405, 245) && n->getOpacity() == 9; }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.1f, Vec2(1.5f, 0)), 3); },
         [](Node* n) { return n->getPosition() == Vec2(404.5f, 240); }},
    };
    for (const Case& c : cases) {
        Stage s;
        s.node->setOpacity(255);
        FiniteTimeAction* action = c.make();
        s.node->runAction(action);
        // 0.3 s is 18 frames at 60 frames/s: the action must be over after the 18th, not the 19th.
        s.driver.frames(17);
        EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u) << c.name << " ended early";
        // 0.3f is slightly more than 0.3, so 18 frames of 1/60 s fall short of it by about 1e-8 s.
        // A strict comparison of elapsed time with duration would need a 19th frame.
        s.driver.frames(1);
        EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u) << c.name << " still running after 0.3 s";
        EXPECT_TRUE(c.atEnd(s.node)) << c.name << " not at its end value:\n" << HeadlessDriver::dump(s.node);
    }
}

TEST(ActionTest, EasesShapeProgressAsTheirFormulas)
{
    struct Case {
        EaseKind kind;
        float parameter;
        float t;
        float expected;
    };
    // Worked rows: In gives 0.5^2 = 0.25; Out gives 0.25^(1/2) = 0.5; InOut at 0.75 gives 1 - 0.5
    // x 0.5^2 = 0.875; BounceOut gives 7.5625 x 0.2^2 = 0.3025; ExponentialOut gives 1 - 2^-1 =
    // 0.5. BackIn is negative because it first pulls back behind the start.
    const std::vector<Case> cases = {
        {EaseKind::In, 2.0f, 0.5f, 0.25f},         {EaseKind::Out, 2.0f, 0.25f, 0.5f},
        {EaseKind::InOut, 2.0f, 0.25f, 0.125f},    {EaseKind::InOut, 2.0f, 0.75f, 0.875f},
        {EaseKind::BounceOut, 0, 0.2f, 0.3025f},   {EaseKind::SineOut, 0, 0.5f, 0.70710678f},
        {EaseKind::ExponentialOut, 0, 0.1f, 0.5f}, {EaseKind::BackIn, 0, 0.5f, -0.0876975f},
    };
    for (const Case& c : cases) {
        HeadlessDriver driver;
        // The curve is asked directly and no frame runs, so the inner action is only a
        // placeholder.
        Ease* e = Ease::create(c.kind, DelayTime::create(1.0f), c.parameter);
        EXPECT_NEAR(e->ease(c.t), c.expected, 1e-5)
            << "kind " << static_cast<int>(c.kind) << " parameter " << c.parameter << " t " << c.t;
    }
}

TEST(ActionTest, RepeatForeverKeepsItsRhythmAndStopsOnRequest)
{
    Stage s;
    int beats = 0;
    // One lap is 15 frames, so 600 frames give 40 beats. If every lap lost one frame to the
    // restart, there would be only 600 / 16 = 37.
    Action* a = s.node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++beats; })})));
    a->setTag(7);
    s.driver.advance(10.0);
    EXPECT_EQ(beats, 40);
    s.node->stopActionByTag(7);
    s.driver.advance(1.0);
    EXPECT_EQ(beats, 40);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
}

TEST(ActionTest, CallbacksMayStopActionsAndRemoveTheirNode)
{
    Stage s;
    std::vector<int> calls;
    // The callback stops the very sequence that is calling it. The next CallFunc takes no time and
    // would push 2 in the same frame if the sequence went on.
    s.node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                            calls.push_back(1);
                                            s.node->stopAllActions();
                                        }),
                                        CallFunc::create([&] { calls.push_back(2); })}));
    Node* other = Node::create();
    RefGuard<Node> keep(other); // looked at after it has left the tree
    s.scene->addChild(other);
    other->runAction(Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(),
                                       CallFuncN::create([&](Node* n) { calls.push_back(3); })}));
    s.driver.advance(0.5);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    EXPECT_EQ(other->getParent(), nullptr) << "RemoveSelf ran; the sequence stopped with the cleanup";
}

TEST(ActionTest, ActionsOfAnOffStageNodeWaitAndResume)
{
    Stage s;
    Node* child = Node::create();
    RefGuard<Node> keep(child); // off stage nothing else keeps it past the frame
    child->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
    // Twice the length of the move: had time counted off stage, the child would already stand at
    // (10, 0).
    s.driver.advance(1.0);
    EXPECT_EQ(child->getPosition(), Vec2(0, 0));
    s.scene->addChild(child);
    s.driver.advance(0.5);
    EXPECT_EQ(child->getPosition(), Vec2(10, 0));
}

TEST(ActionTest, ConcurrentMovesAddUp)
{
    Stage s;
    s.node->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    s.node->runAction(MoveBy::create(0.5f, Vec2(0, 50)));
    s.driver.advance(0.5);
    // Each move must add its own steps to the current position. Writing start plus progress would
    // let the last one win and end at (500, 240) or (400, 290). The tolerance covers the rounding
    // of the summed steps.
    EXPECT_TRUE(s.node->getPosition().fuzzyEquals(Vec2(500, 290), 1e-3f)) << HeadlessDriver::dump(s.node);
}

TEST(ActionTest, OvershootingEasesPassTheEndBeforeSettlingOnIt)
{
    Stage s;
    s.node->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(500, 240))));
    float furthest = 0;
    for (int i = 0; i < 30; ++i) {
        s.driver.frames(1);
        furthest = std::max(furthest, s.node->getPositionX());
    }
    EXPECT_GT(furthest, 505.0f) << "a back-out ease overshoots by about a tenth";
    EXPECT_EQ(s.node->getPosition(), Vec2(500, 240));
    s.node->setOpacity(200);
    // The fade rises by 50, and the usual elastic curve peaks near 1.37, which asks for about 268.
    // Stored in a byte without clamping, that would become 12, below the 200 checked here.
    s.node->runAction(EaseElasticOut::create(FadeTo::create(0.5f, 250)));
    for (int i = 0; i < 30; ++i) {
        s.driver.frames(1);
        EXPECT_GE(s.node->getOpacity(), 200) << "frame " << i; // clamped, never wraps around
    }
    EXPECT_EQ(s.node->getOpacity(), 250);
}

TEST(ActionTest, OneActionInstanceRunsOnOneNodeAtATime)
{
    Stage s;
    Node* second = Node::create();
    s.scene->addChild(second);
    MoveBy* move = MoveBy::create(0.5f, Vec2(10, 0));
    s.node->runAction(move);
    second->runAction(move); // refused: it would take the action from the first node
    // A clone has its own target and progress. If the refused call had run as well, the second
    // node would end at (20, 0).
    second->runAction(move->clone());
    s.driver.advance(0.5);
    EXPECT_EQ(s.node->getPosition(), Vec2(410, 240));
    EXPECT_EQ(second->getPosition(), Vec2(10, 0));
}
