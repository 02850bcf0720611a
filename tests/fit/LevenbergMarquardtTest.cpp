/*
 * Exercises the least-squares solver and its helpers on problems small enough to follow by hand.
 * Two builders supply most of them: a two-parameter exponential for ordinary convergence, and a
 * one-parameter constant whose optimum is simply the observed value. Tests copy such a problem,
 * change one ingredient such as the Jacobian, a bound or a tolerance, and check which stop reason,
 * iteration count and parameters follow. The remaining tests cover covariance, clamping, numeric
 * gradients and the log transform against closed formulas.
 */
#include "fit/LevenbergMarquardt.h"

#include "support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace kestrine;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// y = p0·exp(p1·x) sampled without noise.
LmProblem exponentialProblem(Vector start)
{
    LmProblem problem;
    for (int i = 0; i < 8; ++i) {
        const double x = i * 0.5;
        problem.xs.push_back(x);
        // The alternating ±0.01 keeps the points off the curve, so the best chi-square stays above
        // zero and the covariance has a positive variance to scale.
        problem.ys.push_back(2.5 * std::exp(-0.7 * x) + (i % 2 == 0 ? 0.01 : -0.01));
    }
    problem.fn = [](double x, const Vector& p) { return p[0] * std::exp(p[1] * x); };
    // One row of the Jacobian: the derivatives at this x, in parameter order.
    problem.jacobian = [](double x, const Vector& p) {
        return Vector{std::exp(p[1] * x), p[0] * x * std::exp(p[1] * x)};
    };
    problem.initialParams = std::move(start);
    return problem;
}

// A constant model y = p0 on four points.
LmProblem constantProblem(double observed, double start)
{
    // With a unit Jacobian the undamped step goes straight to the observed value, which makes each
    // step easy to predict.
    LmProblem problem;
    problem.xs = {0, 1, 2, 3};
    problem.ys.assign(4, observed);
    problem.fn = [](double, const Vector& p) { return p[0]; };
    problem.jacobian = [](double, const Vector&) { return Vector{1}; };
    problem.initialParams = {start};
    return problem;
}

} // namespace

