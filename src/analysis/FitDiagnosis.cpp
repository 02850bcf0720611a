/*
 * Turns a finished fit into plain-language warnings, each with a kind and a sentence. diagnoseFit
 * runs the checks in a fixed order and they append to one list, so that order is the order of the
 * messages. Convergence, plateau and bound checks apply only to models that carry parameter
 * bounds; the outlier and hook checks apply to the others too. Each check returns without a
 * message when its data are too few or its arithmetic is undefined. The result is only read: even
 * the outlier check merely names a well and offers the text of an exclusion.
 */
#include "analysis/FitDiagnosis.h"

#include "analysis/NumberFormat.h"
#include "fit/Statistics.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrine {

namespace {

constexpr std::size_t kSlopeIndex = 1;
constexpr std::size_t kAsymmetryIndex = 4;

// Three significant figures for the sentences; infinities and NaN go to plainNumber instead of
// being rounded.
std::string sig(double value)
{
    return std::isfinite(value) ? formatSigFigs(value, 3) : plainNumber(value);
}

/// The logistic models: fitted iteratively within bounds, with two plateaus.
bool isLogistic(const std::string& modelId)
{
    const ModelRegistryEntry* entry = findModel(modelId);
    return entry && entry->model->bounds;
}

std::optional<FitDiagnosis> noConvergence(const QuantResult& result)
{
    if (result.fit.converged) {
        return std::nullopt;
    }
    const int starts = result.fit.startsTried;
    std::string sentence = starts > 1 ? "The fit did not converge from any of the " + std::to_string(starts)
                                            + " starts tried, so its curve and every number read from it are "
                                              "unreliable; "
                                      : "The fit did not converge, so its curve and every number read from it are "
                                        "unreliable; ";
    sentence += result.modelId == "fivePL" ? "try the 4-parameter logistic, or add standards where the curve bends."
                                           : "add standards that reach both plateaus, or check the standards for a "
                                             "dilution slip.";
    return FitDiagnosis{diagnosisKind::noConvergence, sentence, std::nullopt, std::nullopt};
}

// Reports at most one message for each end of the curve: a midpoint outside the standards is
// tested first, and the asymptote's distance only if that passes. Both tests can hold at once, and
// would otherwise say the same thing twice.
void plateaus(const QuantResult& result, std::vector<FitDiagnosis>& out)
{
    const Vector& p = result.fit.params;
    if (p.size() < 4 || result.standards.empty()) {
        return;
    }
    double yMin = INFINITY;
    double yMax = -INFINITY;
    for (const StandardLevelResult& level : result.standards) {
        yMin = std::min(yMin, level.blankCorrectedSignal);
        yMax = std::max(yMax, level.blankCorrectedSignal);
    }
    const double range = yMax - yMin;
    const double a = p[0];
    const double c = p[2];
    const double d = p[3];
    const std::string& unit = result.assayUnit;
    // The margin is one full signal range on either side. With signals from 0.1 to 2.1 the range
    // is 2.0, so an asymptote counts as beyond above 4.1 or below -1.9.
    const auto beyond = [&](double asymptote) { return asymptote > yMax + range || asymptote < yMin - range; };
    const auto asymptoteText = [&](const char* name, double value) {
        return std::string("the fitted asymptote ") + name + " = " + sig(value)
               + " lies beyond the standards' signals (" + sig(yMin) + " to " + sig(yMax)
               + ") by more than their range";
    };
    const auto add = [&](bool atHighConcentration, double asymptote, double other, const std::string& why) {
        // Upper or lower is decided by comparing the two asymptotes, not by the end of the curve,
        // because a curve may fall. With a = 2 and d = 0.05 the high-concentration end is the
        // lower plateau, yet the advice is still to add higher concentrations.
        const bool upper = asymptote >= other;
        out.push_back({upper ? diagnosisKind::upperPlateau : diagnosisKind::lowerPlateau,
                       std::string("The standards do not reach the ") + (upper ? "upper" : "lower") + " plateau: " + why
                           + ", so that plateau is extrapolated, not measured; add standards at "
                           + (atHighConcentration ? "higher" : "lower")
                           + " concentrations, or report only within the standards' range.",
                       std::nullopt, std::nullopt});
    };
    // d is the response at high concentration, a at zero (measured when a
    // zero calibrator is among the standards).
    if (c > result.calibratedRange.high) {
        add(true, d, a,
            "the curve's midpoint c = " + sig(c) + " " + unit + " lies above the highest standard ("
                + sig(result.calibratedRange.high) + " " + unit + ")");
    } else if (beyond(d)) {
        add(true, d, a, asymptoteText("d", d));
    }
    // With a standard at zero the low end has been measured, so a midpoint below the lloq proves
    // nothing there; the fitted a is still compared with the signals.
    const bool zeroCalibrator = result.calibratedRange.low <= 0;
    if (!zeroCalibrator && c < result.lloq) {
        add(false, a, d,
            "the curve's midpoint c = " + sig(c) + " " + unit + " lies below the lowest standard (" + sig(result.lloq)
                + " " + unit + ")");
    } else if (beyond(a)) {
        add(false, a, d, asymptoteText("a", a));
    }
}

void shapeBounds(const QuantResult& result, std::vector<FitDiagnosis>& out)
{
    const ModelRegistryEntry* entry = findModel(result.modelId);
    if (!entry || !entry->model->bounds) {
        return;
    }
    const ParamBounds& bounds = *entry->model->bounds;
    const Vector& p = result.fit.params;
    // A model without the asymmetry parameter has no index 4 and is skipped by the size test. A
    // side without a bound is absent and cannot be hit.
    for (const std::size_t index : {kSlopeIndex, kAsymmetryIndex}) {
        if (index >= p.size()) {
            continue;
        }
        const std::optional<double> low = index < bounds.lower.size() ? bounds.lower[index] : std::nullopt;
        const std::optional<double> high = index < bounds.upper.size() ? bounds.upper[index] : std::nullopt;
        const bool atLow = low && p[index] <= *low;
        const bool atHigh = high && p[index] >= *high;
        if (!atLow && !atHigh) {
            continue;
        }
        const std::string where = std::string(atHigh ? "upper" : "lower") + " bound "
                                  + plainNumber(atHigh ? *high : *low);
        const std::string sentence =
            index == kSlopeIndex
                ? "The slope b sits at its " + where
                      + ": the standards do not pin down how steep the curve is; the fit is the best within the "
                        "bounds — add levels where the signal changes fastest."
                : "The asymmetry g sits at its " + where
                      + ": the standards do not pin down the curve's shape; the fit is the best within the bounds, "
                        "and the 4-parameter logistic may describe these data as well.";
        out.push_back({diagnosisKind::shapeBound, sentence, std::nullopt, std::nullopt});
    }
}

// Tests the standard with the largest externally studentized residual, that is, each residual
// measured against the scatter of the fit without that point. Leverage gives this from the one
// fit, with no refitting. At most one standard is reported, and then the single well in it that
// reads farthest from the curve.
void outlier(const QuantResult& result, PlateFormat format, std::vector<FitDiagnosis>& out)
{
    const FitResult& fit = result.fit;
    const ModelRegistryEntry* entry = findModel(result.modelId);
    const std::size_t m = fit.xs.size();
    // The leverages of the parameters the fit estimated: one held on a bound is fixed.
    std::vector<std::size_t> free;
    for (std::size_t a = 0; a < fit.params.size(); ++a) {
        if (!isHeldOnABound(fit, a)) {
            free.push_back(a);
        }
    }
    const std::size_t n = free.size();
    // Leaving a point out costs one more degree of freedom, so m - n must be at least 2 for the
    // divisor dof - 1 to stay positive. Four free parameters therefore need six levels.
    if (!entry || !fit.converged || m < n + 2 || fit.residuals.size() != m || fit.weights.size() != m) {
        return;
    }
    const CalibrationModel& model = *entry->model;
    double scale = 0;
    for (std::size_t i = 0; i < m; ++i) {
        scale += fit.weights[i] * fit.ys[i] * fit.ys[i];
    }
    // The threshold is relative to the weighted sum of squared signals, so it does not depend on
    // the signal's unit. The negated comparison also returns when chiSquare is NaN.
    if (!(fit.chiSquare > 1e-24 * scale)) {
        return; // an exact fit: its residuals are rounding
    }
    Matrix normal(n);
    std::vector<Vector> rows;
    for (std::size_t i = 0; i < m; ++i) {
        const Vector full = model.jacobian(fit.xs[i], fit.params);
        Vector row(n);
        for (std::size_t a = 0; a < n; ++a) {
            // Keeps only the columns of the free parameters, so that row, normal matrix and n
            // agree in size.
            row[a] = full.at(free[a]);
        }
        rows.push_back(std::move(row));
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = 0; b < n; ++b) {
                // Accumulates JᵀWJ, whose inverse gives the leverages below; a singular matrix
                // ends the check.
                normal.at(a, b) += fit.weights[i] * rows[i][a] * rows[i][b];
            }
        }
    }
    const std::optional<Matrix> inverse = invertMatrix(normal);
    if (!inverse) {
        return;
    }
    const double dof = static_cast<double>(m - n);
    double worst = 0;
    std::optional<std::size_t> worstIndex;
    for (std::size_t i = 0; i < m; ++i) {
        double leverage = 0;
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = 0; b < n; ++b) {
                leverage += rows[i][a] * inverse->at(a, b) * rows[i][b];
            }
        }
        // The leverage is w·rᵀ(JᵀWJ)⁻¹r, the share of the fitted value that comes from the point
        // itself. Near 1 the curve passes through the point whatever it reads, and 1 - leverage
        // would divide by almost zero, so such points are skipped.
        leverage *= fit.weights[i];
        const double e = std::sqrt(fit.weights[i]) * fit.residuals[i];
        if (!(leverage < 1 - 1e-9)) {
            continue;
        }
        // Residual variance without point i. With chiSquare 10, dof 4, e = 2 and leverage 0.5 it
        // is (10 - 4/0.5)/3 = 0.667, and t = 2/√(0.667·0.5) = 3.46. Rounding can push it to zero
        // or below, which would break the square root.
        const double deleted = (fit.chiSquare - e * e / (1 - leverage)) / (dof - 1);
        if (!(deleted > 0)) {
            continue;
        }
        const double t = std::fabs(e) / std::sqrt(deleted * (1 - leverage));
        if (t > worst) {
            worst = t;
            worstIndex = i;
        }
    }
    // The worst of m residuals is being tested, so the two-sided level is divided by m
    // (Bonferroni): with 8 levels the quantile is taken at 1 - kOutlierAlpha/16. The degrees of
    // freedom are dof - 1, matching the deleted variance.
    const double critical = tQuantile(1 - kOutlierAlpha / (2 * static_cast<double>(m)), dof - 1);
    if (!worstIndex || !(worst > critical)) {
        return;
    }
    const double x = fit.xs[*worstIndex];
    // The fitted point is matched to its standard by exact equality of concentration; without a
    // match there is no well to name and no message.
    const auto level = std::find_if(result.standards.begin(), result.standards.end(),
                                    [&](const StandardLevelResult& s) { return s.concentration == x; });
    if (level == result.standards.end()) {
        return;
    }
    // The replicate that reads farthest from the curve.
    const double onCurve = model.fn(x, fit.params);
    std::optional<int> farthest;
    // Starts below any distance, so the first readable well is taken even if it lies exactly on
    // the curve; ties keep the earlier well.
    double distance = -1;
    std::size_t read = 0; // the replicates with a signal (excluded ones have none)
    for (int well : level->wells) {
        if (well < 0 || static_cast<std::size_t>(well) >= result.signalByWell.size() || !result.signalByWell[well]) {
            continue;
        }
        ++read;
        // The blank mean is subtracted because the curve is compared with blank-corrected signals.
        const double away = std::fabs(*result.signalByWell[well] - result.blankMean - onCurve);
        if (away > distance) {
            distance = away;
            farthest = well;
        }
    }
    if (!farthest) {
        return;
    }
    const std::string label = indexToLabel(*farthest, format);
    const std::string replicate = read > 1 ? ", the farthest of its replicates," : "";
    out.push_back({diagnosisKind::outlier,
                   "The standard at " + sig(x) + " " + result.assayUnit
                       + " lies far from the curve (studentized residual " + formatFixed(worst, 1) + ", beyond \u00B1"
                       + formatFixed(critical, 1) + " for " + std::to_string(m) + " levels); if well " + label
                       + replicate
                       + " was mis-pipetted, exclude it and refit \u2014 nothing is excluded automatically.",
                   *farthest, "Exclude " + label + " (outlier)"});
}

