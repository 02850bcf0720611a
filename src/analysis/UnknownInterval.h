#pragma once
// An unknown's 95 % confidence interval with the trace step that shows how
// it was found.

#include "analysis/ConcentrationInterval.h"
#include "analysis/QuantResult.h"

#include <optional>
#include <string>

namespace kestrine {

/// What the interval of one unknown is built from.
struct UnknownIntervalInputs {
    double signal = 0;   ///< the blank-corrected mean ȳ
    double estimate = 0; ///< its concentration on the curve, assay unit
    int replicates = 1;  ///< n, the readings averaged into ȳ
    double dilutionFactor = 1;
    std::string assayUnit;
    std::string displayUnit;
    std::optional<double> molecularWeightGPerMol;
    /// The signal and the estimate as the earlier trace steps wrote them;
    /// formatted here when empty.
    std::string signalText;
    std::string estimateText;
};

struct UnknownInterval {
    ConcentrationInterval interval;
    int figures = 3;               ///< concentrationFigures of the interval
    std::optional<TraceStep> step; ///< absent when no interval could be computed
};

/// The interval of one unknown from the band of its calibration, or, when
/// the band has none, an interval that is not computed and says why.
UnknownInterval unknownInterval(const CalibrationBand& band, const UnknownIntervalInputs& inputs);

} // namespace kestrine
