// Every screen at every screen shape the game is made for (docs/screen-shapes.md): 4:3 to 21:9 at
// 480 points high and two taller windows. On each: the pictures drawn at one scale for both axes,
// inside their frame and the window; every button inside the window and off the pictures; no two
// buttons over each other; every text inside its box. The game as it starts (without --classic),
// 800 x 480 included: no fault is taken for the drawn layout.
#include "ScreenCatalog.h"

#include "foundation/AppState.h"
#include "foundation/Assists.h"
#include "gameplay/GameScene.h"

#include "engine/input/Menu.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <tuple>

namespace {

// One window size from kShapes. It is the first half of the test parameter, and SetUp turns it
// into the visible size the stage is built with.
struct Shape {
    int width, height; ///< the window
};

// The widths at 480 run from 640 (640 / 480 = 1.33, 4:3) to 1120 (1120 / 480 = 2.33, 21:9). Sizes
// must differ from one another, because the test names are built from them and gtest refuses
// duplicate names.
const Shape kShapes[] = {{640, 480},  {800, 480},  {854, 480},  {960, 480},
                         {1040, 480}, {1120, 480}, {1024, 600}, {1280, 720}};

// Gives left, bottom, width and height to one decimal for the problem messages, so 10, 20, 30 x 40
// reads "(10.0,20.0 30.0x40.0)".
std::string describe(const ke::Rect& r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f,%.1f %.1fx%.1f)", r.getMinX(), r.getMinY(), r.size.width, r.size.height);
    return buf;
}

// Allows half a point of slack on every side for rounding: against a window starting at 0, a left
// edge of -0.4 still counts as inside and -0.6 does not.
bool inside(const ke::Rect& inner, const ke::Rect& outer)
{
    return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
           inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
}

// More than a point of overlap both ways.
bool overlap(const ke::Rect& a, const ke::Rect& b)
{
    // Width of the shared strip, negative when the boxes lie apart, so disjoint boxes need no case
    // of their own. Spans 0 to 100 and 99.5 to 200 share 0.5 and count as merely touching.
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 1.0f && h > 1.0f;
}

// A menu item and its world box as measured at collection. The node is borrowed from the stage, so
// a Button must not outlive it.
struct Button {
    const ke::Node* node;
    ke::Rect box;
};

// The visible menu items on stage, except those of scroll views (their pages run off the window
// by design and are scrolled in).
void collectButtons(const ke::Node* node, bool scrolled, std::vector<Button>& out)
{
    // Returning here drops the whole subtree, so items below a hidden or fully transparent node
    // are not collected either.
    if (!node->isVisible() || node->getDisplayedOpacity() == 0) return;
    // The flag is passed by value: once a scroll view is met it holds for everything below it,
    // while siblings of that view are unaffected.
    scrolled = scrolled || dynamic_cast<const ke::ScrollView*>(node) != nullptr;
    // An item is recognised by its parent being a Menu, not by its own type. At a node without a
    // parent the cast yields null and nothing is added.
    if (!scrolled && dynamic_cast<const ke::Menu*>(node->getParent())) out.push_back({node, worldBox(node)});
    for (const ke::Node* child : node->getChildren()) collectButtons(child, scrolled, out);
}

