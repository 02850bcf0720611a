/*
 * Turns a finished analysis into the text and tables of a printable page, computing almost no
 * numbers of its own. composeReport is the entry point: it fills one ReportContent from the
 * workbook, plate, configuration and result, calling the other functions here for each table or
 * list of sentences. Fully excluded samples and levels are gathered from the plate layout and
 * merged with the analysed rows before sorting. The functions keep no shared state and only read
 * their arguments. In composeReport the exclusion list has to be filled before the integrity
 * warnings are put in front of it.
 */
#include "analysis/Report.h"

#include "analysis/PlateSignal.h"
#include "analysis/ExclusionText.h"
#include "analysis/FitDiagnosis.h"
#include "analysis/NumberFormat.h"
#include "analysis/PrecisionProfile.h"
#include "analysis/Qpcr.h"
#include "analysis/QuantHelpers.h"
#include "analysis/ReportMethods.h"
#include "analysis/ResultCells.h"
#include "analysis/ResultText.h"
#include "fit/CalibrationModel.h"
#include "model/IntegrityText.h"
#include "model/Version.h"
#include "plate/PlateFormat.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kestrine {

namespace {

std::string upper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char holds for non-ASCII bytes on many platforms.
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The separator depends on whether any text has been written yet, not on the index, so empty parts
// at the start leave no separator behind. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (const auto& part : parts) {
        out += (out.empty() ? "" : separator) + part;
    }
    return out;
}

// An extrapolated value is printed like any other here, and rangeConvention tells the reader so in
// words; adding a mark in this cell would make that sentence untrue. Without a final concentration
// the cell falls back to the text finalCellText chooses.
std::string reportFinalCell(const UnknownSample& unknown, const std::string& displayUnit)
{
    // The page carries no extrapolation mark: the value stands plain.
    const auto& final = unknown.interp.finalConcentration;
    return final ? formatWithUnit(*final, displayUnit, concentrationFigures(unknown))
                 : finalCellText(unknown, displayUnit);
}

// Without a plate, and for a well that has no assignment, the answer is false. That lets the
// results table be built without a plate: its wells are then all listed as counting.
bool isExcludedWell(const Plate* plate, int well)
{
    if (!plate) {
        return false;
    }
    const auto it = plate->layout.assignments.find(well);
    return it != plate->layout.assignments.end() && it->second.excluded;
}

/// "A4, A6; A5 excluded": the wells that count, then those left out.
std::string wellsCell(const std::vector<int>& wells, const std::vector<std::string>& labels, const Plate* plate)
{
    std::vector<std::string> kept;
    std::vector<std::string> left;
    // The labels drive the loop and wells[i] is looked up only while it exists, so a label without
    // a matching well index is listed among those that count.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        (i < wells.size() && isExcludedWell(plate, wells[i]) ? left : kept).push_back(labels[i]);
    }
    if (left.empty()) {
        return joined(kept, ", ");
    }
    // With nothing kept the leading part and its semicolon drop out, so a fully excluded group
    // reads "A4, A5 excluded".
    return (kept.empty() ? std::string() : joined(kept, ", ") + "; ") + joined(left, ", ") + " excluded";
}

/// The groups of a role whose every well is excluded: the analysis leaves
/// them out, the page lists them as left out.
std::vector<WellGroup> excludedGroups(const Plate* plate, std::string_view role)
{
    // Both tables use this to add rows for groups that were left out entirely. A null plate gives
    // an empty list, and callers rely on that to use the plate inside their loops without testing
    // it again.
    std::vector<WellGroup> out;
    if (!plate) {
        return out;
    }
    for (WellGroup& group : groupWellsByRole(plate->layout, role)) {
        // all_of is true for an empty range, so the test for wells comes first; otherwise a group
        // with no wells would count as excluded. The results table also calls front() on the wells
        // of these groups.
        if (!group.wells.empty() && std::all_of(group.wells.begin(), group.wells.end(), [&](int well) {
                return isExcludedWell(plate, well);
            })) {
            out.push_back(std::move(group));
        }
    }
    return out;
}

