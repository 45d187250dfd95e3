// Scroll and table views driven by injected touches on the virtual clock.
#include "support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewDelegate.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Drives scroll and table views with injected drags and taps and reads back offset, visible rows
// or captured pixels. Each test creates a RenderHarness first, puts a view in a running scene,
// injects input or sets the offset, and where motion is involved advances the clock until it has
// settled. Offsets are zero or negative, since the content moves left or down under a fixed view.
// The delegates and data sources here count calls, so tests can check how often the views call
// back.
struct ScrollCounter : ke::ScrollViewDelegate {
    int scrolled = 0;
    void scrollViewDidScroll(ke::ScrollView*) override { ++scrolled; }
};

// A horizontal strip of 1000 x 200 in a 200 x 200 view at (100, 100).
ke::ScrollView* stripScene(ke::ScrollViewDelegate* delegate)
{
    ke::Scene* scene = ke::Scene::create();
    ke::ScrollView* view = ke::ScrollView::create(ke::Size(200, 200));
    view->setPosition(100, 100);
    view->setDirection(ke::ScrollView::Direction::Horizontal);
    // The offset range follows from the sizes: from 0 down to 200 - 1000 = -800, the limit the
    // tests expect.
    view->setContentSize(ke::Size(1000, 200));
    // The delegate may be null; tests that do not count scrolling pass none.
    view->setDelegate(delegate);
    scene->addChild(view);
    ke::Director::getInstance()->runWithScene(scene);
    return view;
}

} // namespace

TEST(ScrollView, GlidesAfterReleaseThenSettlesInsideTheLimits)
{
    kt::RenderHarness h;
    ScrollCounter counter;
    ke::ScrollView* view = stripScene(&counter);
    h.driver().drag(ke::Vec2(280, 200), ke::Vec2(180, 200), 10);
    float released = view->getContentOffset().x;
    // The finger travels 100 points; the looser limit of 80 leaves room for the part used up
    // before the drag counts as scrolling.
    EXPECT_LT(released, -80.0f);
    EXPECT_TRUE(view->isDecelerating());
    h.driver().advance(0.2);
    // Still moving the same way after the finger left.
    EXPECT_LT(view->getContentOffset().x, released - 10.0f);
    h.driver().advance(5.0);
    EXPECT_FALSE(view->isDecelerating());
    float rest = view->getContentOffset().x;
    EXPECT_LE(rest, 0.0f);
    EXPECT_GE(rest, -800.0f);
    // A horizontal view must not drift vertically, neither during the drag nor in the glide.
    EXPECT_EQ(view->getContentOffset().y, 0.0f);
    // The delegate hears of every step of the movement, not just of its end.
    EXPECT_GT(counter.scrolled, 10);
}

TEST(ScrollView, ClampsAndBouncesBackAtBothEnds)
{
    struct Case {
        const char* what;
        ke::Vec2 from, to;
        int steps;
        float settled;
    };
    // Both drags are long enough to overshoot. The second covers 180 points in only 2 steps, which
    // makes it the faster one.
    const Case cases[] = {
        {"pulled right from the start", {150, 200}, {290, 200}, 4, 0.0f},
        {"flung left past the end", {290, 200}, {110, 200}, 2, -800.0f},
    };
    for (const Case& c : cases) {
        kt::RenderHarness h;
        ke::ScrollView* view = stripScene(nullptr);
        // Starting at -700 leaves 100 points to the end, so the 180-point drag must run past -800.
        if (c.settled < 0)
            view->setContentOffset(ke::Vec2(-700, 0));
        h.driver().drag(c.from, c.to, c.steps);
        // A short wait catches the view while it may still be outside its limits, before the long
        // wait lets it return.
        h.driver().advance(0.05);
        float x = view->getContentOffset().x;
        // Beyond the limits by at most the bounce margin (0.2 of the 200-point view).
        EXPECT_GE(x, -800.0f - 40.0f - 0.01f) << c.what;
        EXPECT_LE(x, 40.0f + 0.01f) << c.what;
        h.driver().advance(5.0);
        // After bouncing back the offset has to be the limit itself, not merely near it.
        EXPECT_FLOAT_EQ(view->getContentOffset().x, c.settled) << c.what;
    }
}

TEST(ScrollView, SmallMovesAndTouchesOutsideDoNotScroll)
{
    kt::RenderHarness h;
    ke::ScrollView* view = stripScene(nullptr);
    h.driver().drag(ke::Vec2(200, 200), ke::Vec2(195, 200), 3); // 5 points: under the threshold
    h.driver().advance(1.0);
    EXPECT_EQ(view->getContentOffset().x, 0.0f);
    // The view spans x from 100 to 300, so a touch starting at 50 misses it.
    h.driver().drag(ke::Vec2(50, 200), ke::Vec2(10, 200), 5); // begins outside the view
    h.driver().advance(1.0);
    EXPECT_EQ(view->getContentOffset().x, 0.0f);
    view->setBounceable(false);
    view->setContentOffset(ke::Vec2(-5000, 0));
    // With bouncing off, a set offset is clamped at once: -5000 becomes -800 without any time
    // passing.
    EXPECT_EQ(view->getContentOffset().x, -800.0f);
}

