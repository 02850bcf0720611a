/*
 * Recognises qPCR plates by the parser that read them and threshold-cycle reads by their label,
 * and turns a standard curve's slope into an efficiency and its text.
 */
#include "analysis/Qpcr.h"

#include "analysis/NumberFormat.h"
#include "util/Text.h"

#include <cmath>
#include <string_view>

namespace kestrine {

bool isQpcrPlate(const Plate& plate)
{
    return plate.source.parserId == "quantstudio" || plate.source.parserId == "cfx";
}

bool isCycleThresholdRead(const Read& read)
{
    std::string_view name = read.label;
    // The cut needs the space before the bracket: "Cq (ATG8a)" becomes "Cq", while "Cq(ATG8a)"
    // stays whole and does not match.
    if (const std::size_t bracket = name.find(" ("); bracket != std::string_view::npos) {
        name = name.substr(0, bracket);
    }
    name = text::trimView(name);
    return text::equalsIgnoreCase(name, "Ct") || text::equalsIgnoreCase(name, "Cq")
           || text::equalsIgnoreCase(name, "CRT");
}

std::optional<double> amplificationEfficiencyPercent(double slope)
{
    if (slope == 0 || !std::isfinite(slope)) {
        return std::nullopt;
    }
    // A slope of −3.6 gives 10^0.278 ≈ 1.896, so about 89.6 %. A slope near zero, such as −0.001,
    // overflows to infinity and yields none.
    const double efficiency = 100 * (std::pow(10.0, -1 / slope) - 1);
    return std::isfinite(efficiency) ? std::optional<double>(efficiency) : std::nullopt;
}

std::string amplificationEfficiencyText(double percent)
{
    return formatFixed(percent, 1) + " %";
}

std::string amplificationEfficiencyLine(double percent)
{
    return std::string(kAmplificationEfficiencyLabel) + ": " + amplificationEfficiencyText(percent) + ".";
}

} // namespace kestrine
