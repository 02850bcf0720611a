/*
 * Exercises listener lists whose registrations last as long as their handles, work put off until
 * the outermost notification ends, and a cell that hands out snapshots of its value. notify passes
 * the new value first and the old one second. whenSettled names no list, so what it holds back is
 * shared between lists and has to be dropped when a listener throws.
 */
#include "util/Observable.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace kestrine {
namespace {

TEST(Observable, SubscriptionsEndWithTheirHandleInEitherOrder)
{
    // Held by pointer so that the list can be destroyed while a handle to it is still alive.
    auto listeners = std::make_unique<Listeners<int>>();
    std::vector<std::string> calls;
    Subscription a = listeners->add([&](const int& now, const int& before) {
        calls.push_back("a " + std::to_string(before) + "->" + std::to_string(now));
    });
    Subscription b = listeners->add([&](const int&, const int&) { calls.push_back("b"); });
    listeners->notify(2, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 1->2", "b"}));

    // Moving hands the registration over: a becomes inactive, yet its listener still gets the next
    // notification through moved.
    Subscription moved = std::move(a);
    EXPECT_FALSE(a.active());
    b.reset();
    calls.clear();
    listeners->notify(3, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 2->3"}));

    listeners.reset(); // the store goes first; the handle then does nothing
    EXPECT_FALSE(moved.active());
    moved.reset();
}

TEST(Observable, ListenersMayUnsubscribeWhileBeingNotified)
{
    Listeners<int> listeners;
    int secondCalls = 0;
    // Declared before the first listener, which captures it by reference, and filled afterwards.
    // The first listener runs first and ends the second registration before its turn, within the
    // same notify.
    Subscription second;
    Subscription first = listeners.add([&](const int&, const int&) { second.reset(); });
    second = listeners.add([&](const int&, const int&) { ++secondCalls; });
    listeners.notify(1, 0);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(listeners.size(), 1u);
}

TEST(Observable, WhenSettledWaitsForTheOutermostNotification)
{
    // One action: a selection change whose listener edits a second store,
    // as a brush stroke does. A view listening to both refreshes once, after
    // both have published.
    Listeners<int> selection;
    Listeners<int> layout;
    std::vector<std::string> calls;
    // Lets the view ask from both stores but queue only once; the queued work clears it so that
    // the next action can queue again.
    bool queued = false;
    auto refresh = [&] {
        if (!queued) {
            queued = true;
            whenSettled([&] {
                queued = false;
                calls.push_back("refresh");
            });
        }
    };
    // This listener runs before the painter, so the refresh is queued before "paint" is recorded.
    // The nested layout notification also ends before the outer one, and its end must not release
    // the refresh.
    Subscription viewSelection = selection.add([&](const int&, const int&) { refresh(); });
    Subscription painter = selection.add([&](const int& now, const int&) {
        calls.push_back("paint");
        layout.notify(now, 0);
    });
    Subscription viewLayout = layout.add([&](const int&, const int&) { refresh(); });
    selection.notify(1, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"paint", "refresh"}));

    calls.clear();
    layout.notify(2, 1); // a second action refreshes again
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh"}));

    calls.clear();
    whenSettled([&] { calls.push_back("now"); }); // outside any notification it runs at once
    EXPECT_EQ(calls, (std::vector<std::string>{"now"}));
}

TEST(Observable, AFailingListenerDropsWhatWaits)
{
    Listeners<int> listeners;
    int runs = 0;
    Subscription s = listeners.add([&](const int&, const int&) {
        // Queued just before the throw, this must run neither as the exception leaves notify nor
        // in the next notification; otherwise runs would end at 2.
        whenSettled([&] { ++runs; });
        throw std::runtime_error("listener failed");
    });
    EXPECT_THROW(listeners.notify(1, 0), std::runtime_error);
    EXPECT_EQ(runs, 0);
    // The throwing listener has to go, or the next notify would fail as well.
    s.reset();
    Subscription ok = listeners.add([&](const int&, const int&) { whenSettled([&] { ++runs; }); });
    listeners.notify(2, 1);
    EXPECT_EQ(runs, 1);
}

TEST(Observable, StateCellPublishesNewValuesOnly)
{
    StateCell<std::string> cell("first");
    // The snapshot taken before the replacement keeps the old value, and replace returns that same
    // earlier state.
    auto held = cell.snapshot();
    auto before = cell.replace("second");
    EXPECT_EQ(*held, "first");
    EXPECT_EQ(before, held);
    EXPECT_EQ(cell.get(), "second");
}

} // namespace
} // namespace kestrine