// Relies on the standards running from lowest to highest concentration, since the last one is
// taken as the highest. The drop from the peak is judged against the whole span: with low 0.1, top
// 2.1 and last 1.7 it is 0.4 of 2.0, or 20 %, to be compared with kHookDropFraction.
void hook(const QuantResult& result, std::vector<FitDiagnosis>& out)
{
    const std::vector<StandardLevelResult>& levels = result.standards;
    const std::size_t count = levels.size();
    if (count < 4) {
        return;
    }
    std::size_t peak = 0;
    double low = levels[0].blankCorrectedSignal;
    for (std::size_t i = 0; i < count; ++i) {
        if (levels[i].blankCorrectedSignal > levels[peak].blankCorrectedSignal) {
            peak = i;
        }
        low = std::min(low, levels[i].blankCorrectedSignal);
    }
    const double top = levels[peak].blankCorrectedSignal;
    const double last = levels[count - 1].blankCorrectedSignal;
    const bool rising = top > levels[0].blankCorrectedSignal;
    // The peak must lie in the upper half but not be the last level: with 8 levels, index 4 to 6.
    // A falling curve peaks at its first level, so it is not rising and never counts as a hook.
    if (!rising || peak + 1 >= count || 2 * peak < count || !(top - last > kHookDropFraction * (top - low))) {
        return;
    }
    const std::string& unit = result.assayUnit;
    out.push_back({diagnosisKind::hook,
                   "The signal falls at the highest standards (a hook): " + sig(levels[count - 1].concentration) + " "
                       + unit + " reads " + sig(last) + ", below " + sig(top) + " at " + sig(levels[peak].concentration)
                       + " " + unit + "; exclude the standards above " + sig(levels[peak].concentration) + " " + unit
                       + " and dilute samples that may read past the peak.",
                   std::nullopt, std::nullopt});
}

} // namespace

std::vector<FitDiagnosis> diagnoseFit(const QuantResult& result, PlateFormat format)
{
    std::vector<FitDiagnosis> out;
    const bool logistic = isLogistic(result.modelId);
    // A flat signal is not fitted at all; its reason already says why.
    if (logistic && result.fit.iterations == 0) {
        return out;
    }
    if (logistic) {
        if (auto diagnosis = noConvergence(result)) {
            out.push_back(std::move(*diagnosis));
        }
        plateaus(result, out);
        shapeBounds(result, out);
    }
    outlier(result, format, out);
    hook(result, out);
    return out;
}

} // namespace kestrine
