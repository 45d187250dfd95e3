// Paging on the scroll view: the album's swipe-step strip and the race's nearest-page strip, with
// real drags on the virtual clock.
#include "widgets/MyScrollView.h"

#include "support/RenderHarness.h"

#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

// Drags strips of pages under a test harness and checks three things together: the current page,
// the container's offset and the pages reported to the delegate. The recorder keeps each reported
// page in order, so a missing or repeated report shows up as a different list. Two kinds of strip
// are covered: ke::ScrollView, which turns one page per long swipe, and MyScrollView, which
// settles on the nearest page. The harness has to exist before a strip is built, and the clock
// must be advanced after a drag before the result is read.
struct ProofRecorder : MyScrollViewDelegate {
    std::vector<int> pages;
    void scrollViewProof(int page) override { pages.push_back(page); }
};

constexpr float kPage = 200.0f;

// An album-like strip: `pages` pages one view (200 x 200) wide, the view at (100, 100).
ke::ScrollView* albumStrip(ke::ScrollViewDelegate* delegate, int pages)
{
    // The view covers x and y from 100 to 300, so the gestures at (200, 200) start in its middle.
    // With `pages` 0 the container gets width 0, which makes the empty strip.
    ke::Scene* scene = ke::Scene::create();
    ke::ScrollView* view = ke::ScrollView::create(ke::Size(kPage, kPage));
    view->setPosition(100, 100);
    view->setDirection(ke::ScrollView::Direction::Horizontal);
    view->setBounceable(false);
    view->setPagingEnabled(true);
    view->setDelegate(delegate);
    ke::Layer* container = ke::Layer::create();
    container->setContentSize(ke::Size(kPage * static_cast<float>(pages), kPage));
    view->setContainer(container);
    scene->addChild(view);
    ke::Director::getInstance()->runWithScene(scene);
    return view;
}

void showPage(ke::ScrollView* view, int page)
{
    // Page index and offset are set together so that they agree before a gesture: page 3 lies at x
    // = -600.
    view->setiCurPosition(page);
    view->setContentOffset(ke::Vec2(-kPage * static_cast<float>(page), 0));
}

} // namespace

TEST(PagedScrollView, SwipeStepTurnsOnePageForASwipeOverOneHundredPoints)
{
    // 150 points pass the limit of 100 and 80 do not. From page 11, the last of 12, and from page
    // 0 an outward swipe has nowhere to go, so it reports nothing.
    const struct {
        int from;
        float swipe; // leftwards when negative
        int page;
        std::vector<int> reported;
    } cases[] = {
        {3, -150, 4, {4}}, {3, -80, 3, {}}, {3, 150, 2, {2}}, {3, 80, 3, {}}, {11, -150, 11, {}}, {0, 150, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from page " + std::to_string(c.from) + " swipe " + std::to_string(c.swipe));
        // A new harness and recorder for each case keep pages and reports from leaking into the
        // next.
        kt::RenderHarness h;
        ProofRecorder proof;
        ke::ScrollView* view = albumStrip(&proof, 12);
        EXPECT_EQ(view->getLastPage(), 11);
        showPage(view, c.from);
        h.driver().drag(ke::Vec2(200, 200), ke::Vec2(200 + c.swipe, 200), 10);
        h.driver().advance(3.0);
        EXPECT_EQ(view->getiCurPosition(), c.page);
        EXPECT_FLOAT_EQ(view->getContentOffset().x, -kPage * static_cast<float>(c.page));
        EXPECT_EQ(proof.pages, c.reported);
    }
}

TEST(PagedScrollView, ATapOnAStripAtRestMovesNothingAndAnEmptyStripReportsNothing)
{
    kt::RenderHarness h;
    ProofRecorder proof;
    ke::ScrollView* view = albumStrip(&proof, 12);
    showPage(view, 5);
    h.driver().tap(ke::Vec2(200, 200));
    h.driver().advance(1.0);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -5 * kPage);
    EXPECT_TRUE(proof.pages.empty());

    // A container narrower than one page has page 0 only; an empty one has no page at all.
    kt::RenderHarness h2;
    ProofRecorder none;
    ke::ScrollView* narrow = albumStrip(&none, 0);
    // The last page is 0 here as it would be for a single page; only hasPages() tells the two
    // apart.
    EXPECT_EQ(narrow->getLastPage(), 0);
    EXPECT_FALSE(narrow->hasPages());
    // 150 points leftwards would turn a page if there were one.
    h2.driver().drag(ke::Vec2(250, 200), ke::Vec2(100, 200), 10);
    h2.driver().advance(2.0);
    EXPECT_TRUE(none.pages.empty());
    EXPECT_EQ(narrow->getiCurPosition(), 0);
}

TEST(PagedScrollView, NearestPageSettlesOnTheCloserPageAndAlwaysReports)
{
    kt::RenderHarness h;
    ProofRecorder proof;
    ke::Scene* scene = ke::Scene::create();
    MyScrollView* view = MyScrollView::create(ke::Size(600, 200));
    view->setDirection(ke::ScrollView::Direction::Horizontal);
    view->setPagingEnabled(true);
    view->pageSize = ke::Size(kPage, 180);
    // (600 - 200) / 2 = 200. Page n therefore rests at x = 200 - 200n.
    view->origin = ke::Vec2(200, 0); // page 0 centred in the 600-wide view
    view->setDelegate(&proof);
    ke::Layer* container = ke::Layer::create();
    container->setContentSize(ke::Size(kPage * 6, 180));
    view->setContainer(container);
    scene->addChild(view);
    ke::Director::getInstance()->runWithScene(scene);
    ASSERT_EQ(view->getLastPage(), 5);

    const struct {
        float beyond; // pages past the origin where the strip stopped
        // 2.6 stops at x = 200 - 520 = -320 and settles on page 3 at -400. Values before the first
        // page or past the last are held at 0 and 5.
        int page;
    } cases[] = {{2.6f, 3}, {2.4f, 2}, {0.0f, 0}, {-0.3f, 0}, {5.4f, 5}, {7.0f, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE("stopped " + std::to_string(c.beyond) + " pages past the origin");
        proof.pages.clear();
        view->setContentOffset(ke::Vec2(view->origin.x - c.beyond * kPage, 0));
        // The clock is not advanced before the checks, so page, report and offset must be final
        // when this call returns.
        view->relocateContainer(false);
        EXPECT_EQ(view->getiCurPosition(), c.page);
        EXPECT_EQ(proof.pages, std::vector<int>{c.page});
        EXPECT_FLOAT_EQ(view->getContentOffset().x, view->origin.x - static_cast<float>(c.page) * kPage);
    }

    // A real drag that ends 0.6 of a page past page 2 settles on page 3.
    view->setContentOffset(ke::Vec2(view->origin.x - 2 * kPage, 0));
    proof.pages.clear();
    // The strip starts at -200 and the drag moves it 120 to the left, to -320, which is page 2.6.
    h.driver().drag(ke::Vec2(400, 100), ke::Vec2(400 - 0.6f * kPage, 100), 30);
    h.driver().advance(3.0);
    ASSERT_FALSE(proof.pages.empty());
    EXPECT_EQ(view->getiCurPosition(), proof.pages.back());
    // A later page than 3 is accepted as well, as long as it matches the last report.
    EXPECT_GE(proof.pages.back(), 3);
}
