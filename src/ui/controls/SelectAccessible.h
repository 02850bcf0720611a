#pragma once
// What assistive technology sees of a Select: a drop-down button named by
// its label, described by the chosen option's label, whose children are
// its options (list items, the chosen one selected) with a Press action
// that picks them, whether or not the list is open.

#include <QString>

namespace kestrine::ui {

class Select;

/// Registers the Select's accessible interface (once).
void installSelectAccessibility();
/// Tells assistive technology that the choice moved from `before` to `after`.
void announceChoice(Select* select, const QString& before, const QString& after);

} // namespace kestrine::ui
