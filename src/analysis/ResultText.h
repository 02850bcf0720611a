#pragma once
// Texts every presentation of a quantitation result shares: the drawer, the
// printed report and the command line write these the same way.

#include "analysis/QuantResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// "Linear", "Quadratic", "4-parameter logistic", "5-parameter logistic",
/// "Linear (log concentration)";
/// an unknown id is returned as it is.
std::string modelDisplayName(const std::string& modelId);

/// A weighting scheme as a reader writes it: "None", "1/y", "1/y²", "1/ŷ²",
/// "1/x", "1/x²", "1/s²"; an unknown id is returned as it is.
std::string weightingLabel(std::string_view schemeId);

/// The unit detection limits are given in: "(signal)" from the blanks, the
/// assay unit from the calibration.
std::string detectionLimitUnit(const DetectionLimits& limits, const std::string& assayUnit);

/// The inversion step's substitution: the model's inverse with the fitted
/// parameters (5 significant figures, no trailing zeros) and the signal put
/// in, then its value: "x = (0.2640 − (−0.000441)) / 0.0017317 = 152.7".
/// For the straight line in log concentration it is the log step,
/// "log₁₀ x = (21.53 − 25.519) / (−3.918) = 1.0194", which the power of ten follows.
/// The parameters are written once per fit; each unknown adds its signal
/// and value, the texts the trace already wrote for y and x.
class InverseSubstitution {
public:
    InverseSubstitution(std::string_view modelId, const std::vector<double>& params);
    std::string text(const std::string& signalText, const std::string& valueText) const;

private:
    std::string m_before; ///< up to the signal
    std::string m_after;  ///< from the signal to " = "
    bool m_withSignal = true;
};

/// InverseSubstitution of one fit for one unknown; the last fit's written
/// parameters are kept, so a plate's unknowns write them once.
std::string inverseSubstitution(std::string_view modelId, const std::vector<double>& params,
                                const std::string& signalText, const std::string& valueText);

/// The final-concentration cell of an unknown: "> ULOQ", "< LLOQ" or
/// "no fit" without a value, else the value to its concentrationFigures
/// (3 unless its interval needs more), a space and the display unit, with
/// " †" appended when extrapolated.
std::string finalCellText(const UnknownSample& unknown, const std::string& displayUnit);

/// "Unknowns — {model name} fit, R² {r²}", R² with exactly four decimals.
std::string unknownsHeading(const QuantResult& result);

} // namespace kestrine
