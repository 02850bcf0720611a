#pragma once
// The texts of the results panel and the fit summary, cell by cell, so the
// window and anything else that lays out a result write them the same way.

#include "analysis/QuantResult.h"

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

/// Model (with " (did not converge)"), R², weighting id, each parameter with
/// its standard error, AICc, residual trend, LLOQ–ULOQ and, when known, the
/// detection limits and the precision profile's range, in that order.
std::vector<FitSummaryRow> fitSummary(const QuantResult& result);

/// "Wells": the labels joined with ", ".
std::string wellsCellText(const UnknownSample& unknown);
/// "Mean": the replicate mean to 4 significant figures.
std::string meanCellText(const UnknownSample& unknown);
/// "%CV": one decimal and "%", or "—" when the CV is not defined.
std::string cvCellText(const UnknownSample& unknown);
/// "Dil.": the dilution factor as a plain number.
std::string dilutionCellText(const UnknownSample& unknown);
/// "95 % CI": the unknown's interval, "low–high unit", open limits as
/// "< LLOQ" / "> ULOQ", "—" without one.
std::string intervalCell(const UnknownSample& unknown);
/// The heading of the final column: "Final ({display unit})".
std::string finalColumnHeading(const QuantResult& result);

/// "= {value}" to 4 significant figures, with " {unit}" when the step has one.
std::string traceValueText(const TraceStep& step);
/// The whole trace as plain lines: "1. Mean the replicates", then the
/// formula, the substituted text and the value, one per line.
std::string traceText(const std::vector<TraceStep>& trace);

/// One QC line as read aloud: "{label}: {measured} ({threshold})", with
/// " — {remedy}" when the check did not pass.
std::string qcCheckText(const QcCheck& check);

} // namespace kestrine