/// "{label}, {n} nm", the label alone without a wavelength, the wavelength
/// alone when the label says only that.
std::string readText(const Read& read)
{
    // A read without a label is named by its id, so the text has something to show even when the
    // wavelength is missing too.
    std::string text = read.label.empty() ? read.id : read.label;
    if (read.wavelengthNm) {
        const std::string nm = plainNumber(*read.wavelengthNm) + " nm";
        // A label that already is the wavelength is not said twice.
        if (text != nm && text != plainNumber(*read.wavelengthNm)) {
            text += ", " + nm;
        } else {
            // A label of "450" or "450 nm" on a 450 nm read ends as "450 nm" either way, so the
            // unit appears even where the label lacks it, while "OD" becomes "OD, 450 nm".
            text = nm;
        }
    }
    return text;
}

// Each row gives its four cells in the order of the headings, so a column added to one has to be
// added to the other. Passed checks are listed too; only verdictRemedies filters them out.
ReportTable verdictTable(const QcResult& qc)
{
    ReportTable table{
        {{"Check"}, {"Measured", ReportCellStyle::Number}, {"Threshold", ReportCellStyle::Muted}, {"Level"}}, {}};
    for (const auto& check : qc.checks) {
        table.rows.push_back({check.label, check.measured, check.threshold, upper(check.level)});
    }
    return table;
}

// A number that is infinite or NaN is written as "not determined", so a limit or parameter that
// could not be found still reads as words within a sentence.
std::string numberOrDash(double value, int figures)
{
    return std::isfinite(value) ? formatSigFigs(value, figures) : "not determined";
}

/// What y is: the blank-corrected signal, or the signal as read on a plate
/// without blank wells.
std::string signalWords(const QuantResult& result)
{
    // This is a phrase for the middle of modelConvention's sentence. The second form ends in a
    // comma because it opens an aside that must close before " and x the concentration" follows.
    return result.blankN > 0 ? "blank-corrected signal"
                             : "signal, taken as already blank-corrected (the plate has no blank wells),";
}

/// The model's formula and what its parameters mean.
std::string modelConvention(const QuantResult& result)
{
    // A model id the registry does not know is printed itself in place of the formula, so the line
    // is still written.
    const ModelRegistryEntry* entry = findModel(result.modelId);
    std::string text = "Model: " + (entry ? entry->formula : result.modelId);
    text += "; y is the " + signalWords(result) + " and x the concentration in " + result.assayUnit + ".";
    std::vector<std::string> values;
    // The loop stops at the shorter of the two lists, so a value is never printed without its
    // name. A parameter held on a bound gets that remark straight after its value.
    for (std::size_t i = 0; i < result.fit.params.size() && i < result.fit.paramNames.size(); ++i) {
        std::string value = result.fit.paramNames[i] + " = " + numberOrDash(result.fit.params[i], 4);
        if (const std::optional<std::string> held = heldParameterText(result.fit, i)) {
            value += " " + *held;
        }
        values.push_back(std::move(value));
    }
    if (!values.empty()) {
        text += " Fitted: " + joined(values, ", ") + ".";
    }
    // As an example of the formula, a slope m of −3.32 gives 10^0.301 − 1, about 1.00, which is an
    // efficiency of about 100 %: the quantity doubles with each cycle.
    if (result.amplificationEfficiencyPercent) {
        // Of the Ct/Cq read's straight line in log quantity: E = 10^(−1/m) − 1.
        text += " " + amplificationEfficiencyLine(*result.amplificationEfficiencyPercent);
    }
    return text;
}

std::string directionConvention(const QuantResult& result)
{
    // The size test has to come first, since front() and back() are undefined on an empty curve. A
    // curve of fewer than two points gets the same sentence as one whose ends are equal.
    if (result.curve.size() < 2 || result.curve.front().y == result.curve.back().y) {
        return "Direction: the curve is flat over the calibrated range.";
    }
    // Only the two end points are compared. The wording holds because the curve's points are taken
    // to run from the lowest concentration to the highest; reversing them would swap "rises" and
    // "falls".
    const bool rising = result.curve.back().y > result.curve.front().y;
    return std::string("Direction: the signal ") + (rising ? "rises" : "falls")
           + " as the concentration increases over the calibrated range.";
}

