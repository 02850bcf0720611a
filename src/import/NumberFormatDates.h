#pragma once
// Dates and times of a spreadsheet number format: a serial day number shown
// through the date letters, AM/PM and elapsed-time tokens of a code.

#include "import/NumberFormatTokens.h"

#include <string>
#include <vector>

namespace kestrine::formatcode {

/// `serial` (days since 1899-12-30, or since 1904-01-01 with date1904; the
/// fraction is the time of day) written through a section's tokens, in
/// English month and day names.
std::string renderDate(double serial, const std::vector<Token>& tokens, bool date1904);

} // namespace kestrine::formatcode
