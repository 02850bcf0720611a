/*
 * Turns numbers into the text the analysis shows: significant figures, fixed decimals,
 * percentages, R² and p values. Rounding itself is left to the helpers of util/ExactDecimal.h; the
 * code here places the digits, the point and the sign. formatSigFigs carries most of the layout,
 * and distinguishingFigures calls it to find how many figures two numbers need to read
 * differently.
 */
#include "analysis/NumberFormat.h"

#include "util/Error.h"
#include "util/ExactDecimal.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

namespace kestrine {

void assertDisplayable(double value, std::string_view formatterName)
{
    if (std::isnan(value)) {
        fail(std::string(formatterName)
             + " received NaN \u2014 a NaN must never reach the UI (docs/06 \u00A7Numerical honesty rules).");
    }
    if (std::isinf(value)) {
        fail(std::string(formatterName) + " received a non-finite value (" + (value > 0 ? "Infinity" : "-Infinity")
             + ").");
    }
}

std::string formatSigFigs(double value, int figures)
{
    assertDisplayable(value, "formatSigFigs");
    if (figures < 1) {
        fail("formatSigFigs requires sigFigs >= 1");
    }
    // Zero has no leading digit to count from, so it is written directly: 3 figures give "0.00".
    if (value == 0) {
        return figures == 1 ? "0" : "0." + std::string(static_cast<size_t>(figures - 1), '0');
    }
    // Trace texts write thousands of numbers per plate: the digits go to the
    // stack and the text is laid out in one allocation.
    constexpr int kOnStack = 32;
    char onStack[kOnStack];
    std::string onHeap;
    char* digits = onStack;
    if (figures > kOnStack) {
        onHeap.resize(static_cast<size_t>(figures));
        digits = onHeap.data();
    }
    const int exponent = roundSignificantInto(value, figures, digits);
    const auto count = static_cast<size_t>(figures);
    std::string out;
    out.reserve(count + static_cast<size_t>(std::abs(exponent)) + 3);
    if (value < 0) {
        out += '-';
    }
    // All digits stand before the point and zeros fill the rest: 1234.5 to 3 figures has digits
    // 123 and exponent 3, and reads "1230".
    if (exponent >= figures - 1) {
        out.append(digits, count);
        // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): a double's exponent, within 400 of zero
        out.append(static_cast<size_t>(exponent - figures + 1), '0');
    } else if (exponent >= 0) {
        // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): as above
        const auto whole = static_cast<size_t>(exponent + 1);
        // The point falls inside the digits: 12.34 to 3 figures has exponent 1, so two digits come
        // before it, "12.3".
        out.append(digits, whole);
        out += '.';
        out.append(digits + whole, count - whole);
    } else {
        out += "0.";
        // 0.00456 to 2 figures has digits 46 and exponent -3, so two zeros follow the point:
        // "0.0046".
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits, count);
    }
    return out;
}

std::string formatWithUnit(double value, std::string_view unit, int figures)
{
    return formatSigFigs(value, figures) + " " + std::string(unit);
}

int distinguishingFigures(double a, double b, int minimum, int maximum)
{
    assertDisplayable(a, "distinguishingFigures");
    assertDisplayable(b, "distinguishingFigures");
    // Apart by more than one unit of the last figure (and a half for the
    // doubles' own error), they round apart: no text is needed to tell.
    const double larger = std::max(std::abs(a), std::abs(b));
    if (a != b && larger > 0) {
        const double unit = std::pow(10.0, std::floor(std::log10(larger)) - minimum + 1);
        // For 100 and 103 with a minimum of 3, the unit is 1 and the gap of 3 exceeds 1.5, so 3 is
        // returned at once.
        if (std::abs(a - b) > 1.5 * unit) {
            return minimum;
        }
    }
    // 1.231 and 1.234 both read "1.23" at 3 figures and differ at 4. Equal values run through the
    // loop and get the maximum.
    for (int figures = minimum; figures < maximum; ++figures) {
        if (formatSigFigs(a, figures) != formatSigFigs(b, figures)) {
            return figures;
        }
    }
    return maximum;
}

std::string formatFixed(double value, int decimals)
{
    return (value < 0 ? "-" : "") + roundFixedMagnitude(value, decimals);
}

std::string formatRSquared(double value)
{
    assertDisplayable(value, "formatRSquared");
    return formatFixed(value, 4);
}

std::string formatPValue(double value)
{
    assertDisplayable(value, "formatPValue");
    if (value < 0) {
        fail("formatPValue received a negative value");
    }
    // Four decimals cannot show a smaller value faithfully: 0.00004 would read as 0.0000.
    if (value < 0.0001) {
        return "p < 0.0001";
    }
    return "p = " + formatFixed(value, 4);
}

// The value is already in percent; a fraction must be multiplied by 100 first.
std::string formatPercent(double value, int decimals)
{
    assertDisplayable(value, "formatPercent");
    return formatFixed(value, decimals) + "%";
}

} // namespace kestrine
