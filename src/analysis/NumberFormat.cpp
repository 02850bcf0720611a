#include "analysis/NumberFormat.h"

#include "util/Error.h"
#include "util/ExactDecimal.h"

#include <cmath>

namespace kestrine {

void assertDisplayable(double value, std::string_view formatterName)
{
    const std::string name(formatterName);
    if (std::isnan(value)) {
        fail(name + " received NaN \u2014 a NaN must never reach the UI (docs/06 \u00A7Numerical honesty rules).");
    }
    if (std::isinf(value)) {
        fail(name + " received a non-finite value (" + (value > 0 ? "Infinity" : "-Infinity") + ").");
    }
}

std::string formatSigFigs(double value, int figures)
{
    assertDisplayable(value, "formatSigFigs");
    if (figures < 1) {
        fail("formatSigFigs requires sigFigs >= 1");
    }
    if (value == 0) {
        return figures == 1 ? "0" : "0." + std::string(static_cast<size_t>(figures - 1), '0');
    }
    const auto [digits, exponent] = roundSignificant(value, figures);
    std::string out = value < 0 ? "-" : "";
    if (exponent >= figures - 1) {
        out += digits;
        out.append(static_cast<size_t>(exponent - figures + 1), '0');
    } else if (exponent >= 0) {
        out += digits.substr(0, static_cast<size_t>(exponent + 1));
        out += '.';
        out += digits.substr(static_cast<size_t>(exponent + 1));
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

std::string formatWithUnit(double value, std::string_view unit, int figures)
{
    return formatSigFigs(value, figures) + " " + std::string(unit);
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
    if (value < 0.0001) {
        return "p < 0.0001";
    }
    return "p = " + formatFixed(value, 4);
}

std::string formatPercent(double value, int decimals)
{
    assertDisplayable(value, "formatPercent");
    return formatFixed(value, decimals) + "%";
}

} // namespace kestrine
