/*
 * Formats an analysis result as display text: the label and value rows of the fit summary, the
 * cells of an unknown's row, the numbered calculation trace and the line for a quality check. The
 * functions keep no state and only read what they are given. The cell functions take one sample at
 * a time, and the number of figures in its interval cell is derived from the interval itself
 * through concentrationFigures.
 */
#include "analysis/ResultCells.h"

#include "analysis/ConcentrationInterval.h"
#include "analysis/NumberFormat.h"
#include "analysis/PrecisionProfile.h"
#include "analysis/Qpcr.h"
#include "analysis/QcVerdict.h"
#include "analysis/ResultText.h"
#include "util/NumberText.h"
#include "util/Text.h"

namespace kestrine {

// Rows are appended in display order. Model, R², weighting, residual trend and the LLOQ–ULOQ range
// are present in every summary; the others appear only when the result holds their value. Limits
// here are in the assay unit, whereas finalColumnHeading uses the display unit.
std::vector<FitSummaryRow> fitSummary(const QuantResult& result)
{
    std::vector<FitSummaryRow> rows;
    const ModelRegistryEntry* entry = findModel(result.modelId);
    std::string model = entry ? entry->label : result.modelId;
    if (!result.fit.converged) {
        model += " (did not converge)";
    }
    rows.push_back({"Model", model});
    rows.push_back({"R\u00B2", formatRSquared(result.confidence.rSquared)});
    rows.push_back({"Weighting", weightingLabel(result.fit.weightingScheme)});
    // Stops at the shorter of the two lists, so a name without a value, or a value without a name,
    // gets no row.
    for (std::size_t i = 0; i < result.fit.paramNames.size() && i < result.fit.params.size(); ++i) {
        std::string value = formatSigFigs(result.fit.params[i], 4);
        // The bound note takes precedence over the standard error: a parameter held on a bound
        // shows the note and no ± figure even if an error was computed. The index check on the
        // errors allows that list to be shorter than the parameters.
        if (const std::optional<std::string> held = heldParameterText(result.fit, i)) {
            value += " " + *held;
        } else if (i < result.confidence.parameterSE.size() && result.confidence.parameterSE[i]) {
            value += " \u00B1 " + formatSigFigs(*result.confidence.parameterSE[i], 2);
        }
        rows.push_back({result.fit.paramNames[i], value});
    }
    if (result.amplificationEfficiencyPercent) {
        rows.push_back(
            {kAmplificationEfficiencyLabel, amplificationEfficiencyText(*result.amplificationEfficiencyPercent)});
    }
    if (result.confidence.aicc) {
        rows.push_back({"AICc", formatSigFigs(*result.confidence.aicc, 4)});
    }
    const RunsTestResult& runs = result.confidence.runsTest;
    // The p-value is shown only for a significant trend; otherwise the row says "none".
    rows.push_back({"Residual trend", runs.significant ? "yes (" + formatPValue(runs.pValue) + ")" : "none"});
    rows.push_back({"LLOQ\u2013ULOQ",
                    formatSigFigs(result.lloq, 3) + "\u2013" + formatSigFigs(result.uloq, 3) + " " + result.assayUnit});
    if (result.limits) {
        rows.push_back({"LOD / LOQ (" + result.limits->source + ")",
                        formatSigFigs(result.limits->lod, 3) + " / " + formatSigFigs(result.limits->loq, 3) + " "
                            + detectionLimitUnit(*result.limits, result.assayUnit)});
    }
    if (result.precisionProfile) {
        rows.push_back({kPrecisionProfileLabel, profileRangeText(*result.precisionProfile, result.assayUnit)});
    }
    if (result.instrumentAgreement) {
        rows.push_back({kInstrumentAgreementLabel, instrumentAgreementValue(*result.instrumentAgreement)});
    }
    if (!result.fit.atBounds.empty()) {
        rows.push_back({kAtBoundLabel, boundsText(result.fit)});
    }
    // Each note gets its own row under the same label, as do the diagnoses below, so labels are
    // not unique within the summary.
    for (const std::string& note : result.fit.notes) {
        rows.push_back({kFitNoteLabel, note});
    }
    for (const FitDiagnosis& diagnosis : result.diagnoses) {
        rows.push_back({kDiagnosisLabel, diagnosis.sentence});
    }
    return rows;
}

// Looks the parameter up by its position in the fit's list of bound hits. With a single upper hit
// at index 1, index 1 gives "(at its upper bound)" and every other index gives nothing.
std::optional<std::string> heldParameterText(const FitResult& fit, std::size_t index)
{
    for (const BoundHit& hit : fit.atBounds) {
        if (hit.index == index) {
            return std::string("(at its ") + (hit.upper ? "upper" : "lower") + " bound)";
        }
    }
    return std::nullopt;
}

std::string boundsText(const FitResult& fit)
{
    std::vector<std::string> parts;
    for (const BoundHit& hit : fit.atBounds) {
        parts.push_back(boundHitText(hit, fit.paramNames));
    }
    return text::join(parts, "; ");
}

int concentrationFigures(const std::optional<ConcentrationInterval>& interval)
{
    constexpr int kFigures = 3;
    // Three figures are the fallback when there is no interval, it was not computed, or one side
    // is open, since two limits are needed to work out how many figures tell them apart.
    if (!interval || !interval->computed || !interval->lower || !interval->upper) {
        return kFigures;
    }
    return distinguishingFigures(*interval->lower, *interval->upper, kFigures);
}

int concentrationFigures(const UnknownSample& unknown)
{
    return concentrationFigures(unknown.interp.interval95);
}

std::string intervalCell(const UnknownSample& unknown)
{
    // The figures come from the same function that callers can use for the concentration, which
    // lets both be printed to matching precision.
    return intervalCellText(unknown.interp.interval95, unknown.interp.displayUnit, concentrationFigures(unknown));
}

std::string wellsCellText(const UnknownSample& unknown)
{
    return text::join(unknown.wellLabels, ", ");
}

std::string meanCellText(const UnknownSample& unknown)
{
    return formatSigFigs(unknown.interp.replicateStats.mean, 4);
}

std::string cvCellText(const UnknownSample& unknown)
{
    const std::optional<double>& cv = unknown.interp.replicateStats.cv;
    // The dash stands for a missing CV only; a CV of zero is still printed as a percentage.
    return cv ? formatPercent(*cv) : "\u2014";
}

std::string dilutionCellText(const UnknownSample& unknown)
{
    return plainNumber(unknown.dilutionFactor);
}

std::string finalColumnHeading(const QuantResult& result)
{
    return "Final (" + result.displayUnit + ")";
}

std::string traceValueText(const TraceStep& step)
{
    std::string text = "= " + formatSigFigs(step.value, step.figures);
    if (step.unit) {
        text += " " + *step.unit;
    }
    return text;
}

std::string traceText(const std::vector<TraceStep>& trace)
{
    std::string text;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const TraceStep& step = trace[i];
        // The line break goes before every step but the first, so the text has no trailing
        // newline. Each step adds its numbered label, the formula, the formula with numbers put
        // in, and the value.
        if (i > 0) {
            text += "\n";
        }
        text += std::to_string(i + 1) + ". " + step.label + "\n" + step.formula + "\n" + step.substituted + "\n"
                + traceValueText(step);
    }
    return text;
}

std::string qcCheckText(const QcCheck& check)
{
    std::string text = check.label + ": " + check.measured + " (" + check.threshold + ")";
    // Any level other than pass adds the remedy, so warnings and failures read alike here.
    if (check.level != qcLevel::pass) {
        text += " \u2014 " + check.remedy;
    }
    return text;
}

} // namespace kestrine
