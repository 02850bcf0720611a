/*
 * Judges a run by a series of small check functions, each of which compares part of the input with
 * the thresholds and words its own finding. evaluateQc picks the thresholds from the assay class,
 * collects the checks that apply and lets the worst level among them set the overall verdict and
 * headline. A check with nothing to judge returns no value, so it neither appears in the list nor
 * counts as a pass. Levels are decided on unrounded numbers; rounding happens only in the texts.
 * The toJson functions write the finished result out.
 */
#include "analysis/QcVerdict.h"

#include "analysis/NumberFormat.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

namespace {

// Fixed decimals for a value that is finite by construction; a non-finite
// value (only possible from non-finite readings) is written as plain text
// rather than stopping the verdict.
std::string fixedText(double value, int decimals)
{
    return std::isfinite(value) ? formatFixed(value, decimals) : plainNumber(value);
}

// The text has one decimal while the checks compare the full value, so a %CV of 20.04 exceeds a
// limit of 20 and is still shown as "worst 20.0%".
std::string worstText(double worst)
{
    return "worst " + fixedText(worst, 1) + "%";
}

void append(std::vector<int>& to, const std::vector<int>& wells)
{
    to.insert(to.end(), wells.begin(), wells.end());
}

// Fills in the fixed texts only. The level is left empty, which matches none of the qcLevel
// values, so a check has to set it before returning or evaluateQc would not count it.
QcCheck makeCheck(const char* id, const char* label, const char* meaning, const char* remedy)
{
    QcCheck check;
    check.id = id;
    check.label = label;
    check.meaning = meaning;
    check.remedy = remedy;
    return check;
}

// Applies to the linear colorimetric class alone; a ligand-binding run gets no such check even
// when an R² is present.
std::optional<QcCheck> rSquaredCheck(const QcInput& input, const QcThresholds& t)
{
    if (input.assayClass != assayClass::linearColorimetric || !input.rSquared) {
        return std::nullopt;
    }
    QcCheck check =
        makeCheck("r-squared", "Calibration fit (R\u00B2)", "How well the straight line explains the standards.",
                  "If low, check for a mis-pipetted standard or the wrong model \u2014 a curved assay like BCA "
                  "may need the quadratic fit.");
    const double r2 = *input.rSquared;
    // A NaN compares false here and therefore fails instead of passing.
    check.level = r2 >= t.rSquaredMin ? qcLevel::pass : qcLevel::fail;
    check.measured = fixedText(r2, 4);
    check.threshold = "\u2265 " + plainNumber(t.rSquaredMin);
    return check;
}

std::optional<QcCheck> fitConvergenceCheck(const QcInput& input)
{
    if (!input.fitFailure) {
        return std::nullopt;
    }
    QcCheck check = makeCheck("fit-convergence", "Curve fit convergence",
                              "Whether the curve fit reached its optimum \u2014 numbers read from a fit that did not "
                              "are unreliable.",
                              "Try a model with fewer parameters, add standards where the curve bends, or check the "
                              "standards for a dilution slip.");
    const int starts = input.fitFailure->startsTried;
    check.level = qcLevel::fail;
    // The number of starts is mentioned only when there were several: 5 gives "did not converge
    // from 5 starts", 1 gives just "did not converge".
    check.measured = starts > 1 ? "did not converge from " + std::to_string(starts) + " starts" : "did not converge";
    check.threshold = "converged";
    return check;
}

std::optional<QcCheck> standardCvCheck(const QcInput& input, const QcThresholds& t)
{
    // One standard with a %CV is enough to run the check. Without any, it is left out, because a
    // pass would claim a precision that was never measured.
    const bool anyCv = std::any_of(input.standards.begin(), input.standards.end(),
                                   [](const QcStandardInput& s) { return s.cvPercent.has_value(); });
    if (!anyCv) {
        return std::nullopt;
    }
    QcCheck check = makeCheck("standard-cv", "Standard replicate precision (%CV)",
                              "Scatter between replicate wells of a standard \u2014 a proxy for pipetting quality.",
                              "Re-pipette the flagged standards, or exclude a replicate outlier and refit.");
    double worst = 0;
    bool over = false;
    for (const QcStandardInput& s : input.standards) {
        // The worst value is taken over all standards, whichever limit applies to them, so it need
        // not belong to a flagged one. With the ligand-binding limits, a limit level at 23% (25
        // allowed) and a middle level at 21% (20 allowed) give "worst 23.0%", but only the middle
        // level's wells are listed.
        worst = std::max(worst, s.cvPercent.value_or(0));
        const double limit = s.isLimitLevel ? t.standardCvMaxAtLimit : t.standardCvMax;
        if (s.cvPercent && *s.cvPercent > limit) {
            over = true;
            append(check.affected, s.wells);
        }
    }
    // Poor precision of the standards only warns; unlike the unknowns, they cannot fail the run
    // through their %CV.
    check.level = over ? qcLevel::warn : qcLevel::pass;
    check.measured = worstText(worst);
    check.threshold = "\u2264 " + plainNumber(t.standardCvMax) + "% (\u2264 " + plainNumber(t.standardCvMaxAtLimit)
                      + "% at LLOQ/ULOQ)";
    return check;
}

// Fails when there are too few levels or too small a share of them passes, and warns when some
// levels miss but the share still holds. With the ligand-binding preset, 8 levels of which 2 miss
// give 6/8 = 0.75, which is just enough and warns; with 3 missing, 5/8 = 0.625 fails.
std::optional<QcCheck> accuracyCheck(const QcInput& input, const QcThresholds& t)
{
    int total = 0;
    int failing = 0;
    QcCheck check =
        makeCheck("standard-accuracy", "Standard accuracy (back-calculated recovery)",
                  "Whether each standard, put back through its own curve, lands near its nominal value.",
                  "Exclude a failing calibrator and refit; if many fail, the model is wrong for this assay.");
    for (const QcStandardInput& s : input.standards) {
        // A standard without a recovery is not counted as failing, but it does not count towards
        // the required number of levels either.
        if (!s.recoveryPercent) {
            continue;
        }
        ++total;
        const double allowed = s.isLimitLevel ? t.accuracyPercentAtLimit : t.accuracyPercent;
        // The deviation is measured both ways from 100, and the edge itself is allowed: at 20,
        // recoveries of 80 and 120 both pass.
        if (std::abs(*s.recoveryPercent - 100) > allowed) {
            ++failing;
            append(check.affected, s.wells);
        }
    }
    // Has to come before the pass fraction, which divides by the total.
    if (total == 0) {
        return std::nullopt;
    }
    const int passing = total - failing;
    const bool enoughLevels = total >= t.minStandardLevels;
    // The cast keeps this from being an integer division, in which 6/8 would be 0.
    const bool enoughPassing = static_cast<double>(passing) / total >= t.minStandardsPassFraction;
    if (!(enoughLevels && enoughPassing)) {
        check.level = qcLevel::fail;
    } else {
        check.level = failing > 0 ? qcLevel::warn : qcLevel::pass;
    }
    check.measured = std::to_string(passing) + "/" + std::to_string(total) + " within \u00B1"
                     + plainNumber(t.accuracyPercent) + "%";
    // Too few levels is a cause of its own: the text says so, and excluding
    // a calibrator would only make it worse.
    if (!enoughLevels) {
        const std::string needed = std::to_string(t.minStandardLevels);
        check.measured += ", only " + std::to_string(total) + (total == 1 ? " level" : " levels");
        check.remedy = enoughPassing ? "Run at least " + needed
                                           + " standard levels with a recovery; no calibrator failed, so "
                                             "excluding one would not help."
                                     : "Run at least " + needed
                                           + " standard levels with a recovery, and re-pipette the "
                                             "failing calibrators; excluding one would leave fewer levels still.";
    }
    // Rounds to the nearest whole percent, so a product that lands just under an integer, as 0.29
    // * 100 does in binary, still gives 29.
    const double passPercent = std::floor(t.minStandardsPassFraction * 100 + 0.5);
    check.threshold = "\u2265 " + plainNumber(passPercent) + "% pass, \u2265 " + std::to_string(t.minStandardLevels)
                      + " levels";
    return check;
}

// Sorts each unknown into one of three zones, with both limits exclusive. Under the ligand-binding
// preset 15% passes, 15.1% warns and 20.1% fails. An unknown without a %CV is passed over here; if
// it has a single well, singleReplicateCheck reports it.
std::optional<QcCheck> unknownCvCheck(const QcInput& input, const QcThresholds& t)
{
    if (input.unknowns.empty()) {
        return std::nullopt;
    }
    QcCheck check = makeCheck("unknown-cv", "Unknown replicate precision (%CV)",
                              "Scatter between replicate wells of an unknown sample.",
                              "Re-run the flagged samples; a single wild replicate can be excluded with a recorded "
                              "reason.");
    double worst = 0;
    bool anyFailing = false;
    bool anyWarning = false;
    std::vector<int> failingWells;
    std::vector<int> warningWells;
    for (const QcUnknownInput& u : input.unknowns) {
        worst = std::max(worst, u.cvPercent.value_or(0));
        if (!u.cvPercent) {
            continue;
        }
        if (*u.cvPercent > t.unknownCvMax) {
            anyFailing = true;
            append(failingWells, u.wells);
        } else if (*u.cvPercent > t.unknownCvWarn) {
            anyWarning = true;
            append(warningWells, u.wells);
        }
    }
    check.level = anyFailing ? qcLevel::fail : (anyWarning ? qcLevel::warn : qcLevel::pass);
    check.measured = worstText(worst);
    check.threshold = "\u2264 " + plainNumber(t.unknownCvMax) + "% (warn at " + plainNumber(t.unknownCvWarn) + "%)";
    // The two groups are collected apart so that the failing wells come first in the list,
    // whatever the order of the samples.
    check.affected = std::move(failingWells);
    append(check.affected, warningWells);
    return check;
}

std::optional<QcCheck> singleReplicateCheck(const QcInput& input)
{
    QcCheck check = makeCheck("single-replicate", "Single-replicate unknowns",
                              "These samples have one well, so there is no precision estimate for them.",
                              "Report them as single-replicate, or re-run in replicate.");
    int count = 0;
    for (const QcUnknownInput& u : input.unknowns) {
        // Counts the wells laid out, not the readings obtained, so a sample with two wells of
        // which one gave no reading is not listed.
        if (u.nReplicates < 2) {
            ++count;
            append(check.affected, u.wells);
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    check.level = qcLevel::warn;
    check.measured = std::to_string(count) + (count == 1 ? " sample" : " samples");
    check.threshold = "\u2265 2 replicates";
    return check;
}

// The wells arrive already selected. The 90% below is only text, and changing it does not change
// which wells are flagged.
std::optional<QcCheck> saturationCheck(const QcStructuralInput& s)
{
    if (s.saturatedWells.empty()) {
        return std::nullopt;
    }
    QcCheck check = makeCheck("saturation", "Saturated wells",
                              "A well reading at the detector ceiling \u2014 its true value is unknown.",
                              "Dilute and re-read; a saturated top standard makes the upper asymptote fictional.");
    check.level = qcLevel::fail;
    check.measured = std::to_string(s.saturatedWells.size()) + " well(s) at ceiling";
    check.threshold = "< 90% of reader max";
    check.affected = s.saturatedWells;
    return check;
}

// Returned without an optional because it applies to every run, so the list of checks is never
// empty.
QcCheck monotonicityCheck(const QcStructuralInput& s)
{
    QcCheck check = makeCheck("monotonicity", "Standard monotonicity",
                              "Whether the standard signals increase (or decrease) consistently with concentration.",
                              "A break usually means a serial-dilution slip or two swapped tubes \u2014 check the "
                              "standards.");
    // Only nonMonotonic decides the level; falling affects nothing but the wording of the
    // threshold.
    check.level = s.nonMonotonic ? qcLevel::fail : qcLevel::pass;
    check.measured = s.nonMonotonic ? "not monotonic" : "monotonic";
    // Said the way the curve goes: a falling series (a Ct against quantity,
    // a competitive assay) does not rise.
    check.threshold = s.falling ? "signal falls with concentration" : "signal rises with concentration";
    return check;
}

std::optional<QcCheck> emptyWithSignalCheck(const QcStructuralInput& s)
{
    if (s.emptyWithSignalWells.empty()) {
        return std::nullopt;
    }
    QcCheck check =
        makeCheck("empty-with-signal", "Unassigned wells with signal",
                  "Wells marked empty that carry a real reading \u2014 usually an off-by-one in the layout.",
                  "Check the plate map against the reader file; a shifted row is the usual cause.");
    check.level = qcLevel::warn;
    check.measured = std::to_string(s.emptyWithSignalWells.size()) + " well(s)";
    check.threshold = "empty wells read as blank";
    check.affected = s.emptyWithSignalWells;
    return check;
}

std::optional<QcCheck> residualTrendCheck(const QcStructuralInput& s)
{
    // Tests whether there is a result, not what it is: an absent result drops the check, while a
    // stored false goes on and gives a pass.
    if (!s.residualTrendSignificant) {
        return std::nullopt;
    }
    QcCheck check =
        makeCheck("residual-trend", "Residual pattern",
                  "A runs test on the residual signs \u2014 a smile or frown shape means the wrong model.",
                  "Try the next model up (quadratic for a bending colorimetric assay; 5PL for an asymmetric "
                  "sigmoid).");
    const bool significant = *s.residualTrendSignificant;
    check.level = significant ? qcLevel::warn : qcLevel::pass;
    check.measured = significant ? "systematic trend" : "no trend";
    check.threshold = "residuals scattered randomly";
    return check;
}

} // namespace

const QcThresholds& linearColorimetricThresholds()
{
    // The values are matched to the fields of QcThresholds by position. Most are doubles, so
    // reordering the fields would shift the limits without a compile error. The static object
    // lives until the program ends, which keeps the returned reference valid.
    static const QcThresholds preset{0.98, 10, 10, 15, 10, 20, 25, 0.75, 3};
    return preset;
}

const QcThresholds& ligandBindingThresholds()
{
    static const QcThresholds preset{0.98, 20, 25, 20, 15, 20, 25, 0.75, 6};
    return preset;
}

const QcThresholds& qcThresholdsFor(std::string_view assayClassId)
{
    return assayClassId == assayClass::ligandBinding ? ligandBindingThresholds() : linearColorimetricThresholds();
}

QcResult evaluateQc(const QcInput& input)
{
    const QcThresholds& t = qcThresholdsFor(input.assayClass);
    QcResult result;
    // Unwraps the optional, so the calls below need no condition of their own and their order
    // alone fixes the order of the list.
    const auto add = [&](std::optional<QcCheck> check) {
        if (check) {
            result.checks.push_back(std::move(*check));
        }
    };
    add(fitConvergenceCheck(input));
    add(rSquaredCheck(input, t));
    add(standardCvCheck(input, t));
    add(accuracyCheck(input, t));
    add(unknownCvCheck(input, t));
    add(singleReplicateCheck(input));
    add(saturationCheck(input.structural));
    add(monotonicityCheck(input.structural));
    add(emptyWithSignalCheck(input.structural));
    add(residualTrendCheck(input.structural));

    // Compares the text of the levels, since c.level is a std::string, and not the addresses of
    // the constants.
    const auto any = [&](const char* level) {
        return std::any_of(result.checks.begin(), result.checks.end(),
                           [&](const QcCheck& c) { return c.level == level; });
    };
    // Fail is tested before warn, so a single failing check outweighs any number of warnings or
    // passes.
    if (any(qcLevel::fail)) {
        result.overall = qcLevel::fail;
        result.headline = "Do not report these numbers.";
    } else if (any(qcLevel::warn)) {
        result.overall = qcLevel::warn;
        result.headline = "Usable with caveats.";
    } else {
        result.overall = qcLevel::pass;
        result.headline = "This run is usable.";
    }
    return result;
}

// Writes every field of QcCheck; a field added to the struct needs a key here to reach the JSON.
Json toJson(const QcCheck& check)
{
    Json out = Json::object();
    out["id"] = check.id;
    out["label"] = check.label;
    out["level"] = check.level;
    out["measured"] = check.measured;
    out["threshold"] = check.threshold;
    out["affected"] = check.affected;
    out["meaning"] = check.meaning;
    out["remedy"] = check.remedy;
    return out;
}

Json toJson(const QcResult& result)
{
    Json out = Json::object();
    out["overall"] = result.overall;
    out["headline"] = result.headline;
    out["checks"] = recordList(result.checks);
    return out;
}

} // namespace kestrine