TEST(LevenbergMarquardt, StopReasons)
{
    // Expected outcome of one run; a null reason, like an iteration count of -1, leaves that part
    // unchecked.
    struct Case {
        const char* name;
        LmProblem problem;
        bool converged;
        const char* reason;
        int iterations; // -1: not pinned
    };

    // Start and observation coincide, so the residuals and the gradient are 0 before a step is
    // tried. The count is still 1, as the iteration that notices this is included.
    LmProblem exact = constantProblem(3, 3);

    LmProblem insensitive = exponentialProblem({1, -0.5});
    // The third parameter enters neither the model nor its derivatives. Its zero column makes the
    // normal matrix singular, and the solver should report that instead of returning an arbitrary
    // value.
    insensitive.initialParams = {1, -0.5, 7};
    insensitive.fn = [](double x, const Vector& p) { return p[0] * std::exp(p[1] * x); };
    insensitive.jacobian = [](double x, const Vector& p) {
        return Vector{std::exp(p[1] * x), p[0] * x * std::exp(p[1] * x), 0.0};
    };

    // The Jacobian points uphill, so no damped step ever improves the fit.
    LmProblem uphill = constantProblem(0, 1);
    // From p = 1 with observation 0 the residual is -1. The wrong sign turns the full step into
    // +1, to p = 2, raising chi-square from 4 to 16; damping shortens the step but cannot reverse
    // it.
    uphill.jacobian = [](double, const Vector&) { return Vector{-1}; };

    LmProblem limited = exponentialProblem({1, -0.1});
    limited.options.maxIterations = 2;

    LmProblem bothTests = exponentialProblem({2, -0.5});
    bothTests.options.tolParams = 1e10;
    // Tolerances this large let both tests pass on the first accepted step, so the result shows
    // which reason takes precedence.
    bothTests.options.tolResidual = 1e10;

    LmProblem residualOnly = exponentialProblem({2, -0.5});
    // A tolerance of 0 rules out the parameter test for a nonzero step, leaving only the change in
    // the residuals to stop the run.
    residualOnly.options.tolParams = 0;
    residualOnly.options.tolResidual = 1e10;

    Case cases[] = {
        {"start already optimal", exact, true, lmReason::gradientConverged, 1},
        {"insensitive parameter", insensitive, false, lmReason::singular, 1},
        {"no step improves", uphill, false, lmReason::lambdaUnbounded, 1},
        {"iteration limit", limited, false, lmReason::iterationLimit, 2},
        {"both tests hold: parameters named", bothTests, true, lmReason::paramsConverged, 1},
        {"change test only", residualOnly, true, lmReason::residualConverged, 1},
        {"ordinary convergence", exponentialProblem({1, -0.1}), true, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LmResult result = levenbergMarquardt(c.problem);
        EXPECT_EQ(result.converged, c.converged);
        if (c.reason) {
            EXPECT_EQ(result.reason, c.reason);
        }
        if (c.iterations >= 0) {
            EXPECT_EQ(result.iterations, c.iterations);
        }
    }
}

TEST(LevenbergMarquardt, GradientStopKeepsClampedStart)
{
    // The start 3 is clamped to 1, which is also the observed value. The gradient stop then comes
    // before any step, so the result must hold the clamped start and not the 3 passed in.
    LmProblem problem = constantProblem(1, 3);
    problem.options.bounds = ParamBounds{{std::nullopt}, {1.0}};
    const LmResult result = levenbergMarquardt(problem);
    EXPECT_EQ(result.reason, lmReason::gradientConverged);
    EXPECT_EQ(result.params, (Vector{1}));
    EXPECT_EQ(result.residuals, (Vector{0, 0, 0, 0}));
    EXPECT_EQ(result.iterations, 1);
}

TEST(LevenbergMarquardt, ClampsStartAndStepsButTestsTheUnclampedStep)
{
    // The optimum (5) lies beyond the upper bound 1; the start sits just under it.
    LmProblem problem = constantProblem(5, 3);
    problem.options.bounds = ParamBounds{{std::nullopt}, {1.0}};
    LmResult fromOutside = levenbergMarquardt(problem);
    // The start moves from 3 to the bound, and steps towards 5 are clamped back to it, leaving
    // residuals of 5 − 1 = 4.
    EXPECT_EQ(fromOutside.params, (Vector{1}));
    EXPECT_EQ(fromOutside.residuals, (Vector{4, 4, 4, 4}));

    problem.initialParams = {1 - 1e-10};
    const LmResult nearBound = levenbergMarquardt(problem);
    // The accepted clamped move is 1e-10, the solved step about 4: no step convergence.
    EXPECT_FALSE(nearBound.converged);
    EXPECT_EQ(nearBound.reason, lmReason::lambdaUnbounded);
    // The first iteration accepts the tiny move onto the bound. In the second no candidate can
    // improve, so the damping grows until the solver gives up.
    EXPECT_EQ(nearBound.iterations, 2);
    EXPECT_EQ(nearBound.params, (Vector{1}));
    EXPECT_EQ(nearBound.chiSquare, 4 * 16.0);
}

TEST(LevenbergMarquardt, RejectsNonFiniteCandidates)
{
    // The model is undefined above 1; the first full step would land at 2.
    LmProblem problem = constantProblem(2, 0.5);
    // From 0.5 the residual is 1.5, so the undamped step gives NaN. The solver has to treat that
    // as a failed step and shorten it; the checks ask for progress past 0.5 without entering the
    // undefined region.
    problem.fn = [](double, const Vector& p) { return p[0] <= 1 ? p[0] : kNaN; };
    const LmResult result = levenbergMarquardt(problem);
    ASSERT_EQ(result.params.size(), 1U);
    EXPECT_LE(result.params[0], 1);
    EXPECT_GT(result.params[0], 0.5);
    EXPECT_TRUE(std::isfinite(result.chiSquare));
}

TEST(LevenbergMarquardt, PointCountAndCovariance)
{
    LmProblem tooFew = exponentialProblem({1, -0.1});
    // The count is taken from the starting vector, so three entries against two points must be
    // refused.
    tooFew.initialParams = {1, 1, 1};
    tooFew.xs = {0, 1};
    tooFew.ys = {1, 2};
    EXPECT_THROW_MSG(levenbergMarquardt(tooFew), "Cannot fit 3 parameters to 2 data points: need at least 3.");

    LmProblem exactlyDetermined = exponentialProblem({1, -0.1});
    exactlyDetermined.xs = {0, 1};
    exactlyDetermined.ys = {2, 1};
    const LmResult square = levenbergMarquardt(exactlyDetermined);
    EXPECT_TRUE(square.converged);
    // Two points and two parameters leave no degrees of freedom, hence no variance estimate,
    // although the fit itself is exact: 2 at x = 0 and 2·exp(p1) = 1 at x = 1.
    EXPECT_FALSE(square.covariance);
    EXPECT_NEAR(square.params[0], 2, 1e-8);
    EXPECT_NEAR(square.params[1], std::log(0.5), 1e-8);

    const LmResult full = levenbergMarquardt(exponentialProblem({1, -0.1}));
    ASSERT_TRUE(full.covariance);
    EXPECT_GT(full.covariance->at(0, 0), 0);
    EXPECT_EQ(full.covariance->at(0, 1), full.covariance->at(1, 0));
}

TEST(LevenbergMarquardt, NumericJacobianAndDefaultWeights)
{
    const LmProblem analytic = exponentialProblem({1, -0.1});
    LmProblem numeric = analytic;
    // A missing Jacobian makes the solver differentiate numerically, which reaches the same
    // optimum only to within a tolerance.
    numeric.jacobian = nullptr;
    LmProblem weighted = analytic;
    // Explicit unit weights must follow the same path as no weights at all, down to the last bit.
    weighted.weights = Vector(analytic.xs.size(), 1.0);

    const LmResult a = levenbergMarquardt(analytic);
    const LmResult n = levenbergMarquardt(numeric);
    const LmResult w = levenbergMarquardt(weighted);
    EXPECT_EQ(a.params, w.params);
    EXPECT_EQ(a.iterations, w.iterations);
    EXPECT_NEAR(n.params[0], a.params[0], 1e-7);
    EXPECT_NEAR(n.params[1], a.params[1], 1e-7);
    // Residuals and chi-square describe the final parameters.
    double chi = 0;
    for (std::size_t i = 0; i < a.residuals.size(); ++i) {
        EXPECT_DOUBLE_EQ(a.residuals[i], analytic.ys[i] - analytic.fn(analytic.xs[i], a.params));
        chi += a.residuals[i] * a.residuals[i];
    }
    EXPECT_DOUBLE_EQ(a.chiSquare, chi);
}

TEST(ComputeCovariance, StraightLineTextbookFormula)
{
    // Unweighted line: Var(slope) = s²/Sxx, Var(intercept) = s²·Σx²/(n·Sxx).
    const Vector xs{1, 2, 3, 4, 5};
    // Chi-square is an input here and need not come from data; five points less two parameters
    // give s² = 0.8/3 ≈ 0.267, so the slope variance is about 0.0267.
    const double chi = 0.8;
    const auto cov = computeCovariance(
        xs, std::nullopt,
        [](double x) {
            return Vector{x, 1};
        },
        chi, 2);
    ASSERT_TRUE(cov);
    const double s2 = chi / 3;
    const double sxx = 10; // Σ(x − 3)²
    EXPECT_NEAR(cov->at(0, 0), s2 / sxx, 1e-15);
    EXPECT_NEAR(cov->at(1, 1), s2 * 55 / (5 * sxx), 1e-15);
    EXPECT_NEAR(cov->at(0, 1), -s2 * 3 / sxx, 1e-15);

    // Two points for two parameters: dividing by zero degrees of freedom is avoided by returning
    // nothing.
    EXPECT_FALSE(computeCovariance(
        {1, 2}, std::nullopt,
        [](double x) {
            return Vector{x, 1};
        },
        1, 2));
    // A parameter with no influence leaves the normal matrix singular.
    EXPECT_FALSE(computeCovariance(
        {0, 0, 0}, std::nullopt,
        [](double x) {
            return Vector{x, 1};
        },
        1, 2));
}

TEST(ClampToBounds, AbsentEntriesAndInfinities)
{
    const double inf = std::numeric_limits<double>::infinity();
    const ParamBounds bounds{{0.0, std::nullopt, -inf}, {1.0, 2.0}};
    // -1 rises to 0 and 5 falls to 2. -7 meets an infinite lower bound and no upper entry, and 9
    // lies past the end of both lists, so these two pass unchanged.
    EXPECT_EQ(clampToBounds({-1, 5, -7, 9}, bounds), (Vector{0, 2, -7, 9}));
    EXPECT_EQ(clampToBounds({0.5, 1, 3}, bounds), (Vector{0.5, 1, 3}));
    EXPECT_EQ(clampToBounds({-1, 5}, std::nullopt), (Vector{-1, 5}));
}

TEST(NumericGradient, CentralDifferences)
{
    const ModelFunction f = [](double x, const Vector& p) { return p[0] * p[0] * x + std::sin(p[1]); };
    // Step 1e-6·max(1, |p|): 2e-3 for the first parameter, 1e-6 for the second.
    const Vector g = numericGradient(f, 1e-6, {2000, 0.3});
    // The function is quadratic in this parameter, so a central difference has no truncation error
    // and only rounding remains around 0.004.
    EXPECT_NEAR(g[0], 2 * 2000 * 1e-6, 1e-12);
    EXPECT_NEAR(g[1], std::cos(0.3), 1e-8);
}

TEST(LogParameterTransform, MapsValuesJacobianAndCovariance)
{
    const LogParameterTransform t = logParameterTransform({1});
    const Vector natural{3, 20};
    const Vector fitted = t.toFitting(natural);
    // Parameters not listed in the transform pass through untouched, so this one compares exactly.
    EXPECT_EQ(fitted[0], 3);
    EXPECT_DOUBLE_EQ(fitted[1], std::log(20.0));
    EXPECT_DOUBLE_EQ(t.toNatural(fitted)[1], 20);

    const ModelFunction f = [](double x, const Vector& p) { return p[0] * x / p[1]; };
    const JacobianFunction j = [](double x, const Vector& p) { return Vector{x / p[1], -p[0] * x / (p[1] * p[1])}; };
    EXPECT_DOUBLE_EQ(t.fittingFunction(f)(4, fitted), 3 * 4 / 20.0);
    const Vector row = t.fittingJacobian(j)(4, fitted);
    EXPECT_DOUBLE_EQ(row[0], 4 / 20.0);
    // The chain rule multiplies the natural derivative by the parameter: 20 · (−12/400) = −0.6.
    // The first column is not transformed and keeps its value.
    EXPECT_DOUBLE_EQ(row[1], -3 * 4 / 20.0); // θ·∂f/∂θ

    const auto cov = t.covarianceToNatural(Matrix{{1, 2}, {2, 3}}, fitted);
    ASSERT_TRUE(cov);
    EXPECT_DOUBLE_EQ(cov->at(0, 0), 1);
    // Each logarithmic parameter contributes its natural value once per index: the covariance 2
    // becomes 40, and the variance 3 becomes 3 · 20² = 1200.
    EXPECT_DOUBLE_EQ(cov->at(0, 1), 2 * 20.0);
    EXPECT_DOUBLE_EQ(cov->at(1, 1), 3 * 400.0);
    // A fit without a covariance stays without one after the mapping.
    EXPECT_FALSE(t.covarianceToNatural(std::nullopt, fitted));
}
