// Nodes: space conversions, bounding boxes, drawing order, cascading opacity and colour, lookup.
#include "engine/scene/Node.h"
#include "engine/scene/Director.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ke;

namespace {

// Checks how a node places itself against its parent, the window and its siblings. Each test
// builds a small tree under a HeadlessDriver, sets transforms, order, opacity or visibility, and
// reads the derived values back without stepping a frame. The two geometry tests use the helper
// below, since a fractional anchor only becomes a point once the node has a size. The lookup test
// also runs a scene, because its paths start there.
Node* sizedNode(float w, float h)
{
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

} // namespace

TEST(NodeTest, NodeSpaceMapsToParentSpaceThroughAnchorScaleAndClockwiseRotation)
{
    struct Case {
        const char* what;
        Vec2 position, anchor;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Vec2 local, expectedInParent;
    };
    // Anchor fractions are taken of the 100 x 80 size, so 0.5, 0.5 is the point (50, 40). In
    // "scale corner" the local point (100, 80) lies (50, 40) beyond it; scaled by 2 and 3 that is
    // (100, 120), and adding the position gives (200, 220). With the anchor ignored, the position
    // places the origin instead, but scaling still pivots on (50, 40), so that point stays where
    // it is.
    const std::vector<Case> cases = {
        {"plain offset", {10, 20}, {0, 0}, 1, 1, 0, false, {1, 2}, {11, 22}},
        {"centre anchor", {100, 100}, {0.5f, 0.5f}, 1, 1, 0, false, {0, 0}, {50, 60}},
        {"scale about the anchor", {100, 100}, {0.5f, 0.5f}, 2, 3, 0, false, {50, 40}, {100, 100}},
        {"scale corner", {100, 100}, {0.5f, 0.5f}, 2, 3, 0, false, {100, 80}, {200, 220}},
        {"90 degrees turn clockwise", {0, 0}, {0, 0}, 1, 1, 90, false, {10, 0}, {0, -10}},
        {"rotation about the anchor", {100, 100}, {0.5f, 0.5f}, 1, 1, 180, false, {100, 80}, {50, 60}},
        {"ignored anchor places the origin", {100, 100}, {0.5f, 0.5f}, 1, 1, 0, true, {0, 0}, {100, 100}},
        {"ignored anchor still pivots", {0, 0}, {0.5f, 0.5f}, 2, 2, 0, true, {50, 40}, {50, 40}},
    };
    for (const Case& c : cases) {
        HeadlessDriver driver;
        Node* n = sizedNode(100, 80);
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        Vec2 got = n->nodeToParentTransform().apply(c.local);
        EXPECT_TRUE(got.fuzzyEquals(c.expectedInParent, 1e-3f))
            << c.what << ": (" << c.local.x << "," << c.local.y << ") -> (" << got.x << "," << got.y << ")";
        // The inverse is fed the computed point, not the expected one, so it is judged separately
        // from the forward transform.
        Vec2 back = n->parentToNodeTransform().apply(got);
        EXPECT_TRUE(back.fuzzyEquals(c.local, 1e-3f)) << c.what << ": inverse";
    }
}

TEST(NodeTest, WorldConversionsAndBoundingBoxesFollowTheAncestors)
{
    HeadlessDriver driver;
    Node* parent = sizedNode(200, 200);
    parent->setPosition(100, 50);
    parent->setScale(2.0f);
    Node* child = sizedNode(10, 20);
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(20, 30);
    parent->addChild(child);
    // (5, 10) is the child's own anchor point, so it lands on its position (20, 30) in the parent;
    // doubled and shifted by (100, 50) that is (140, 110).
    EXPECT_EQ(child->convertToWorldSpace(Vec2(5, 10)), Vec2(140, 110));
    EXPECT_EQ(child->convertToNodeSpace(Vec2(140, 110)), Vec2(5, 10));
    // The AR variant measures from the anchor rather than from the lower-left corner, hence zero
    // for the same point.
    EXPECT_EQ(child->convertToNodeSpaceAR(Vec2(140, 110)), Vec2(0, 0));
    // The box is in the parent's space: (20 - 5, 30 - 10) with the plain size, untouched by the
    // parent's scale of 2.
    EXPECT_EQ(child->boundingBox(), Rect(15, 20, 10, 20));
    child->setRotation(90);
    Rect turned = child->boundingBox();
    // A quarter turn swaps width and height, while the centre stays put because the anchor is the
    // middle.
    EXPECT_NEAR(turned.size.width, 20, 1e-4);
    EXPECT_NEAR(turned.size.height, 10, 1e-4);
    EXPECT_NEAR(turned.getMidX(), 20, 1e-4);
}

TEST(NodeTest, ChildrenAreOrderedByZThenByArrival)
{
    HeadlessDriver driver;
    Node* parent = Node::create();
    std::vector<Node*> added;
    const int zs[] = {0, -1, 2, 0, -1};
    for (int i = 0; i < 5; ++i) {
        Node* c = Node::create();
        // The tag equals the index in the added list, so a tag sequence shows directly which node
        // stands where.
        parent->addChild(c, zs[i], i);
        added.push_back(c);
    }
    auto tags = [&] {
        std::vector<int> t;
        for (Node* c : parent->getChildren()) {
            t.push_back(c->getTag());
        }
        return t;
    };
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 0, 3, 2}));
    // Setting the z value a node already has still counts as a move: 0 changes places with 3.
    added[0]->setZOrder(0); // reordering puts it after its equals
    EXPECT_EQ(tags(), (std::vector<int>{1, 4, 3, 0, 2}));
    EXPECT_EQ(parent->getChildByTag(3), added[3]);
    parent->removeChildByTag(3);
    EXPECT_EQ(parent->getChildByTag(3), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 4u);
}

