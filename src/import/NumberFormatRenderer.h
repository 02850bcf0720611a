#pragma once
// A spreadsheet number's displayed text, rebuilt from its number format code
// without regard to the user's locale: "." as decimal point, "," as the
// thousands separator, English month and day names.

#include <string>
#include <string_view>

namespace kestrine {

/// The General format as a spreadsheet shows it in a standard-width
/// column: at most 11 characters of digits, scientific for very large or
/// very small magnitudes ("0.1", "1234.5", "0.000123457", "1.23457E+11").
std::string formatGeneral(double value);

/// The format code of a built-in number format id ("General" when unknown).
std::string builtInNumberFormat(int id);

/// `value` rendered through `code`: fixed decimals, thousands separators,
/// percent, scientific, literal text, dates and times (date1904 selects the
/// 1904 date system), elapsed times such as [h]:mm:ss. Fractions and
/// anything unrecognised fall back to General.
std::string renderNumberFormat(double value, std::string_view code, bool date1904 = false);

} // namespace kestrine
