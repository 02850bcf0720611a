#pragma once
// A scrolling panel that takes Tab (so that the keys scroll it) shows that
// it has the keyboard: the 2 px signal outline of the other controls, drawn
// over its edge by a child that takes no pointer and no focus, so nothing
// inside moves when it appears.

class QAbstractScrollArea;

namespace kestrine::ui {

/// Gives `area` the outline while it has the keyboard focus from the
/// keyboard (Tab, Shift+Tab, a shortcut or a view handing it on), not from
/// a click.
void showFocusRingOn(QAbstractScrollArea* area);

} // namespace kestrine::ui
