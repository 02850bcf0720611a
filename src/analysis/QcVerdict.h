#pragma once
// The QC verdict of one analysed plate: nine acceptance checks against the
// thresholds of the model's assay class, an overall level and a headline.

#include "util/Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// Check and verdict levels.
namespace qcLevel {
inline constexpr const char* pass = "pass";
inline constexpr const char* warn = "warn";
inline constexpr const char* fail = "fail";
} // namespace qcLevel

/// Assay classes of the model registry; each selects a threshold preset.
namespace assayClass {
inline constexpr const char* linearColorimetric = "linearColorimetric";
inline constexpr const char* ligandBinding = "ligandBinding";
} // namespace assayClass

/// Acceptance criteria of one assay class.
struct QcThresholds {
    double rSquaredMin = 0;              ///< lowest acceptable R²
    double standardCvMax = 0;            ///< highest %CV of a standard level
    double standardCvMaxAtLimit = 0;     ///< the same at the LLOQ and ULOQ levels
    double unknownCvMax = 0;             ///< %CV of an unknown above which the check fails
    double unknownCvWarn = 0;            ///< %CV of an unknown above which the check warns
    double accuracyPercent = 0;          ///< allowed deviation of a recovery from 100 %
    double accuracyPercentAtLimit = 0;   ///< the same at the LLOQ and ULOQ levels
    double minStandardsPassFraction = 0; ///< fraction of levels that must be within their deviation
    int minStandardLevels = 0;           ///< levels with a recovery needed at least
};

/// Colorimetric assays fitted with a line or a quadratic.
const QcThresholds& linearColorimetricThresholds();
/// Ligand-binding assays (ICH M10 calibration criteria: ±20 %, ±25 % at the
/// limits, 75 % of calibrators, six levels).
const QcThresholds& ligandBindingThresholds();
/// The preset of an assay class: ligandBinding selects its own, anything else the colorimetric one.
const QcThresholds& qcThresholdsFor(std::string_view assayClassId);

struct QcStandardInput {
    std::string level;
    double concentration = 0;
    std::vector<int> wells;
    std::optional<double> cvPercent;
    std::optional<double> recoveryPercent;
    bool isLimitLevel = false;
};

struct QcUnknownInput {
    std::string sampleId;
    std::vector<int> wells;
    std::optional<double> cvPercent;
    int nReplicates = 0; ///< wells of the sample, with or without a reading
};

struct QcStructuralInput {
    std::vector<int> saturatedWells;
    bool nonMonotonic = false;
    std::vector<int> emptyWithSignalWells;
    std::optional<bool> residualTrendSignificant;
    bool falling = false; ///< monotonic, and the signal falls as the concentration rises (a Ct curve)
};

/// A curve fit that was attempted and did not converge.
struct QcFitFailure {
    int startsTried = 1; ///< starting points tried, all without converging
};

struct QcInput {
    std::string assayClass = assayClass::linearColorimetric;
    std::optional<QcFitFailure> fitFailure; ///< absent when the fit converged (or was never attempted)
    std::optional<double> rSquared;
    std::vector<QcStandardInput> standards;
    std::vector<QcUnknownInput> unknowns;
    QcStructuralInput structural;
};

struct QcCheck {
    std::string id;
    std::string label;
    std::string level; ///< qcLevel
    std::string measured;
    std::string threshold;
    std::vector<int> affected; ///< well indices
    std::string meaning;
    std::string remedy;
    bool operator==(const QcCheck&) const = default;
};

struct QcResult {
    std::string overall; ///< qcLevel
    std::string headline;
    std::vector<QcCheck> checks;
    bool operator==(const QcResult&) const = default;
};

/// Judges one analysed plate; the checks come in their fixed order and a
/// check whose condition is not met is left out. A fit that did not converge
/// comes first, as a failing "fit-convergence" check.
QcResult evaluateQc(const QcInput& input);

Json toJson(const QcCheck& check);
Json toJson(const QcResult& result);

} // namespace kestrine