// Runs each screen on a stage of its own and gathers faults as text in m_problems, so one bad
// screen does not hide the faults of the next. TearDown turns the list into a single failure.
class ScreenShapeTest : public ::testing::TestWithParam<std::tuple<Shape, ScreenLanguage>> {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp before m_visible is set. gtest then passes over the test body but
        // still calls TearDown, which finds no stage and an empty list.
        if (!ProgressionStage::hasPackage()) GTEST_SKIP() << "no generated package at " KELVANE_PACKAGE_DIR;
        m_visible = ke::Director::visibleSizeForWindow(ke::Size(shape().width, shape().height));
    }
    void TearDown() override
    {
        // The stage can go before the report is written because m_problems holds finished strings
        // and no node pointers.
        m_stage.reset();
        std::ostringstream list;
        for (const std::string& p : m_problems) list << "\n  " << p;
        EXPECT_TRUE(m_problems.empty()) << m_problems.size() << " problems at " << shape().width << "x"
                                        << shape().height << " in " << language().code << ":" << list.str();
    }
    ProgressionStage& stage()
    {
        // The old stage is destroyed first. Assignment alone would construct the new one while the
        // old one was still alive. Whatever was opened on the old stage is invalid from here on.
        m_stage.reset();
        m_stage = std::make_unique<ProgressionStage>(m_visible);
        // Set before the caller opens its screen, since the catalog's functions expect the
        // language to be in place already.
        ke::Device::setLanguageOverride(language().type);
        Assists::setClassicRun(false); // the game as it starts without --classic
        return *m_stage;
    }
    static const Shape& shape() { return std::get<0>(GetParam()); }
    static const ScreenLanguage& language() { return std::get<1>(GetParam()); }
    void problem(const std::string& where, const std::string& what) { m_problems.push_back(where + ": " + what); }
    // The screen as a whole: its buttons, its pictures, its texts.
    void checkScreen(const ScreenCatalog::Shown& shown, const std::string& where)
    {
        // No groups is how the catalog reports a screen that failed to open. It must count as a
        // fault, or the loops below would pass with nothing to check.
        if (shown.groups.empty()) {
            problem(where, "did not open");
            return;
        }
        for (const TextGroup& group : shown.groups) checkTexts(group, where, m_problems);
        // A dialog's buttons are its own (the screen under it is dimmed); a touch blocker spanning
        // the window is no button.
        const ke::Rect window(0, 0, m_visible.width, m_visible.height);
        std::vector<Button> buttons;
        if (shown.root) collectButtons(shown.root, false, buttons);
        // Drops items covering more than 0.8 of the window's area. With a visible size of 800 x
        // 480 the limit is 307200, so an 800 x 400 item goes and a 400 x 300 one stays.
        std::erase_if(buttons, [&](const Button& b) {
            return b.box.size.width * b.box.size.height > 0.8f * window.size.width * window.size.height;
        });
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (!inside(buttons[i].box, window))
                problem(where, "button " + std::to_string(buttons[i].node->getTag()) + " " + describe(buttons[i].box) +
                                   " leaves the window");
            // Starting at i + 1 compares each pair once and no button with itself.
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                if (overlap(buttons[i].box, buttons[j].box))
                    problem(where, "buttons " + std::to_string(buttons[i].node->getTag()) + " and " +
                                       std::to_string(buttons[j].node->getTag()) + " lie over each other " +
                                       describe(buttons[i].box) + " " + describe(buttons[j].box));
        }
        // The pictures are checked only when the round itself is the screen shown. For a dialog
        // over a round the root is another node, and its buttons may lie over the pictures.
        if (const GameScene* round = GameScene::running(); round && shown.root == round) checkRound(*round, buttons, where);
    }

    void checkRound(const GameScene& round, const std::vector<Button>& buttons, const std::string& where)
    {
        const ke::Rect window(0, 0, m_visible.width, m_visible.height);
        const ke::Node* frame = round.getChildByTag(GameScene::kFrameTag);
        const float s = AppState::shared().scaleX;
        // Fails the test directly instead of going through m_problems, and the checks continue
        // with the horizontal scale for both axes.
        EXPECT_FLOAT_EQ(AppState::shared().scaleY, s) << where;
        for (const int tag : {GameScene::kBaseTag, GameScene::kAlteredTag}) {
            const ke::Node* picture = round.getChildByTag(tag);
            if (!picture) {
                problem(where, "no picture " + std::to_string(tag));
                continue;
            }
            const ke::Rect box = worldBox(picture);
            // Compared exactly, without tolerance: both axes must carry the very value of the
            // shared scale. A picture scaled evenly but by another factor is reported here too.
            if (picture->getScaleX() != picture->getScaleY() || picture->getScaleX() != s)
                problem(where, "picture " + std::to_string(tag) + " is drawn stretched");
            // Checks the drawn size as well, because the right scale on a picture of the wrong
            // content size would pass the test above.
            if (std::abs(box.size.width - GameScene::kPictureWidth * s) > 0.5f ||
                std::abs(box.size.height - GameScene::kPictureHeight * s) > 0.5f)
                problem(where, "picture " + std::to_string(tag) + " is " + describe(box));
            if (!inside(box, window)) problem(where, "picture " + describe(box) + " leaves the window");
            if (frame && !inside(box, worldBox(frame)))
                problem(where, "picture " + describe(box) + " pokes out of its frame " + describe(worldBox(frame)));
            for (const Button& b : buttons)
                if (overlap(b.box, box))
                    problem(where, "button " + std::to_string(b.node->getTag()) + " " + describe(b.box) +
                                       " lies over a picture " + describe(box));
        }
        // The covers lie on the pictures they cover.
        for (const auto& [cover, picture] : {std::pair{GameScene::kLeftCoverTag, GameScene::kBaseTag},
                                             std::pair{GameScene::kRightCoverTag, GameScene::kAlteredTag}}) {
            const ke::Node* c = round.getChildByTag(cover);
            const ke::Node* p = round.getChildByTag(picture);
            // Unlike a missing picture, a missing cover is no fault here.
            if (!c || !p) continue;
            const ke::Rect cb = worldBox(c), pb = worldBox(p);
            // Only the centres, within 3 points on each axis, and an even scale are compared. A
            // cover's size is not.
            if (std::abs(cb.getMidX() - pb.getMidX()) > 3 || std::abs(cb.getMidY() - pb.getMidY()) > 3 ||
                c->getScaleX() != c->getScaleY())
                problem(where, "cover " + describe(cb) + " is off its picture " + describe(pb));
        }
    }

    void roundAndDialogs();
    void otherScreens();
    ke::Size m_visible;
    // Replaced by every call of stage(), and holds the one stage alive at a time.
    std::unique_ptr<ProgressionStage> m_stage;
    std::vector<std::string> m_problems;
};

