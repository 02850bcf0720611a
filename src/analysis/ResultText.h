#pragma once
// Texts every presentation of a quantitation result shares: the drawer, the
// printed report and the command line write these the same way.

#include "analysis/QuantResult.h"

#include <string>

namespace kestrine {

/// "Linear", "Quadratic", "4-parameter logistic", "5-parameter logistic";
/// an unknown id is returned as it is.
std::string modelDisplayName(const std::string& modelId);

/// The final-concentration cell of an unknown: "> ULOQ", "< LLOQ" or
/// "no fit" without a value, else the value to 3 significant figures, a
/// space and the display unit, with " †" appended when extrapolated.
std::string finalCellText(const UnknownSample& unknown, const std::string& displayUnit);

/// "Unknowns — {model name} fit, R² {r²}", R² with exactly four decimals.
std::string unknownsHeading(const QuantResult& result);

} // namespace kestrine
