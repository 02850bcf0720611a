/*
 * Runs the fit drivers on small data sets and compares whole results with values worked out by
 * hand, with the lower-level regressions, or with a direct solver run. The closed-form cases use
 * points whose answer is known exactly, so many comparisons are bit for bit. The logistic cases
 * draw repeatable noisy standards from a known curve, fit them under each weighting scheme and
 * judge the distance to the truth by the standard errors from summarizeFit. Each driver takes
 * points plus a scheme name and, for replicateVariance, one SD per point. Results hold only the
 * points used, while excludedPoints refers back to positions in the input.
 */
#include "fit/CalibrationModel.h"
#include "fit/Statistics.h"

#include "support/TestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

using namespace kestrine;

namespace {

const char* const kSchemes[] = {"none", "1/y", "1/y2", "1/yhat2", "1/x", "1/x2", "replicateVariance"};

// Deterministic standard normal draws (Box-Muller on mt19937, which is portable).
class Noise {
public:
    // The same seed repeats the same sequence, so a failing case can be reproduced.
    explicit Noise(std::uint32_t seed)
        : m_engine(seed)
    {
    }
    double next()
    {
        // The half shifts the 32-bit draw off zero: 0 becomes about 1.2e-10 and the largest value
        // stays below 1, so the logarithm is finite and no draw exceeds about 6.8 in size. Drawing
        // u1 and u2 in separate statements fixes their order, which a single expression would
        // leave to the compiler.
        const double u1 = (m_engine() + 0.5) / 4294967296.0;
        const double u2 = (m_engine() + 0.5) / 4294967296.0;
        // Only the cosine half of the pair is used, so each call consumes two engine outputs and
        // keeps nothing for the next.
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.141592653589793 * u2);
    }

private:
    std::mt19937 m_engine;
};

// The two vectors run in parallel: entry i of replicateSd belongs to point i, so both replicates
// of a level carry the same SD.
struct Synthetic {
    std::vector<DataPoint> points;
    Vector replicateSd; // SD of each point's level
};

// 8 levels × 2 replicates (a zero calibrator first when asked), 3 % proportional noise.
Synthetic synthesize(const CalibrationModel& model, const Vector& truth, bool zeroCalibrator, std::uint32_t seed)
{
    Noise noise(seed);
    // Each level is three times the one before, which spans both sides of the midpoints 20 and 30
    // used below.
    Vector levels{0.5, 1.5, 4.5, 13.5, 40.5, 121.5, 364.5, 1093.5};
    if (zeroCalibrator) {
        // Zero replaces the lowest level instead of being added, so the set has 16 points either
        // way.
        levels.front() = 0;
    }
    Synthetic s;
    for (double x : levels) {
        const double mean = model.fn(x, truth);
        // The noise multiplies the mean, so it shrinks with the signal. With draws below 6.8 in
        // size the factor stays between about 0.79 and 1.21, and a positive mean cannot turn
        // negative.
        const double y1 = mean * (1 + 0.03 * noise.next());
        const double y2 = mean * (1 + 0.03 * noise.next());
        s.points.push_back({x, y1});
        s.points.push_back({x, y2});
        // For two values the sample SD reduces to their distance over √2: 1.0 and 1.2 deviate by
        // 0.1 each from 1.1, giving √0.02 ≈ 0.141 = 0.2/√2.
        const double sd = std::fabs(y1 - y2) / std::sqrt(2.0);
        s.replicateSd.push_back(sd);
        s.replicateSd.push_back(sd);
    }
    return s;
}

Vector xsOf(const std::vector<DataPoint>& points)
{
    Vector xs;
    for (const DataPoint& p : points) {
        xs.push_back(p.x);
    }
    return xs;
}

Vector ysOf(const std::vector<DataPoint>& points)
{
    Vector ys;
    for (const DataPoint& p : points) {
        ys.push_back(p.y);
    }
    return ys;
}

} // namespace

