// Closed-form weighted least squares for the linear, quadratic and log-linear models.

#include "fit/CalibrationModel.h"

#include "fit/CheckedAccess.h"
#include "fit/FitInputs.h"
#include "util/Error.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kestrine {
namespace {

// Fits three models directly from weighted sums, with no starting guess. Each public driver hands
// its model, its point check and a regression adapter to one shared routine, which weighs the
// points, drops those the weighting excludes, solves for the parameters, then derives residuals,
// chi-square and covariance from the points that remain. The log-linear driver wraps this: it
// filters the concentrations first and translates the reported indices back to the caller's
// numbering afterwards. Too few points or too few distinct x values end in an error, while a
// non-finite chi-square comes back as an unconverged result.
constexpr std::size_t kMinClosedFormPoints = 3;

double weightAt(const std::optional<Vector>& weights, std::size_t i)
{
    // A weight list shorter than the points fails in checkedAt instead of being read past its end.
    return weights ? checkedAt(*weights, i) : 1.0;
}

void requireLinearPoints(std::size_t count)
{
    if (count < kMinClosedFormPoints) {
        fail("Linear regression needs at least " + std::to_string(kMinClosedFormPoints) + " points (got "
             + std::to_string(count) + ").");
    }
}

void requireQuadraticPoints(std::size_t count)
{
    if (count < kMinClosedFormPoints) {
        fail("Quadratic regression needs at least 3 points (got " + std::to_string(count) + ").");
    }
}

// Exact count of distinct x values, capped at `enough` (rounding in the
// normal equations can hide a rank-deficient design, so it is checked here).
std::size_t distinctXCount(const std::vector<DataPoint>& points, std::size_t enough)
{
    Vector seen;
    for (const DataPoint& point : points) {
        bool known = false;
        for (double x : seen) {
            known = known || x == point.x;
        }
        if (!known) {
            seen.push_back(point.x);
            // Stopping here keeps `seen` at 2 or 3 entries, so the scan stays linear in the number
            // of points. For x = 1, 1, 2, 5 and enough = 2 it ends at the third point.
            if (seen.size() >= enough) {
                break;
            }
        }
    }
    return seen.size();
}

// The count is taken after the points without a logarithm are removed, so five standards with
// three at zero fail here.
void requireLogLinearPoints(std::size_t count)
{
    if (count < kMinClosedFormPoints) {
        fail("Log-linear regression needs at least " + std::to_string(kMinClosedFormPoints)
             + " points with a concentration above 0 (got " + std::to_string(count) + ").");
    }
}

using Regression = Vector (*)(const std::vector<DataPoint>& points, const std::optional<Vector>& weights);

Vector linearParams(const std::vector<DataPoint>& points, const std::optional<Vector>& weights)
{
    const LinearCoefficients line = linearRegression(points, weights);
    // The order must be that of the model's parameters, because the vector goes straight to
    // model.fn and is reported beside paramNames.
    return {line.slope, line.intercept};
}

Vector quadraticParams(const std::vector<DataPoint>& points, const std::optional<Vector>& weights)
{
    const QuadraticCoefficients q = quadraticRegression(points, weights);
    return {q.a, q.b, q.c};
}

// The line through (log₁₀ x, y).
Vector logLinearParams(const std::vector<DataPoint>& points, const std::optional<Vector>& weights)
{
    // Every x must be above 0, which fitLogLinear ensures by filtering. Order is preserved, so
    // weight i still belongs to point i, and the distinct-x check in linearRegression sees the
    // logarithms.
    std::vector<DataPoint> logged;
    logged.reserve(points.size());
    for (const DataPoint& point : points) {
        logged.push_back({std::log10(point.x), point.y});
    }
    const LinearCoefficients line = linearRegression(logged, weights);
    return {line.slope, line.intercept};
}

// The points a weight set keeps, in input order, with their weights.
struct IncludedPoints {
    std::vector<DataPoint> points;
    Vector weights;
};

// The two lists stay parallel to each other, but once a point is dropped their positions no longer
// match the input's.
IncludedPoints keepIncluded(const std::vector<DataPoint>& points, const WeightSet& set)
{
    IncludedPoints kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (checkedAt(set.included, i)) {
            kept.points.push_back(points[i]);
            kept.weights.push_back(checkedAt(set.weights, i));
        }
    }
    return kept;
}

