#pragma once
// Decimal rounding on the exact value a double holds (its full binary
// expansion), with exact ties going to the larger magnitude.

#include <string>

namespace kestrine {

/// The exact decimal expansion of |value|: every digit, no leading zeros
/// (except for zero itself, "0"), and the exponent n such that
/// |value| = 0.d1d2…dk × 10^n. Requires a finite value.
struct ExactDecimal {
    std::string digits;
    int pointPosition = 0;
};
ExactDecimal exactDecimal(double value);

/// |value| rounded to `figures` significant digits (ties to the larger
/// magnitude): exactly `figures` digits and the exponent of the first one
/// (|value| ≈ d1.d2… × 10^exponent). Zero gives figures zeros, exponent 0.
struct RoundedDigits {
    std::string digits;
    int exponent = 0;
};
RoundedDigits roundSignificant(double value, int figures);
/// roundSignificant written into `digits` (room for `figures` characters,
/// no terminator), returning the exponent: the formatters call it once per
/// number written, so it allocates only where the full expansion is needed.
int roundSignificantInto(double value, int figures, char* digits);

/// |value| written positionally with exactly `decimals` digits after the
/// point (none and no point when decimals is 0), ties to the larger magnitude.
/// No sign is written.
std::string roundFixedMagnitude(double value, int decimals);

} // namespace kestrine
