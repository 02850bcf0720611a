// An unknown's concentration, step by step, with every number written into
// the trace the results panel unfolds.

#include "analysis/NumberFormat.h"
#include "analysis/Qpcr.h"
#include "analysis/Quantitation.h"
#include "analysis/ResultCells.h"
#include "analysis/ResultText.h"
#include "analysis/UnknownInterval.h"
#include "fit/CheckedAccess.h"
#include "model/Units.h"
#include "util/Error.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

namespace {

std::string sig(double value, int figures = kTraceFigures)
{
    return formatSigFigs(value, figures);
}

// A negative exponent in parentheses with a true minus sign: "10^(−1.25)".
std::string signalTerm(const std::string& text)
{
    // Only a leading minus is replaced and put in parentheses; positive and empty texts come back
    // unchanged.
    return !text.empty() && text.front() == '-' ? "(\u2212" + text.substr(1) + ")" : text;
}

// The separator goes between parts only, so an empty list gives an empty text and a single part
// stands alone.
std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += parts[i];
    }
    return out;
}

// Writes the mean's text to meanText for the next step; the replicate values
// are formatted first, as they stand first in the text.
TraceStep meanStep(const InterpolationInputs& in, double mean, std::string& meanText)
{
    TraceStep step;
    step.label = "Mean the replicates";
    step.formula = "\u0233 = \u03A3y/n";
    const std::size_t count = in.replicateValues.size();
    std::string& line = step.substituted;
    line.reserve(24 + 12 * count);
    line.append("\u0233 = (");
    step.inputs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double value = in.replicateValues[i];
        line.append(i > 0 ? " + " : "").append(sig(value));
        TraceInput input;
        input.value = value;
        // The label list may be absent or shorter than the values. A replicate without a label is
        // then named by its position, from 1, and has no source well.
        if (in.wellLabels && i < in.wellLabels->size()) {
            input.label = (*in.wellLabels)[i];
            input.source = (*in.wellLabels)[i];
        } else {
            input.label = "replicate " + std::to_string(i + 1);
        }
        step.inputs.push_back(std::move(input));
    }
    meanText = sig(mean);
    line.append(")/").append(std::to_string(count)).append(" = ").append(meanText);
    // The excluded replicates are only named here. The sum, the count and the mean cover the
    // values passed in.
    if (!in.excludedReplicates.empty()) {
        line.append(", without ").append(in.excludedReplicates);
    }
    step.value = mean;
    return step;
}

// Writes y's text to yText for the interval's step.
TraceStep blankStep(const InterpolationInputs& in, const std::string& meanText, double y, std::string& yText)
{
    TraceStep step;
    step.label = "Subtract the blank";
    step.formula = "y = \u0233 \u2212 blank";
    const std::string blankText = sig(in.blankMean);
    yText = sig(y);
    step.substituted.reserve(16 + meanText.size() + blankText.size() + yText.size());
    step.substituted.append("y = ").append(meanText).append(" \u2212 ").append(blankText).append(" = ").append(yText);
    step.value = y;
    TraceInput blank{"blank", in.blankMean, std::nullopt};
    // The blank's value is listed in any case; its source is filled in only when there are wells
    // to name.
    if (in.blankWellLabels && !in.blankWellLabels->empty()) {
        blank.source = joined(*in.blankWellLabels, ", ");
    }
    step.inputs.push_back(std::move(blank));
    return step;
}

} // namespace