TEST(ClosedFormFits, ExactLineAndParabola)
{
    // The points lie on y = 2x + 1 and the sums are small integers, so exact equality is fair
    // here.
    const FitResult line = fitLinear({{0, 1}, {1, 3}, {2, 5}, {3, 7}});
    EXPECT_EQ(line.modelId, "linear");
    EXPECT_EQ(line.paramNames, (std::vector<std::string>{"m", "b"}));
    EXPECT_EQ(line.params, (Vector{2, 1}));
    EXPECT_TRUE(line.converged);
    EXPECT_EQ(line.reason, "Closed-form solution.");
    EXPECT_EQ(line.iterations, 0);
    EXPECT_EQ(line.weights, (Vector{1, 1, 1, 1}));
    EXPECT_EQ(line.residuals, (Vector{0, 0, 0, 0}));
    EXPECT_EQ(line.chiSquare, 0);
    EXPECT_EQ(line.weightingScheme, "none");
    ASSERT_TRUE(line.covariance);
    // Four points less two parameters leave two degrees of freedom, so a covariance exists, but a
    // chi-square of 0 scales it to 0.
    EXPECT_EQ(line.covariance->at(0, 0), 0);

    const FitResult parabola = fitQuadratic({{-1, 6}, {0, 2}, {1, 0}, {2, 0}, {3, 2}}); // x² − 3x + 2
    ASSERT_EQ(parabola.params.size(), 3U);
    EXPECT_NEAR(parabola.params[0], 1, 1e-13);
    EXPECT_NEAR(parabola.params[1], -3, 1e-13);
    EXPECT_NEAR(parabola.params[2], 2, 1e-13);

    // Exactly as many points as parameters: no covariance.
    EXPECT_FALSE(fitQuadratic({{0, 2}, {1, 0}, {2, 0}}).covariance);
}

TEST(ClosedFormFits, Errors)
{
    // Two points would determine a line, yet the driver asks for one more, which leaves a degree
    // of freedom for the error estimate.
    EXPECT_THROW_MSG(fitLinear({{1, 1}, {2, 2}}), "Linear regression needs at least 3 points (got 2).");
    EXPECT_THROW_MSG(fitQuadratic({{1, 1}, {2, 2}}), "Quadratic regression needs at least 3 points (got 2).");
    EXPECT_THROW_MSG(fitLinear({{0.3, 1}, {0.3, 2}, {0.3, 4}}), // rounding leaves Δ at 2.2e-16
                     "Cannot fit a line: x values have no spread (all identical).");
    // Four points pass the count check, but they have only two distinct x values, and many
    // parabolas share the same best fit.
    EXPECT_THROW_MSG(fitQuadratic({{0.1, 1}, {0.1, 2}, {0.3, 4}, {0.3, 5}}),
                     "Cannot fit a quadratic: the points do not determine one (e.g. too few distinct x values).");
    // Weighting leaves too few points: the count is checked again, and the sentence says why.
    EXPECT_THROW_MSG(
        fitLinear({{0, 1}, {-1, 2}, {2, 4}, {3, 5}}, {"1/x"}),
        "The 1/x weighting leaves 2 of 4 points with a usable weight; Linear regression needs at least 3.");
    // The count is sufficient, so the value check is what fires. This message numbers points from
    // 1, unlike the exclusion reasons below, which number them from 0.
    EXPECT_THROW_MSG(
        fitQuadratic({{1, 1}, {2, 2}, {3, std::nan("")}}),
        "Point 3 (x=3) has a signal that is not a finite number; a curve is fitted to finite values only.");
    EXPECT_THROW_MSG(fitLinear({{0, 1}, {1, 2}, {2, 4}}, {"replicateVariance"}),
                     "The 'replicateVariance' scheme requires replicateSd.");
}

