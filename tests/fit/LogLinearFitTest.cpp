// The straight line in log10 concentration: a qPCR standard curve, Ct
// against log10 of the quantity. References from R: lm(ct ~ log10(q)) on the
// 22 standard wells of the QuantStudio GAPDH export.

#include "fit/CalibrationModel.h"
#include "fit/Statistics.h"

#include "support/TestSupport.h"

#include <cmath>

using namespace kestrine;

namespace {

// Quantity and CT of the standard wells A10 … H12 as the export writes them.
const std::vector<DataPoint> kGapdhStandards = {
    {50, 18.930},    {50, 19.002},    {50, 19.158},    {12.5, 21.070},  {12.5, 21.353},  {12.5, 21.522},
    {3.125, 23.278}, {3.125, 23.607}, {3.125, 23.681}, {0.781, 25.444}, {0.781, 25.543}, {0.781, 25.841},
    {0.195, 27.879}, {0.195, 28.254}, {0.195, 28.299}, {0.049, 30.588}, {0.049, 31.135}, {0.012, 32.947},
    {0.012, 33.354}, {0.003, 35.447}, {0.003, 35.574}, {0.003, 35.421}};

} // namespace

TEST(LogLinearFit, MatchesRsLineOnLog10OfTheQuantity)
{
    const FitResult fit = fitLogLinear(kGapdhStandards);
    EXPECT_EQ(fit.modelId, "logLinear");
    EXPECT_EQ(fit.paramNames, (std::vector<std::string>{"m", "b"}));
    EXPECT_TRUE(fit.converged);
    EXPECT_EQ(fit.reason, kClosedFormReason);
    ASSERT_EQ(fit.params.size(), 2U);
    // summary(lm(ct ~ log10(q)))$coefficients
    EXPECT_NEAR(fit.params[0], -3.91850271717665, 1e-12);
    EXPECT_NEAR(fit.params[1], 25.51941496050619, 1e-12);
    const FitConfidence summary = summarizeFit(fit);
    ASSERT_EQ(summary.parameterSE.size(), 2U);
    EXPECT_NEAR(*summary.parameterSE[0], 0.0392955827158212, 1e-13);
    EXPECT_NEAR(*summary.parameterSE[1], 0.0558592548193261, 1e-13);
    EXPECT_NEAR(summary.rSquared, 0.997992735804454, 1e-12);
    EXPECT_NEAR(summary.residualStandardError, 0.256084564395461, 1e-12);
    // vcov(): slope, intercept and their covariance.
    ASSERT_TRUE(fit.covariance);
    EXPECT_NEAR(fit.covariance->at(0, 0), 0.001544142820975948, 1e-15);
    EXPECT_NEAR(fit.covariance->at(1, 1), 0.003120256348970407, 1e-15);
    EXPECT_NEAR(fit.covariance->at(0, 1), 0.000463919077734499, 1e-15);

    // The inverse: AiW001-2-IPSC's mean CT, (21.697 + 21.465 + 21.414)/3;
    // R: 10^((ct − b)/m) = 10.45412530470226.
    const InverseResult back = logLinearModel().inverse((21.697 + 21.465 + 21.414) / 3, fit.params, std::nullopt);
    ASSERT_EQ(back.status, InverseStatus::ok);
    EXPECT_NEAR(back.x, 10.45412530470226, 1e-11);
    // The curve through its own inverse.
    EXPECT_NEAR(logLinearModel().fn(back.x, fit.params), (21.697 + 21.465 + 21.414) / 3, 1e-12);
}

TEST(LogLinearFit, EveryWeightingTheLineTakes)
{
    // R: lm(ct ~ log10(q), weights = …); 1/ŷ² as the drivers iterate it, an
    // unweighted pass, then two passes weighted by the previous fitted values.
    struct Case {
        const char* scheme;
        double slope;
        double intercept;
    };
    for (const Case& c :
         {Case{"1/y2", -3.8845264392557, 25.5201533531491}, Case{"1/x", -3.92888966885382, 25.57428764158853},
          Case{"1/yhat2", -3.88516321839525, 25.52464964682892}}) {
        SCOPED_TRACE(c.scheme);
        const FitResult fit = fitLogLinear(kGapdhStandards, {c.scheme, std::nullopt});
        EXPECT_NEAR(fit.params[0], c.slope, 1e-11);
        EXPECT_NEAR(fit.params[1], c.intercept, 1e-11);
        EXPECT_EQ(fit.weightingScheme, c.scheme);
    }
    // The others fit too, with a covariance to give the standard errors.
    Vector sds(kGapdhStandards.size(), 0.2);
    for (const char* scheme : {"none", "1/y", "1/x2", "replicateVariance"}) {
        SCOPED_TRACE(scheme);
        const FitResult fit = fitLogLinear(kGapdhStandards, {scheme, sds});
        EXPECT_TRUE(fit.converged);
        EXPECT_TRUE(fit.covariance);
        EXPECT_LT(fit.params[0], -3.8);
        EXPECT_GT(fit.params[0], -4.0);
    }
}

