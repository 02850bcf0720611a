#pragma once
// The formatters every view uses, so the same value always prints the same
// way: no locale, "." as decimal point, no digit grouping, and rounding on
// the exact value a double holds (exact ties go to the larger magnitude).

#include <string>
#include <string_view>

namespace kestrine {

/// Fails for NaN and ±Infinity with a message naming the formatter.
void assertDisplayable(double value, std::string_view formatterName);

/// `figures` significant digits, always positional: 1.50, 123000, 0.000000123.
std::string formatSigFigs(double value, int figures);
/// formatSigFigs followed by one space and the unit: "430 µg/mL".
std::string formatWithUnit(double value, std::string_view unit, int figures = 3);
/// Exactly four decimals: "0.9987", "-0.0000".
std::string formatRSquared(double value);
/// "p < 0.0001" or "p = 0.0312".
std::string formatPValue(double value);
/// The value with `decimals` decimals and a percent sign: "12.3%".
std::string formatPercent(double value, int decimals = 1);

/// The fewest significant figures, at least `minimum` and at most
/// `maximum`, at which `a` and `b` read differently: 3 for 1190 and 1250,
/// 4 for 1218 and 1223. Equal values, or ones apart only past `maximum`
/// figures, get `maximum`.
int distinguishingFigures(double a, double b, int minimum = 3, int maximum = 7);

/// Fixed decimals without the finiteness guard, for values finite by
/// construction (QC "measured" texts, the TSV's %CV column).
std::string formatFixed(double value, int decimals);

} // namespace kestrine