std::string weightingConvention(const QuantResult& result)
{
    const std::string& scheme = result.fit.weightingScheme;
    const std::string fitted = "Weighting: the fit minimises \u03A3 w\u00B7(y \u2212 f(x))\u00B2 over one point per "
                               "standard level (its mean "
                               + std::string(result.blankN > 0 ? "blank-corrected " : "") + "signal), with ";
    // A scheme the registry knows is described by its weights; any other is quoted by its stored
    // name, so the page still says which one was used.
    if (const WeightingOption* option = findWeighting(scheme)) {
        return fitted + option->weights + ".";
    }
    return fitted + "the weighting \"" + scheme + "\".";
}

std::string replicateConvention(const QuantResult& result)
{
    std::string inverse;
    // The inverse formula is an optional extra in brackets. If inverseFormula throws for this
    // model, the exception ends here and the sentence is written without it, rather than the whole
    // report failing.
    try {
        inverse = " (" + inverseFormula(result.modelId) + ")";
    } catch (const std::exception&) {
    }
    const std::string blank = result.blankN > 0 ? ", the blank mean is subtracted,"
                                                : " (the plate has no blank wells, so nothing is subtracted)";
    // The sentence follows the order of the calculation: average, subtract the blank, invert the
    // one mean, multiply by the dilution, convert. The conversion is mentioned only when a display
    // unit is set and differs from the assay unit.
    return "Replicates: the signals of a sample's wells are averaged" + blank
           + " and that one mean is inverted through the curve" + inverse
           + "; the concentration is then multiplied by the dilution factor"
           + (!result.displayUnit.empty() && result.displayUnit != result.assayUnit
                  ? " and converted to " + result.displayUnit + "."
                  : std::string("."));
}

std::string rangeConvention(const QuantResult& result, const QuantConfig& config)
{
    // Each limit is formatted separately, so one that is not finite reads "not determined" while
    // the other still shows its number. Both are in the assay unit, not the display unit.
    const std::string range = numberOrDash(result.lloq, 3) + "\u2013" + numberOrDash(result.uloq, 3) + " "
                              + result.assayUnit;
    // The configuration decides the wording, so the page states which rule its Final column
    // follows: extrapolated numbers, or "< LLOQ" and "> ULOQ" in their place.
    if (config.extrapolationAllowed) {
        return "Range: values outside the limits of quantification (" + range
               + ") are extrapolated from the curve and reported without a mark on this page.";
    }
    return "Range: values outside the limits of quantification (" + range
           + ") are not reported; they read \"< LLOQ\" or \"> ULOQ\".";
}

} // namespace

ReportTable reportStandardsTable(const Plate& plate, const QuantResult& result)
{
    const std::string& unit = result.assayUnit;
    ReportTable table{{{"Level"},
                       {"Concentration (" + unit + ")", ReportCellStyle::Number, true},
                       {"Wells", ReportCellStyle::Faint},
                       {"Mean signal", ReportCellStyle::Number, true},
                       {"%CV", ReportCellStyle::Number, true},
                       {"Back-calculated (" + unit + ")", ReportCellStyle::Number, true},
                       {"Recovery", ReportCellStyle::Number, true}},
                      {}};
    // Rows by concentration: the analysed levels, and those whose every well
    // was excluded.
    std::vector<std::pair<double, std::vector<std::string>>> rows;
    for (const auto& level : result.standards) {
        // The back-calculated concentration is derived from the recovery: a 50 ng/mL level with 96
        // % recovery shows 50 × 96 / 100 = 48. Without a recovery both cells show a dash.
        const auto& recovery = level.recoveryPercent;
        rows.push_back({level.concentration,
                        {
                            level.level,
                            formatSigFigs(level.concentration, 3),
                            wellsCell(level.wells, wellLabels(level.wells, plate.format), &plate),
                            formatSigFigs(level.meanSignal, 4),
                            level.cvPercent ? formatPercent(*level.cvPercent) : "\u2014",
                            recovery ? formatSigFigs(level.concentration * *recovery / 100, 3) : "\u2014",
                            recovery ? formatPercent(*recovery) : "\u2014",
                        }});
    }
    for (const WellGroup& group : excludedGroups(&plate, "standard")) {
        // A level the analysis already reports is skipped, as its own row names the excluded
        // wells; adding the group again would list the level twice. The match is between the
        // level's name and the group's key.
        if (std::any_of(result.standards.begin(), result.standards.end(),
                        [&](const StandardLevelResult& l) { return l.level == group.key; })) {
            continue;
        }
        // Rows are ordered by concentration, so an excluded group with none, or with one that is
        // not finite, has no place in the table and is left out.
        if (const auto& concentration = group.spec.concentration; concentration && std::isfinite(*concentration)) {
            rows.push_back({*concentration,
                            {group.spec.sampleId.value_or(group.key), formatSigFigs(*concentration, 3),
                             wellsCell(group.wells, wellLabels(group.wells, plate.format), &plate), "\u2014", "\u2014",
                             "\u2014", "\u2014"}});
        }
    }
    // The sort is stable, so at equal concentrations the analysed levels stay ahead of the
    // excluded ones, which were added after them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& row : rows) {
        table.rows.push_back(std::move(row.second));
    }
    return table;
}

