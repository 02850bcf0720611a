// Four- and five-parameter logistic fits through the Levenberg-Marquardt
// solver, with the inflection concentration fitted on a log scale.

#include "fit/CalibrationModel.h"

#include "fit/CheckedAccess.h"
#include "fit/FitInputs.h"
#include "fit/FitStarts.h"
#include "util/Error.h"

#include <algorithm>
#include <cmath>

namespace kestrine {
namespace {

// Index of the inflection concentration c, fitted as ln c.
constexpr std::size_t kInflectionIndex = 2;
// Iterations a stopped run is continued for at most: a bounded optimum is
// reached in tens, and a fit that finds none gives way to the next start.
constexpr int kContinuationIterations = 200;
// Solver iterations times the points they read, across the first start and
// the further ones, past which no further start is tried: a fit to 40
// points that converges nowhere (21 starts of up to 400 iterations in each
// of three reweighting passes) tries every start within it. About a quarter
// of a second of solver work.
constexpr double kStartsWorkBudget = 1e6;
// Below this weighted mean square signal the solver runs on rescaled signals.
constexpr double kSmallSignalScale = 1e-6;

bool allFinite(const Vector& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// "4PL" or "5PL", as the drivers' sentences name the model.
std::string shortNameOf(const CalibrationModel& model)
{
    return model.paramNames.size() == 5 ? "5PL" : "4PL";
}

struct LogisticSpec {
    const CalibrationModel& model;
    const char* shortName; // "4PL" / "5PL"
    const char* flatReason;
};

// Built on the first call, so it does not rely on the initialisation order of statics elsewhere.
const LogisticSpec& fourPLSpec()
{
    static const LogisticSpec spec{fourPLModel(), "4PL",
                                   "All signal values are identical: there is no dose-response to fit, and the "
                                   "Hill slope and EC50 are unidentifiable."};
    return spec;
}

const LogisticSpec& fivePLSpec()
{
    static const LogisticSpec spec{fivePLModel(), "5PL",
                                   "All signal values are identical: there is no dose-response to fit, and the "
                                   "curve parameters are unidentifiable."};
    return spec;
}

// One solver run from natural starting values; the result is on natural
// scale. With `continueStopped`, a run that stops without converging goes on
// from where it stopped with the parameters on a bound held there.
struct SolverRun {
    LmResult result;
    std::vector<BoundHit> held; // only from a continued run
    int continuedAfter = 0;     // the first run's iterations when it was continued
};

// The factor the signals are divided by while the solver runs: 1, unless
// their weighted mean square Σwᵢyᵢ²/m is below kSmallSignalScale, where the
// solver's absolute gradient test would pass at any start (signals of 1e-12,
// or 1/x² weights of concentrations near 1e12); then its square root, so that
// the solver sees signals of unit size. The curve is linear in a and d, so
// only they, the residuals and the chi-square scale back.
double signalScaleOf(const Vector& ys, const Vector& weights)
{
    double sum = 0;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        sum += checkedAt(weights, i) * ys[i] * ys[i];
    }
    const double meanSquare = ys.empty() ? 0 : sum / static_cast<double>(ys.size());
    return meanSquare > 0 && meanSquare < kSmallSignalScale ? std::sqrt(meanSquare) : 1.0;
}

// Scales the plateaus a and d of a parameter vector by `factor`.
Vector withPlateausScaled(Vector params, double factor)
{
    checkedAt(params, 0) *= factor;
    checkedAt(params, 3) *= factor;
    return params;
}

// A covariance on signals divided by `scale` back to the signals as they are.
void unscaleCovariance(std::optional<Matrix>& covariance, double scale)
{
    if (!covariance || scale == 1) {
        return;
    }
    Matrix& c = *covariance;
    for (std::size_t i = 0; i < c.size(); ++i) {
        for (std::size_t j = 0; j < c.size(); ++j) {
            c.at(i, j) *= (i == 0 || i == 3 ? scale : 1) * (j == 0 || j == 3 ? scale : 1);
        }
    }
}

// Takes a run on signals divided by `scale` back to the signals as they are.
void unscaleRun(LmResult& result, double scale)
{
    if (scale == 1) {
        return;
    }
    result.params = withPlateausScaled(std::move(result.params), scale);
    result.chiSquare *= scale * scale;
    for (double& r : result.residuals) {
        r *= scale;
    }
    unscaleCovariance(result.covariance, scale);
}

SolverRun runSolver(const CalibrationModel& model, const Vector& xs, const Vector& ys, const Vector& weights,
                    const Vector& naturalStart, bool continueStopped = false)
{
    const LogParameterTransform transform = logParameterTransform({kInflectionIndex});
    const double scale = signalScaleOf(ys, weights);
    LmProblem problem;
    problem.xs = xs;
    problem.ys = ys;
    if (scale != 1) {
        for (double& y : problem.ys) {
            y /= scale;
        }
    }
    problem.weights = weights;
    problem.fn = transform.fittingFunction(model.fn);
    problem.jacobian = transform.fittingJacobian(model.jacobian);
    problem.initialParams = transform.toFitting(scale == 1 ? naturalStart
                                                           : withPlateausScaled(naturalStart, 1 / scale));
    problem.options.bounds = model.bounds;
    SolverRun run;
    run.result = levenbergMarquardt(problem);
    if (continueStopped && !run.result.converged && allFinite(run.result.params)) {
        RefineOptions refine;
        refine.maxIterations = kContinuationIterations;
        RefineResult refined = refineWithBounds(problem, run.result.params, refine);
        if (refined.fit.chiSquare <= run.result.chiSquare || refined.fit.converged) {
            run.continuedAfter = run.result.iterations;
            refined.fit.iterations += run.result.iterations;
            run.result = std::move(refined.fit);
            run.held = std::move(refined.held);
        }
    }
    if (run.held.empty() && onSomeBound(run.result.params, problem.options.bounds)) {
        // A run that ended on a bound by itself holds the parameters the
        // gradient pushes out of the box there all the same.
        projectedGradientCosine(problem, run.result.params, &run.held);
    }
    unscaleRun(run.result, scale);
    run.result.covariance = transform.covarianceToNatural(run.result.covariance, run.result.params);
    run.result.params = transform.toNatural(run.result.params);
    return run;
}

struct IncludedData {
    std::vector<DataPoint> points;
    Vector xs;
    Vector ys;
    Vector weights;
};

// Keeps the four lists in step, so index i refers to the same point in each; set is indexed by the
// original positions.
IncludedData keepIncluded(const std::vector<DataPoint>& points, const WeightSet& set)
{
    IncludedData kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (checkedAt(set.included, i)) {
            kept.points.push_back(points[i]);
            kept.xs.push_back(points[i].x);
            kept.ys.push_back(points[i].y);
            kept.weights.push_back(checkedAt(set.weights, i));
        }
    }
    return kept;
}

bool allSignalsEqual(const Vector& ys)
{
    // Largest equals smallest; a NaN anywhere makes both NaN and never equal.
    double low = checkedAt(ys, 0);
    double high = low;
    for (double y : ys) {
        // std::min and std::max keep their first argument when the second is NaN, so without this
        // exit {3, NaN, 3} would count as flat.
        if (std::isnan(y)) {
            return false;
        }
        low = std::min(low, y);
        high = std::max(high, y);
    }
    return low == high;
}

// Builds a result without running the solver; covariance is left unset and the weights are 1
// because computeWeights has not run.
FitResult flatResult(const LogisticSpec& spec, const Vector& xs, const Vector& ys, const FitOptions& options)
{
    const std::size_t m = xs.size();
    const double y0 = checkedAt(ys, 0);
    FitResult result;
    result.modelId = spec.model.id;
    result.paramNames = spec.model.paramNames;
    // Same parameter order as logisticInitialGuess, but the concentration is the middle one in
    // input order, not in sorted order.
    result.params = {y0, 1.0, checkedAt(xs, m / 2), y0};
    if (spec.model.paramNames.size() == 5) {
        result.params.push_back(1.0);
    }
    result.converged = false;
    result.reason = spec.flatReason;
    result.iterations = 0;
    result.xs = xs;
    result.ys = ys;
    result.weights.assign(m, 1.0);
    result.residuals.assign(m, 0.0);
    result.chiSquare = 0;
    result.weightingScheme = options.weighting;
    return result;
}

// The whole fit from one natural start: one run, or the three reweighting
// passes of 1/yhat2 (the first unweighted from the start, each later one
// weighted by 1/ŷ² from the previous curve and started from it).
// What one fitFrom took: whether a run was continued, and its solver
// iterations times the points each iteration read.
struct FitEffort {
    bool continued = false;
    double pointIterations = 0;
};

FitResult fitFrom(const CalibrationModel& model, const std::vector<DataPoint>& points, const Vector& xs,
                  const Vector& ys, const FitOptions& options, const std::optional<Vector>& start, bool continueStopped,
                  FitEffort* effort = nullptr)
{
    bool anyContinued = false;
    double pointIterations = 0;
    const std::size_t m = points.size();
    WeightSet weightSet;
    IncludedData fitted;
    SolverRun solved;
    if (options.weighting == weightingScheme::inverseYHat2) {
        solved = runSolver(model, xs, ys, Vector(m, 1.0), start ? *start : logisticInitialGuess(points, model.id),
                           continueStopped);
        anyContinued = solved.continuedAfter > 0;
        pointIterations += static_cast<double>(solved.result.iterations) * static_cast<double>(m);
        for (int pass = 2; pass <= 3; ++pass) {
            Vector yHat(m);
            for (std::size_t i = 0; i < m; ++i) {
                yHat[i] = model.fn(xs[i], solved.result.params);
            }
            weightSet = computeWeights(options.weighting, xs, ys, yHat);
            requireWeightedPoints(weightSet, options.weighting, model.paramNames.size() + 1, shortNameOf(model));
            fitted = keepIncluded(points, weightSet);
            solved = runSolver(model, fitted.xs, fitted.ys, fitted.weights, solved.result.params, continueStopped);
            anyContinued = anyContinued || solved.continuedAfter > 0;
            pointIterations += static_cast<double>(solved.result.iterations) * static_cast<double>(fitted.xs.size());
        }
    } else {
        weightSet = computeWeights(options.weighting, xs, ys, std::nullopt, options.replicateSd);
        requireWeightedPoints(weightSet, options.weighting, model.paramNames.size() + 1, shortNameOf(model));
        fitted = keepIncluded(points, weightSet);
        solved = runSolver(model, fitted.xs, fitted.ys, fitted.weights,
                           start ? *start : logisticInitialGuess(fitted.points, model.id), continueStopped);
        anyContinued = solved.continuedAfter > 0;
        pointIterations = static_cast<double>(solved.result.iterations) * static_cast<double>(fitted.xs.size());
    }
    if (effort) {
        effort->continued = anyContinued;
        effort->pointIterations = pointIterations;
    }

    FitResult result;
    result.modelId = model.id;
    result.paramNames = model.paramNames;
    result.params = std::move(solved.result.params);
    result.converged = solved.result.converged;
    result.reason = std::move(solved.result.reason);
    result.iterations = solved.result.iterations;
    result.xs = std::move(fitted.xs);
    result.ys = std::move(fitted.ys);
    result.weights = std::move(fitted.weights);
    result.excludedPoints = std::move(weightSet.warnings);
    result.residuals = std::move(solved.result.residuals);
    result.chiSquare = solved.result.chiSquare;
    result.covariance = std::move(solved.result.covariance);
    result.weightingScheme = options.weighting;
    result.atBounds = std::move(solved.held);
    if (solved.continuedAfter > 0) {
        std::string held;
        for (const BoundHit& hit : result.atBounds) {
            held += (held.empty() ? "" : ", ") + boundHitText(hit, model.paramNames);
        }
        result.notes.push_back("The first run stopped after " + std::to_string(solved.continuedAfter)
                               + " iterations; it was continued"
                               + (held.empty() ? std::string() : " with " + held + " held") + " and "
                               + (result.converged ? "converged" : "did not converge") + " after "
                               + std::to_string(result.iterations) + " iterations in all.");
    }
    return result;
}

// A fit whose weighted RSS and parameters are all numbers.
bool isUsable(const FitResult& fit)
{
    return std::isfinite(fit.chiSquare) && allFinite(fit.params);
}

// fitFrom for a further start: nothing where its weighting leaves too few points.
std::optional<FitResult> tryFitFrom(const CalibrationModel& model, const std::vector<DataPoint>& points,
                                    const Vector& xs, const Vector& ys, const FitOptions& options,
                                    const std::optional<Vector>& start, bool continueStopped,
                                    FitEffort* effort = nullptr)
{
    try {
        return fitFrom(model, points, xs, ys, options, start, continueStopped, effort);
    } catch (const Error&) {
        return std::nullopt;
    }
}

FitResult searchLogistic(const LogisticSpec& spec, const std::vector<DataPoint>& points, const FitOptions& options)
{
    const CalibrationModel& model = spec.model;
    const std::size_t k = model.paramNames.size();
    const std::size_t m = points.size();
    if (m < k + 1) {
        fail(std::string(spec.shortName) + " needs at least " + std::to_string(k + 1) + " points for "
             + std::to_string(k) + " parameters (got " + std::to_string(m) + ").");
    }
    requireFinitePoints(points);
    requireNonNegativeConcentrations(points, spec.shortName);
    Vector xs;
    Vector ys;
    for (const DataPoint& point : points) {
        xs.push_back(point.x);
        ys.push_back(point.y);
    }
    if (allSignalsEqual(ys)) {
        return flatResult(spec, xs, ys, options);
    }

    // The first start, each solver run that stops short continued from where
    // it stopped with the parameters on a bound held. Where no run needed
    // that, this is the plain fit, to the last bit (its covariance aside,
    // where it ended with a parameter on a bound).
    FitEffort first;
    FitResult best = fitFrom(model, points, xs, ys, options, std::nullopt, true, &first);
    if (!first.continued) {
        if (best.converged && isUsable(best)) {
            return best;
        }
    } else if (options.weighting == weightingScheme::inverseYHat2) {
        // A reweighting pass continued before the last: where the plain
        // passes converge in the end, they are the fit.
        std::optional<FitResult> plain = tryFitFrom(model, points, xs, ys, options, std::nullopt, false);
        if (plain && plain->converged && isUsable(*plain)) {
            return std::move(*plain);
        }
    }
    if (best.converged && isUsable(best)) {
        return best;
    }
    // Then the further starts; the lowest weighted RSS that converged wins.
    // A start whose weighting leaves too few points is passed over.
    // A fit to many points stops trying once the starts have taken the
    // solver work of a plate of a few dozen levels through every start.
    const std::vector<FitStart> starts = logisticFallbackStarts(points, model.id);
    std::optional<std::size_t> winner;
    FitResult lowest = std::move(best);
    bool lowestConverged = false;
    bool lowestUsable = isUsable(lowest);
    double work = first.pointIterations;
    std::size_t tried = 0;
    for (std::size_t i = 0; i < starts.size() && work < kStartsWorkBudget; ++i) {
        ++tried;
        FitEffort effort;
        std::optional<FitResult> candidate = tryFitFrom(model, points, xs, ys, options, starts[i].params, true,
                                                        &effort);
        work += effort.pointIterations;
        if (!candidate || !isUsable(*candidate)) {
            continue;
        }
        const bool better = !lowestUsable
                            || (candidate->converged ? !lowestConverged || candidate->chiSquare < lowest.chiSquare
                                                     : !lowestConverged && candidate->chiSquare < lowest.chiSquare);
        if (better) {
            lowestConverged = candidate->converged;
            lowestUsable = true;
            lowest = std::move(*candidate);
            winner = i;
        }
    }
    lowest.startsTried = static_cast<int>(tried) + 1;
    const std::string count = std::to_string(lowest.startsTried);
    if (!lowestUsable) {
        fail("No start of " + count + " gave a " + spec.shortName
             + " curve with finite parameters: these standards follow no curve of that shape.");
    }
    if (lowestConverged && winner) {
        lowest.notes.push_back("Start " + std::to_string(*winner + 2) + " of " + count
                               + " gave the lowest weighted RSS that converged (" + starts[*winner].description + ").");
    } else {
        lowest.notes.push_back(
            "No start of " + count + " converged; the curve shown has the lowest weighted RSS found"
            + (winner ? " (start " + std::to_string(*winner + 2) + ": " + starts[*winner].description + ")."
                      : " (the first start)."));
    }
    if (tried < starts.size()) {
        const std::string of = " of the " + std::to_string(starts.size() + 1) + " starts ";
        lowest.notes.push_back((tried == 0 ? "Only the first" + of + "was" : count + of + "were")
                               + " tried, as many as a fit to " + std::to_string(points.size())
                               + " points has time for.");
    }
    return lowest;
}

// The covariance of a fit with parameters held on a bound: that of the free
// parameters with the held ones fixed, computed where the solver works (ln c)
// and carried to natural scale.
std::optional<Matrix> heldCovariance(const CalibrationModel& model, const FitResult& fit)
{
    const LogParameterTransform transform = logParameterTransform({kInflectionIndex});
    const JacobianFunction jacobian = transform.fittingJacobian(model.jacobian);
    // On the signals the solver saw, as its own covariance was.
    const double scale = signalScaleOf(fit.ys, fit.weights);
    const Vector fitted = transform.toFitting(scale == 1 ? fit.params : withPlateausScaled(fit.params, 1 / scale));
    std::optional<Matrix> covariance = computeCovariance(
        fit.xs, fit.weights, [&](double x) { return jacobian(x, fitted); }, fit.chiSquare / (scale * scale),
        fitted.size(), heldIndices(fit.atBounds));
    unscaleCovariance(covariance, scale);
    return transform.covarianceToNatural(covariance, transform.toFitting(fit.params));
}

FitResult fitLogistic(const LogisticSpec& spec, const std::vector<DataPoint>& points, const FitOptions& options)
{
    FitResult fit = searchLogistic(spec, points, options);
    if (!fit.atBounds.empty()) {
        fit.covariance = heldCovariance(spec.model, fit);
    }
    return fit;
}

} // namespace

