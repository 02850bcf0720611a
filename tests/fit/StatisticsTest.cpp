/*
 * Checks the fit statistics against values reached another way: closed forms, std::lgamma,
 * hand-worked sums and a plain bisection. The distribution tests pin tCDF and tQuantile, which
 * later tests use to form expected p-values, intervals and bands, so a failure there should be
 * settled first. Statistics that cannot be computed are expected as empty optionals, while an
 * empty sample and invalid arguments to the t functions must throw.
 */
#include "fit/Statistics.h"

#include "support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace kestrine;

TEST(Distributions, LogGammaAndIncompleteBeta)
{
    for (double x : {0.1, 0.3, 0.5, 1.0, 1.5, 2.0, 3.7, 10.0, 100.0, 1e4}) {
        SCOPED_TRACE(x);
        // The tolerance is relative for large values, about 8.2e-8 at 1e4, but stays 1e-12 at 1
        // and 2, where the logarithm is 0.
        EXPECT_NEAR(logGamma(x), std::lgamma(x), 1e-12 * std::max(1.0, std::fabs(std::lgamma(x))));
    }
    struct Case {
        double x, a, b, expected;
    };
    const Case cases[] = {
        {0.3, 2.5, 1, std::pow(0.3, 2.5)},     // I_x(a, 1) = xᵃ
        {0.8, 2.5, 1, std::pow(0.8, 2.5)},     // (through the symmetric branch)
        {0.3, 1, 4.5, 1 - std::pow(0.7, 4.5)}, // I_x(1, b) = 1 − (1 − x)ᵇ
        {0.5, 3, 3, 0.5},                      // symmetric
        {0, 2, 3, 0},
        {-1, 2, 3, 0},
        {1, 2, 3, 1},
        {2, 2, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "I_" << c.x << "(" << c.a << ", " << c.b << ")");
        EXPECT_NEAR(regularizedIncompleteBeta(c.x, c.a, c.b), c.expected, 1e-14);
    }
}

TEST(Distributions, StudentT)
{
    for (double dof : {1.0, 2.5, 30.0, 1e5}) {
        EXPECT_EQ(tCDF(0, dof), 0.5);
    }
    EXPECT_NEAR(tCDF(1, 1), 0.75, 1e-15); // Cauchy
    for (double t : {-3.0, -0.4, 0.7, 5.0}) {
        SCOPED_TRACE(t);
        // Closed form for two degrees of freedom; for t = 0.7 it is 0.5 + 0.7 / (2·√2.49), about
        // 0.722.
        EXPECT_NEAR(tCDF(t, 2), 0.5 + t / (2 * std::sqrt(2 + t * t)), 1e-15);
    }
    // The normal quantile is 1.959964, so this tolerance still tells t at 1e5 degrees of freedom
    // from the normal distribution.
    EXPECT_NEAR(tQuantile(0.975, 1e5), 1.959988, 1e-6);
    EXPECT_NEAR(tQuantile(0.975, 2), 4.302652729911275, 1e-9);
    EXPECT_NEAR(tQuantile(0.975, 3), 3.182446305284263, 1e-9);
    EXPECT_NEAR(tQuantile(0.025, 3), -3.182446305284263, 1e-9);
    // Exactly 0 is required. Plain halving from -10000 to 10000 would miss it: the first midpoint,
    // 0, becomes the upper end and every later midpoint is negative.
    EXPECT_EQ(tQuantile(0.5, 7), 0);

    EXPECT_THROW_MSG(tCDF(1, 0), "tCDF requires positive degrees of freedom.");
    EXPECT_THROW_MSG(tQuantile(0, 3), "tQuantile requires 0 < p < 1.");
    EXPECT_THROW_MSG(tQuantile(1, 3), "tQuantile requires 0 < p < 1.");
    // NaN makes ordered comparisons false, so rejecting only p <= 0 or p >= 1 would let it
    // through.
    EXPECT_THROW_MSG(tQuantile(std::nan(""), 3), "tQuantile requires 0 < p < 1.");
    EXPECT_THROW_MSG(tQuantile(0.9, -1), "tQuantile requires positive degrees of freedom.");
}

TEST(Distributions, QuantileEqualsTheFullTwoHundredRounds)
{
    // The bisection stops once the interval can no longer move; the answer
    // must be the one all 200 rounds give.
    for (double p : {0.6, 0.9, 0.975, 0.995, 0.01}) {
        for (double dof : {1.0, 3.0, 12.0, 1e5}) {
            double low = -10000;
            double high = 10000;
            // About 66 halvings shrink the 20000-wide interval to the spacing of doubles near 1.
            // Once the ends are neighbours, the midpoint rounds to one of them and further rounds
            // change nothing, so exact equality can be asked for.
            for (int round = 0; round < 200; ++round) {
                const double mid = (low + high) / 2;
                (tCDF(mid, dof) < p ? low : high) = mid;
            }
            EXPECT_EQ(tQuantile(p, dof), (low + high) / 2) << p << ", " << dof;
        }
    }
}

