#pragma once
// Waiting for the event loop to bring a condition about, inside a GoogleTest
// test over a QApplication.
//
// QtTest's own assertion macros report to QtTest's result log and return
// from the enclosing function: in a GoogleTest test they record no failure,
// so a test using them passes while its condition never held. Wait with
// waitFor and assert the outcome with GoogleTest instead:
//
//     ASSERT_TRUE(waitFor([&] { return window->errorScreen() != nullptr; }))
//         << "the error screen never came up";

#include <QTest>

#include <utility>

namespace kestrine::test {

/// Spins the event loop until `condition` holds or `timeoutMs` has passed;
/// true when it held. Checked once more at the deadline.
template <typename Condition>
[[nodiscard]] bool waitFor(Condition&& condition, int timeoutMs = 5000)
{
    return QTest::qWaitFor(std::forward<Condition>(condition), timeoutMs);
}

} // namespace kestrine::test