// Takes the end levels from the signals at the smallest and largest x, and c from the first
// half-way crossing. The returned order puts c at kInflectionIndex, as runSolver requires.
Vector logisticInitialGuess(const std::vector<DataPoint>& points, std::string_view modelId)
{
    if (modelId != "fourPL" && modelId != "fivePL") {
        fail("logisticInitialGuess: '" + std::string(modelId) + "' is not a logistic model.");
    }
    std::vector<DataPoint> sorted = points;
    // Ascending x, ties in input order; a NaN concentration sorts last.
    std::stable_sort(sorted.begin(), sorted.end(), [](const DataPoint& l, const DataPoint& r) {
        // With NaN, a plain < is not the strict weak ordering std::stable_sort requires; here NaN
        // entries are equivalent to each other.
        if (std::isnan(l.x) || std::isnan(r.x)) {
            return !std::isnan(l.x) && std::isnan(r.x);
        }
        return l.x < r.x;
    });
    const std::size_t m = sorted.size();
    const double a0 = checkedAt(sorted, 0).y;
    const double d0 = checkedAt(sorted, m - 1).y;
    const double mid = (a0 + d0) / 2;

    // Kept when no pair brackets mid, for example when a NaN end signal makes mid NaN.
    double c0 = checkedAt(sorted, m / 2).x;
    for (std::size_t i = 0; i + 1 < m; ++i) {
        const DataPoint& lo = sorted[i];
        const DataPoint& hi = sorted[i + 1];
        // Both directions are tested so that rising and falling curves work alike.
        const bool brackets = (lo.y <= mid && mid <= hi.y) || (hi.y <= mid && mid <= lo.y);
        if (!brackets) {
            continue;
        }
        // Both signals then equal mid, and the division below would be 0 / 0.
        if (lo.y == hi.y) {
            c0 = lo.x;
        } else {
            // Interpolate the half-way signal, in ln x when both ends allow it.
            const double t = (mid - lo.y) / (hi.y - lo.y);
            // For (1, 10), (10, 30), (100, 90), mid is 50 and t = 20 / 60, giving c0 = 10^(4/3) ≈
            // 21.5; linear interpolation would give 40. A zero concentration takes the linear
            // branch, as its logarithm is −∞.
            if (lo.x > 0 && hi.x > 0) {
                c0 = std::exp(std::log(lo.x) + t * (std::log(hi.x) - std::log(lo.x)));
            } else {
                c0 = lo.x + t * (hi.x - lo.x);
            }
        }
        break;
    }
    // Written as a negation so that NaN is caught too; runSolver takes the logarithm of this
    // value.
    if (!(c0 > 0)) {
        c0 = 1;
    }
    if (modelId == "fivePL") {
        return {a0, 1.0, c0, d0, 1.0};
    }
    return {a0, 1.0, c0, d0};
}

FitResult fitFourPL(const std::vector<DataPoint>& points, const FitOptions& options)
{
    return fitLogistic(fourPLSpec(), points, options);
}

FitResult fitFivePL(const std::vector<DataPoint>& points, const FitOptions& options)
{
    return fitLogistic(fivePLSpec(), points, options);
}

} // namespace kestrine