TEST(ClosedFormFits, WeightingSchemes)
{
    const std::vector<DataPoint> points{{0, 0.1}, {1, 1.9}, {2, 4.2}, {4, 7.8}, {8, 16.5}};
    // 1/x leaves the zero calibrator out and weighs the rest by 1/x.
    const FitResult byX = fitLinear(points, {"1/x"});
    // At x = 0 the weight 1/x is infinite, so the point is dropped and reported by its position in
    // the input, while xs, ys, weights and residuals close up over the gap.
    ASSERT_EQ(byX.excludedPoints.size(), 1U);
    EXPECT_EQ(byX.excludedPoints[0].index, 0U);
    EXPECT_EQ(byX.xs, (Vector{1, 2, 4, 8}));
    // Weights are reported as computed, without rescaling to a sum or mean of 1.
    EXPECT_EQ(byX.weights, (Vector{1, 0.5, 0.25, 0.125}));
    const LinearCoefficients expected = linearRegression({points.begin() + 1, points.end()},
                                                         Vector{1, 0.5, 0.25, 0.125});
    // The driver must hand exactly the kept points and weights to linearRegression, hence equality
    // without a tolerance.
    EXPECT_EQ(byX.params, (Vector{expected.slope, expected.intercept}));
    double chi = 0;
    for (std::size_t i = 0; i < byX.xs.size(); ++i) {
        // Residuals are observed minus fitted and are stored unweighted; the weight enters only in
        // chi-square.
        const double r = byX.ys[i] - (expected.slope * byX.xs[i] + expected.intercept);
        EXPECT_DOUBLE_EQ(byX.residuals[i], r);
        chi += byX.weights[i] * r * r;
    }
    EXPECT_DOUBLE_EQ(byX.chiSquare, chi);

    // Replicate variance: weights 1/s², an unknown or zero SD leaves the point out.
    const FitResult bySd = fitQuadratic(points, {"replicateVariance", Vector{0.5, std::nan(""), 0.25, 0, 1}});
    // 1/0.5² = 4, 1/0.25² = 16 and 1/1² = 1. Points 1 (NaN) and 3 (SD 0) drop out, leaving exactly
    // the three points a quadratic needs.
    EXPECT_EQ(bySd.weights, (Vector{4, 16, 1}));
    ASSERT_EQ(bySd.excludedPoints.size(), 2U);
    EXPECT_EQ(bySd.excludedPoints[1].reason,
              "Weight for point 3 (x=4, y=7.8, scheme=replicateVariance) is not finite and was excluded from the fit.");
}

TEST(ClosedFormFits, ReweightsThreeTimesByFittedValues)
{
    const std::vector<DataPoint> points{{1, 0.02}, {2, 0.95}, {3, 2.1}, {4, 2.9}, {6, 5.2}};
    for (const CalibrationModel* model : {&linearModel(), &quadraticModel()}) {
        SCOPED_TRACE(model->id);
        const FitDriver driver = findModel(model->id)->fit;
        // The same passes by hand: unweighted, then twice weighted by 1/ŷ² of the previous pass.
        Vector params = model->initialGuess(points);
        WeightSet set;
        std::vector<DataPoint> kept;
        // Counting starts at 2 because the initial guess of these two models already is the
        // unweighted first pass.
        for (int pass = 2; pass <= 3; ++pass) {
            Vector yHat;
            for (const DataPoint& p : points) {
                yHat.push_back(model->fn(p.x, params));
            }
            // Weights are computed for the full input each time, so a point left out of pass 2
            // could return in pass 3 if its fitted value changes.
            set = computeWeights("1/yhat2", xsOf(points), ysOf(points), yHat);
            // Without clearing, the second round would fit the points of both passes together.
            kept.clear();
            Vector weights;
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (set.included[i]) {
                    kept.push_back(points[i]);
                    weights.push_back(set.weights[i]);
                }
            }
            if (model == &linearModel()) {
                const LinearCoefficients l = linearRegression(kept, weights);
                params = {l.slope, l.intercept};
            } else {
                const QuadraticCoefficients q = quadraticRegression(kept, weights);
                params = {q.a, q.b, q.c};
            }
        }
        const FitResult fit = driver(points, {"1/yhat2"});
        // Equality is exact, so the driver has to follow the same sequence of passes and the same
        // arithmetic.
        EXPECT_EQ(fit.params, params);
        EXPECT_EQ(fit.xs, xsOf(kept));
        EXPECT_EQ(fit.weightingScheme, "1/yhat2");
        EXPECT_EQ(fit.reason, "Closed-form solution.");
        // The reweighting passes are not counted as iterations.
        EXPECT_EQ(fit.iterations, 0);
        EXPECT_TRUE(fit.covariance);
    }

    // A fitted value of exactly 0 leaves that point out of passes 2 and 3.
    // (Dyadic weights 1, 1/4, 1/16 keep every pass exact, so ŷ stays exactly 0.)
    const FitResult zero = fitLinear({{1, 0}, {2, 1}, {3, 2}, {5, 4}}, {"1/yhat2"});
    // The points lie on y = x − 1. The first pass therefore fits 0 at x = 1, and 1/0² is not
    // finite; the fitted 1, 2 and 4 give the weights 1, 1/4 and 1/16.
    ASSERT_EQ(zero.excludedPoints.size(), 1U);
    EXPECT_EQ(zero.excludedPoints[0].reason,
              "Weight for point 0 (x=1, y=0, scheme=1/yhat2) is not finite and was excluded from the fit.");
    EXPECT_EQ(zero.xs, (Vector{2, 3, 5}));
    EXPECT_EQ(zero.weights, (Vector{1, 0.25, 1.0 / 16}));
    EXPECT_EQ(zero.params, (Vector{1, -1}));
}

