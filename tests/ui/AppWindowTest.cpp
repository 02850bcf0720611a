/*
 * Checks how the opening size follows from the screen's free area, one row per case.
 */
#include "ui/app/AppWindow.h"

#include <gtest/gtest.h>

namespace kestrine::ui {
namespace {

TEST(AppWindow, OpensAtItsUsualSizeOrTheScreensFreeAreaButNeverBelowItsMinimum)
{
    // Width and height are limited separately: 1366 × 738 still fits the usual 1360 width, while
    // the height drops to 738.
    const struct {
        QSize available;
        QSize expected;
    } cases[] = {
        {{2560, 1400}, AppWindow::kInitialSize},
        {{1280, 770}, {1280, 770}}, // a 1280 × 800 laptop below its panel
        {{1366, 738}, {1360, 738}},
        {{800, 600}, AppWindow::kMinimumSize},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppWindow::openingSize(c.available), c.expected)
            << c.available.width() << "×" << c.available.height();
    }
}

} // namespace
} // namespace kestrine::ui
