#pragma once
// The printed report as data: every text of the page, in page order, composed
// from the workbook, the analysed plate and its quantitation. The window, the
// printer and the command line all paint this one composition.

#include "analysis/QuantResult.h"
#include "model/Workbook.h"

#include <string>
#include <vector>

namespace kestrine {

/// One label–value pair of the header grid ("Assay: ", "4-parameter logistic quantitation").
struct ReportField {
    std::string label;
    std::string value;
    bool monospace = false;
};

/// How a table column's cells are set.
enum class ReportCellStyle {
    Text,   ///< proportional type, ink
    Faint,  ///< proportional type, fainter ink
    Muted,  ///< proportional type, muted ink
    Number, ///< monospaced tabular digits
};

struct ReportColumn {
    std::string heading;
    ReportCellStyle style = ReportCellStyle::Text;
    bool alignRight = false;
};

/// A table as plain rows of cells, one cell per column.
struct ReportTable {
    std::vector<ReportColumn> columns;
    std::vector<std::vector<std::string>> rows;
};

inline constexpr const char* kNoExclusionsText = "No data were excluded.";
/// The Final cell of a sample whose every well was excluded.
inline constexpr const char* kExcludedFinalText = "excluded";

/// The lines a lab signs on the filed page, in order.
inline constexpr const char* kSignatureLines[] = {"Analysed by", "Reviewed by", "Date"};

/// A standard well the user excluded, as the chart marks it.
struct ReportExcludedStandard {
    std::string level;     ///< "STD4"
    std::string wellLabel; ///< "D1"
    double concentration = 0;
    double signal = 0; ///< blank-corrected, as the standards' points
};

struct ReportContent {
    std::string title; ///< the workbook's name
    /// Assay (the plate's name), Read, Date, Source, SHA-256, App, Engine.
    std::vector<ReportField> header;
    std::string plateName; ///< every printed page's footer names it
    std::string verdictHeadline;
    std::string verdictOverall; ///< "pass", "warn" or "fail"
    ReportTable verdict;        ///< Check, Measured, Threshold, Level
    /// Under the verdict, for each check that did not pass: its wells and
    /// what to do ("Standard accuracy (…) — D1, D2: Exclude …").
    std::vector<std::string> verdictRemedies;
    ReportTable results; ///< Sample, Wells, Mean, %CV, Dilution, Final ({unit}), 95 % CI
    /// Under the results: why a sample has no concentration, and why an
    /// interval is open ("Sample 3: no concentration — …").
    std::vector<std::string> resultNotes;
    /// "Precision profile: {range}" under the curve; empty without a profile.
    std::string precisionProfile;
    /// "Agreement with the instrument: …" under the curve; empty without the
    /// instrument's own results.
    std::string instrumentAgreement;
    /// Level, Concentration, Wells, Mean signal, %CV, Back-calculated, Recovery.
    ReportTable standards;
    std::string methods;
    std::vector<std::string> conventions;
    std::vector<std::string> exclusions; ///< bullet lines; empty when nothing was excluded
    /// The standard wells excluded from the fit, marked on the curve, and
    /// the line under the curve that says so ("× marks …"; empty without).
    std::vector<ReportExcludedStandard> excludedStandards;
    std::string excludedStandardsNote;
};

/// Section headings, in page order.
namespace reportSection {
inline constexpr const char* verdict = "Quality verdict";
inline constexpr const char* chart = "Standard curve";
inline constexpr const char* results = "Results";
inline constexpr const char* standards = "Standards";
inline constexpr const char* methods = "Methods";
inline constexpr const char* conventions = "Conventions";
inline constexpr const char* exclusions = "Exclusions and deviations";
inline constexpr const char* signOff = "Sign-off";
} // namespace reportSection

/// The rows of the results table, one per unknown in the result's order.
ReportTable reportResultsTable(const QuantResult& result);
/// The same with the plate's excluded wells named apart in the Wells column
/// ("A4; A5 excluded"), and a row "excluded" for a sample whose every well
/// was, in its place in the layout.
ReportTable reportResultsTable(const Plate* plate, const QuantResult& result);

/// The rows of the standards table, one per level in ascending
/// concentration: the level, its nominal concentration, its wells (the
/// excluded ones named apart, as in the results table; a level whose every
/// well was excluded has a row of dashes), the mean
/// signal, its %CV, the concentration read back off the curve and the
/// recovery (back-calculated over nominal); "—" where a level has none.
ReportTable reportStandardsTable(const Plate& plate, const QuantResult& result);

/// The lines under the verdict table: each check that warns or fails, in
/// the verdict's order, with the wells it names (at most twelve, then how
/// many more) and its remedy.
std::vector<std::string> verdictRemedies(const QcResult& qc, PlateFormat format);

/// The notes under the results table, in the samples' order: for a sample
/// without a concentration that is neither below nor above the limits, why
/// ("the mean signal 2.614 lies outside the curve's plateaus (0.00527 to
/// 2.02)"); then each note of an interval with an open limit or none, once,
/// with the samples it holds for (eight named, then how many more).
std::vector<std::string> resultNotes(const QuantResult& result);

/// The read the analysis used as the page names it: "{label}, {n} nm", the
/// label alone without a wavelength, "—" without a read; a reference read
/// subtracted from it follows after a minus sign ("A450, 450 nm − A570, 570 nm").
std::string analysedReadText(const Plate& plate, const QuantConfig& config);

/// The lines of the exclusions section: the count of wells marked excluded in
/// the layout and each of them with its reason ("no reason recorded"
/// without one), the standard wells outside the accuracy criterion, the
/// levels the weighting left out of the fit, then
/// every warning of the analysis (no blank wells, the diagnoses of the fit, a
/// parameter held on a bound among them), after "No data were excluded."
/// when nothing was; empty when there is none of these.
std::vector<std::string> exclusionLines(const Plate& plate, const QuantResult& result);

/// The standard wells marked excluded that have a concentration and a
/// signal, in well order, with the signal blank-corrected as the
/// standards' points are.
std::vector<ReportExcludedStandard> excludedStandardWells(const Plate& plate, const QuantConfig& config,
                                                          const QuantResult& result);

/// The conventions behind every printed number: the model as fitted with its
/// parameters, the curve's direction, the weighting, how replicates are
/// combined and how values outside the range are treated.
std::vector<std::string> conventionLines(const QuantResult& result, const QuantConfig& config);

/// The whole page. `config` is the configuration the result was computed with.
ReportContent composeReport(const Workbook& workbook, const Plate& plate, const QuantConfig& config,
                            const QuantResult& result);

} // namespace kestrine