TEST(LogisticFits, RecoverGeneratingParametersUnderEveryWeighting)
{
    // One generating curve. The order of truth is that of the fitted params, so the two are
    // compared index by index.
    struct Curve {
        const char* name;
        const CalibrationModel& model;
        Vector truth;
    };
    // Falling curves swap the first and fourth values and keep the second positive, because that
    // is the form the fits are expected to return.
    const Curve curves[] = {
        {"4PL rising", fourPLModel(), {0.05, 1.3, 20, 2.5}},
        {"4PL falling", fourPLModel(), {2.5, 1.3, 20, 0.05}},
        {"5PL rising", fivePLModel(), {0.05, 1.1, 30, 2.5, 0.6}},
        {"5PL falling", fivePLModel(), {2.5, 1.1, 30, 0.05, 0.6}},
    };
    // Incremented before each use, so the eight data sets take seeds 8 to 15. Inserting a curve
    // shifts the seeds, and thus the noise, of those after it.
    std::uint32_t seed = 7;
    for (const Curve& curve : curves) {
        for (bool zero : {false, true}) {
            // One data set serves all seven schemes, so differences between their fits come from
            // the weighting alone.
            const Synthetic data = synthesize(curve.model, curve.truth, zero, ++seed);
            for (const char* scheme : kSchemes) {
                SCOPED_TRACE(std::string(curve.name) + (zero ? " with zero calibrator, " : ", ") + scheme);
                const FitResult fit = findModel(curve.model.id)->fit(data.points, {scheme, data.replicateSd});
                // Signal-based weightings converge; concentration-based and replicate weights can leave a
                // poorly determined asymptote that the solver only crawls towards (printed, not pinned).
                const std::string id = scheme;
                if (id == "none" || id == "1/y" || id == "1/y2" || id == "1/yhat2") {
                    EXPECT_TRUE(fit.converged) << fit.reason;
                } else if (!fit.converged) {
                    std::printf("not converged: %s%s, %s: %s (%d iterations)\n", curve.name,
                                zero ? " with zero calibrator" : "", scheme, fit.reason.c_str(), fit.iterations);
                }
                EXPECT_EQ(fit.weightingScheme, scheme);
                const FitConfidence confidence = summarizeFit(fit);
                // A fatal check, since the loop below indexes both vectors by the same i.
                ASSERT_EQ(fit.params.size(), curve.truth.size());
                for (std::size_t i = 0; i < curve.truth.size(); ++i) {
                    if (isHeldOnABound(fit, i)) {
                        // Fixed where it is: no standard error (printed, not pinned).
                        std::printf("held: %s%s, %s: %s = %g\n", curve.name, zero ? " with zero calibrator" : "",
                                    scheme, fit.paramNames[i].c_str(), fit.params[i]);
                        EXPECT_FALSE(confidence.parameterSE[i]);
                        continue;
                    }
                    // Must stop the test when absent: the next line dereferences the optional.
                    ASSERT_TRUE(confidence.parameterSE[i]) << fit.paramNames[i];
                    const double se = *confidence.parameterSE[i];
                    if (!fit.atBounds.empty()) {
                        // The others' errors are conditional on the held shape, which is not the
                        // generating one: they say nothing of the distance to the truth.
                        continue;
                    }
                    // The allowance is five standard errors plus 0.1 % of the true value. For a
                    // truth of 20 and an error of 0.5 that is 2.5 + 0.02; the second term keeps
                    // the limit from vanishing when the error is tiny.
                    EXPECT_LE(std::fabs(fit.params[i] - curve.truth[i]), 5 * se + 1e-3 * std::fabs(curve.truth[i]))
                        << fit.paramNames[i] << " = " << fit.params[i] << " ± " << se;
                }
                // The slope factor is positive either way; a falling curve has d < a.
                EXPECT_GT(fit.params[1], 0);
                EXPECT_EQ(fit.params[3] < fit.params[0], curve.truth[3] < curve.truth[0]);
                // Only the schemes that divide by x lose the zero level. Both its replicates go,
                // leaving 14 of 16 points; the signals there are near 0.05 or 2.5, so weights
                // based on them stay finite.
                const bool dropsZero = zero && (std::string(scheme) == "1/x" || std::string(scheme) == "1/x2");
                EXPECT_EQ(fit.excludedPoints.size(), dropsZero ? 2U : 0U);
                EXPECT_EQ(fit.xs.size(), dropsZero ? 14U : 16U);
            }
        }
    }
}

