/*
 * Holds each curve model's parts to one another and to hand-worked answers. Jacobians are set
 * against finite differences of the curve function; the fused evaluation, at x and at ln x,
 * against those separately tested calls; inverses against known concentrations and against a round
 * trip through the curve. A failure in the curve function or the Jacobian can therefore show up in
 * several tests at once. The rest pins the logistic starting values and the registry that ties a
 * model id to its model, fit driver and wording, including the exact texts returned for signals
 * that have no concentration.
 */
#include "fit/CalibrationModel.h"

#include "support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace kestrine;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Uses nothing but model.fn, so it is an independent check on the analytic Jacobian. The step is
// relative, with a floor: a parameter of 15 moves by 1.5e-5 either way, and one at or near zero
// still moves by 1e-9, so the quotient never divides by zero.
Vector centralDifferences(const CalibrationModel& model, double x, const Vector& p)
{
    Vector g(p.size());
    for (std::size_t a = 0; a < p.size(); ++a) {
        const double h = 1e-6 * std::max(1e-3, std::fabs(p[a]));
        Vector plus = p;
        Vector minus = p;
        plus[a] += h;
        minus[a] -= h;
        g[a] = (model.fn(x, plus) - model.fn(x, minus)) / (2 * h);
    }
    return g;
}

} // namespace

TEST(CalibrationModel, AnalyticJacobiansMatchFiniteDifferences)
{
    struct Case {
        const CalibrationModel& model;
        Vector params;
    };
    // The logistic rows come in pairs, one rising (a below d) and one falling, and the 5PL pair
    // also puts g on either side of 1, so a sign or exponent slip that cancels in one row shows in
    // the other.
    const Case cases[] = {
        {linearModel(), {2, 1}},
        {quadraticModel(), {0.3, -1, 2}},
        {fourPLModel(), {0.05, 1.2, 15, 2.4}},
        {fourPLModel(), {2.4, 0.8, 3, 0.05}},
        {fivePLModel(), {0.05, 1.2, 15, 2.4, 0.7}},
        {fivePLModel(), {2, 2.5, 8, 0.1, 1.8}},
    };
    for (const Case& c : cases) {
        // With c = 15 the point x = 15 makes ln(x/c) zero, where the slope's derivative vanishes;
        // the other points lie on both sides of it.
        for (double x : {0.5, 3.0, 15.0, 100.0}) {
            SCOPED_TRACE(c.model.id + " at x=" + std::to_string(x));
            const Vector analytic = c.model.jacobian(x, c.params);
            const Vector numeric = centralDifferences(c.model, x, c.params);
            ASSERT_EQ(analytic.size(), c.params.size());
            for (std::size_t a = 0; a < analytic.size(); ++a) {
                // The tolerance is absolute up to a derivative of 1 and relative above it: the
                // quadratic's derivative by its first parameter at x = 100 is 10000, which allows
                // 0.01.
                EXPECT_NEAR(analytic[a], numeric[a], 1e-6 * std::max(1.0, std::fabs(analytic[a]))) << "param " << a;
            }
        }
    }
}

// The fused evaluation gives the very bits of fn and jacobian, in the domain
// and at its edges (x = 0, x < 0).
TEST(CalibrationModel, FusedValueAndGradientMatchTheSeparateCalls)
{
    const std::pair<const CalibrationModel*, Vector> cases[] = {
        {&linearModel(), {2, 1}},
        {&quadraticModel(), {0.3, -1, 2}},
        {&fourPLModel(), {0.05, 1.2, 15, 2.4}},
        {&fivePLModel(), {2, 2.5, 8, 0.1, 1.8}},
    };
    for (const auto& [model, params] : cases) {
        // The function may be absent from a model, as valueAndGradientAtLn is for the line and the
        // quadratic, so it is checked before the call below.
        ASSERT_NE(model->valueAndGradient, nullptr) << model->id;
        for (double x : {-1.0, 0.0, 0.5, 15.0, 1e6}) {
            SCOPED_TRACE(model->id + " at x=" + std::to_string(x));
            // The callee writes through a bare pointer and cannot check the length; the caller
            // must supply one slot per parameter.
            Vector gradient(params.size());
            const double value = model->valueAndGradient(x, params, gradient.data());
            const Vector expected = model->jacobian(x, params);
            const double expectedValue = model->fn(x, params);
            // NaN compares unequal to itself, so two NaN results, as the logistic models give at x
            // = -1, need their own branch. Everything else must match exactly, with no tolerance.
            EXPECT_TRUE(value == expectedValue || (std::isnan(value) && std::isnan(expectedValue)));
            for (std::size_t a = 0; a < gradient.size(); ++a) {
                EXPECT_TRUE(gradient[a] == expected[a] || (std::isnan(gradient[a]) && std::isnan(expected[a])));
            }
        }
    }
}