namespace {

// 20 rows of 50 points; counts the cells it had to create.
struct Rows : ke::TableViewDataSource, ke::TableViewDelegate {
    int created = 0;
    std::vector<int> touched;
    std::vector<int> highlighted;
    // 20 rows of 50 points make the container 1000 points high, which the row positions in the
    // tests depend on.
    unsigned int numberOfCellsInTableView(ke::TableView*) override { return 20; }
    ke::Size cellSizeForTable(ke::TableView*) override { return ke::Size(300, 50); }
    ke::TableViewCell* tableCellAtIndex(ke::TableView* table, unsigned int idx) override
    {
        // A recycled cell is asked for first, so the counter rises only when the table has none to
        // spare.
        ke::TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = ke::TableViewCell::create();
            ++created;
        }
        cell->removeAllChildren();
        // A recycled cell still bears the tag of its former row, so the tag is set on both paths.
        cell->setTag(static_cast<int>(idx));
        return cell;
    }
    void tableCellTouched(ke::TableView*, ke::TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellHighlight(ke::TableView*, ke::TableViewCell* cell) override
    {
        highlighted.push_back(cell->getIdx());
    }
};

// Joins the indices with a space after each, the last one included, which is why the expected
// strings end in a space.
std::string listOf(const std::vector<unsigned int>& v)
{
    std::string s;
    for (unsigned int i : v)
        s += std::to_string(i) + " ";
    return s;
}

} // namespace

TEST(TableView, BuildsOnlyVisibleCellsAndReusesThem)
{
    kt::RenderHarness h;
    Rows rows;
    ke::Scene* scene = ke::Scene::create();
    ke::TableView* table = ke::TableView::create(&rows, ke::Size(300, 200));
    table->setDelegate(&rows);
    table->setVerticalFillOrder(ke::TableView::VerticalFillOrder::TopDown);
    table->setPosition(0, 30);
    scene->addChild(table);
    ke::Director::getInstance()->runWithScene(scene);

    // A view 200 points high shows exactly four rows of 50.
    EXPECT_EQ(listOf(table->visibleIndices()), "0 1 2 3 ");
    EXPECT_LE(rows.created, 8); // the fill-order change rebuilt the table once, reusing
    int createdAtStart = rows.created;
    // Row 0 is at the top of the 1000-point container.
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    // Top-down order puts row 0 highest: 1000 - 50 = 950 for its lower edge.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition().y, 950.0f);

    table->setContentOffset(ke::Vec2(0, -250)); // the view now shows container y 250..450: rows 11..14
    // Row 11 spans 400..450 and row 14 spans 250..300. Rows 10 and 15 only touch the edges of the
    // window and must not be counted.
    EXPECT_EQ(listOf(table->visibleIndices()), "11 12 13 14 ");
    EXPECT_EQ(rows.created, createdAtStart) << "scrolling must reuse the recycled cells";
    table->setContentOffset(ke::Vec2(0, -225)); // half rows at both edges: five cells
    EXPECT_EQ(listOf(table->visibleIndices()), "11 12 13 14 15 ");
    // Five rows are visible where four were before, so one more cell may be needed, but no more.
    EXPECT_LE(rows.created, createdAtStart + 1);
}

TEST(TableView, TapOnARowTouchesItButADragDoesNot)
{
    kt::RenderHarness h;
    Rows rows;
    ke::Scene* scene = ke::Scene::create();
    ke::TableView* table = ke::TableView::create(&rows, ke::Size(300, 200));
    table->setDelegate(&rows);
    table->setVerticalFillOrder(ke::TableView::VerticalFillOrder::TopDown);
    scene->addChild(table);
    ke::Director::getInstance()->runWithScene(scene);
    // The top row spans y 150..200 of the view.
    h.driver().tap(ke::Vec2(100, 175));
    ASSERT_EQ(rows.touched.size(), 1u);
    EXPECT_EQ(rows.touched[0], 0);
    EXPECT_EQ(rows.highlighted.size(), 1u);
    // The drag starts and ends on rows, yet it scrolls, so no further row may be reported as
    // touched.
    h.driver().drag(ke::Vec2(100, 75), ke::Vec2(100, 150), 5);
    EXPECT_EQ(rows.touched.size(), 1u);
}

TEST(ScrollView, ClipsItsContentToTheView)
{
    kt::RenderHarness h;
    ke::Scene* scene = ke::Scene::create();
    ke::LayerColor* content = ke::LayerColor::create(ke::Color4B(0, 0, 255, 255), 1000, 200);
    ke::ScrollView* view = ke::ScrollView::create(ke::Size(200, 100), content);
    view->setPosition(100, 100);
    scene->addChild(view);
    ke::Director::getInstance()->runWithScene(scene);
    // Shifted by -50 both ways, the content covers x 50..1050 and y 50..250 of the window and so
    // sticks out on all four sides of the view; only clipping can keep it out of the outer probes.
    view->setContentOffset(ke::Vec2(-50, -50));
    ke::Image frame = h.capture();
    struct Probe {
        int x, y;
        bool blue;
    };
    // The view covers pixels 100..299 across and 100..199 up. The first two probes are its extreme
    // corners, the others lie one pixel beyond each side.
    const Probe probes[] = {{100, 100, true}, {299, 199, true}, {99, 150, false},
                            {300, 150, false}, {150, 99, false}, {150, 200, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(kt::RenderHarness::at(frame, p.x, p.y) == kt::rgba(0, 0, 255), p.blue)
            << "(" << p.x << ", " << p.y << "): " << kt::hexColor(kt::RenderHarness::at(frame, p.x, p.y));
    view->setClippingToBounds(false);
    frame = h.capture();
    // The pixel just right of the view turns blue once clipping is off, which proves that content
    // was there all along.
    EXPECT_EQ(kt::RenderHarness::at(frame, 300, 150), kt::rgba(0, 0, 255));
}