TEST(LogisticFits, TheSameCurveAtAnyScale)
{
    // The same standards with concentrations and signals multiplied by
    // 1e±12 give the same curve, scaled: a solver test that passed on the
    // size of the numbers would stop at the start for the tiny signals (or
    // the 1/x² weights of huge concentrations) and call that converged.
    const Vector truth{0.05, 1.2, 50, 2.5};
    // Eight doubling levels from 1.5625 to 200, with the midpoint 50 at i = 5. The pairs lie 1 %
    // above and below the curve, which keeps chi-square above zero, and the scales are applied
    // last so that each variant is the same data in other units.
    const auto standardsAt = [&](double xScale, double yScale) {
        std::vector<DataPoint> points;
        for (int i = 0; i < 8; ++i) {
            const double x = 1.5625 * std::pow(2.0, i);
            const double y = fourPLModel().fn(x, truth);
            points.push_back({x * xScale, y * 1.01 * yScale});
            points.push_back({x * xScale, y * 0.99 * yScale});
        }
        return points;
    };
    for (const FitDriver driver : {fitFourPL, fitFivePL}) {
        for (const char* scheme : {"none", "1/y2", "1/yhat2", "1/x2"}) {
            const FitResult unit = driver(standardsAt(1, 1), {scheme});
            // Everything below is measured against this fit, so the test stops if it did not
            // converge.
            ASSERT_TRUE(unit.converged) << unit.reason;
            for (const double xScale : {1e-12, 1.0, 1e12}) {
                for (const double yScale : {1e-12, 1.0, 1e12}) {
                    SCOPED_TRACE(unit.modelId + ", " + scheme + ", x × " + std::to_string(xScale) + ", y × "
                                 + std::to_string(yScale));
                    const FitResult fit = driver(standardsAt(xScale, yScale), {scheme});
                    EXPECT_TRUE(fit.converged) << fit.reason;
                    for (std::size_t p = 0; p < unit.params.size(); ++p) {
                        // Parameters 0 and 3 carry signal units and 2 carries concentration units;
                        // the others have none. With x × 1e12 a fitted 5e13 at index 2 divides
                        // back to 50.
                        const double factor = p == 0 || p == 3 ? yScale : p == 2 ? xScale : 1;
                        EXPECT_NEAR(fit.params[p] / factor, unit.params[p], 1e-4 * std::fabs(unit.params[p]))
                            << fit.paramNames[p];
                    }
                    // R² is a ratio of sums in the same units, so rescaling must not move it.
                    EXPECT_NEAR(summarizeFit(fit).rSquared, summarizeFit(unit).rSquared, 1e-7);
                }
            }
        }
    }
}

TEST(LogisticFits, FlatSignal)
{
    const std::vector<DataPoint> six{{1, 0.4}, {2, 0.4}, {3, 0.4}, {5, 0.4}, {8, 0.4}, {13, 0.4}};
    const FitResult five = fitFivePL(six, {"1/x"});
    // Both asymptotes take the common signal and the exponents stay at 1. The third value is the x
    // at index n/2: 5 for these six points and 3 for the five used below.
    EXPECT_EQ(five.params, (Vector{0.4, 1, 5, 0.4, 1}));
    EXPECT_FALSE(five.converged);
    EXPECT_EQ(five.reason, "All signal values are identical: there is no dose-response to fit, and the curve "
                           "parameters are unidentifiable.");
    EXPECT_EQ(five.iterations, 0);
    EXPECT_EQ(five.residuals, Vector(6, 0.0));
    // Unit weights show that 1/x was not applied, although the result still records the scheme's
    // name.
    EXPECT_EQ(five.weights, Vector(6, 1.0));
    EXPECT_EQ(five.xs.size(), 6U);
    EXPECT_TRUE(five.excludedPoints.empty());
    EXPECT_FALSE(five.covariance);
    EXPECT_EQ(five.chiSquare, 0);
    EXPECT_EQ(five.weightingScheme, "1/x");

    // The scheme is not evaluated, so even a missing replicate SD is no error.
    const FitResult four = fitFourPL({six.begin(), six.begin() + 5}, {"replicateVariance"});
    EXPECT_EQ(four.params, (Vector{0.4, 1, 3, 0.4}));
    EXPECT_EQ(four.reason, "All signal values are identical: there is no dose-response to fit, and the Hill slope "
                           "and EC50 are unidentifiable.");
    const FitConfidence confidence = summarizeFit(four);
    // The residual and total sums of squares are both 0 here, so their ratio has no value; the
    // summary is expected to give 1.
    EXPECT_EQ(confidence.rSquared, 1);
}

