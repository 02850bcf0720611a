#pragma once
// The records of one quantitation: standard levels, unknown samples with
// their arithmetic trace, detection limits, the fitted curve and the verdict.

#include "analysis/ConcentrationInterval.h"
#include "analysis/InstrumentAgreement.h"
#include "analysis/PrecisionProfile.h"
#include "analysis/QcVerdict.h"
#include "fit/CalibrationModel.h"
#include "fit/Statistics.h"
#include "util/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Where an unknown's concentration stands against the limits of quantification.
namespace rangeFlag {
inline constexpr const char* inRange = "inRange";
inline constexpr const char* belowLLOQ = "belowLLOQ";
inline constexpr const char* aboveULOQ = "aboveULOQ";
inline constexpr const char* noFit = "noFit";
} // namespace rangeFlag

/// One number that went into a trace step.
struct TraceInput {
    std::string label;
    double value = 0;
    std::optional<std::string> source; ///< where the value came from, such as well labels
};

/// One step of an unknown's arithmetic, as the results panel unfolds it.
struct TraceStep {
    std::string label;
    std::string formula;
    std::string substituted;
    double value = 0;
    std::optional<std::string> unit;
    std::vector<TraceInput> inputs;
    int figures = kTraceFigures; ///< significant figures `value` is written with
};

/// An unknown's concentration read off the curve, or the reason there is none.
struct InterpolationResult {
    DescriptiveStats replicateStats; ///< of the signals before blank subtraction
    double blankCorrectedMean = 0;
    std::optional<double> interpolatedAssayUnit; ///< off the curve, before dilution
    std::optional<double> finalConcentration;    ///< in displayUnit
    std::string displayUnit;
    std::string rangeFlag = rangeFlag::inRange;
    bool extrapolated = false;
    std::optional<std::string> failureReason; ///< present only when finalConcentration is absent
    std::vector<TraceStep> trace;
    std::optional<ConcentrationInterval> interval95; ///< absent without a concentration
};

struct StandardLevelResult {
    std::string level; ///< the group key
    double concentration = 0;
    std::vector<int> wells;
    double meanSignal = 0;           ///< after reference subtraction, before blank subtraction
    double blankCorrectedSignal = 0; ///< meanSignal − blank mean
    std::optional<double> cvPercent;
    std::optional<double> recoveryPercent;
    bool isLimitLevel = false;
};

struct UnknownSample {
    std::string sampleId; ///< the group key
    std::vector<int> wells;
    std::vector<std::string> wellLabels;
    double dilutionFactor = 1;
    InterpolationResult interp;
};

struct DetectionLimits {
    double lod = 0;
    double loq = 0;
    std::string source; ///< "blanks" (signal units) or "calibration" (assay unit)
};

struct CurvePoint {
    double x = 0;
    double y = 0;
};

/// One sentence on why the fit cannot be trusted as it stands, naming what to do.
struct FitDiagnosis {
    std::string kind;                  ///< one of diagnosisKind (analysis/FitDiagnosis.h)
    std::string sentence;              ///< shown in the warnings, the fit summary and the report
    std::optional<int> well;           ///< the well it offers to exclude
    std::optional<std::string> action; ///< "Exclude A7 (outlier)"
};

/// How the warning of a fit that did not converge begins; the solver's reason follows.
inline constexpr const char* kNoConvergenceWarning = "The fit did not converge: ";

/// Everything the Analyze view, the results panel, the chart and the report show.
struct QuantResult {
    std::string modelId;
    std::string assayUnit;
    std::string displayUnit;
    double blankMean = 0;
    int blankN = 0;
    std::vector<std::optional<double>> signalByWell;
    FitResult fit;
    FitConfidence confidence;
    CalibratedRange calibratedRange;
    double lloq = 0;
    double uloq = 0;
    std::vector<StandardLevelResult> standards; ///< ascending concentration
    std::vector<UnknownSample> unknowns;        ///< layout order
    std::optional<std::vector<BandPoint>> band;
    std::vector<CurvePoint> curve;
    std::optional<DetectionLimits> limits;
    QcResult qc;
    std::vector<std::string> warnings;
    std::vector<FitDiagnosis> diagnoses;              ///< also among the warnings, in this order
    std::optional<PrecisionProfile> precisionProfile; ///< absent when the fit gives no interval
    std::optional<InstrumentAgreement>
        instrumentAgreement; ///< with the instrument's own results, when the plate has them
    /// E = 10^(−1/m) − 1 in percent, for the straight line in log
    /// concentration fitted to a Ct/Cq read; absent otherwise.
    std::optional<double> amplificationEfficiencyPercent;
};

/// JSON forms with the record's field names in order; absent optional fields
/// are left out, non-finite numbers are written as null.
Json toJson(const TraceStep& step);
Json toJson(const InterpolationResult& interp);
Json toJson(const StandardLevelResult& level);
Json toJson(const UnknownSample& unknown);
Json toJson(const QuantResult& result);
Json toJson(const ConcentrationInterval& interval);
Json toJson(const PrecisionProfile& profile);

} // namespace kestrine