TEST(DescriptiveStats, Summaries)
{
    const DescriptiveStats one = descriptiveStats({4.2});
    EXPECT_EQ(one.n, 1);
    EXPECT_EQ(one.mean, 4.2);
    EXPECT_FALSE(one.sd);
    EXPECT_FALSE(one.sem);
    EXPECT_FALSE(one.cv);
    EXPECT_FALSE(one.cvNote);

    const DescriptiveStats zeroMean = descriptiveStats({-1, 1});
    EXPECT_EQ(zeroMean.mean, 0);
    EXPECT_DOUBLE_EQ(*zeroMean.sd, std::sqrt(2.0));
    EXPECT_FALSE(zeroMean.cv);
    EXPECT_EQ(zeroMean.cvNote, "%CV not meaningful near zero");

    const DescriptiveStats three = descriptiveStats({1, 2, 3});
    EXPECT_EQ(three.mean, 2);
    EXPECT_EQ(three.sd, 1);
    EXPECT_DOUBLE_EQ(*three.sem, 1 / std::sqrt(3.0));
    EXPECT_EQ(three.cv, 50);
    EXPECT_FALSE(three.cvNote);

    EXPECT_EQ(descriptiveStats({-1, -3}).cv, 100 * std::sqrt(2.0) / -2); // signed
    EXPECT_THROW_MSG(descriptiveStats({}), "descriptiveStats requires at least one value.");
}

TEST(RunsTest, Patterns)
{
    // The signs run ++ -- ++ --, hence 4 runs; with four of each sign, 2·4·4/8 + 1 = 5 are
    // expected.
    const RunsTestResult alternatingPairs = runsTest({1, 2, -1, -2, 3, 0.5, -1, -4});
    EXPECT_EQ(alternatingPairs.numRuns, 4);
    EXPECT_EQ(alternatingPairs.expectedRuns, 5);
    // 2ab(2ab - n) / (n²(n - 1)) with a = b = 4 and n = 8 is about 1.71, which puts z near -0.76.
    const double variance = 2.0 * 16 * (32 - 8) / (64.0 * 7);
    EXPECT_DOUBLE_EQ(alternatingPairs.zStatistic, -1 / std::sqrt(variance));
    EXPECT_DOUBLE_EQ(alternatingPairs.pValue, 2 * (1 - tCDF(1 / std::sqrt(variance), 100000)));
    EXPECT_FALSE(alternatingPairs.significant);

    // Six residuals of each sign give 7 expected runs; 3 runs put z near -2.42.
    const RunsTestResult bowed = runsTest({-3, -2, -1, 1, 2, 3, 3, 2, 1, -1, -2, -3});
    EXPECT_EQ(bowed.numRuns, 3);
    EXPECT_TRUE(bowed.significant);

    struct Degenerate {
        const char* name;
        std::vector<double> residuals;
        int runs;
    };
    // Without both signs present the variance is 0 and z has no finite value, so fixed results are
    // expected, significant even for a perfect fit.
    const Degenerate degenerate[] = {
        {"perfect fit: zeros count as positive", {0, 0, 0}, 1},
        {"all negative", {-1, -2}, 1},
        {"single residual", {-1}, 1},
        {"empty", {}, 0},
    };
    for (const Degenerate& d : degenerate) {
        SCOPED_TRACE(d.name);
        const RunsTestResult r = runsTest(d.residuals);
        EXPECT_EQ(r.numRuns, d.runs);
        EXPECT_EQ(r.expectedRuns, 1);
        EXPECT_EQ(r.zStatistic, -std::numeric_limits<double>::infinity());
        EXPECT_EQ(r.pValue, 0);
        EXPECT_TRUE(r.significant);
    }
}

TEST(ComputeAicc, ValueAndAbsence)
{
    // n·ln(chi²/n) + 2k + 2k(k + 1)/(n - k - 1) with n = 10 and k = 3.
    EXPECT_DOUBLE_EQ(*computeAicc(2.0, 10, 3), 10 * std::log(0.2) + 6 + 24.0 / 6);
    // Here n - k - 1 is 0, so the correction term would divide by zero.
    EXPECT_FALSE(computeAicc(2.0, 4, 3));
    EXPECT_FALSE(computeAicc(0, 10, 3));
    EXPECT_FALSE(computeAicc(std::nan(""), 10, 3));
}