std::string analysedReadText(const Plate& plate, const QuantConfig& config)
{
    // Without an analysed read the text is a dash and the reference is not looked up. With both,
    // the text shows the subtraction, such as "450 nm − 620 nm".
    const Read* analysed = primaryRead(plate, config);
    if (!analysed) {
        return "\u2014";
    }
    const Read* reference = findRead(plate, config.referenceReadId);
    return readText(*analysed) + (reference ? " \u2212 " + readText(*reference) : std::string());
}

ReportTable reportResultsTable(const QuantResult& result)
{
    // With no plate there is no layout to consult, so the table holds the analysed samples alone:
    // no well is marked as excluded and no row is added for samples left out.
    return reportResultsTable(nullptr, result);
}

ReportTable reportResultsTable(const Plate* plate, const QuantResult& result)
{
    ReportTable table{{{"Sample"},
                       {"Wells", ReportCellStyle::Faint},
                       {"Mean", ReportCellStyle::Number, true},
                       {"%CV", ReportCellStyle::Number, true},
                       {"Dilution", ReportCellStyle::Number, true},
                       {"Final (" + result.displayUnit + ")", ReportCellStyle::Number, true},
                       {kIntervalColumnHeading, ReportCellStyle::Number, true}},
                      {}};
    // Rows in layout order (by the lowest well): the analysed samples, and
    // those whose every well was excluded.
    std::vector<std::pair<int, std::vector<std::string>>> rows;
    for (const auto& unknown : result.unknowns) {
        const auto& stats = unknown.interp.replicateStats;
        // The lowest well index is the sort key. A sample without wells gets −1, which puts it
        // ahead of well 0 and keeps min_element's end iterator from being dereferenced.
        const int first = unknown.wells.empty() ? -1 : *std::min_element(unknown.wells.begin(), unknown.wells.end());
        rows.push_back({first,
                        {
                            unknown.sampleId,
                            wellsCell(unknown.wells, unknown.wellLabels, plate),
                            formatSigFigs(stats.mean, 4),
                            stats.cv ? formatPercent(*stats.cv) : "\u2014",
                            plainNumber(unknown.dilutionFactor),
                            reportFinalCell(unknown, result.displayUnit),
                            intervalCell(unknown),
                        }});
    }
    // The loop body uses plate->format without a null test because excludedGroups returns nothing
    // when the plate is null. Samples the analysis already lists are skipped, so none appears
    // twice.
    for (const WellGroup& group : excludedGroups(plate, "unknown")) {
        if (std::any_of(result.unknowns.begin(), result.unknowns.end(),
                        [&](const UnknownSample& u) { return u.sampleId == group.key; })) {
            continue;
        }
        // A missing dilution factor counts as 1, meaning undiluted; one that is not finite shows
        // as a dash.
        const double dilution = group.spec.dilutionFactor.value_or(1);
        rows.push_back({group.wells.front(),
                        {group.spec.sampleId.value_or(group.key),
                         wellsCell(group.wells, wellLabels(group.wells, plate->format), plate), "\u2014", "\u2014",
                         std::isfinite(dilution) ? plainNumber(dilution) : "\u2014", kExcludedFinalText, "\u2014"}});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& row : rows) {
        table.rows.push_back(std::move(row.second));
    }
    return table;
}

