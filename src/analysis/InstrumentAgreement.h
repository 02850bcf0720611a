#pragma once
// How far this analysis's concentrations stand from the ones the
// instrument's own software computed for the same wells (kept with the plate
// from its export): per unknown, the relative difference of the two neat
// concentrations, both corrected by the unknown's dilution factor (the
// instrument's wells averaged geometrically for a curve in log
// concentration, as the analysis averages their logarithms); the
// median and the worst, and a warning over 1 % that names the worst sample,
// saying when the rounding of the export's numbers is the likely cause.

#include "model/Workbook.h"
#include "util/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

struct QuantResult;

/// The difference above which the agreement is a warning, as a fraction.
inline constexpr double instrumentAgreementTolerance = 0.01;

struct SampleAgreement {
    std::string sampleId;
    double concentration = 0;           ///< this analysis's, neat, in the assay unit
    double instrumentConcentration = 0; ///< the instrument's well mean × the dilution factor (geometric for logLinear)
    double relativeDifference = 0;      ///< |ours − instrument's| / |instrument's|
};

struct InstrumentAgreement {
    std::string label;                    ///< the instrument's name for its values ("[Concentration]")
    std::vector<SampleAgreement> samples; ///< layout order
    double medianRelativeDifference = 0;
    double worstRelativeDifference = 0;
    std::string worstSample;
    /// The relative difference the rounding of the export's numbers could
    /// make at the worst sample (its readings' and the instrument's decimals).
    double roundingBound = 0;
    bool roundingExplains = false;
    std::optional<std::string> warning; ///< present over the tolerance
};

/// The comparison, or none when the plate holds no instrument results or no
/// unknown has both concentrations.
std::optional<InstrumentAgreement> instrumentAgreement(const Plate& plate, const QuantConfig& config,
                                                       const QuantResult& result);

/// The label the fit summary (its row after the precision profile's, when the
/// result has an agreement) and the report give the comparison.
inline constexpr const char* kInstrumentAgreementLabel = "Agreement with the instrument";

/// "median 0.04%, worst 0.15% (SPL3:4), 24 samples"
std::string instrumentAgreementValue(const InstrumentAgreement& agreement);
/// "Agreement with the instrument: median 0.04%, worst 0.15% (SPL3:4), 24 samples."
std::string instrumentAgreementLine(const InstrumentAgreement& agreement);

/// The decimals every value of the list is written with at most (0 to 9);
/// values that are not short decimals count as 9.
int writtenDecimals(const std::vector<std::optional<double>>& values);

Json toJson(const InstrumentAgreement& agreement);

} // namespace kestrine
