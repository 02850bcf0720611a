#pragma once
// Breaking the report's texts into lines as the page shows them.

#include "ui/report/ReportLayout.h"

#include <QString>

namespace kestrine::ui {

/// The text broken into lines `width` wide at spaces, as the page shows it:
/// never after a hyphen, never after a lone sign ("> ULOQ" stays whole), a
/// word wider than the line broken between its characters.
QString reportBreakLines(const QString& text, ReportFont font, double width);

/// The widest word of the text (a lone sign counted with its word): the
/// width its box cannot be narrower than without breaking a word.
double reportWidestWord(const QString& text, ReportFont font);

} // namespace kestrine::ui