TEST(LogisticFits, Errors)
{
    const std::vector<DataPoint> four{{1, 0.1}, {2, 0.3}, {4, 0.9}, {8, 1.6}};
    // As with the line, a point count equal to the parameter count is refused.
    EXPECT_THROW_MSG(fitFourPL(four), "4PL needs at least 5 points for 4 parameters (got 4).");
    const std::vector<DataPoint> five{{1, 0.1}, {2, 0.3}, {4, 0.9}, {8, 1.6}, {16, 1.9}};
    EXPECT_THROW_MSG(fitFivePL(five), "5PL needs at least 6 points for 5 parameters (got 5).");
    // Five points are enough for 4PL and the signals differ, so the scheme is evaluated and the
    // missing SDs matter, unlike in the flat case.
    EXPECT_THROW_MSG(fitFourPL(five, {"replicateVariance"}), "The 'replicateVariance' scheme requires replicateSd.");

    // Every point excluded, or too few left for the solver: one sentence says which weighting did it.
    const std::vector<DataPoint> zero{{0, 0.1}, {0, 0.3}, {0, 0.9}, {0, 1.6}, {0, 1.9}};
    EXPECT_THROW_MSG(fitFourPL(zero, {"1/x"}),
                     "The 1/x weighting leaves 0 of 5 points with a usable weight; 4PL needs at least 5.");
    const std::vector<DataPoint> mostlyZero{{0, 0.1}, {0, 0.3}, {0, 0.9}, {4, 1.6}, {8, 1.9}};
    // The message prints the scheme in display form, with a superscript two, not the identifier
    // passed in.
    EXPECT_THROW_MSG(fitFourPL(mostlyZero, {"1/x2"}),
                     "The 1/x\u00B2 weighting leaves 2 of 5 points with a usable weight; 4PL needs at least 5.");
    // (x/c)^b has no value below zero.
    const std::vector<DataPoint> negative{{0, 0.1}, {-1, 0.3}, {-2, 0.9}, {-4, 1.6}, {-8, 1.9}};
    // The sign check has to come before the weighting: 1/x would also leave too few points here,
    // but the message names the real obstacle. It reports the first negative x, counting from 1.
    EXPECT_THROW_MSG(fitFourPL(negative, {"1/x"}), "4PL takes no negative concentration (point 2 has x=-1).");
}

TEST(LogisticFits, ReplicateVarianceIsOneWeightedRun)
{
    const Synthetic data = synthesize(fourPLModel(), {0.05, 1.3, 20, 2.5}, false, 99);
    const FitResult fit = fitFourPL(data.points, {"replicateVariance", data.replicateSd});
    ASSERT_EQ(fit.weights.size(), 16U);
    for (std::size_t i = 0; i < 16; ++i) {
        // With no point excluded, index i means the same point in the weights and in the input.
        EXPECT_DOUBLE_EQ(fit.weights[i], 1 / (data.replicateSd[i] * data.replicateSd[i]));
    }
    // The same as one solver run from the starting values of all points.
    const LogParameterTransform t = logParameterTransform({2});
    // The solver works on the logarithm of parameter 2, so function, Jacobian and starting values
    // must all go through the same transform; mixing the two forms would fit a different model.
    LmProblem problem;
    problem.xs = xsOf(data.points);
    problem.ys = ysOf(data.points);
    problem.weights = fit.weights;
    problem.fn = t.fittingFunction(fourPLModel().fn);
    problem.jacobian = t.fittingJacobian(fourPLModel().jacobian);
    problem.initialParams = t.toFitting(logisticInitialGuess(data.points, "fourPL"));
    problem.options.bounds = fourPLModel().bounds;
    const LmResult direct = levenbergMarquardt(problem);
    // The direct result is still in logarithmic form and has to be mapped back before comparing.
    // Exact equality, together with the iteration count and reason, shows that no further pass was
    // made.
    EXPECT_EQ(fit.params, t.toNatural(direct.params));
    EXPECT_EQ(fit.iterations, direct.iterations);
    EXPECT_EQ(fit.reason, direct.reason);
}
