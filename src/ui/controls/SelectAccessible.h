#pragma once
// What assistive technology sees of a Select: a drop-down button named by
// its label, described by the chosen option's label, whose children are
// its options (list items, the chosen one selected) with a Press action
// that picks them, whether or not the list is open. A change of choice is
// announced from the select's valueChanged signal; the select itself knows
// nothing of this side.

namespace kestrine::ui {

/// Registers the Select's accessible interface (once); the application
/// calls it before its first window is built.
void installSelectAccessibility();

} // namespace kestrine::ui
