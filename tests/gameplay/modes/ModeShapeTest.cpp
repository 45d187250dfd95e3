// The play scene of every special mode at every screen shape (docs/screen-shapes.md): both pictures
// at one scale inside the frame and the window, the buttons inside the window and off them, and the
// mode's sprites on the right picture (the clipped view lies exactly over it).
#include "ModeStage.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "foundation/ScreenShape.h"
#include "gameplay/GameScene.h"

#include "engine/input/Menu.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

namespace {

// Lays out modes 0 to 8 at one window size per test instance and checks the geometry in world
// coordinates. The window size is first turned into the visible size, which the stage, the
// expected scale and the window rectangle all use. Each mode gets its own stage and runs for three
// seconds before anything is measured. worldBox() turns nodes into rectangles, and inside() and
// overlap() compare them with a small tolerance. Without generated content the test is skipped.
struct Shape {
    int width, height; ///< the window
};

// The shapes run from 4:3 at 640 x 480 to 7:3 at 1120 x 480. The last two are taller than 480, so
// the conversion to the visible size is covered too.
const Shape kShapes[] = {{640, 480},  {800, 480},  {854, 480},  {960, 480},
                         {1040, 480}, {1120, 480}, {1024, 600}, {1280, 720}};

// Converts two opposite corners, so the scales of all parents are included. Taking the minimum and
// the absolute difference keeps the size positive for a mirrored node. Two corners are enough only
// while the node is not rotated.
ke::Rect worldBox(const ke::Node* node)
{
    const ke::Size s = node->getContentSize();
    const ke::Vec2 a = node->convertToWorldSpace(ke::Vec2(0, 0));
    const ke::Vec2 b = node->convertToWorldSpace(ke::Vec2(s.width, s.height));
    return ke::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The slack forgives rounding: an edge 0.4 outside passes with the default, one 0.6 outside does
// not.
bool inside(const ke::Rect& inner, const ke::Rect& outer, float slack = 0.5f)
{
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMaxX() <= outer.getMaxX() + slack &&
           inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

// Width and height of the shared area come out negative when the boxes are apart. Both must exceed
// 1, so boxes that touch or share a thin edge do not count: 0 to 10 and 9.5 to 20 share only 0.5.
bool overlap(const ke::Rect& a, const ke::Rect& b)
{
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 1.0f && h > 1.0f;
}

class ModeShapeTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ModeShapeTest, EveryModeLaysOutOnThePictures)
{
    if (!ModeStage::hasContent()) GTEST_SKIP() << "no generated content";
    const ke::Size visible = ke::Director::visibleSizeForWindow(ke::Size(GetParam().width, GetParam().height));
    for (int mode = 0; mode <= 8; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        ModeStage stage(visible);
        // Set before the round starts, since the layout checked here is the one used outside
        // classic.
        Assists::setClassicRun(false);
        GameScene* round = stage.startRound(mode);
        ASSERT_NE(round, nullptr);
        stage.driver().advance(3.0); // the mode's sprites come out
        const float s = AppState::shared().scaleX;
        EXPECT_FLOAT_EQ(AppState::shared().scaleY, s);
        EXPECT_FLOAT_EQ(s, ScreenShape::fitScale(visible));
        const ke::Rect window(0, 0, visible.width, visible.height);
        const ke::Rect frame = worldBox(round->getChildByTag(GameScene::kFrameTag));
        std::vector<ke::Rect> pictures;
        for (const int tag : {GameScene::kBaseTag, GameScene::kAlteredTag}) {
            const ke::Node* picture = round->getChildByTag(tag);
            ASSERT_NE(picture, nullptr);
            // Compared exactly, because a picture stretched differently in x and y would be
            // distorted.
            EXPECT_EQ(picture->getScaleX(), picture->getScaleY());
            const ke::Rect box = worldBox(picture);
            EXPECT_NEAR(box.size.width, GameScene::kPictureWidth * s, 0.5f);
            EXPECT_NEAR(box.size.height, GameScene::kPictureHeight * s, 0.5f);
            EXPECT_TRUE(inside(box, frame)) << "picture " << tag << " pokes out of its frame";
            EXPECT_TRUE(inside(box, window)) << "picture " << tag << " leaves the window";
            // The order follows the tags in the loop, so index 1 is the altered picture on the
            // right, which the checks below rely on.
            pictures.push_back(box);
        }
        EXPECT_FLOAT_EQ(round->rightX(), pictures[1].getMinX());
        EXPECT_FLOAT_EQ(round->picTop(), pictures[1].getMaxY());
        // The buttons: in the window, off the pictures.
        std::vector<const ke::Node*> todo{round};
        // Walks the whole scene with its own stack, so buttons nested at any depth are found
        // without naming them.
        while (!todo.empty()) {
            const ke::Node* node = todo.back();
            todo.pop_back();
            // Leaving here also skips the node's children, which are not drawn when their parent
            // is hidden.
            if (!node->isVisible()) continue;
            // A button is recognised by being a direct child of a menu. For a node without a
            // parent the cast yields null and the check is passed over.
            if (dynamic_cast<const ke::Menu*>(node->getParent())) {
                const ke::Rect box = worldBox(node);
                EXPECT_TRUE(inside(box, window)) << "button " << node->getTag() << " leaves the window";
                for (const ke::Rect& p : pictures)
                    EXPECT_FALSE(overlap(box, p)) << "button " << node->getTag() << " lies over a picture";
            }
            for (const ke::Node* child : node->getChildren()) todo.push_back(child);
        }
        // The mode's sprites: in the clipped view over the right picture, or on it.
        if (const ke::Node* layer = round->modeLayer()) {
            const ke::Rect view = worldBox(layer->getParent());
            EXPECT_NEAR(view.getMinX(), pictures[1].getMinX(), 0.5f);
            EXPECT_NEAR(view.getMinY(), pictures[1].getMinY(), 0.5f);
            // The view is four units wider than the picture at every scale, so the allowance is
            // not multiplied by s.
            EXPECT_NEAR(view.size.width, pictures[1].size.width + 4, 0.5f);
        }
        if (const ke::Node* cover = round->getChildByTag(3200)) { // the eraser's cover
            const ke::Rect box = worldBox(cover);
            // Only the centres are compared, so the cover's size is not checked here.
            EXPECT_NEAR(box.getMidX(), pictures[1].getMidX(), 1.0f);
            EXPECT_NEAR(box.getMidY(), pictures[1].getMidY(), 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ModeShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and needs them to be unique; this gives names such as 640x480.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