TEST(SummarizeFit, LinearFit)
{
    const std::vector<DataPoint> points{{1, 2.1}, {2, 3.9}, {3, 6.2}, {4, 7.8}, {5, 10.1}};
    const FitResult fit = fitLinear(points);
    const FitConfidence c = summarizeFit(fit);

    double mean = 0;
    for (const DataPoint& p : points) {
        mean += p.y / 5;
    }
    double sst = 0;
    for (const DataPoint& p : points) {
        sst += (p.y - mean) * (p.y - mean);
    }
    EXPECT_NEAR(c.rSquared, 1 - fit.chiSquare / sst, 1e-15);
    EXPECT_NEAR(*c.adjustedRSquared, 1 - (1 - c.rSquared) * 4 / 2, 1e-15);
    EXPECT_DOUBLE_EQ(c.residualStandardError, std::sqrt(fit.chiSquare / 3));
    EXPECT_EQ(c.degreesOfFreedom, 3);
    // 0.975 leaves 2.5% in each tail, giving 95% intervals; the factor is about 3.182.
    const double tStar = tQuantile(0.975, 3);
    for (std::size_t i = 0; i < 2; ++i) {
        // The covariance already carries the residual variance; scaling it by chi²/dof again would
        // count that twice.
        const double se = std::sqrt(fit.covariance->at(i, i));
        EXPECT_DOUBLE_EQ(*c.parameterSE[i], se);
        EXPECT_DOUBLE_EQ(c.parameterCI[i]->lower, fit.params[i] - tStar * se);
        EXPECT_DOUBLE_EQ(c.parameterCI[i]->upper, fit.params[i] + tStar * se);
    }
    EXPECT_DOUBLE_EQ(*c.aicc, *computeAicc(fit.chiSquare, 5, 2));
    EXPECT_EQ(c.runsTest.numRuns, runsTest(fit.residuals).numRuns);
}

TEST(SummarizeFit, DegenerateFits)
{
    // As many points as parameters.
    const FitResult exact = fitLinear({{1, 1}, {2, 3}, {4, 2}}, {});
    // Dropping one observation leaves 2 points for 2 parameters, while chiSquare stays that of the
    // three-point fit. The residual standard error of 0 expected below therefore comes from the
    // zero degrees of freedom, not from a zero chiSquare.
    FitResult square = exact;
    square.xs.pop_back();
    square.ys.pop_back();
    square.weights.pop_back();
    const FitConfidence c = summarizeFit(square);
    EXPECT_EQ(c.degreesOfFreedom, 0);
    EXPECT_EQ(c.residualStandardError, 0);
    EXPECT_FALSE(c.adjustedRSquared);
    EXPECT_FALSE(c.aicc);
    // The vectors keep an entry per parameter even when the entries are empty.
    ASSERT_EQ(c.parameterSE.size(), 2U);
    EXPECT_FALSE(c.parameterSE[0]);
    EXPECT_FALSE(c.parameterCI[1]);

    // A negative or NaN variance gives no SE for that parameter only.
    FitResult odd = exact;
    odd.covariance = Matrix{{-1, 0}, {0, 4}};
    const FitConfidence o = summarizeFit(odd);
    EXPECT_FALSE(o.parameterSE[0]);
    EXPECT_EQ(o.parameterSE[1], 2);
    odd.covariance = std::nullopt;
    EXPECT_FALSE(summarizeFit(odd).parameterSE[1]);
}

TEST(PredictionBand, NewObservationBand)
{
    const std::vector<DataPoint> points{{1, 2.1}, {2, 3.9}, {3, 6.2}, {4, 7.8}, {5, 10.1}};
    const FitResult fit = fitLinear(points);
    const auto band = predictionBand(fit, linearModel().fn, linearModel().jacobian, {0, 3, 7.5});
    ASSERT_TRUE(band);
    ASSERT_EQ(band->size(), 3U);
    // Classical straight-line band: s²·(1 + 1/n + (x − x̄)²/Sxx).
    const double s2 = fit.chiSquare / 3;
    const double tStar = tQuantile(0.975, 3);
    for (const BandPoint& b : *band) {
        SCOPED_TRACE(b.x);
        const double y = fit.params[0] * b.x + fit.params[1];
        // Sxx is 4 + 1 + 0 + 1 + 4 = 10. The leading 1 is the scatter of the new observation
        // itself; without it this would be the narrower band of the fitted line. The factor on s²
        // grows from 1.2 at x = 3 to 3.225 at 7.5.
        const double half = tStar * std::sqrt(s2 * (1 + 1.0 / 5 + (b.x - 3) * (b.x - 3) / 10));
        EXPECT_DOUBLE_EQ(b.y, y);
        EXPECT_NEAR(b.lower, y - half, 1e-12);
        EXPECT_NEAR(b.upper, y + half, 1e-12);
    }

    // Three points for three parameters leave no degrees of freedom to estimate the scatter from,
    // so there is no band.
    FitResult square = fitQuadratic({{1, 1}, {2, 3}, {4, 2}});
    EXPECT_FALSE(predictionBand(square, quadraticModel().fn, quadraticModel().jacobian, {1, 2}));
    FitResult noCovariance = fit;
    noCovariance.covariance.reset();
    EXPECT_FALSE(predictionBand(noCovariance, linearModel().fn, linearModel().jacobian, {1}));
}
