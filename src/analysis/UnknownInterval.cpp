// An unknown's 95 % confidence interval and its trace step.

#include "analysis/UnknownInterval.h"

#include "analysis/NumberFormat.h"
#include "analysis/ResultCells.h"
#include "model/Units.h"

#include <algorithm>

namespace kestrine {

namespace {

std::string sig(double value, int figures = kTraceFigures)
{
    return formatSigFigs(value, figures);
}

// A limit on the curve itself, in the assay unit and before dilution. Relies on `at` holding a
// value whenever the crossing is not open.
std::string limitText(const BandCrossing& crossing)
{
    return crossing.open == OpenLimit::none ? sig(*crossing.at) : openLimitPhrase(crossing.open);
}

// The concentration's limit, to the figures the cells write it with;
// without dilution or conversion and at the trace's figures it is the
// curve's, whose text is at hand.
std::string limitText(const std::optional<double>& value, const BandCrossing& crossing, const std::string& curveText,
                      int figures)
{
    if (!value) {
        return "open";
    }
    // The exact comparison is intended: a dilution factor of 2 turns 10 into 20, which must be
    // formatted anew, while an untouched value reuses the text and cannot read differently within
    // the line.
    return figures == kTraceFigures && crossing.at && *value == *crossing.at ? curveText : sig(*value, figures);
}

} // namespace

// Inverts the band at the signal, scales the limits to the display unit, then writes the trace
// line from both the curve's limits and the final ones. Either early return leaves `step` empty
// and puts the reason in the note.
UnknownInterval unknownInterval(const CalibrationBand& band, const UnknownIntervalInputs& in)
{
    UnknownInterval out;
    if (!band.available()) {
        out.interval.computed = false;
        out.interval.note = band.unavailableReason();
        return out;
    }
    const BandInversion inversion = band.invert(in.signal, in.estimate, in.replicates);
    if (!inversion.defined) {
        out.interval.computed = false;
        out.interval.note = "No interval: the band is not defined at this concentration.";
        return out;
    }
    const auto toDisplayUnit = [&](double value) {
        // Equal units skip the conversion, so the value keeps its exact bits and no molecular
        // weight is involved.
        return in.displayUnit == in.assayUnit
                   ? value
                   : convertConcentration(value, in.assayUnit, in.displayUnit, in.molecularWeightGPerMol);
    };
    out.interval = concentrationInterval(inversion, in.dilutionFactor, toDisplayUnit);

    // Prefers the text an earlier step already wrote, so one number reads the same throughout the
    // trace.
    const auto text = [](const std::string& formatted, double value) {
        return formatted.empty() ? sig(value) : formatted;
    };
    TraceStep step;
    step.label = "95 % confidence interval";
    step.formula = "f(x) \u00B1 t\u00B7\u221A(s\u00B2/(n\u00B7w(x)) + \u2207f\u1D40C\u2207f) = y";
    // A reference into `step`: the line has to be complete before `step` is moved into the result.
    std::string& line = step.substituted;
    line.reserve(160);
    line.append("t = ").append(text(band.tText(), band.tQuantile()));
    line.append(", s\u00B2 = ").append(text(band.residualVarianceText(), band.residualVariance()));
    line.append(", n = ").append(std::to_string(in.replicates));
    line.append("; y = ").append(text(in.signalText, in.signal));
    line.append(" \u00B1 ").append(sig(inversion.halfWidthAtEstimate));
    line.append(" at x = ").append(text(in.estimateText, in.estimate));
    const std::string lowerText = limitText(inversion.lower);
    const std::string upperText = limitText(inversion.upper);
    line.append("; limits x = ").append(lowerText).append(" to ").append(upperText);
    // Taken from the converted interval, since the two final limits are the ones that must read
    // differently; the curve's limits before it keep the trace's figures.
    out.figures = concentrationFigures(out.interval);
    const int figures = out.figures;
    line.append("; C = ").append(limitText(out.interval.lower, inversion.lower, lowerText, figures));
    line.append(" to ").append(limitText(out.interval.upper, inversion.upper, upperText, figures));
    line.append(" ").append(in.displayUnit);
    // The step's value is the half-width in the signal's unit, the number after "±", and not a
    // concentration.
    step.value = inversion.halfWidthAtEstimate;
    step.inputs.reserve(4);
    step.inputs.push_back({"t", band.tQuantile(), band.tSource()});
    step.inputs.push_back({"s\u00B2", band.residualVariance(), "residual variance of the fit"});
    step.inputs.push_back({"n", static_cast<double>(in.replicates), std::nullopt});
    step.inputs.push_back({"y", in.signal, std::nullopt});
    out.step = std::move(step);
    return out;
}

} // namespace kestrine