// Follows one unknown from its replicates to a reported concentration, adding a trace step as each
// number is found. It can return early in two places, when the curve cannot be inverted and when x
// is outside the limits without leave to extrapolate. The result then holds a failure reason and
// the steps done so far, so callers must not take a returned result for a finished concentration.
InterpolationResult interpolateUnknown(const InterpolationInputs& in)
{
    // Both checks come before anything is computed: the mean needs a value, and the model is
    // dereferenced further down.
    if (in.replicateValues.empty()) {
        fail("interpolateUnknown requires at least one replicate value.");
    }
    if (in.model == nullptr) {
        fail("interpolateUnknown requires a calibration model.");
    }
    InterpolationResult result;
    result.displayUnit = in.displayUnit.value_or(in.assayUnit);
    result.replicateStats = descriptiveStats(in.replicateValues);
    const double mean = result.replicateStats.mean;
    std::string meanText;
    // Mean, blank, inversion (two steps in log concentration), dilution,
    // conversion and the interval.
    result.trace.reserve(7);
    result.trace.push_back(meanStep(in, mean, meanText));

    // The blank is taken from the mean once, not from each replicate, so replicateStats describes
    // the signals before blank correction.
    const double y = mean - in.blankMean;
    result.blankCorrectedMean = y;
    std::string yText;
    result.trace.push_back(blankStep(in, meanText, y, yText));

    const InverseResult inverse = in.model->inverse(y, in.fitParams, in.calibratedRange);
    // Without an inverse there is no x, so the trace ends after the mean and the blank steps.
    if (inverse.status != InverseStatus::ok) {
        result.rangeFlag = rangeFlag::noFit;
        result.failureReason = inverse.reason;
        return result;
    }
    const double x = inverse.x;
    const std::string xText = sig(x);
    // The line in log concentration is inverted in two steps: the log of the
    // concentration, then its power of ten.
    const bool logLinear = in.model->id == kLogLinearModelId;
    std::optional<TraceStep> power;
    TraceStep invert;
    invert.label = "Invert the calibration";
    invert.formula = inverseFormula(in.model->id);
    if (logLinear) {
        // The parameters are read by position, the slope m at 0 and the intercept b at 1. With m =
        // 2, b = 0.5 and y = 2.5 the logarithm is 1 and x is 10.
        const double logX = (y - checkedAt(in.fitParams, 1)) / checkedAt(in.fitParams, 0);
        // Enough figures for the power of ten to read as x does.
        const int figures = kTraceFigures
                            + (std::fabs(logX) >= 1 ? static_cast<int>(std::log10(std::fabs(logX))) + 1 : 0);
        const std::string logText = sig(logX, figures);
        invert.label = "Read the log concentration";
        invert.formula = "log\u2081\u2080 x = (y \u2212 b)/m";
        invert.substituted = inverseSubstitution(in.model->id, in.fitParams, yText, logText);
        invert.value = logX;
        invert.figures = figures;
        // The second step is held back because the first is not finished: held parameters,
        // excluded standards and inputs are still added to it below.
        power.emplace();
        power->label = "Take the power of ten";
        power->formula = "x = 10^(log\u2081\u2080 x)";
        power->substituted = "x = 10^" + signalTerm(logText) + " = " + xText;
        power->value = x;
        power->unit = in.assayUnit;
    } else {
        invert.substituted = inverseSubstitution(in.model->id, in.fitParams, yText, xText);
    }
    // Two held parameters read ", with", the first label and source, "and", the second label and
    // source. One without a source leaves that place empty.
    for (std::size_t i = 0; i < in.heldParams.size(); ++i) {
        invert.substituted += (i == 0 ? ", with " : " and ") + in.heldParams[i].label + " "
                              + in.heldParams[i].source.value_or("");
    }
    if (!in.excludedStandards.empty()) {
        invert.substituted += "; the curve without " + in.excludedStandards;
    }
    // In the log case the step's value is already the logarithm, which has no unit; x and the
    // assay unit belong to the power step.
    if (!logLinear) {
        invert.value = x;
        invert.unit = in.assayUnit;
    }
    invert.inputs.push_back({"y", y, std::nullopt});
    invert.inputs.insert(invert.inputs.end(), in.heldParams.begin(), in.heldParams.end());
    // The logarithm must enter the trace before its power of ten, since the second step's text
    // starts from the first one's result.
    result.trace.push_back(std::move(invert));
    if (power) {
        result.trace.push_back(std::move(*power));
    }
    // Set before the limits are tested, so a result refused for its range still carries the x that
    // was read from the curve.
    result.interpolatedAssayUnit = x;

    // The limits are tested on x, before dilution, and a value equal to a limit is in range. With
    // a lower limit of 2, an x of 1.5 is below it even if a dilution factor of 10 brings the
    // sample to 15. A limit that is not set is not tested.
    if (in.lloq && x < *in.lloq) {
        result.rangeFlag = rangeFlag::belowLLOQ;
    } else if (in.uloq && x > *in.uloq) {
        result.rangeFlag = rangeFlag::aboveULOQ;
    }
    const bool outside = result.rangeFlag != rangeFlag::inRange;
    // With extrapolation allowed the range flag stays set, and the calculation goes on to a final
    // concentration.
    if (outside && !in.extrapolationAllowed) {
        result.failureReason = result.rangeFlag == rangeFlag::belowLLOQ
                                   ? "Concentration is below the lower limit of quantification."
                                   : "Concentration is above the upper limit of quantification.";
        return result;
    }

    // The dilution is applied in the assay unit and the conversion follows, so the dilution step
    // in the trace can show the assay unit in both cases.
    const double concentration = x * in.dilutionFactor;
    double final = concentration;
    if (result.displayUnit != in.assayUnit) {
        final = convertConcentration(concentration, in.assayUnit, result.displayUnit, in.molecularWeightGPerMol);
    }
    // The interval comes first: the concentration is written with as many
    // figures as its limits need to read apart.
    std::optional<TraceStep> intervalStep;
    int figures = concentrationFigures(std::nullopt);
    // Without a band there is no interval, and the number of figures stays at the default chosen
    // above.
    if (in.band) {
        UnknownInterval interval =
            unknownInterval(*in.band, {y, x, static_cast<int>(in.replicateValues.size()), in.dilutionFactor,
                                       in.assayUnit, result.displayUnit, in.molecularWeightGPerMol, yText, xText});
        intervalStep = std::move(interval.step);
        result.interval95 = std::move(interval.interval);
        figures = interval.figures;
    }
    // The reported concentration reads as in the tables; a concentration on
    // its way to another unit keeps the trace's figures (or more).
    const bool converted = result.displayUnit != in.assayUnit;
    const int diluteFigures = converted ? std::max(kTraceFigures, figures) : figures;

    TraceStep dilute;
    dilute.label = "Apply the dilution factor";
    dilute.formula = "C = x \u00D7 dilution";
    // Uses the same text of x as the inversion step, so that the reader can follow the number from
    // one step to the next.
    dilute.substituted = "C = " + xText + " \u00D7 " + plainNumber(in.dilutionFactor) + " = "
                         + sig(concentration, diluteFigures);
    dilute.value = concentration;
    dilute.unit = in.assayUnit;
    dilute.figures = diluteFigures;
    dilute.inputs.push_back({"dilution factor", in.dilutionFactor, std::nullopt});
    result.trace.push_back(std::move(dilute));

    if (converted) {
        TraceStep convert;
        convert.label = "Convert units";
        convert.formula = "C[" + result.displayUnit + "] = convert(C[" + in.assayUnit + "])";
        convert.substituted = "C = " + sig(final, figures) + " " + result.displayUnit;
        convert.value = final;
        convert.unit = result.displayUnit;
        convert.figures = figures;
        result.trace.push_back(std::move(convert));
    }
    result.finalConcentration = final;
    // An x outside the limits gets this far only when extrapolation was allowed.
    result.extrapolated = outside;
    // Computed before the dilution step for its figures, but added last so that the trace ends
    // with the interval.
    if (intervalStep) {
        result.trace.push_back(std::move(*intervalStep));
    }
    return result;
}

} // namespace kestrine
