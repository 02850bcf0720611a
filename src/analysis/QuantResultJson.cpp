// JSON form of a quantitation, in the field order of the records; the
// command-line tool prints it.

#include "analysis/QuantResult.h"

namespace kestrine {

namespace {

// Only n and mean are certain to appear; the spread figures go through putOptional, so a reader
// has to test for sd, sem, cv and cvNote before using them.
Json statsJson(const DescriptiveStats& stats)
{
    Json out = Json::object();
    out["n"] = stats.n;
    out["mean"] = stats.mean;
    putOptional(out, "sd", stats.sd);
    putOptional(out, "sem", stats.sem);
    putOptional(out, "cv", stats.cv);
    putOptional(out, "cvNote", stats.cvNote);
    return out;
}

Json fitJson(const FitResult& fit)
{
    Json out = Json::object();
    out["modelId"] = fit.modelId;
    out["paramNames"] = fit.paramNames;
    out["params"] = fit.params;
    out["converged"] = fit.converged;
    out["reason"] = fit.reason;
    out["iterations"] = fit.iterations;
    out["xs"] = fit.xs;
    out["ys"] = fit.ys;
    out["weights"] = fit.weights;
    // The array is created before the loop so that a fit with no excluded points still has the
    // key, with an empty list.
    out["excludedPoints"] = Json::array();
    for (const ExcludedPoint& point : fit.excludedPoints) {
        out["excludedPoints"].push_back(Json{{"index", point.index}, {"reason", point.reason}});
    }
    out["residuals"] = fit.residuals;
    out["chiSquare"] = fit.chiSquare;
    if (fit.covariance) {
        out["covariance"] = fit.covariance->rows();
    }
    out["weightingScheme"] = fit.weightingScheme;
    // How a fit that did not converge at once got where it is; absent otherwise.
    if (!fit.atBounds.empty()) {
        out["atBounds"] = Json::array();
        for (const BoundHit& hit : fit.atBounds) {
            // The index is checked against paramNames, and a hit beyond the list is written with
            // an empty param instead of reading past the end; text comes from boundHitText either
            // way.
            out["atBounds"].push_back(
                Json{{"param", hit.index < fit.paramNames.size() ? fit.paramNames[hit.index] : ""},
                     {"side", hit.upper ? "upper" : "lower"},
                     {"bound", hit.bound},
                     {"text", boundHitText(hit, fit.paramNames)}});
        }
    }
    if (!fit.notes.empty()) {
        out["notes"] = fit.notes;
    }
    // A fit with a single start has no startsTried key, so its absence must not be read as a fit
    // that was not attempted.
    if (fit.startsTried > 1) {
        out["startsTried"] = fit.startsTried;
    }
    return out;
}

Json confidenceJson(const FitConfidence& confidence)
{
    Json out = Json::object();
    out["rSquared"] = confidence.rSquared;
    putOptional(out, "adjustedRSquared", confidence.adjustedRSquared);
    out["residualStandardError"] = confidence.residualStandardError;
    out["degreesOfFreedom"] = confidence.degreesOfFreedom;
    out["parameterSE"] = nullableList(confidence.parameterSE);
    out["parameterCI"] = Json::array();
    for (const auto& ci : confidence.parameterCI) {
        // An absent interval is written as null instead of being skipped, so entry i still belongs
        // to interval i of the record: a list of interval, none, interval gives three entries.
        out["parameterCI"].push_back(ci ? Json{{"lower", ci->lower}, {"upper", ci->upper}} : Json(nullptr));
    }
    putOptional(out, "aicc", confidence.aicc);
    const RunsTestResult& runs = confidence.runsTest;
    out["runsTest"] = Json{{"numRuns", runs.numRuns},
                           {"expectedRuns", runs.expectedRuns},
                           {"zStatistic", runs.zStatistic},
                           {"pValue", runs.pValue},
                           {"significant", runs.significant}};
    return out;
}

// The source has to travel with the two numbers because it decides their unit: signal units for
// blanks, the assay unit for calibration.
Json limitsJson(const DetectionLimits& limits)
{
    return Json{{"lod", limits.lod}, {"loq", limits.loq}, {"source", limits.source}};
}

} // namespace

// The figures field is not written: value goes out as a plain number, and rounding it for display
// is left to whoever reads the JSON.
Json toJson(const TraceStep& step)
{
    Json out = Json::object();
    out["label"] = step.label;
    out["formula"] = step.formula;
    out["substituted"] = step.substituted;
    out["value"] = step.value;
    putOptional(out, "unit", step.unit);
    out["inputs"] = Json::array();
    for (const TraceInput& input : step.inputs) {
        Json item = Json::object();
        item["label"] = input.label;
        item["value"] = input.value;
        putOptional(item, "source", input.source);
        out["inputs"].push_back(std::move(item));
    }
    return out;
}

Json toJson(const InterpolationResult& interp)
{
    Json out = Json::object();
    out["replicateStats"] = statsJson(interp.replicateStats);
    out["blankCorrectedMean"] = interp.blankCorrectedMean;
    // This key and the next are written even when there is no concentration, unlike failureReason,
    // which putOptional drops when absent.
    out["interpolatedAssayUnit"] = nullable(interp.interpolatedAssayUnit);
    out["finalConcentration"] = nullable(interp.finalConcentration);
    out["displayUnit"] = interp.displayUnit;
    out["rangeFlag"] = interp.rangeFlag;
    out["extrapolated"] = interp.extrapolated;
    putOptional(out, "failureReason", interp.failureReason);
    out["trace"] = recordList(interp.trace);
    // Resolves to the ConcentrationInterval overload defined near the end, so the interval has the
    // same form wherever it is written.
    if (interp.interval95) {
        out["interval95"] = toJson(*interp.interval95);
    }
    return out;
}

Json toJson(const StandardLevelResult& level)
{
    Json out = Json::object();
    out["level"] = level.level;
    out["concentration"] = level.concentration;
    out["wells"] = level.wells;
    out["meanSignal"] = level.meanSignal;
    out["blankCorrectedSignal"] = level.blankCorrectedSignal;
    putOptional(out, "cvPercent", level.cvPercent);
    putOptional(out, "recoveryPercent", level.recoveryPercent);
    out["isLimitLevel"] = level.isLimitLevel;
    return out;
}

Json toJson(const UnknownSample& unknown)
{
    Json out = Json::object();
    out["sampleId"] = unknown.sampleId;
    out["wells"] = unknown.wells;
    out["wellLabels"] = unknown.wellLabels;
    out["dilutionFactor"] = unknown.dilutionFactor;
    out["interp"] = toJson(unknown.interp);
    return out;
}

// Gathers the whole tree: nested records go through their own toJson overloads or the helpers
// above, so a field added to a record appears in the output only once it is also written here or
// there.
Json toJson(const QuantResult& result)
{
    Json out = Json::object();
    out["modelId"] = result.modelId;
    out["assayUnit"] = result.assayUnit;
    out["displayUnit"] = result.displayUnit;
    out["blankMean"] = result.blankMean;
    out["blankN"] = result.blankN;
    // The position in this list is the well index, so wells without a signal must keep their
    // place.
    out["signalByWell"] = nullableList(result.signalByWell);
    out["fit"] = fitJson(result.fit);
    out["confidence"] = confidenceJson(result.confidence);
    // The range is a pair in the order low, high, not an object with named ends.
    out["calibratedRange"] = Json::array({result.calibratedRange.low, result.calibratedRange.high});
    out["lloq"] = result.lloq;
    out["uloq"] = result.uloq;
    out["standards"] = recordList(result.standards);
    out["unknowns"] = recordList(result.unknowns);
    if (result.band) {
        out["band"] = Json::array();
        for (const BandPoint& point : *result.band) {
            out["band"].push_back(Json{{"x", point.x}, {"y", point.y}, {"lower", point.lower}, {"upper", point.upper}});
        }
    }
    // The curve key is present even for an empty curve, whereas band above is left out when it was
    // not computed.
    out["curve"] = Json::array();
    for (const CurvePoint& point : result.curve) {
        out["curve"].push_back(Json{{"x", point.x}, {"y", point.y}});
    }
    if (result.limits) {
        out["limits"] = limitsJson(*result.limits);
    }
    out["qc"] = toJson(result.qc);
    out["warnings"] = result.warnings;
    // Written only when there is something to report; the same sentences also stand in warnings,
    // so a reader showing both lists would repeat them.
    if (!result.diagnoses.empty()) {
        out["diagnoses"] = Json::array();
        for (const FitDiagnosis& diagnosis : result.diagnoses) {
            Json item{{"kind", diagnosis.kind}, {"sentence", diagnosis.sentence}};
            putOptional(item, "well", diagnosis.well);
            putOptional(item, "action", diagnosis.action);
            out["diagnoses"].push_back(std::move(item));
        }
    }
    if (result.precisionProfile) {
        out["precisionProfile"] = toJson(*result.precisionProfile);
    }
    if (result.instrumentAgreement) {
        out["instrumentAgreement"] = toJson(*result.instrumentAgreement);
    }
    putOptional(out, "amplificationEfficiencyPercent", result.amplificationEfficiencyPercent);
    return out;
}

// Both bounds are present as keys in either case, so an absent bound can be told from a missing
// interval, which the caller leaves out altogether.
Json toJson(const ConcentrationInterval& interval)
{
    Json out = Json::object();
    out["lower"] = nullable(interval.lower);
    out["upper"] = nullable(interval.upper);
    putOptional(out, "note", interval.note);
    return out;
}

// A point whose cvPercent is absent still appears with its x, so the positions stay complete and a
// gap in the profile can be seen.
Json toJson(const PrecisionProfile& profile)
{
    Json out = Json::object();
    out["replicates"] = profile.replicates;
    out["points"] = Json::array();
    for (const PrecisionProfilePoint& point : profile.points) {
        out["points"].push_back(Json{{"x", point.x}, {"cvPercent", nullable(point.cvPercent)}});
    }
    out["low"] = nullable(profile.low);
    out["high"] = nullable(profile.high);
    return out;
}

} // namespace kestrine
