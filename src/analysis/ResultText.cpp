#include "analysis/ResultText.h"

#include "analysis/NumberFormat.h"
#include "fit/CalibrationModel.h"

namespace kestrine {

std::string modelDisplayName(const std::string& modelId)
{
    const ModelRegistryEntry* entry = findModel(modelId);
    return entry ? entry->label : modelId;
}

std::string finalCellText(const UnknownSample& unknown, const std::string& displayUnit)
{
    const auto& interp = unknown.interp;
    if (!interp.finalConcentration) {
        if (interp.rangeFlag == "aboveULOQ") return "> ULOQ";
        if (interp.rangeFlag == "belowLLOQ") return "< LLOQ";
        return "no fit";
    }
    return formatSigFigs(*interp.finalConcentration, 3) + " " + displayUnit + (interp.extrapolated ? " \u2020" : "");
}

std::string unknownsHeading(const QuantResult& result)
{
    return "Unknowns \u2014 " + modelDisplayName(result.modelId) + " fit, R\u00B2 " +
           formatFixed(result.confidence.rSquared, 4);
}

} // namespace kestrine
