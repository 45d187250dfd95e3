// Skeletal figures: the description is checked, bones are built, movements interpolate and loop.
#include "support/LogCapture.h"
#include "support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/render/SkeletonData.h"
#include "engine/render/SkeletonNode.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The wing hangs on the body, so its place is relative to it. "land" gives no duration on purpose:
// the parser test expects 0.5 from its last key. The playback test takes its expected angles,
// heights and opacities from these keys.
const char* const kFigure = R"({
  "name": "moth", "width": 60, "height": 40,
  "bones": [
    { "name": "body", "x": 30, "y": 20 },
    { "name": "wing", "parent": "body", "x": 5, "y": 2, "rotation": 10 }
  ],
  "movements": {
    "flap": { "duration": 0.4, "loop": true,
              "bones": { "wing": [ { "t": 0, "rotation": 0 }, { "t": 0.2, "rotation": -60 }, { "t": 0.4, "rotation": 0 } ] } },
    "land": { "loop": false,
              "bones": { "body": [ { "t": 0, "y": 20, "opacity": 255 }, { "t": 0.5, "y": 0, "opacity": 55 } ] } }
  }
})";

} // namespace

TEST(SkeletonData, RejectsDescriptionsThatAreNoFigure)
{
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each case breaks one rule, and the reason must appear in the error text, so rewording an
    // error means changing this table. In the last case "b" does exist, but after the bone that
    // names it: a parent has to come earlier in the array.
    const Case cases[] = {
        {"not json", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"bones": []})", "no \"bones\" array"},
        {R"({"bones": [{"x": 1}]})", "a bone without a name"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "appears twice"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "before it is defined"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ke::SkeletonData::parse(c.json, error).has_value()) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << ": " << error;
    }
    std::string error;
    auto data = ke::SkeletonData::parse(kFigure, error);
    ASSERT_TRUE(data.has_value()) << error;
    EXPECT_EQ(data->bones.size(), 2u);
    // A parent is stored as an index into bones, so "body", the first entry, is 0.
    EXPECT_EQ(data->bones[1].parent, 0);
    EXPECT_FLOAT_EQ(data->movements.at("land").duration, 0.5f); // from its last keyframe
}

// Fields of the wrong type or out of range are ignored with a log line: nothing throws, and no
// conversion is undefined.
TEST(SkeletonData, ReadsEveryFieldWithItsTypeChecked)
{
    LogCapture log;
    // The JSON itself is well formed; only the values are wrong. Some have another type, such as a
    // number for a name or a text for x. Others are numbers too large to accept: 1e39 doesn't fit
    // a float, and 1e30 as a z doesn't fit an int.
    const char* json = R"({"name": 5, "width": "wide", "height": 1e300,
        "bones": [{"name": "body", "parent": 7, "x": "1", "y": 1e30, "z": 1e30, "image": [1], "rotation": true,
                   "scaleX": null, "anchorX": {"a": 1}},
                  {"name": "arm", "parent": "body", "z": -1e300, "x": 12}],
        "movements": {"wave": {"loop": "yes", "duration": "2", "bones": {"arm": [{"t": "0", "x": 1e39},
                                                                              {"t": 1, "x": 5}]}}}})";
    std::string error;
    std::optional<ke::SkeletonData> d;
    EXPECT_NO_THROW(d = ke::SkeletonData::parse(json, error));
    ASSERT_TRUE(d.has_value()) << error;
    EXPECT_EQ(d->name, "");
    EXPECT_EQ(d->size.width, 0.0f);
    EXPECT_EQ(d->size.height, 0.0f);
    ASSERT_EQ(d->bones.size(), 2u);
    // A parent that isn't a text leaves the bone without one, marked by -1. The bone itself is
    // kept, and "arm" can still hang on it.
    EXPECT_EQ(d->bones[0].parent, -1);
    EXPECT_EQ(d->bones[0].z, 0);
    // 1e30 would fit a float, yet it is refused too: the accepted range for a position is narrower
    // than the type.
    EXPECT_EQ(d->bones[0].position.y, 0.0f);
    EXPECT_EQ(d->bones[0].image, "");
    // The fallback for a scale is 1, not 0.
    EXPECT_EQ(d->bones[0].scaleX, 1.0f);
    EXPECT_EQ(d->bones[1].parent, 0);
    EXPECT_EQ(d->bones[1].z, 0);
    // A bad z on the same bone does not cost it its good x.
    EXPECT_EQ(d->bones[1].position.x, 12.0f);
    ASSERT_EQ(d->movements.count("wave"), 1u);
    const ke::SkeletonMovement& wave = d->movements.at("wave");
    // "yes" is not a boolean, so the movement keeps the default, which is to loop.
    EXPECT_TRUE(wave.loop);
    // Tracks are keyed by bone index, 1 for "arm". The first key stays although its time is a text
    // and its x is out of range.
    ASSERT_EQ(wave.tracks.at(1).size(), 2u);
    // An empty optional means the key says nothing about x, which differs from a key that sets x
    // to 0.
    EXPECT_FALSE(wave.tracks.at(1)[0].x.has_value());
    EXPECT_EQ(*wave.tracks.at(1)[1].x, 5.0f);
    EXPECT_TRUE(log.contains("is not a text")) << log.all();
    EXPECT_TRUE(log.contains("out of range")) << log.all();
}

