// The analysis of one plate, from the layout and the reads to the verdict.

#include "analysis/Quantitation.h"

#include "analysis/ExclusionText.h"
#include "analysis/FitDiagnosis.h"
#include "analysis/SignalReadGuard.h"
#include "analysis/PlateSignal.h"
#include "analysis/QuantHelpers.h"
#include "analysis/PrecisionProfile.h"
#include "analysis/Qpcr.h"
#include "model/SampleDilutions.h"
#include "util/Error.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

namespace {

// Used only when no standard group states a unit; the escape is the micro sign, which keeps the
// source itself plain ASCII here.
constexpr const char* kDefaultAssayUnit = "\u00B5g/mL";
// Absorbance readers saturate near 4 OD; a well at 90 % of that is at the ceiling.
constexpr double kSaturationCeiling = 4;
// Above this no reading is an absorbance: fluorescence counts, luminescence, Cq.
constexpr double kAbsorbanceScaleMax = 10;

// Larger readings, concentrations or dilutions overflow the sums of squares
// behind the fit and its statistics: squared and summed over the wells of the
// largest plate they must stay finite.
constexpr double kLargestAnalysedMagnitude = 1e150;

/// Fails, naming the well, when a number the analysis uses is not a number
/// or too large for its arithmetic to stay finite, so that no Infinity or
/// NaN reaches a result.
void requireAnalysableMagnitudes(const Plate& plate, const SignalReader& signals)
{
    // An absent value passes, since a well without a reading or a dilution factor is not an error
    // here. NaN is tested first because the negated comparison below is also true for it and would
    // report it as too large.
    auto check = [&](int well, const char* what, std::optional<double> value) {
        if (value && std::isnan(*value)) {
            fail(std::string("The ") + what + " of well " + indexToLabel(well, plate.format)
                 + " is not a number; exclude the well or correct it to analyse the plate.");
        }
        // The limit itself is still accepted: 1e150 squared is 1e300, and a thousand such squares
        // add up to 1e303, below the largest double of about 1.8e308. Infinity fails the
        // comparison and is reported without a number.
        if (value && !(std::fabs(*value) <= kLargestAnalysedMagnitude)) {
            const std::string shown = std::isfinite(*value) ? " (" + plainNumber(*value) + ")" : std::string();
            fail(std::string("The ") + what + " of well " + indexToLabel(well, plate.format) + shown
                 + " is too large to analyse without overflow; the largest the analysis takes is "
                 + plainNumber(kLargestAnalysedMagnitude) + ".");
        }
    };
    for (const auto& [well, spec] : plate.layout.assignments) {
        if (!isWellRole(spec.role)) {
            continue;
        }
        check(well, "signal", signals.reading(well));
        // A concentration enters the arithmetic only through the standards, so one left on a well
        // of another role does not stop the analysis.
        if (spec.role == "standard") {
            check(well, "concentration", spec.concentration);
        }
        check(well, "dilution factor", spec.dilutionFactor);
    }
}

/// The last line of defence behind requireAnalysableMagnitudes: the numbers
/// every view formats are finite, or the analysis fails with a sentence of
/// its own instead of a formatter's.
void requireFiniteResult(const QuantResult& result)
{
    // Gathers one verdict over the numbers instead of failing at the first, because the sentence
    // is the same whichever of them overflowed.
    bool finite = std::isfinite(result.blankMean) && std::isfinite(result.confidence.rSquared)
                  && std::isfinite(result.confidence.residualStandardError);
    for (double p : result.fit.params) {
        finite = finite && std::isfinite(p);
    }
    for (const StandardLevelResult& level : result.standards) {
        // An absent CV or recovery counts as 0 and so as finite; absence is a legitimate outcome,
        // and only a computed value that overflowed may fail the plate.
        finite = finite && std::isfinite(level.meanSignal) && std::isfinite(level.blankCorrectedSignal)
                 && std::isfinite(level.cvPercent.value_or(0)) && std::isfinite(level.recoveryPercent.value_or(0));
    }
    for (const UnknownSample& unknown : result.unknowns) {
        const InterpolationResult& interp = unknown.interp;
        finite = finite && std::isfinite(interp.replicateStats.mean) && std::isfinite(interp.blankCorrectedMean)
                 && std::isfinite(interp.replicateStats.cv.value_or(0))
                 && std::isfinite(interp.replicateStats.sd.value_or(0))
                 && std::isfinite(interp.finalConcentration.value_or(0));
    }
    for (const CurvePoint& point : result.curve) {
        finite = finite && std::isfinite(point.y);
    }
    if (!finite) {
        fail("The analysis of this plate overflowed: its readings, concentrations or dilutions are too far apart "
             "in size to fit a curve to.");
    }
}

/// A standard level while the analysis is built; the SD feeds 1/s² weighting.
struct LevelDraft {
    StandardLevelResult result;
    // Stays NaN when the level has no standard deviation, and is handed to the weighting in that
    // form, so a missing SD is never mistaken for an SD of zero.
    double sd = std::nan("");
};

// Reduces each standard group to one level holding the mean of its readings. A group without a
// concentration is skipped with a warning, one without readings is skipped silently, and the
// result may be empty; countedStandardLevels decides whether enough are left.
std::vector<LevelDraft> standardLevels(const Plate& plate, const SignalReader& signals, double blankMean,
                                       std::vector<std::string>& warnings)
{
    std::vector<LevelDraft> levels;
    for (const WellGroup& group : groupWellsByRole(plate.layout, "standard")) {
        if (!group.spec.concentration) {
            warnings.push_back("Standard \"" + group.key + "\" has no concentration and was skipped.");
            continue;
        }
        const std::vector<double> values = signals.readings(group.wells);
        if (values.empty()) {
            continue;
        }
        const DescriptiveStats stats = descriptiveStats(values);
        LevelDraft level;
        level.result.level = group.key;
        level.result.concentration = *group.spec.concentration;
        // Holds the whole group, including wells that gave no reading, so its size can exceed the
        // number of values behind the mean.
        level.result.wells = group.wells;
        level.result.meanSignal = stats.mean;
        // With no blanks blankMean is 0 and both signals are equal. The blanks must therefore be
        // gathered before the levels are built.
        level.result.blankCorrectedSignal = stats.mean - blankMean;
        level.result.cvPercent = stats.cv;
        if (stats.sd) {
            level.sd = *stats.sd;
        }
        levels.push_back(std::move(level));
    }
    // Ascending concentration, equal concentrations in group order; a NaN sorts last.
    std::stable_sort(levels.begin(), levels.end(), [](const LevelDraft& l, const LevelDraft& r) {
        const double a = l.result.concentration;
        const double b = r.result.concentration;
        // A bare a < b would make NaN equivalent to each number, which is not a valid ordering for
        // the sort. Here a number comes before NaN, and two NaNs are equivalent.
        if (std::isnan(a) || std::isnan(b)) {
            return !std::isnan(a) && std::isnan(b);
        }
        return a < b;
    });
    return levels;
}

// The groups arrive in the order of their lowest well, so the first one that states a unit decides
// for the whole plate.
std::string assayUnitOf(const std::vector<WellGroup>& standardGroups)
{
    for (const WellGroup& group : standardGroups) {
        if (group.spec.unit) {
            return *group.spec.unit;
        }
    }
    return kDefaultAssayUnit;
}

// Each level gives one point, its mean signal, so a level with six replicates has no more points
// than one with two; only the weighting can tell them apart.
FitResult fitStandards(const ModelRegistryEntry& entry, const std::vector<LevelDraft>& levels,
                       const QuantConfig& config)
{
    std::vector<DataPoint> points;
    points.reserve(levels.size());
    for (const LevelDraft& level : levels) {
        points.push_back({level.result.concentration, level.result.blankCorrectedSignal});
    }
    FitOptions options;
    options.weighting = config.weighting;
    // The deviations are collected in the same order as the points, because the only link between
    // a point and its SD is the position. Other schemes leave replicateSd unset.
    if (config.weighting == weightingScheme::replicateVariance) {
        Vector sds;
        for (const LevelDraft& level : levels) {
            sds.push_back(level.sd);
        }
        options.replicateSd = std::move(sds);
    }
    return entry.fit(points, options);
}

// Joins two kinds of evidence: the flags the read carries, and signals close to the absorbance
// ceiling. A flagged well is reported whatever its scale or signal; the result is in ascending
// well order.
std::vector<int> saturatedWells(const Read& primary, const SignalReader& signals, int wells)
{
    // The clamp matters because a negative count cast to size_t would ask for an enormous vector.
    std::vector<bool> flagged(static_cast<std::size_t>(std::max(wells, 0)), false);
    for (const CellFlag& flag : primary.flags) {
        if ((flag.kind == "saturated" || flag.kind == "overflow") && flag.well >= 0 && flag.well < wells) {
            flagged[static_cast<std::size_t>(flag.well)] = true;
        }
    }
    // One finite reading above 10 anywhere in the read shows that the values are not absorbances
    // and switches the ceiling test off for the whole plate. Absent and infinite values do not
    // count, and a read without values passes as absorbance.
    const bool absorbanceScale = std::none_of(primary.values.begin(), primary.values.end(), [](const auto& v) {
        return v && std::isfinite(*v) && *v > kAbsorbanceScaleMax;
    });
    std::vector<int> saturated;
    for (int well = 0; well < wells; ++well) {
        if (signals.isExcluded(well)) {
            continue;
        }
        const std::optional<double> signal = signals.signal(well);
        // The ceiling works out at 0.9 times 4, so a signal of 3.6 is reported and one of 3.5 is
        // not.
        const bool atCeiling = absorbanceScale && signal && *signal >= 0.9 * kSaturationCeiling;
        if (flagged[static_cast<std::size_t>(well)] || atCeiling) {
            saturated.push_back(well);
        }
    }
    return saturated;
}

// Looks for wells that should hold nothing but read clearly above the blanks. With fewer than two
// blank readings there is no spread to compare with, so nothing is reported.
std::vector<int> emptyWellsWithSignal(const Plate& plate, const SignalReader& signals,
                                      const std::vector<double>& blankReadings, double blankMean, int wells)
{
    std::vector<int> found;
    if (blankReadings.size() < 2) {
        return found;
    }
    // Five standard deviations above the mean: blanks with mean 0.05 and SD 0.01 give a threshold
    // of 0.10.
    const double threshold = blankMean + 5 * descriptiveStats(blankReadings).sd.value_or(0);
    for (int well = 0; well < wells; ++well) {
        const auto it = plate.layout.assignments.find(well);
        // A well missing from the layout is treated like one marked empty; any other role is
        // skipped.
        if (it != plate.layout.assignments.end() && it->second.role != "empty") {
            continue;
        }
        const std::optional<double> signal = signals.signal(well);
        if (signal && *signal > threshold) {
            found.push_back(well);
        }
    }
    return found;
}

// Copies what the verdict needs out of the finished parts of the result, so fit, standards and
// unknowns must be in place. The structural checks are not filled here; judgeQc adds them
// afterwards.
QcInput qcInputOf(const QuantResult& result, const std::string& assayClassId, const std::vector<int>& unknownReplicates)
{
    QcInput input;
    input.assayClass = assayClassId;
    input.rSquared = result.confidence.rSquared;
    // A fit that was attempted (not a flat signal left unfitted) and did not converge.
    if (!result.fit.converged && result.fit.iterations > 0) {
        input.fitFailure = QcFitFailure{result.fit.startsTried};
    }
    for (const StandardLevelResult& level : result.standards) {
        input.standards.push_back({level.level, level.concentration, level.wells, level.cvPercent,
                                   level.recoveryPercent, level.isLimitLevel});
    }
    for (std::size_t i = 0; i < result.unknowns.size(); ++i) {
        const UnknownSample& unknown = result.unknowns[i];
        // unknownReplicates must run parallel to result.unknowns. addUnknowns guarantees this by
        // adding to both in the same pass or to neither.
        input.unknowns.push_back(
            {unknown.sampleId, unknown.wells, unknown.interp.replicateStats.cv, unknownReplicates[i]});
    }
    return input;
}

/// What every stage reads: the plate, its settings, the model and the
/// signals of the primary read.
struct QuantInputs {
    // The members are references, so the struct owns nothing and must not outlive the plate, the
    // configuration or the local SignalReader in analyzeQuant.
    const Plate& plate;
    const QuantConfig& config;
    const ModelRegistryEntry& entry;
    const Read& primary;
    const SignalReader& signals;
    int wells;
};

/// The blank readings, group after group, and the wells they come from.
struct Blanks {
    std::vector<double> readings;
    // Lists each well of the blank groups, also those without a reading, so it can be longer than
    // readings and the two must not be indexed together.
    std::vector<int> wells;
};

// 1. The model and the primary read, refused before anything is computed.

const ModelRegistryEntry& modelOf(const Plate& plate, const QuantConfig& config)
{
    // Tested before the model lookup, so that a plate without reads is reported as such even when
    // the model id is unknown too.
    if (plate.reads.empty()) {
        fail("analyzeQuant: the plate has no reads to analyse.");
    }
    const ModelRegistryEntry* entry = findModel(config.modelId);
    if (entry == nullptr) {
        fail("analyzeQuant: unknown model \"" + config.modelId + "\".");
    }
    return *entry;
}

// Has to run after modelOf, which refuses a plate without reads, as there would be none to choose
// as primary. A refusal by refusedSignalRead ends the analysis with its own sentence.
const Read& signalReadOf(const Plate& plate, const QuantConfig& config)
{
    const Read& primary = *primaryRead(plate, config);
    if (const std::optional<std::string> refusal = refusedSignalRead(plate, primary)) {
        fail(*refusal);
    }
    return primary;
}

// 2. Blanks, group after group.
Blanks gatherBlanks(const QuantInputs& in, QuantResult& result)
{
    Blanks blanks;
    for (const WellGroup& group : groupWellsByRole(in.plate.layout, "blank")) {
        const std::vector<double> values = in.signals.readings(group.wells);
        blanks.readings.insert(blanks.readings.end(), values.begin(), values.end());
        blanks.wells.insert(blanks.wells.end(), group.wells.begin(), group.wells.end());
    }
    if (blanks.readings.empty()) {
        result.warnings.push_back("No blank wells \u2014 signals are treated as already blank-corrected.");
    } else {
        // The mean is taken over the pooled readings, not over group means: groups of 1, 1, 1 and
        // 5 give 2, not 3. Without readings blankMean keeps its default of 0, which makes the
        // later subtraction a no-op.
        result.blankMean = descriptiveStats(blanks.readings).mean;
    }
    result.blankN = static_cast<int>(blanks.readings.size());
    return blanks;
}

/// Wells one name pools although they differ, and factors below 1.
void addLayoutWarnings(const Plate& plate, QuantResult& result)
{
    for (const MixedSample& mixed : mixedSamples(plate.layout, plate.format)) {
        result.warnings.push_back(mixed.message);
    }
    // Such factors are only reported; the calculation goes on with them.
    if (const std::vector<int> below = wellsWithDilutionBelowOne(plate.layout); !below.empty()) {
        result.warnings.push_back(dilutionBelowOneMessage(below, plate.format));
    }
}

// 3. Units.
void setUnits(const QuantInputs& in, QuantResult& result)
{
    // Taken from the layout and not from the levels, so a standard group that is later skipped for
    // lack of readings can still supply the unit.
    const std::vector<WellGroup> standardGroups = groupWellsByRole(in.plate.layout, "standard");
    result.assayUnit = assayUnitOf(standardGroups);
    result.displayUnit = in.config.displayUnit.value_or(result.assayUnit);
}

// 4. Standard levels, and 5. enough of them for the model.
std::vector<LevelDraft> countedStandardLevels(const QuantInputs& in, QuantResult& result)
{
    std::vector<LevelDraft> levels = standardLevels(in.plate, in.signals, result.blankMean, result.warnings);
    // One level more than the model has parameters, so that the fit keeps at least one degree of
    // freedom: four parameters need five levels. Two groups at the same concentration count as two
    // levels.
    const std::size_t minLevels = in.entry.model->paramNames.size() + 1;
    if (levels.size() < minLevels) {
        fail("Need at least " + std::to_string(minLevels) + " standard levels for the " + in.entry.label
             + " model (have " + std::to_string(levels.size()) + ").");
    }
    if (in.entry.id == kLogLinearModelId) {
        // The line in log concentration leaves such a standard out of its fit.
        for (const LevelDraft& level : levels) {
            // Zero, negative and NaN concentrations all fail this negated test. The level stays in
            // the list and is still shown among the standards.
            if (!(level.result.concentration > 0)) {
                const std::vector<std::string> wells = wellLabels(level.result.wells, in.plate.format);
                std::string joined;
                for (const std::string& well : wells) {
                    joined += (joined.empty() ? "" : ", ") + well;
                }
                result.warnings.push_back("The standard in " + joined + " (" + plainNumber(level.result.concentration)
                                          + " " + result.assayUnit + ") has no logarithm and was left out of the "
                                          + in.entry.label + " fit.");
            }
        }
    } else if (in.entry.logConcentration) {
        // The other models on a log axis accept a standard at zero, so only a negative
        // concentration stops the analysis, and it does so before the fit is tried.
        for (const LevelDraft& level : levels) {
            if (level.result.concentration < 0) {
                fail("The " + in.entry.label + " model takes no negative concentration: standard " + level.result.level
                     + " is at " + plainNumber(level.result.concentration) + " " + result.assayUnit + ".");
            }
        }
    }
    return levels;
}

// 6. The fit and its summary.
void fitCurve(const QuantInputs& in, const std::vector<LevelDraft>& levels, QuantResult& result)
{
    result.fit = fitStandards(in.entry, levels, in.config);
    result.confidence = summarizeFit(result.fit);
    // A fit that did not converge is not an error: the later stages still run on whatever
    // parameters it left, which is why those that use the first parameter test for an empty list.
    if (!result.fit.converged) {
        result.warnings.push_back(kNoConvergenceWarning + result.fit.reason + " The curve is drawn dashed.");
    }
}

// 7. Limits of quantification and the calibrated range (for the line in log
// concentration, over the standards it was fitted to: those above 0).
void setQuantificationLimits(const ModelRegistryEntry& entry, const std::vector<LevelDraft>& levels,
                             QuantResult& result)
{
    const bool positiveOnly = entry.id == kLogLinearModelId;
    // The levels must not be empty, which countedStandardLevels ensures by demanding at least one
    // more than the number of parameters.
    auto first = levels.begin();
    if (positiveOnly) {
        first = std::find_if(levels.begin(), levels.end(),
                             [](const LevelDraft& l) { return l.result.concentration > 0; });
        // With no positive level the search ends at end(), which must not be dereferenced; the
        // first level then stands in for both limits.
        first = first == levels.end() ? levels.begin() : first;
    }
    double lowest = first->result.concentration;
    double highest = lowest;
    std::optional<double> lowestPositive;
    for (const LevelDraft& level : levels) {
        const double c = level.result.concentration;
        if (positiveOnly && !(c > 0)) {
            continue;
        }
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
        // The range may start at zero but the lower limit of quantification should not. Standards
        // at 0, 1, 10 and 100 give a range of 0 to 100 with lloq 1 and uloq 100; for the
        // log-linear model the range is 1 to 100.
        if (c > 0 && (!lowestPositive || c < *lowestPositive)) {
            lowestPositive = c;
        }
    }
    result.lloq = lowestPositive.value_or(lowest);
    result.uloq = highest;
    result.calibratedRange = {lowest, highest};
}

// 8. The standards with their limit marks and recoveries.
void addStandards(const CalibrationModel& model, std::vector<LevelDraft>& levels, QuantResult& result)
{
    for (LevelDraft& level : levels) {
        StandardLevelResult& standard = level.result;
        // Exact comparison works because both limits were copied from these same concentrations
        // without arithmetic. Several levels at a limit are all marked.
        standard.isLimitLevel = standard.concentration == result.lloq || standard.concentration == result.uloq;
        // backCalculateRecovery fails on a nominal concentration of zero, so a zero standard must
        // not reach it; its recovery stays absent.
        if (standard.concentration > 0) {
            standard.recoveryPercent = backCalculateRecovery(model, result.fit.params, standard.blankCorrectedSignal,
                                                             standard.concentration, result.calibratedRange);
        }
        // Moves the result out of the draft, so the levels must not be read after this stage; the
        // fit and the limits, which need them, come earlier.
        result.standards.push_back(std::move(standard));
    }
}

// 9. Unknowns, group by group: what they share is set once. Returns the
// number of wells of each unknown's group.
std::vector<int> addUnknowns(const QuantInputs& in, const Blanks& blanks, const std::optional<CalibrationBand>& band,
                             QuantResult& result)
{
    const Plate& plate = in.plate;
    const QuantConfig& config = in.config;
    // One set of inputs serves all unknowns. Fields set before the loop are shared; those set
    // inside it must be overwritten for each group, or a sample would be computed with values of
    // the one before.
    InterpolationInputs inputs;
    inputs.blankMean = result.blankMean;
    inputs.blankWellLabels = wellLabels(blanks.wells, plate.format);
    inputs.model = in.entry.model;
    inputs.fitParams = result.fit.params;
    inputs.assayUnit = result.assayUnit;
    inputs.displayUnit = config.displayUnit;
    inputs.extrapolationAllowed = config.extrapolationAllowed;
    inputs.calibratedRange = result.calibratedRange;
    inputs.lloq = result.lloq;
    inputs.uloq = result.uloq;
    inputs.molecularWeightGPerMol = config.molecularWeightGPerMol;
    // Points into the optional owned by analyzeQuant, which outlives this call; null means that no
    // confidence intervals were asked for.
    inputs.band = band ? &*band : nullptr;
    for (const BoundHit& hit : result.fit.atBounds) {
        const std::string text = boundHitText(hit, result.fit.paramNames);
        // Splits the text into its first word and the rest. Without a space, find returns npos,
        // npos + 1 wraps to 0, and both parts hold the whole text.
        const std::size_t space = text.find(' ');
        inputs.heldParams.push_back({text.substr(0, space), hit.bound, text.substr(space + 1)});
    }
    // Wells excluded with a reason are named in the trace; most plates have none.
    const bool reasoned = !reasonedExclusions(plate).empty();
    if (reasoned) {
        std::vector<int> standardWells;
        for (const auto& [well, spec] : plate.layout.assignments) {
            if (spec.role == "standard") {
                standardWells.push_back(well);
            }
        }
        // The excluded standards concern the curve and hence each unknown alike, so they are
        // worked out once, outside the loop.
        inputs.excludedStandards = exclusionNotes(reasonedExclusions(plate, standardWells));
    }
    std::vector<int> unknownReplicates;
    std::vector<int> producing;
    for (const WellGroup& group : groupWellsByRole(plate.layout, "unknown")) {
        // The vector is reused from group to group, so it is emptied before readings records the
        // wells that gave a value.
        producing.clear();
        inputs.replicateValues = in.signals.readings(group.wells, &producing);
        // Leaves before either list has grown, so a group without readings appears neither among
        // the unknowns nor in the replicate counts.
        if (inputs.replicateValues.empty()) {
            continue;
        }
        inputs.wellLabels = wellLabels(producing, plate.format);
        // The specification is that of the group's lowest well, so its factor applies to all
        // replicates; addLayoutWarnings reports samples whose wells differ.
        inputs.dilutionFactor = group.spec.dilutionFactor.value_or(1);
        if (reasoned) {
            inputs.excludedReplicates = exclusionNotes(reasonedExclusions(plate, group.wells));
        }

        UnknownSample unknown;
        unknown.sampleId = group.key;
        unknown.wells = group.wells;
        // The interpolation is given the labels of the wells that produced a value, while the
        // sample lists the whole group. When both are the same the labels are reused instead of
        // being built again.
        unknown.wellLabels = producing == group.wells ? *inputs.wellLabels : wellLabels(group.wells, plate.format);
        unknown.dilutionFactor = inputs.dilutionFactor;
        unknown.interp = interpolateUnknown(inputs);
        result.unknowns.push_back(std::move(unknown));
        // Counts the wells as laid out, not the readings left: a triplicate with one excluded well
        // is still 3.
        unknownReplicates.push_back(static_cast<int>(group.wells.size()));
    }
    return unknownReplicates;
}

// 10. The fitted curve and its prediction band on one grid.
void addCurve(const CalibrationModel& model, const std::optional<CalibrationBand>& band,
              const std::vector<int>& unknownReplicates, QuantResult& result)
{
    // Curve and prediction band share one grid, so their points line up by position. If all levels
    // lie at one concentration the grid is a single point.
    const std::vector<double> grid = curveGrid(result.calibratedRange.low, result.calibratedRange.high);
    result.curve.reserve(grid.size());
    for (double x : grid) {
        result.curve.push_back({x, model.fn(x, result.fit.params)});
    }
    result.band = predictionBand(result.fit, model.fn, model.jacobian, grid);
    if (band && band->available()) {
        std::vector<int> replicates = unknownReplicates;
        // A plate without unknowns takes its usual replicate count from the standards, so that a
        // precision profile can still be given.
        if (replicates.empty()) {
            for (const StandardLevelResult& standard : result.standards) {
                replicates.push_back(static_cast<int>(standard.wells.size()));
            }
        }
        result.precisionProfile = precisionProfile(*band, model, result.fit.params, result.lloq,
                                                   usualReplicateCount(replicates));
    }
}

// 11. Detection limits: from the blanks when there are enough, else from a calibration line.
void setDetectionLimits(const QuantConfig& config, const Blanks& blanks, QuantResult& result)
{
    // Three matches the minimum limitsFromBlanks accepts, so a plate with one or two blank
    // readings falls through to the calibration instead of failing. When neither source applies,
    // limits stays absent.
    if (blanks.readings.size() >= 3) {
        const DetectionLimitValues limits = limitsFromBlanks(blanks.readings);
        result.limits = DetectionLimits{limits.lod, limits.loq, "blanks"};
    } else if (config.modelId == "linear" && !result.fit.params.empty() && result.fit.params.front() != 0) {
        const DetectionLimitValues limits = limitsFromCalibration(result.confidence.residualStandardError,
                                                                  result.fit.params.front());
        result.limits = DetectionLimits{limits.lod, limits.loq, "calibration"};
    }
}

// 12. Structural checks and 13. the verdict.
void judgeQc(const QuantInputs& in, const Blanks& blanks, const std::vector<int>& unknownReplicates,
             QuantResult& result)
{
    QcInput qc = qcInputOf(result, in.entry.assayClass, unknownReplicates);
    qc.structural.saturatedWells = saturatedWells(in.primary, in.signals, in.wells);
    // One signal per concentration: levels at the same concentration (the
    // wells of a qPCR export's standards are a level each) are their mean,
    // so replicates in any order are not a break in the curve.
    std::vector<double> corrected;
    // The standards are in ascending concentration, so equal ones are neighbours and a single pass
    // can pool them. Concentrations 1, 1, 10 with signals 0.1, 0.3, 0.9 become 0.2, 0.9.
    const std::vector<StandardLevelResult>& standards = result.standards;
    for (std::size_t i = 0; i < standards.size();) {
        std::size_t end = i + 1;
        double sum = standards[i].blankCorrectedSignal;
        while (end < standards.size() && standards[end].concentration == standards[i].concentration) {
            sum += standards[end].blankCorrectedSignal;
            ++end;
        }
        corrected.push_back(sum / static_cast<double>(end - i));
        i = end;
    }
    qc.structural.nonMonotonic = !isMonotonic(corrected);
    // Only a monotonic curve can count as falling, and then comparing its two ends is enough. A
    // flat curve is neither broken nor falling.
    qc.structural.falling = !qc.structural.nonMonotonic && corrected.size() >= 2
                            && corrected.back() < corrected.front();
    qc.structural.emptyWithSignalWells = emptyWellsWithSignal(in.plate, in.signals, blanks.readings, result.blankMean,
                                                              in.wells);
    qc.structural.residualTrendSignificant = result.confidence.runsTest.significant;
    result.qc = evaluateQc(qc);
}

// 14. The signal of every well.
void setSignalByWell(const QuantInputs& in, QuantResult& result)
{
    // Filled from well 0 upwards without gaps, so the position is the well index; addDiagnoses
    // relies on that and has to run later.
    result.signalByWell.reserve(static_cast<std::size_t>(in.wells));
    for (int well = 0; well < in.wells; ++well) {
        result.signalByWell.push_back(in.signals.signal(well));
    }
}

/// What the result says about the fit, and how it agrees with the
/// instrument's own concentrations, each with its warning.
void addDiagnoses(const QuantInputs& in, QuantResult& result)
{
    // The diagnosis reads the wells the fit read: an excluded well is never
    // offered for exclusion again. The map keeps every well's signal.
    std::vector<std::size_t> excluded;
    for (const auto& [well, spec] : in.plate.layout.assignments) {
        // The layout may name wells outside the read, and such an index must not reach
        // signalByWell.
        if (spec.excluded && well >= 0 && static_cast<std::size_t>(well) < result.signalByWell.size()) {
            excluded.push_back(static_cast<std::size_t>(well));
        }
    }
    std::vector<std::optional<double>> everyWell;
    if (!excluded.empty()) {
        // The copy is made only when something is excluded. diagnoseFit takes the signals from the
        // result itself, so the excluded ones are blanked there for the duration of the call.
        everyWell = result.signalByWell;
        for (std::size_t well : excluded) {
            result.signalByWell[well].reset();
        }
    }
    result.diagnoses = diagnoseFit(result, in.plate.format);
    if (!excluded.empty()) {
        // Restored before instrumentAgreement runs, which therefore sees the signals of all wells
        // again.
        result.signalByWell = std::move(everyWell);
    }
    // Appended in the order of the diagnoses, after the warnings of the earlier stages.
    for (const FitDiagnosis& diagnosis : result.diagnoses) {
        result.warnings.push_back(diagnosis.sentence);
    }
    result.instrumentAgreement = instrumentAgreement(in.plate, in.config, result);
    if (result.instrumentAgreement && result.instrumentAgreement->warning) {
        result.warnings.push_back(*result.instrumentAgreement->warning);
    }
}

} // namespace