// In ln x the logistic models agree with their evaluation at x to rounding,
// across the curve and far out on both asymptotes. (Where (x/c)^b is tiny the
// 5PL's ∂f/∂g takes ln(1 + s) more precisely in ln x: hence the absolute floor.)
TEST(CalibrationModel, LogisticEvaluationInLnXAgreesWithTheEvaluationAtX)
{
    // The line and the quadratic offer no evaluation in ln x, so code that wants it must test the
    // pointer first and fall back to the evaluation at x.
    EXPECT_EQ(linearModel().valueAndGradientAtLn, nullptr);
    EXPECT_EQ(quadraticModel().valueAndGradientAtLn, nullptr);
    const std::pair<const CalibrationModel*, Vector> cases[] = {
        {&fourPLModel(), {0.05, 1.2, 15, 2.4}},
        {&fourPLModel(), {2.4, 0.8, 3, 0.05}},
        {&fivePLModel(), {2, 2.5, 8, 0.1, 1.8}},
        {&fivePLModel(), {0.05, 1.2, 15, 2.4, 0.7}},
    };
    for (const auto& [model, params] : cases) {
        // Only positive x can be used here, since the second evaluation is given std::log(x).
        for (double x : {1e-6, 0.5, 3.0, 15.0, 100.0, 1e6}) {
            SCOPED_TRACE(model->id + " at x=" + std::to_string(x));
            Vector atX(params.size());
            Vector atLn(params.size());
            const double value = model->valueAndGradient(x, params, atX.data());
            EXPECT_NEAR(model->valueAndGradientAtLn(std::log(x), params, atLn.data()), value, 1e-13 * std::fabs(value));
            for (std::size_t a = 0; a < atX.size(); ++a) {
                EXPECT_NEAR(atLn[a], atX[a], 1e-12 * std::fabs(atX[a]) + 1e-15) << "param " << a;
            }
        }
    }
}

TEST(CalibrationModel, LogisticDomain)
{
    const Vector four{0.1, 1.5, 10, 2.1};
    const Vector five{0.1, 1.5, 10, 2.1, 0.8};
    // Exact on purpose: in doubles 2.1 + (0.1 − 2.1) comes out slightly above 0.1, so at x = 0 the
    // model has to return a itself and not the sum from the formula. The curve then depends on a
    // alone, which is why the gradients below are 1 followed by zeros.
    EXPECT_EQ(fourPLModel().fn(0, four), 0.1);
    EXPECT_EQ(fivePLModel().fn(0, five), 0.1);
    EXPECT_EQ(fourPLModel().jacobian(0, four), (Vector{1, 0, 0, 0}));
    EXPECT_EQ(fivePLModel().jacobian(0, five), (Vector{1, 0, 0, 0, 0}));
    // At x = c the term (x/c)^b is 1, so the 4PL gives 1.1. The 5PL divides by 2^0.8 instead of 2
    // and gives about 0.951: with g other than 1, c is no longer the half-way point.
    EXPECT_DOUBLE_EQ(fourPLModel().fn(10, four), (0.1 + 2.1) / 2); // inflection halfway
    EXPECT_DOUBLE_EQ(fivePLModel().fn(10, five), 2.1 + (0.1 - 2.1) * std::pow(2, -0.8));

    struct Case {
        const char* name;
        double x;
        Vector params;
    };
    // Each row leaves (x/c)^b without a usable value. A slope of exactly 0 at x = 0 is refused
    // too, although std::pow(0, 0) would return 1.
    const Case undefined[] = {
        {"negative x", -1, four},
        {"zero c", 5, {0.1, 1.5, 0, 2.1}},
        {"negative c", 5, {0.1, 1.5, -3, 2.1}},
        {"x = 0 with a non-positive slope", 0, {0.1, 0, 10, 2.1}},
        {"5PL negative x", -1, five},
        {"5PL x = 0 with negative slope", 0, {0.1, -1, 10, 2.1, 1}},
    };
    for (const Case& c : undefined) {
        SCOPED_TRACE(c.name);
        // The number of parameters selects the model, so a 5PL row must list g even where its
        // value does not matter.
        const CalibrationModel& model = c.params.size() == 5 ? fivePLModel() : fourPLModel();
        EXPECT_TRUE(std::isnan(model.fn(c.x, c.params)));
        for (double d : model.jacobian(c.x, c.params)) {
            EXPECT_TRUE(std::isnan(d));
        }
    }
    // Too few parameters is a caller's error and throws, unlike a point outside the domain, which
    // yields NaN. The element named is d, at index 3.
    EXPECT_THROW_MSG(fourPLModel().fn(1, {1, 2, 3}), "Index 3 out of bounds (length 3).");
}