TEST(SkeletonNode, PlaysMovementsOnTheVirtualClock)
{
    kt::RenderHarness h;
    std::string file = h.tempDir() + "/moth.ExportJson";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before load() reads it.
    std::ofstream(file) << kFigure;
    // The figure is loaded from its path first, because create() below is given only its name.
    ASSERT_NE(ke::SkeletonData::load(file), nullptr);
    ke::SkeletonNode* moth = ke::SkeletonNode::create("moth");
    ASSERT_NE(moth, nullptr);
    EXPECT_EQ(moth->getContentSize().width, 60.0f);
    ke::Scene* scene = ke::Scene::create();
    scene->addChild(moth);
    ke::Director::getInstance()->runWithScene(scene);
    ke::Node* wing = moth->getBone("wing");
    ke::Node* body = moth->getBone("body");
    ASSERT_NE(wing, nullptr);
    EXPECT_FLOAT_EQ(wing->getRotation(), 10.0f); // setup pose
    EXPECT_EQ(wing->getParent(), body);

    // An unknown movement is refused with false, and the next call can still start a real one.
    EXPECT_FALSE(moth->play("dance"));
    ASSERT_TRUE(moth->play("flap"));
    h.driver().frames(6); // 0.1 s: half way to -60
    // Keys give absolute angles: half way from 0 to -60 is -30. Added to the setup pose of 10 it
    // would be -20, far outside the tolerance.
    EXPECT_NEAR(wing->getRotation(), -30.0f, 0.5f);
    h.driver().frames(24); // 0.5 s: looped, 0.1 s into the second round
    EXPECT_NEAR(wing->getRotation(), -30.0f, 0.5f);
    EXPECT_TRUE(moth->isPlaying());
    EXPECT_FLOAT_EQ(wing->getPosition().x, 5.0f); // channels no key sets keep the setup pose

    std::vector<std::string> completed;
    moth->setCompleteCallback([&](ke::SkeletonNode*, const std::string& m) { completed.push_back(m); });
    ASSERT_TRUE(moth->play("land"));
    // Half of the 0.5 seconds: y goes from 20 to 10, and opacity from 255 to (255 + 55) / 2 = 155.
    h.driver().advance(0.25);
    EXPECT_NEAR(body->getPositionY(), 10.0f, 0.5f);
    EXPECT_NEAR(body->getOpacity(), 155, 3);
    // The clock runs well past the end of the movement, so a callback that fired again on later
    // frames would show in the count below.
    h.driver().advance(1.0);
    EXPECT_FLOAT_EQ(body->getPositionY(), 0.0f); // holds the last pose
    EXPECT_FALSE(moth->isPlaying());
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], "land");
}