// The short form runs with the default extras, so whether intervals are computed depends on the
// defaults of QuantExtras.
QuantResult analyzeQuant(const Plate& plate, const QuantConfig& config)
{
    return analyzeQuant(plate, config, QuantExtras{});
}

// Runs the stages in a fixed order, each reading what earlier ones left in the result: the blank
// mean goes into the levels, the levels into the fit and the limits, and these into standards,
// unknowns, curve and verdict. Moving a stage forward would let it read default values without any
// error. A refusal leaves through fail, so no half-filled result is returned.
QuantResult analyzeQuant(const Plate& plate, const QuantConfig& config, const QuantExtras& extras)
{
    const ModelRegistryEntry& entry = modelOf(plate, config);
    const CalibrationModel& model = *entry.model;
    const Read& primary = signalReadOf(plate, config);
    const SignalReader signals(plate, primary, findRead(plate, config.referenceReadId));
    const QuantInputs in{plate, config, entry, primary, signals, plateWellCount(plate, primary)};
    // Comes before the first sum or mean, so that an unusable number is reported with its well and
    // not as an overflow later on.
    requireAnalysableMagnitudes(plate, signals);

    QuantResult result;
    result.modelId = config.modelId;
    const Blanks blanks = gatherBlanks(in, result);
    addLayoutWarnings(plate, result);
    setUnits(in, result);
    std::vector<LevelDraft> levels = countedStandardLevels(in, result);
    fitCurve(in, levels, result);
    setQuantificationLimits(entry, levels, result);
    addStandards(model, levels, result);

    // The band every unknown's interval is read from.
    std::optional<CalibrationBand> band;
    if (extras.confidenceIntervals) {
        band.emplace(model, result.fit, result.calibratedRange);
    }
    const std::vector<int> unknownReplicates = addUnknowns(in, blanks, band, result);
    addCurve(model, band, unknownReplicates, result);
    setDetectionLimits(config, blanks, result);
    judgeQc(in, blanks, unknownReplicates, result);
    // Needs a fitted slope, the first parameter, and a cycle threshold read. A slope of -3.32
    // gives 10^0.301 - 1, about 100 percent.
    if (entry.id == kLogLinearModelId && isCycleThresholdRead(primary) && !result.fit.params.empty()) {
        result.amplificationEfficiencyPercent = amplificationEfficiencyPercent(result.fit.params.front());
    }
    // Placed before the diagnoses, so that they and the instrument comparison work on finite fit
    // figures.
    requireFiniteResult(result);
    setSignalByWell(in, result);
    addDiagnoses(in, result);
    return result;
}

// For callers that want a message instead of an exception: the outcome carries either a result or
// an error text.
QuantOutcome analyzeQuantOutcome(const Plate& plate, const QuantConfig& config)
{
    QuantOutcome outcome;
    try {
        outcome.result = analyzeQuant(plate, config);
    } catch (const Error& error) {
        // An Error brings its own sentence, with a general one in its place if that is empty. The
        // text of other standard exceptions is not passed on; whatever does not derive from
        // std::exception still propagates.
        outcome.error = *error.what() ? error.what() : "Could not analyse this plate.";
    } catch (const std::exception&) {
        outcome.error = "Could not analyse this plate.";
    }
    return outcome;
}

} // namespace kestrine