FitResult fitClosedForm(const CalibrationModel& model, const std::vector<DataPoint>& points, const FitOptions& options,
                        void (*requirePoints)(std::size_t), const char* fitName, Regression regression)
{
    requirePoints(points.size());
    requireFinitePoints(points);
    Vector xs;
    Vector ys;
    for (const DataPoint& point : points) {
        xs.push_back(point.x);
        ys.push_back(point.y);
    }

    IncludedPoints fitted;
    WeightSet weightSet;
    Vector params;
    if (options.weighting == weightingScheme::inverseYHat2) {
        // Iteratively reweighted: an unweighted pass, then two passes weighted
        // by the previous pass's fitted values.
        params = regression(points, std::nullopt);
        for (int pass = 2; pass <= 3; ++pass) {
            // Fitted values are computed for all input points, not just the kept ones, so a point
            // excluded in pass 2 is weighed afresh in pass 3. The weights and warnings reported
            // are those of the last pass.
            Vector yHat(points.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                yHat[i] = model.fn(xs[i], params);
            }
            weightSet = computeWeights(options.weighting, xs, ys, yHat);
            requireWeightedPoints(weightSet, options.weighting, kMinClosedFormPoints, fitName);
            fitted = keepIncluded(points, weightSet);
            params = regression(fitted.points, fitted.weights);
        }
    } else {
        weightSet = computeWeights(options.weighting, xs, ys, std::nullopt, options.replicateSd);
        requireWeightedPoints(weightSet, options.weighting, kMinClosedFormPoints, fitName);
        fitted = keepIncluded(points, weightSet);
        // Without a weighting the regression gets no weights and uses 1 for each point; the
        // chi-square below still reads the weights from the set.
        const bool weighted = options.weighting != weightingScheme::none;
        params = regression(fitted.points, weighted ? std::optional<Vector>(fitted.weights) : std::nullopt);
    }

    FitResult result;
    result.modelId = model.id;
    result.paramNames = model.paramNames;
    result.converged = true;
    result.reason = kClosedFormReason;
    result.iterations = 0;
    result.weights = fitted.weights;
    result.excludedPoints = weightSet.warnings;
    result.weightingScheme = options.weighting;
    for (std::size_t i = 0; i < fitted.points.size(); ++i) {
        const DataPoint& point = fitted.points[i];
        const double r = point.y - model.fn(point.x, params);
        result.xs.push_back(point.x);
        result.ys.push_back(point.y);
        result.residuals.push_back(r);
        // Residuals 1 and −2 with weights 1 and 0.25 give 1 + 1 = 2.
        result.chiSquare += checkedAt(fitted.weights, i) * r * r;
    }
    // The lambda reads `params` by reference, so this must run before `params` is moved into the
    // result.
    result.covariance = computeCovariance(
        result.xs, result.weights, [&](double x) { return model.jacobian(x, params); }, result.chiSquare,
        model.paramNames.size());
    result.params = std::move(params);
    if (!std::isfinite(result.chiSquare)) {
        // Sums of squares past the range of a double: nothing here is a number to show.
        result.converged = false;
        // The parameters and residuals stay in the result as computed, so a caller has to look at
        // `converged` before using them.
        result.reason = kOverflowReason;
        result.covariance.reset();
    }
    return result;
}

// A weighting's reason names the point by its index among the points it
// weighed: renamed by its index among all the points.
std::string renumberedReason(const std::string& reason, std::size_t from, std::size_t to)
{
    // The trailing " (" keeps point 1 from matching "Weight for point 12 (". With from = 1 and to
    // = 3, "Weight for point 1 (x=5" becomes "Weight for point 3 (x=5"; a reason that starts
    // differently is returned unchanged.
    const std::string before = "Weight for point " + std::to_string(from) + " (";
    if (reason.rfind(before, 0) != 0) {
        return reason;
    }
    return "Weight for point " + std::to_string(to) + " (" + reason.substr(before.size());
}

} // namespace

LinearCoefficients linearRegression(const std::vector<DataPoint>& points, const std::optional<Vector>& weights)
{
    requireLinearPoints(points.size());
    if (distinctXCount(points, 2) < 2) {
        fail("Cannot fit a line: x values have no spread (all identical).");
    }
    // For (1, 3), (2, 5), (3, 7) with unit weights: s = 3, sx = 6, sy = 15, sxx = 14, sxy = 34.
    // Then delta = 42 − 36 = 6, slope = (102 − 90)/6 = 2 and intercept = (15 − 12)/3 = 1.
    double s = 0;
    double sx = 0;
    double sy = 0;
    double sxx = 0;
    double sxy = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double w = weightAt(weights, i);
        const double x = points[i].x;
        const double y = points[i].y;
        s += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        sxy += w * x * y;
    }
    const double delta = s * sxx - sx * sx;
    // Distinct x values do not rule this out: rounding can cancel the difference, or all the
    // weight can sit on one x. The division below needs it nonzero.
    if (delta == 0) {
        fail("Cannot fit a line: x values have no spread (all identical).");
    }
    LinearCoefficients line;
    line.slope = (s * sxy - sx * sy) / delta;
    line.intercept = (sy - line.slope * sx) / s;
    return line;
}

