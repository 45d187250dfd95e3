// Changes a handler makes to the delegate list while the list is being walked: removing, adding
// back, adding and removing at once, clearing it, and a walk started from inside a walk.
#include "engine/input/DelegateList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Handler {
    explicit Handler(std::string n) : name(std::move(n)) {}
    virtual ~Handler() = default;
    std::string name;
    std::function<void()> onCall; // runs once, on the next call
};

struct Walk {
    ke::DelegateList<Handler> list;
    std::vector<std::string> calls;
    void call(Handler* h)
    {
        calls.push_back(h->name);
        if (auto hook = std::exchange(h->onCall, nullptr)) {
            hook();
        }
    }
    std::vector<std::string> forEach()
    {
        calls.clear();
        list.forEach([this](Handler* h) { call(h); });
        return calls;
    }
};

using Names = std::vector<std::string>;

TEST(DelegateListTest, ChangesDuringAWalkShowFromTheNextWalkInTheOrderTheyWereMade)
{
    Walk w;
    Handler a("a"), b("b"), c("c"), d("d"), e("e");
    w.list.add(&a);
    w.list.add(&b);
    w.list.add(&c);

    // b taken out and put back: skipped in this walk, last from the next; d in and out: never there.
    a.onCall = [&] {
        w.list.remove(&b);
        w.list.add(&b);
        w.list.add(&d);
        w.list.remove(&d);
    };
    EXPECT_EQ(w.forEach(), (Names{"a", "c"}));
    EXPECT_TRUE(w.list.contains(&b));
    EXPECT_FALSE(w.list.contains(&d));
    EXPECT_EQ(w.forEach(), (Names{"a", "c", "b"}));

    // Changes made in a walk inside a walk wait for the outer one to end as well.
    a.onCall = [&] { w.list.forEach([&](Handler* h) { w.call(h); }); };
    c.onCall = [&] {
        w.list.add(&e);
        w.list.remove(&a);
    };
    EXPECT_EQ(w.forEach(), (Names{"a", "a", "c", "b", "c", "b"}));
    EXPECT_EQ(w.forEach(), (Names{"c", "b", "e"}));
}

TEST(DelegateListTest, ClearingDuringAWalkStopsItAndKeepsOnlyWhatIsAddedAfter)
{
    Walk w;
    Handler first("first"), last("last"), again("again"), dropped("dropped");
    w.list.add(&first);
    w.list.add(&last);
    std::vector<std::string> asked;
    last.onCall = [&] {
        w.list.add(&dropped);
        w.list.removeAll();
        w.list.add(&again);
    };
    bool taken = w.list.askLatestFirst([&](Handler* h) {
        w.call(h);
        asked.push_back(h->name);
        return false;
    });
    EXPECT_FALSE(taken);
    EXPECT_EQ(asked, Names{"last"});
    EXPECT_FALSE(w.list.contains(&first));
    EXPECT_FALSE(w.list.contains(&dropped));
    EXPECT_EQ(w.forEach(), Names{"again"});
}

} // namespace