TEST(LogLinearFit, AConcentrationWithoutALogarithmIsLeftOutByName)
{
    // A zero and a negative standard: each left out with its reason, at its
    // index among the points given; the weighting's own exclusions keep
    // theirs; the line is that of the others.
    std::vector<DataPoint> points = {{0, 38.0}, {1, 30}, {-2, 31}, {10, 26.7}, {100, 23.4}, {1000, 20.1}};
    const Vector sds = {0.1, 0.2, 0.1, 0, 0.2, 0.2}; // point 3 has no usable weight
    const FitResult fit = fitLogLinear(points, {"replicateVariance", sds});
    ASSERT_EQ(fit.excludedPoints.size(), 3U);
    EXPECT_EQ(fit.excludedPoints[0].index, 0U);
    EXPECT_EQ(fit.excludedPoints[0].reason, "Point 0 (x=0, y=38) has a concentration of 0 or less, which has no "
                                            "logarithm, and was excluded from the fit.");
    EXPECT_EQ(fit.excludedPoints[1].index, 2U);
    EXPECT_EQ(fit.excludedPoints[2].index, 3U);
    EXPECT_EQ(fit.excludedPoints[2].reason,
              "Weight for point 3 (x=10, y=26.7, scheme=replicateVariance) is not finite and was excluded from the "
              "fit.");
    EXPECT_EQ(fit.xs, (Vector{1, 100, 1000}));
    EXPECT_NEAR(fit.params[0], -3.3, 1e-12);
    EXPECT_NEAR(fit.params[1], 30, 1e-12);

    EXPECT_THROW_MSG(fitLogLinear({{0, 38}, {1, 30}, {10, 26.7}, {-1, 40}}),
                     "Log-linear regression needs at least 3 points with a concentration above 0 (got 2).");
    EXPECT_THROW_MSG(fitLogLinear({{1, 30}, {1, 30.2}, {1, 29.9}}),
                     "Cannot fit a line: x values have no spread (all identical).");
}

TEST(LogLinearModel, CurveAndInverse)
{
    const Vector p = {-3.3, 30}; // 100 % efficient, Ct 30 at x = 1
    const CalibrationModel& model = logLinearModel();
    EXPECT_DOUBLE_EQ(model.fn(1000, p), 20.1);
    EXPECT_TRUE(std::isnan(model.fn(0, p)));
    EXPECT_TRUE(std::isnan(model.fn(-1, p)));
    EXPECT_EQ(model.jacobian(100, p), (Vector{2, 1}));
    double gradient[2];
    EXPECT_DOUBLE_EQ(model.valueAndGradient(100, p, gradient), 23.4);
    EXPECT_DOUBLE_EQ(gradient[0], 2);
    EXPECT_NEAR(model.valueAndGradientAtLn(std::log(100.0), p, gradient), 23.4, 1e-12);
    EXPECT_NEAR(gradient[0], 2, 1e-15);

    struct Case {
        double y;
        Vector params;
        double x;           // NaN where there is none
        const char* reason; // when there is none
    };
    const double none = std::nan("");
    for (const Case& c : {Case{23.4, p, 100, nullptr}, Case{33.3, p, 0.1, nullptr},
                          Case{25,
                               {0, 30},
                               none,
                               "The calibration line is flat (zero slope): no concentration corresponds to this "
                               "signal."},
                          Case{-2000, p, none,
                               "This signal lies so far beyond the calibration line that its concentration is not "
                               "a number."}}) {
        SCOPED_TRACE(c.y);
        const InverseResult r = model.inverse(c.y, c.params, std::nullopt);
        if (c.reason) {
            EXPECT_EQ(r.status, InverseStatus::outOfRange);
            EXPECT_EQ(r.reason, c.reason);
        } else {
            ASSERT_EQ(r.status, InverseStatus::ok);
            EXPECT_NEAR(r.x / c.x, 1, 1e-12);
        }
    }
}