QuadraticCoefficients quadraticRegression(const std::vector<DataPoint>& points, const std::optional<Vector>& weights)
{
    requireQuadraticPoints(points.size());
    if (distinctXCount(points, 3) < 3) {
        fail("Cannot fit a quadratic: the points do not determine one (e.g. too few distinct x values).");
    }
    // For x = 0, 1, 2 and y = 1, 2, 5 with unit weights, S₀ to S₄ are 3, 3, 5, 9, 17 and T₀ to T₂
    // are 8, 12, 22, which a = 1, b = 0, c = 1 satisfies.
    double sums[5] = {0, 0, 0, 0, 0}; // Sₖ = Σ w·xᵏ
    double moments[3] = {0, 0, 0};    // Tₖ = Σ w·xᵏ·y
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double w = weightAt(weights, i);
        const double x = points[i].x;
        const double y = points[i].y;
        for (int k = 0; k <= 4; ++k) {
            sums[k] += w * std::pow(x, k);
        }
        for (int k = 0; k <= 2; ++k) {
            moments[k] += w * std::pow(x, k) * y;
        }
    }
    // Rows and columns run from the highest power down, so the solution comes out as a, b, c; the
    // moments on the right must be listed in the same descending order.
    const Matrix normal{{sums[4], sums[3], sums[2]}, {sums[3], sums[2], sums[1]}, {sums[2], sums[1], sums[0]}};
    const auto solution = solveLinearSystem(normal, {moments[2], moments[1], moments[0]});
    if (!solution) {
        fail("Cannot fit a quadratic: the points do not determine one (e.g. too few distinct x values).");
    }
    return {checkedAt(*solution, 0), checkedAt(*solution, 1), checkedAt(*solution, 2)};
}

FitResult fitLinear(const std::vector<DataPoint>& points, const FitOptions& options)
{
    return fitClosedForm(linearModel(), points, options, requireLinearPoints, "Linear regression", linearParams);
}

FitResult fitQuadratic(const std::vector<DataPoint>& points, const FitOptions& options)
{
    return fitClosedForm(quadraticModel(), points, options, requireQuadraticPoints, "Quadratic regression",
                         quadraticParams);
}

FitResult fitLogLinear(const std::vector<DataPoint>& points, const FitOptions& options)
{
    // This comes before the filter because a NaN concentration also fails `x > 0` and would be
    // excluded with a reason that is untrue of it.
    requireFinitePoints(points);
    // A concentration of 0 or less has no logarithm: the point is left out,
    // as a point the weighting cannot weigh is, and the rest are fitted.
    std::vector<DataPoint> positive;
    // original[k] is the input index of positive[k]. For x = 0, 1, 10, 100 it holds 1, 2, 3, so a
    // warning about filtered point 1 belongs to input point 2.
    std::vector<std::size_t> original;
    std::vector<ExcludedPoint> unlogged;
    FitOptions kept = options;
    if (options.replicateSd) {
        // The copied list is emptied and refilled alongside `positive`; otherwise each SD after a
        // removed point would be paired with the wrong standard.
        kept.replicateSd.emplace();
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const DataPoint& point = points[i];
        if (point.x > 0) {
            positive.push_back(point);
            original.push_back(i);
            if (options.replicateSd) {
                kept.replicateSd->push_back(checkedAt(*options.replicateSd, i));
            }
            continue;
        }
        unlogged.push_back({i, "Point " + std::to_string(i) + " (x=" + plainNumber(point.x)
                                   + ", y=" + plainNumber(point.y)
                                   + ") has a concentration of 0 or less, which has no logarithm, and was excluded "
                                     "from the fit."});
    }
    FitResult result = fitClosedForm(logLinearModel(), positive, kept, requireLogLinearPoints, "Log-linear regression",
                                     logLinearParams);
    for (ExcludedPoint& point : result.excludedPoints) {
        const std::size_t index = checkedAt(original, point.index);
        // The reason is rewritten first, since point.index must still hold the number that appears
        // in the text.
        point.reason = renumberedReason(point.reason, point.index, index);
        point.index = index;
    }
    result.excludedPoints.insert(result.excludedPoints.end(), unlogged.begin(), unlogged.end());
    // A point is either filtered out here or passed on for weighting, so no index comes from both
    // lists, and sorting restores input order.
    std::sort(result.excludedPoints.begin(), result.excludedPoints.end(),
              [](const ExcludedPoint& a, const ExcludedPoint& b) { return a.index < b.index; });
    return result;
}

} // namespace kestrine
