// The notification centre: order, object filters, removal during a post.
#include "engine/base/NotificationCenter.h"
#include "engine/app/HeadlessDriver.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ke;

// Observers change the registration list while a post is running: a removes b and adds late, and c
// removes itself. Two posts of the same name show which changes act at once and which wait for the
// next post. The addresses of the local ints serve only as observer identities.
TEST(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards)
{
    HeadlessDriver driver;
    NotificationCenter* nc = NotificationCenter::getInstance();
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0, late = 0;
    nc->addObserver(
        &a,
        [&](Ref*) {
            calls.push_back("a");
            nc->removeObserver(&b, "UPDATE_TIME_WEEK_RACE");
            nc->addObserver(
                &late, [&](Ref*) { calls.push_back("late"); }, "UPDATE_TIME_WEEK_RACE");
        },
        "UPDATE_TIME_WEEK_RACE");
    nc->addObserver(
        &b, [&](Ref*) { calls.push_back("b"); }, "UPDATE_TIME_WEEK_RACE");
    nc->addObserver(
        &c,
        [&](Ref*) {
            calls.push_back("c");
            nc->removeAllObservers(&c);
        },
        "UPDATE_TIME_WEEK_RACE");
    nc->postNotification("UPDATE_TIME_WEEK_RACE");
    // b is skipped although it was registered when the post began, and late, added during the
    // post, is not called yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    calls.clear();
    nc->postNotification("UPDATE_TIME_WEEK_RACE");
    // c is gone and late now runs. The callback of a has added late a second time, yet it is
    // called just once.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));
}

TEST(NotificationCenterTest, NamesObjectsAndDuplicates)
{
    HeadlessDriver driver;
    NotificationCenter* nc = NotificationCenter::getInstance();
    Node* sender = Node::create();
    Node* other = Node::create();
    int any = 0, onlySender = 0, target = 0;
    nc->addObserver(
        &any, [&](Ref*) { ++any; }, "SAVE_WEEK_RACE_LOCAL");
    nc->addObserver(
        &any, [&](Ref*) { any += 100; }, "SAVE_WEEK_RACE_LOCAL"); // duplicate: ignored
    // The filter admits only posts from sender; a call with another object would add 1000 and
    // spoil the count.
    nc->addObserver(
        &onlySender, [&](Ref* o) { onlySender += o == sender ? 1 : 1000; }, "SAVE_WEEK_RACE_LOCAL", sender);
    nc->addObserver(
        &target, [&](Ref*) { ++target; }, "STOP_DOWNLOAD");
    nc->postNotification("SAVE_WEEK_RACE_LOCAL", sender);
    nc->postNotification("SAVE_WEEK_RACE_LOCAL", other);
    nc->postNotification("DELETE_WEEK_RACE_LOCAL");
    // One step for each of the two matching posts; a stored duplicate would have added 100 each
    // time.
    EXPECT_EQ(any, 2);
    EXPECT_EQ(onlySender, 1);
    EXPECT_EQ(target, 0);
    // The return value is the number of registrations removed, so 1 also confirms that the
    // duplicate was never stored.
    EXPECT_EQ(nc->removeAllObservers(&any), 1);
    nc->removeObserver(&target, "STOP_DOWNLOAD");
    EXPECT_FALSE(nc->hasObserver(&target, "STOP_DOWNLOAD"));
    nc->postNotification("SAVE_WEEK_RACE_LOCAL");
    EXPECT_EQ(any, 2);
}