TEST(NodeTest, OpacityAndColourCascade)
{
    HeadlessDriver driver;
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setOpacity(128);
    mid->setOpacity(255);
    leaf->setOpacity(128);
    // Opacities multiply as fractions of 255 down the tree: 128 * 255 / 255 * 128 / 255 is about
    // 64.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    root->setColor(Color3B(255, 128, 0));
    leaf->setColor(Color3B(128, 255, 255));
    // Colours multiply per channel in the same way. The middle node keeps its default colour,
    // which must leave the product unchanged.
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(128, 128, 0));
    mid->setVisible(false);
    // Hiding an ancestor takes the leaf off the screen but leaves the leaf's own flag alone, so
    // the two queries differ.
    EXPECT_FALSE(leaf->isVisibleOnScreen());
    EXPECT_TRUE(leaf->isVisible());
}

TEST(NodeTest, DriverFindsNodesByTagAndNamePaths)
{
    HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Layer* layer = Layer::create();
    scene->addChild(layer, 0, 2223);
    Node* dialog = Node::create();
    dialog->setName("dialog");
    layer->addChild(dialog, 5, 7109);
    Node* button = Node::create();
    dialog->addChild(button, 0, 1000);
    EXPECT_EQ(driver.find(""), scene);
    EXPECT_EQ(driver.find("2223/7109/1000"), button);
    // A path segment may be a tag or a name, and both kinds can be mixed in one path.
    EXPECT_EQ(driver.find("2223/dialog/1000"), button);
    EXPECT_EQ(driver.find("2223/7109/1001"), nullptr);
    // Each segment has to match a direct child: 7109 exists deeper down, but a wrong first step
    // ends the search.
    EXPECT_EQ(driver.find("9/7109"), nullptr);
    NodeInfo info = HeadlessDriver::inspect(driver.find("2223/7109"));
    EXPECT_EQ(info.tag, 7109);
    EXPECT_EQ(info.zOrder, 5);
    EXPECT_TRUE(info.running);
    EXPECT_EQ(info.children, 1u);
}
