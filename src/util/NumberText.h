#pragma once
// Plain number text: the shortest decimal digits that read back to the same
// double, laid out the way ECMAScript's Number::toString does.

#include <string>

namespace kestrine {

/// "0.30000000000000004", "1e-7", "1e+21", "100", "-2.5", "0" for ±0,
/// "NaN", "Infinity" and "-Infinity" for the non-finite values.
std::string plainNumber(double value);
/// Appends plainNumber(value) to `out` without building a temporary string.
void appendPlainNumber(std::string& out, double value);

/// Shortest round-trip digits of |value| (no leading or trailing zeros) and
/// the decimal exponent n such that |value| = 0.d1d2…dk × 10^n.
/// Requires a finite, non-zero value.
struct ShortestDigits {
    std::string digits;
    int pointPosition = 0;
};
ShortestDigits shortestDigits(double value);

} // namespace kestrine