TEST_P(ScreenShapeTest, TheRoundAndItsDialogs)
{
    roundAndDialogs();
}

TEST_P(ScreenShapeTest, TheOtherScreens)
{
    otherScreens();
}

void ScreenShapeTest::roundAndDialogs()
{
    // The Shown is a temporary that lives until checkScreen returns, so its nodes are released
    // before the next stage() call tears this stage down.
    checkScreen(ScreenCatalog::play(stage(), 37, 1234567), "play, level 37");
    checkScreen(ScreenCatalog::pause(stage()), "pause");
    checkScreen(ScreenCatalog::revive(stage()), "revive");
    checkScreen(ScreenCatalog::missions(stage(), false), "missions");
    checkScreen(ScreenCatalog::rating(stage()), "rating");
    using ScreenCatalog::Outcome;
    checkScreen(ScreenCatalog::result(stage(), Outcome::Win), "result, won");
    checkScreen(ScreenCatalog::result(stage(), Outcome::Lose), "result, lost");
    checkScreen(ScreenCatalog::result(stage(), Outcome::PackOffer), "result, pack offered");
}

void ScreenShapeTest::otherScreens()
{
    checkScreen(ScreenCatalog::mainMenu(stage(), 580), "main menu");
    checkScreen(ScreenCatalog::levelSelect(stage()), "level select");
    checkScreen(ScreenCatalog::race(stage()), "race");
    checkScreen(ScreenCatalog::luckyDraw(stage(), true), "lucky draw, daily");
    checkScreen(ScreenCatalog::luckyDraw(stage(), false), "lucky draw, timed");
    // The cell must be one that holds a prize: an empty one gives no groups and would be reported
    // as not opened.
    checkScreen(ScreenCatalog::prize(stage(), true, 0), "lucky draw prize");
    checkScreen(ScreenCatalog::album(stage(), 600), "album");
    checkScreen(ScreenCatalog::slots(stage()), "save slots");
    checkScreen(ScreenCatalog::packDownload(stage(), 12), "pack download");
    checkScreen(ScreenCatalog::toasts(stage()), "toasts");
}

// Every shape in each of the three languages: their texts differ in length and line breaks.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapeTest,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::ValuesIn(screenLanguages())),
                         [](const ::testing::TestParamInfo<std::tuple<Shape, ScreenLanguage>>& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // hence "x" and "_" as separators, as in "640x480_cn".
                             const Shape& s = std::get<0>(info.param);
                             return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" +
                                    std::get<1>(info.param).code;
                         });

} // namespace