TEST(CalibrationModel, Inverses)
{
    struct Case {
        const char* name;
        const CalibrationModel& model;
        Vector params;
        double y;
        std::optional<CalibratedRange> range;
        std::optional<double> x; // expected concentration, or
        const char* reason;      // the outOfRange reason
    };
    // The smaller asymptote is named first whichever way the curve runs: the falling row below has
    // a = 2.1 and d = 0.1 and expects this same text.
    const char* kAsymptotes = "Signal is outside the fitted asymptotes (0.1 to 2.1); no concentration is defined here.";
    const char* kInvalid = "Signal does not correspond to a valid concentration on this curve.";
    const Vector quad{1, -3, 2}; // x² − 3x + 2: roots of x² − 3x + (2 − y)
    // For y = -1 the quadratic's discriminant is 9 − 12 = -3; for y = -0.25 it is 0, leaving the
    // single root 1.5, which is returned even outside the range. For y = 0 the roots are 2 and 1,
    // and the range {1, 2} contains both because its ends count as inside. The logistic asymptotes
    // themselves are excluded, and a NaN signal must land there too. In the last row the signal
    // lies between the asymptotes, but 2^(1/1e300) rounds to 1, so the formula yields x = 0, which
    // is not accepted.
    const Case cases[] = {
        {"line", linearModel(), {2, 1}, 5, std::nullopt, 2.0, nullptr},
        {"flat line",
         linearModel(),
         {0, 1},
         5,
         std::nullopt,
         std::nullopt,
         "The calibration line is flat (zero slope): no concentration corresponds to this signal."},
        {"quadratic with a = 0 is a line", quadraticModel(), {0, 2, 1}, 5, std::nullopt, 2.0, nullptr},
        {"flat quadratic",
         quadraticModel(),
         {0, 0, 1},
         5,
         std::nullopt,
         std::nullopt,
         "The calibration curve is flat: no concentration corresponds to this signal."},
        {"no real root", quadraticModel(), quad, -1, CalibratedRange{0, 3}, std::nullopt,
         "This signal does not fall on the calibration curve (no real solution)."},
        {"double root ignores the range", quadraticModel(), quad, -0.25, CalibratedRange{5, 6}, 1.5, nullptr},
        {"two roots without a range", quadraticModel(), quad, 0, std::nullopt, std::nullopt,
         "Two possible concentrations solve this equation (2, 1); the calibrated standard range is needed to pick "
         "the right one."},
        {"both roots inside", quadraticModel(), quad, 0, CalibratedRange{1, 2}, std::nullopt,
         "Both roots (2, 1) fall inside the calibrated range: the curve is non-monotonic here and the concentration "
         "is ambiguous."},
        {"first root inside", quadraticModel(), quad, 0, CalibratedRange{1.5, 3}, 2.0, nullptr},
        {"second root inside", quadraticModel(), quad, 0, CalibratedRange{0, 1.5}, 1.0, nullptr},
        {"neither root inside", quadraticModel(), quad, 0, CalibratedRange{5, 6}, std::nullopt,
         "Neither algebraic solution falls inside the calibrated standard range."},
        {"4PL at the low asymptote", fourPLModel(), {0.1, 1.5, 10, 2.1}, 0.1, std::nullopt, std::nullopt, kAsymptotes},
        {"4PL at the high asymptote", fourPLModel(), {0.1, 1.5, 10, 2.1}, 2.1, std::nullopt, std::nullopt, kAsymptotes},
        {"4PL falling, beyond", fourPLModel(), {2.1, 1.5, 10, 0.1}, 3, std::nullopt, std::nullopt, kAsymptotes},
        {"4PL NaN signal", fourPLModel(), {0.1, 1.5, 10, 2.1}, kNaN, std::nullopt, std::nullopt, kAsymptotes},
        {"4PL midpoint", fourPLModel(), {0.1, 1.5, 10, 2.1}, 1.1, std::nullopt, 10.0, nullptr},
        {"5PL below", fivePLModel(), {0.1, 1.5, 10, 2.1, 0.8}, 0, std::nullopt, std::nullopt, kAsymptotes},
        {"5PL asymmetry so large no root is left",
         fivePLModel(),
         {2, 1, 1, 0, 1e300},
         1,
         std::nullopt,
         std::nullopt,
         kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InverseResult r = c.model.inverse(c.y, c.params, c.range);
        if (c.x) {
            ASSERT_EQ(r.status, InverseStatus::ok) << r.reason;
            EXPECT_NEAR(r.x, *c.x, 1e-12);
        } else {
            EXPECT_EQ(r.status, InverseStatus::outOfRange);
            // The expected reason is null in the rows that give an x, so it may be read only in
            // this branch.
            EXPECT_EQ(r.reason, c.reason);
        }
    }
}

TEST(CalibrationModel, LogisticInversesRoundTrip)
{
    const Vector params[] = {{0.05, 1.2, 15, 2.4, 0.7}, {2.4, 0.8, 3, 0.05, 1.6}};
    for (const Vector& p : params) {
        // The 5PL lists a, b, c and d in the 4PL's order with g last, so dropping the last element
        // leaves a valid 4PL set.
        const Vector four(p.begin(), p.begin() + 4);
        for (double x : {0.2, 3.0, 15.0, 250.0}) {
            SCOPED_TRACE(x);
            const InverseResult r4 = fourPLModel().inverse(fourPLModel().fn(x, four), four, std::nullopt);
            const InverseResult r5 = fivePLModel().inverse(fivePLModel().fn(x, p), p, std::nullopt);
            ASSERT_EQ(r4.status, InverseStatus::ok);
            ASSERT_EQ(r5.status, InverseStatus::ok);
            // The ratio holds 0.2 and 250 to the same relative accuracy. It is looser than
            // rounding because y − d loses digits to cancellation as the signal nears d.
            EXPECT_NEAR(r4.x / x, 1, 1e-9);
            EXPECT_NEAR(r5.x / x, 1, 1e-9);
        }
    }
}

TEST(LogisticInitialGuess, StartingValues)
{
    struct Case {
        const char* name;
        std::vector<DataPoint> points;
        Vector expected;
    };
    // Expected values are a, b, c, d: the signals at the lowest and highest x give a and d, b is
    // 1, and c is where the signal is half-way. Row one, once sorted, crosses 10 midway between ln
    // 1 and ln 100, hence c = 10. Row two cannot take ln 0 and interpolates linearly to 2. Row
    // three would divide by 5 − 5. Row four lands on -1, no valid c. In the last row a = 7 makes
    // the target 9, which is (9 − 3)/(11 − 3) = 0.75 of the way from x = 1 to 10.
    const Case cases[] = {
        {"half-way signal interpolated in ln x", {{1000, 20}, {100, 20}, {1, 0}}, {0, 1, 10, 20}},
        {"linear interpolation next to a zero calibrator", {{0, 0}, {4, 20}, {8, 20}}, {0, 1, 2, 20}},
        {"equal bracketing signals take the left x", {{3, 5}, {4, 5}, {6, 9}, {8, 5}}, {5, 1, 3, 5}},
        {"a non-positive result falls back to 1", {{-2, 0}, {0, 10}, {1, 10}}, {0, 1, 1, 10}},
        {"ties in x keep input order", {{1, 7}, {1, 3}, {10, 11}}, {7, 1, std::pow(10, 0.75), 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector guess = logisticInitialGuess(c.points, "fourPL");
        ASSERT_EQ(guess.size(), 4U);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(guess[i], c.expected[i], 1e-12) << i;
        }
    }
    EXPECT_EQ(logisticInitialGuess({{1, 0}, {2, 10}}, "fivePL").size(), 5U);
    // At g = 1 the 5PL is the 4PL, so the two share their first four starting values.
    EXPECT_EQ(logisticInitialGuess({{1, 0}, {2, 10}}, "fivePL")[4], 1);
    EXPECT_EQ(fourPLModel().initialGuess({{0, 0}, {4, 20}, {8, 20}}), (Vector{0, 1, 2, 20}));
    EXPECT_THROW_MSG(logisticInitialGuess({}, "fourPL"), "Index 0 out of bounds (length 0).");
}

TEST(ModelRegistry, EntriesAndFormulas)
{
    const auto& registry = modelRegistry();
    // Stops the test on a wrong size, because the loop below indexes the registry and the parallel
    // arrays up to 5. Adding a model means extending every array at the same position.
    ASSERT_EQ(registry.size(), 5U);
    const char* ids[] = {"linear", "quadratic", "fourPL", "fivePL", "logLinear"};
    const char* labels[] = {"Linear", "Quadratic", "4-parameter logistic", "5-parameter logistic",
                            "Linear (log concentration)"};
    const char* classes[] = {"linearColorimetric", "linearColorimetric", "ligandBinding", "ligandBinding",
                             "linearColorimetric"};
    const FitDriver drivers[] = {fitLinear, fitQuadratic, fitFourPL, fitFivePL, fitLogLinear};
    const std::size_t paramCounts[] = {2, 3, 4, 5, 2};
    const char* prose[] = {"linear", "quadratic", "four-parameter logistic", "five-parameter logistic",
                           "log-linear (linear in log\u2081\u2080 concentration)"};
    const bool logConcentration[] = {false, false, true, true, true};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(registry[i].id, ids[i]);
        EXPECT_EQ(registry[i].model->id, ids[i]);
        EXPECT_EQ(registry[i].label, labels[i]);
        EXPECT_EQ(registry[i].assayClass, classes[i]);
        EXPECT_EQ(registry[i].fit, drivers[i]);
        EXPECT_EQ(registry[i].model->paramNames.size(), paramCounts[i]);
        EXPECT_EQ(registry[i].prose, prose[i]);
        EXPECT_EQ(registry[i].logConcentration, logConcentration[i]);
        // Compares addresses: findModel must return the registry's own entry, not a copy. An
        // unknown id gives a null pointer, which callers have to check.
        EXPECT_EQ(findModel(ids[i]), &registry[i]);
    }
    EXPECT_EQ(findModel("sixPL"), nullptr);
    EXPECT_EQ(fivePLModel().paramNames, (std::vector<std::string>{"a", "b", "c", "d", "g"}));
    EXPECT_FALSE(linearModel().bounds);
    ASSERT_TRUE(fivePLModel().bounds);
    EXPECT_EQ(fivePLModel().bounds->lower[1], 0.1);
    EXPECT_EQ(fivePLModel().bounds->upper[4], 10);
    // The 5PL's c has no lower bound; a c of zero or less is answered by the model with NaN.
    EXPECT_FALSE(fivePLModel().bounds->lower[2]);

    EXPECT_EQ(inverseFormula("linear"), "x = (y − b)/m");
    EXPECT_EQ(inverseFormula("quadratic"), "x = the root of a·x² + b·x + (c − y) = 0 inside the calibrated range");
    EXPECT_EQ(inverseFormula("fourPL"), "x = c · ((a − d)/(y − d) − 1)^(1/b)");
    EXPECT_EQ(inverseFormula("fivePL"), "x = c · (((a − d)/(y − d))^(1/g) − 1)^(1/b)");
    EXPECT_EQ(inverseFormula("logLinear"), "x = 10^((y − b)/m)");
    // Unlike findModel, this lookup throws on an unknown id.
    EXPECT_THROW_MSG(inverseFormula("spline"), "inverseFormula: unknown model 'spline'.");
}
