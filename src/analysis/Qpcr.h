#pragma once
// What a qPCR plate asks of the analysis: its threshold cycles (Ct, Cq) as
// the signal, a straight line of them against log₁₀ of the quantity as its
// standard curve, and the amplification efficiency that line's slope gives.

#include "model/Workbook.h"

#include <optional>
#include <string>

namespace kestrine {

/// The model id of the straight line in log₁₀ concentration.
inline constexpr const char* kLogLinearModelId = "logLinear";

/// Whether the plate was read from a qPCR instrument's export (QuantStudio, CFX).
bool isQpcrPlate(const Plate& plate);

/// Whether the read holds threshold cycles: its label, up to a " (" that
/// names a target, a listing or a copy, is "Ct", "Cq" or "CRT" in any case
/// ("CT", "Cq (ATG8a)", "CRT (Reporter VIC)"), never "Ct Mean" or "Cq Std. Dev".
bool isCycleThresholdRead(const Read& read);

/// E = 10^(−1/m) − 1 of a standard curve of slope m, as a percentage
/// (−3.32 cycles per tenfold is 100 %); none for a slope of 0 or not a number.
std::optional<double> amplificationEfficiencyPercent(double slope);

/// The fit summary's row and the report's name for it.
inline constexpr const char* kAmplificationEfficiencyLabel = "Amplification efficiency";

/// "98.6 %"
std::string amplificationEfficiencyText(double percent);
/// "Amplification efficiency: 98.6 %."
std::string amplificationEfficiencyLine(double percent);

} // namespace kestrine
