#pragma once
// Tab follows what the eye reads: region by region in the order given (the
// frame: the rail, the top bar, the notices, the view's own content, the
// inspector, the drawer; a dialog: its panel), and inside a region row by
// row from the top, left to right within a row; a stop that holds others (a
// scrolling panel) comes where it lies, followed by what it holds, ordered
// the same way. It is worked out at each press, so controls a view rebuilds
// later (a read list, a finding) still take their place.

#include <QWidget>

#include <vector>

namespace kestrine::ui {

/// A widget with this property true is read as one block by Tab, though it
/// takes no Tab itself (a column of row buttons beside a table).
inline constexpr const char* kTabGroupProperty = "kestrineTabGroup";

/// The controls Tab stops at, in order: every region, or descendant of one,
/// that is shown in the frame's window, enabled, takes Tab focus and has no
/// focus proxy (an open drop-down list is a window of its own, left out).
std::vector<QWidget*> visualTabOrder(const std::vector<QWidget*>& regions, const QWidget* frame);

/// Moves the focus one stop on (or back) in `order` from the focused
/// widget; false when `order` is empty.
bool moveFocusAlong(const std::vector<QWidget*>& order, bool next);

} // namespace kestrine::ui