std::vector<std::string> verdictRemedies(const QcResult& qc, PlateFormat format)
{
    // Caps the list so that one check cannot fill the page: 15 affected wells give 12 labels
    // followed by "and 3 more", while exactly 12 are all named with no ending.
    constexpr std::size_t kWellsNamed = 12;
    std::vector<std::string> lines;
    for (const QcCheck& check : qc.checks) {
        // Only a check that did not pass and has advice to give earns a line, so an empty result
        // does not mean that every check passed.
        if (check.level == qcLevel::pass || check.remedy.empty()) {
            continue;
        }
        std::string line = check.label;
        if (!check.affected.empty()) {
            std::vector<std::string> labels;
            for (std::size_t i = 0; i < check.affected.size() && i < kWellsNamed; ++i) {
                labels.push_back(indexToLabel(check.affected[i], format));
            }
            line += " \u2014 " + joined(labels, ", ");
            if (check.affected.size() > kWellsNamed) {
                line += " and " + std::to_string(check.affected.size() - kWellsNamed) + " more";
            }
        }
        lines.push_back(line + ": " + check.remedy);
    }
    return lines;
}

std::vector<std::string> resultNotes(const QuantResult& result)
{
    const ModelRegistryEntry* entry = findModel(result.modelId);
    // The plateau explanation below reads the first and fourth parameters as the curve's two
    // plateaus, so it is limited to models with bounds and at least four parameters. An unknown
    // model turns it off.
    const bool logistic = entry && entry->model->bounds && result.fit.params.size() >= 4;
    std::vector<std::string> notes;
    std::vector<std::pair<std::string, std::vector<std::string>>> intervalNotes; // note, its samples
    for (const UnknownSample& unknown : result.unknowns) {
        const InterpolationResult& interp = unknown.interp;
        if (!interp.finalConcentration && interp.rangeFlag == rangeFlag::noFit) {
            const double y = interp.blankCorrectedMean;
            const double a = result.fit.params.size() > 0 ? result.fit.params[0] : 0;
            const double d = result.fit.params.size() > 3 ? result.fit.params[3] : 0;
            std::string why;
            // min and max make the test work for rising and falling curves alike. With plateaus at
            // 0.05 and 2.1, a mean signal of 2.3 lies outside; a signal exactly on a plateau
            // counts too, since the curve only approaches that value and gives no finite
            // concentration there.
            if (logistic && std::isfinite(y) && std::isfinite(a) && std::isfinite(d)
                && (y <= std::min(a, d) || y >= std::max(a, d))) {
                why = std::string("the ") + (result.blankN > 0 ? "blank-corrected mean signal " : "mean signal ")
                      + formatSigFigs(y, 4) + " lies outside the curve's plateaus (" + formatSigFigs(std::min(a, d), 3)
                      + " to " + formatSigFigs(std::max(a, d), 3) + ").";
            } else if (interp.failureReason && !interp.failureReason->empty()) {
                // The curve's own sentence, continuing this one.
                why = *interp.failureReason;
                // The reason continues a sentence after a dash, so its first letter is lowered.
                // Indexing why[0] depends on the test above that the reason is not empty.
                why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
            }
            // If neither explanation applies, the sample gets no note rather than one that breaks
            // off after the dash.
            if (!why.empty()) {
                notes.push_back(unknown.sampleId + ": no concentration \u2014 " + why);
            }
        }
        // An interval note is collected only for a sample with a final concentration, since
        // without one there is no value for the interval to qualify.
        if (interp.interval95 && interp.interval95->note && interp.finalConcentration) {
            const std::string& note = *interp.interval95->note;
            auto it = std::find_if(intervalNotes.begin(), intervalNotes.end(),
                                   [&](const auto& entry) { return entry.first == note; });
            if (it == intervalNotes.end()) {
                intervalNotes.push_back({note, {}});
                // push_back may move the vector's storage and leave the old iterator dangling, so
                // it is taken again from the end, where the new entry is. Groups stay in the order
                // in which their notes first appeared.
                it = intervalNotes.end() - 1;
            }
            it->second.push_back(unknown.sampleId);
        }
    }
    // One line per interval note, naming every sample it holds for.
    constexpr std::size_t kSamplesNamed = 8;
    for (const auto& [note, samples] : intervalNotes) {
        std::string names;
        const std::size_t named = samples.size() > kSamplesNamed ? kSamplesNamed : samples.size();
        // Names with commas of their own are told apart by semicolons.
        const bool commas = std::any_of(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(named),
                                        [](const std::string& name) { return name.find(',') != std::string::npos; });
        for (std::size_t i = 0; i < named; ++i) {
            // "and" joins the final name only when every sample is named. For three samples this
            // gives "S1, S2 and S3"; for ten, the eighth name follows a comma and the "and" is
            // left for "and 2 more".
            const bool last = i + 1 == named && named == samples.size();
            names += (i == 0 ? "" : (last ? " and " : (commas ? "; " : ", "))) + samples[i];
        }
        if (samples.size() > named) {
            names += " and " + std::to_string(samples.size() - named) + " more";
        }
        names += std::string(", ") + kIntervalColumnHeading + ": " + note;
        notes.push_back(std::move(names));
    }
    return notes;
}

