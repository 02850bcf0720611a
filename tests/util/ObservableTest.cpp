/*
 * Checks that listeners are called in the order they were added until their handle is reset, and
 * that a state cell keeps old values readable for those who hold them.
 */
#include "util/Observable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestrine {
namespace {

TEST(Observable, SubscriptionsEndWithTheirHandleInEitherOrder)
{
    auto listeners = std::make_unique<Listeners<int>>();
    std::vector<std::string> calls;
    Subscription a = listeners->add([&](const int& now, const int& before) {
        calls.push_back("a " + std::to_string(before) + "->" + std::to_string(now));
    });
    Subscription b = listeners->add([&](const int&, const int&) { calls.push_back("b"); });
    listeners->notify(2, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 1->2", "b"}));

    // The move hands the registration over: the old handle turns inactive, and the listener goes
    // on being called through the new one.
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
    // Declared before the first listener, whose lambda holds a reference to it and resets it when
    // called. The second listener is thus dropped in the middle of the round and must be skipped
    // in that same round.
    Subscription second;
    Subscription first = listeners.add([&](const int&, const int&) { second.reset(); });
    second = listeners.add([&](const int&, const int&) { ++secondCalls; });
    listeners.notify(1, 0);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(listeners.size(), 1u);
}

TEST(Observable, StateCellPublishesNewValuesOnly)
{
    StateCell<std::string> cell("first");
    // The snapshot must go on reading "first" after the replace, which hands back that same
    // earlier value.
    auto held = cell.snapshot();
    auto before = cell.replace("second");
    EXPECT_EQ(*held, "first");
    EXPECT_EQ(before, held);
    EXPECT_EQ(cell.get(), "second");
}

} // namespace
} // namespace kestrine
