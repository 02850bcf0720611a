#pragma once
// The texts of the results panel and the fit summary, cell by cell, so the
// window and anything else that lays out a result write them the same way.

#include "analysis/QuantResult.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// One label / value pair of the fit summary.
struct FitSummaryRow {
    std::string label;
    std::string value;
    bool operator==(const FitSummaryRow&) const = default;
};

/// The label of the precision profile's range, wherever a result is summed up.
inline constexpr const char* kPrecisionProfileLabel = "Precision profile";
/// The heading of the interval column of the unknowns tables.
inline constexpr const char* kIntervalColumnHeading = "95 % CI";

/// Labels of the fit summary's rows on how the fit was reached and what is wrong with it.
inline constexpr const char* kAtBoundLabel = "At a bound";
inline constexpr const char* kFitNoteLabel = "Fit note";
inline constexpr const char* kDiagnosisLabel = "Diagnosis";

/// Model (with " (did not converge)"), R², weighting label, each parameter with
/// its standard error (one held on a bound with heldParameterText instead), AICc, residual trend, LLOQ–ULOQ and, when known, the
/// detection limits (in the signal's unit from blanks, the assay unit from
/// the calibration), the precision profile's range and the agreement with
/// the instrument's own concentrations, in that order; then the parameters
/// held on a bound, the fit's notes and each diagnosis.
std::vector<FitSummaryRow> fitSummary(const QuantResult& result);

/// "(at its upper bound)" after the value of a parameter the fit holds on a
/// bound, which has no standard error; nothing for a free parameter.
std::optional<std::string> heldParameterText(const FitResult& fit, std::size_t index);

/// "g at its upper bound 10", several joined with "; ".
std::string boundsText(const FitResult& fit);

/// "Wells": the labels joined with ", ".
std::string wellsCellText(const UnknownSample& unknown);
/// "Mean": the replicate mean to 4 significant figures.
std::string meanCellText(const UnknownSample& unknown);
/// "%CV": one decimal and "%", or "—" when the CV is not defined.
std::string cvCellText(const UnknownSample& unknown);
/// "Dil.": the dilution factor as a plain number.
std::string dilutionCellText(const UnknownSample& unknown);
/// The significant figures of a concentration and its interval: 3, or as
/// many more as it takes for the interval's two limits to read differently
/// (at most 7).
int concentrationFigures(const std::optional<ConcentrationInterval>& interval);
/// concentrationFigures of the unknown's interval.
int concentrationFigures(const UnknownSample& unknown);
/// "95 % CI": the unknown's interval, "low–high unit", open limits as
/// "< LLOQ" / "> ULOQ", "—" without one; concentrationFigures figures.
std::string intervalCell(const UnknownSample& unknown);
/// The heading of the final column: "Final ({display unit})".
std::string finalColumnHeading(const QuantResult& result);

/// "= {value}" to the step's figures (4 unless it says more), with " {unit}" when the step has one.
std::string traceValueText(const TraceStep& step);
/// The whole trace as plain lines: "1. Mean the replicates", then the
/// formula, the substituted text and the value, one per line.
std::string traceText(const std::vector<TraceStep>& trace);

/// One QC line as read aloud: "{label}: {measured} ({threshold})", with
/// " — {remedy}" when the check did not pass.
std::string qcCheckText(const QcCheck& check);

} // namespace kestrine