std::vector<std::string> exclusionLines(const Plate& plate, const QuantResult& result)
{
    std::vector<std::string> excludedWells;
    for (const auto& [well, spec] : plate.layout.assignments) {
        if (!spec.excluded) {
            continue;
        }
        const std::string label = indexToLabel(well, plate.format);
        // Every excluded well gets a line of its own, whatever its role. One without a recorded
        // reason says so, instead of being passed over.
        excludedWells.push_back(spec.exclusion && !spec.exclusion->reason.empty()
                                    ? exclusionLine({well, label, *spec.exclusion})
                                    : label + " excluded: no reason recorded.");
    }
    std::size_t outsideAccuracy = 0;
    for (const auto& check : result.qc.checks) {
        if (check.id == "standard-accuracy") {
            outsideAccuracy = check.affected.size();
            break;
        }
    }
    std::vector<std::string> lines;
    if (!excludedWells.empty()) {
        // The count goes in before the wells it sums up, so the reader meets the total first and
        // the individual lines after it.
        lines.push_back(std::to_string(excludedWells.size()) + " well(s) manually excluded from analysis.");
        lines.insert(lines.end(), excludedWells.begin(), excludedWells.end());
    }
    if (outsideAccuracy > 0) {
        lines.push_back(std::to_string(outsideAccuracy) + " standard well(s) fell outside the accuracy criterion.");
    }
    const std::vector<std::string> weighted = weightExclusionSentences(result);
    lines.insert(lines.end(), weighted.begin(), weighted.end());
    // What the analysis warned of, the diagnoses of the fit among it. A fit
    // that did not converge is told once, by its diagnosis.
    const bool toldByDiagnosis =
        std::any_of(result.diagnoses.begin(), result.diagnoses.end(),
                    [](const FitDiagnosis& d) { return d.kind == diagnosisKind::noConvergence; });
    std::vector<std::string> warnings;
    for (const std::string& warning : result.warnings) {
        if (!(toldByDiagnosis && warning.starts_with(kNoConvergenceWarning))) {
            warnings.push_back(warning);
        }
    }
    // When there are warnings but no exclusions, a sentence saying so comes first, so that the
    // warnings are not read as exclusions. With neither, the list stays empty. This test must run
    // before the warnings are appended.
    if (lines.empty() && !warnings.empty()) {
        lines.emplace_back(kNoExclusionsText);
    }
    lines.insert(lines.end(), warnings.begin(), warnings.end());
    return lines;
}

std::vector<ReportExcludedStandard> excludedStandardWells(const Plate& plate, const QuantConfig& config,
                                                          const QuantResult& result)
{
    std::vector<ReportExcludedStandard> out;
    // The signals are taken from the plate again because these wells were left out of the
    // analysis. The list is indexed by well, and an entry may be empty.
    const std::vector<std::optional<double>> signals = plateSignal(plate, config);
    for (const auto& [well, spec] : plate.layout.assignments) {
        // The order of these tests matters: a negative index is rejected before the cast to an
        // unsigned type, and the size is checked before signals[well] is read. What remains has
        // both a concentration and a signal, so it can be placed as a point.
        if (!spec.excluded || spec.role != "standard" || !spec.concentration || !std::isfinite(*spec.concentration)
            || well < 0 || static_cast<std::size_t>(well) >= signals.size() || !signals[well]) {
            continue;
        }
        // The blank mean is subtracted so that the point sits on the same scale as the fitted
        // curve: a signal of 1.25 with a blank mean of 0.05 is placed at 1.20.
        const double signal = *signals[well] - result.blankMean;
        if (std::isfinite(signal)) {
            out.push_back({spec.sampleId.value_or(""), indexToLabel(well, plate.format), *spec.concentration, signal});
        }
    }
    return out;
}

std::vector<std::string> conventionLines(const QuantResult& result, const QuantConfig& config)
{
    // The order here is the order on the page: what the model is, which way it runs, how it was
    // fitted, how samples are read from it, and where its range ends.
    return {modelConvention(result), directionConvention(result), weightingConvention(result),
            replicateConvention(result), rangeConvention(result, config)};
}

ReportContent composeReport(const Workbook& workbook, const Plate& plate, const QuantConfig& config,
                            const QuantResult& result)
{
    ReportContent report;
    report.title = workbook.name;
    // A plate without a name borrows the workbook's, so the "Assay" line and the page's plate name
    // agree.
    report.plateName = plate.name.empty() ? workbook.name : plate.name;
    report.header = {
        {"Assay: ", report.plateName},
        {"Read: ", analysedReadText(plate, config)},
        {"Date: ", workbook.updatedAt.substr(0, 10)},
        {"Source: ", plate.source.fileName},
        {"SHA-256: ", plate.source.sha256.substr(0, 12) + "\u2026", true},
        {"App: ", std::string("Kestrine v") + APP_VERSION},
        {"Engine: ", std::string("v") + ENGINE_VERSION},
    };
    report.verdictHeadline = result.qc.headline;
    report.verdictOverall = result.qc.overall;
    report.verdict = verdictTable(result.qc);
    report.verdictRemedies = verdictRemedies(result.qc, plate.format);
    report.results = reportResultsTable(&plate, result);
    report.resultNotes = resultNotes(result);
    report.standards = reportStandardsTable(plate, result);
    // The profile, like the instrument comparison after it, is optional. When the analysis did not
    // produce one, its field is left as it was created.
    if (result.precisionProfile) {
        report.precisionProfile = std::string(kPrecisionProfileLabel) + ": "
                                  + profileRangeText(*result.precisionProfile, result.assayUnit);
    }
    if (result.instrumentAgreement) {
        report.instrumentAgreement = instrumentAgreementLine(*result.instrumentAgreement);
    }
    report.methods = methodsText(result, APP_VERSION, methodsPlate(plate, config));
    report.conventions = conventionLines(result, config);
    report.exclusions = exclusionLines(plate, result);
    // A page that may rest on edited data says so before anything else.
    std::vector<std::string> integrity;
    if (workbook.integrityFailure) {
        integrity.push_back(integrityWarning(workbook));
    }
    if (plate.source.integrityFailure) {
        integrity.push_back(integrityWarning(plate));
    }
    // Inserted at the front once the exclusion list exists; assigning that list later would wipe
    // these lines out. When both warnings apply, the workbook's comes before the plate's.
    report.exclusions.insert(report.exclusions.begin(), integrity.begin(), integrity.end());
    report.excludedStandards = excludedStandardWells(plate, config, result);
    // The legend for the × marks is built from the same list as the marks, so it names exactly
    // those wells and is absent when there are none.
    if (!report.excludedStandards.empty()) {
        std::vector<std::string> wells;
        for (const ReportExcludedStandard& e : report.excludedStandards) {
            wells.push_back(e.wellLabel);
        }
        report.excludedStandardsNote = "\u00D7 marks the standard " + std::string(wells.size() == 1 ? "well" : "wells")
                                       + " excluded from the analysis: " + joined(wells, ", ") + ".";
    }
    return report;
}

} // namespace kestrine
