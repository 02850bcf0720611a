// Logistic fits whose first run ends without converging: continued with the
// parameters on a bound held, then tried from further starts. DNase-like
// data (eight two-fold levels in duplicate, only the lower part of the
// sigmoid) put the asymmetry g of the five-parameter logistic on its bound.

#include "fit/BoundedRefinement.h"
#include "fit/CalibrationModel.h"
#include "fit/FitStarts.h"
#include "fit/Statistics.h"

#include "support/TestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

using namespace kestrine;

namespace {

// Deterministic standard normal draws (Box-Muller on mt19937, which is portable).
double normal(std::mt19937& engine)
{
    const double u1 = (engine() + 0.5) / 4294967296.0;
    const double u2 = (engine() + 0.5) / 4294967296.0;
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.141592653589793 * u2);
}

// Eight two-fold levels from 0.0488 to 6.25 in duplicate, a curve whose
// midpoint lies far above the top standard and whose asymmetry is past the
// bound of 10; 3 % proportional and 0.004 additive noise.
std::vector<DataPoint> dnaseLike(std::uint32_t seed)
{
    std::mt19937 engine(seed);
    const Vector truth{0.0, 0.8, 90, 2.05, 14};
    std::vector<DataPoint> points;
    for (int level = 0; level < 8; ++level) {
        const double x = 0.048828125 * std::pow(2.0, level);
        const double mean = fivePLModel().fn(x, truth);
        for (int replicate = 0; replicate < 2; ++replicate) {
            points.push_back({x, mean * (1 + 0.03 * normal(engine)) + 0.004 * normal(engine)});
        }
    }
    return points;
}

// The cosine between the weighted residuals and each parameter's column of a
// finite-difference Jacobian in natural parameters, computed here without the
// solver: it vanishes for every parameter free to move at a bounded optimum.
double freeCosine(const FitResult& fit, std::size_t index)
{
    const CalibrationModel& model = *findModel(fit.modelId)->model;
    double dot = 0;
    double column = 0;
    double chiSquare = 0;
    for (std::size_t i = 0; i < fit.xs.size(); ++i) {
        Vector up = fit.params;
        Vector down = fit.params;
        const double h = 1e-6 * std::max(std::fabs(fit.params[index]), 1e-3);
        up[index] += h;
        down[index] -= h;
        const double derivative = (model.fn(fit.xs[i], up) - model.fn(fit.xs[i], down)) / (2 * h);
        const double r = fit.ys[i] - model.fn(fit.xs[i], fit.params);
        dot += fit.weights[i] * r * derivative;
        column += fit.weights[i] * derivative * derivative;
        chiSquare += fit.weights[i] * r * r;
    }
    return std::fabs(dot) / std::sqrt(column * chiSquare);
}

} // namespace

TEST(BoundedFits, DnaseLikeFivePLReachesTheBoundedOptimum)
{
    int firstRunStopped = 0;
    int atBound = 0;
    for (std::uint32_t run = 1; run <= 11; ++run) {
        const std::vector<DataPoint> points = dnaseLike(run);
        for (const char* scheme : {"none", "1/y2"}) {
            SCOPED_TRACE("run " + std::to_string(run) + ", " + scheme);
            const FitResult fit = fitFivePL(points, {scheme});
            std::printf("run %2u %-5s converged %d  iterations %4d  g %-8.5g  chi2 %.10g  %s\n", run, scheme,
                        fit.converged, fit.iterations, fit.params[4], fit.chiSquare,
                        fit.notes.empty() ? "" : fit.notes.front().c_str());
            EXPECT_TRUE(fit.converged) << fit.reason;
            firstRunStopped += fit.notes.empty() ? 0 : 1;
            if (fit.notes.empty()) {
                // The first run converged: it stands as it is, with nothing added.
                EXPECT_TRUE(fit.atBounds.empty());
                EXPECT_EQ(fit.startsTried, 1);
            }
            ASSERT_TRUE(fit.covariance);
            for (std::size_t p = 0; p < 5; ++p) {
                const bool held = std::any_of(fit.atBounds.begin(), fit.atBounds.end(),
                                              [p](const BoundHit& hit) { return hit.index == p; });
                // A first run that converged stands as it is, stopped by its
                // change test a little short of where a continued one stops.
                if (!held) {
                    EXPECT_LT(freeCosine(fit, p), fit.notes.empty() ? 1e-4 : 1e-6) << fit.paramNames[p];
                }
            }
            for (const BoundHit& hit : fit.atBounds) {
                ++atBound;
                EXPECT_EQ(fit.params[hit.index], hit.bound);
                // Moving the held parameter back inside the box only raises the weighted RSS.
                Vector inside = fit.params;
                inside[hit.index] += hit.upper ? -1e-3 : 1e-3;
                double chiInside = 0;
                for (std::size_t i = 0; i < fit.xs.size(); ++i) {
                    const double r = fit.ys[i] - fivePLModel().fn(fit.xs[i], inside);
                    chiInside += fit.weights[i] * r * r;
                }
                EXPECT_GT(chiInside, fit.chiSquare);
            }
        }
    }
    // Cross-checked with R's nlsLM (same bounds, tight tolerances) on run 3:
    // the same bounded optimum, g on its upper bound.
    const FitResult three = fitFivePL(dnaseLike(3), {"none"});
    const Vector reference{0.013701604, 0.82513524, 53.909232, 2.0474105, 10};
    for (std::size_t p = 0; p < 5; ++p) {
        EXPECT_NEAR(three.params[p], reference[p], 2e-6 * std::fabs(reference[p])) << three.paramNames[p];
    }
    EXPECT_NEAR(three.chiSquare, 0.001277458401, 1e-12);
    ASSERT_EQ(three.atBounds.size(), 1U);
    EXPECT_EQ(boundHitText(three.atBounds[0], three.paramNames), "g at its upper bound 10");
    EXPECT_EQ(three.notes, std::vector<std::string>{"The first run stopped after 200 iterations; it was continued "
                                                    "with g at its upper bound 10 held and converged after 269 "
                                                    "iterations in all."});
    std::printf("first run stopped in %d of 22 fits; %d parameters held on a bound\n", firstRunStopped, atBound);
    EXPECT_GE(atBound, 12);
}

// The lower part of the same sigmoid without noise, each level in duplicate
// with a fixed scatter of +3 %/−2.1 % or −2 %/+1.4 %.
std::vector<DataPoint> dnaseLikeScattered()
{
    const Vector truth{0.0, 0.8, 90, 2.05, 14};
    std::vector<DataPoint> points;
    for (int level = 0; level < 8; ++level) {
        const double x = 0.048828125 * std::pow(2.0, level);
        const double y = fivePLModel().fn(x, truth);
        const double scatter = level % 3 == 0 ? 0.03 : -0.02;
        points.push_back({x, y * (1 + scatter)});
        points.push_back({x, y * (1 - 0.7 * scatter)});
    }
    return points;
}

TEST(BoundedFits, AHeldParameterIsFixedInTheCovariance)
{
    // Each fit holds g on its upper bound 10: the covariance is that of a, b,
    // c and d with g fixed, on 16 − 4 = 12 degrees of freedom. Reference: R's
    // nlsLM on y ~ d + (a − d)·(1 + (x/c)^b)^(−10) with the fit's final
    // weights, ftol = ptol = 1e-15 (summary() and vcov()). The 1/yhat2 fit
    // ends on the bound by itself and stops by its change test a little short
    // of R's optimum along the flat direction of c, hence its tolerance.
    struct Case {
        const char* name;
        std::vector<DataPoint> points;
        const char* weighting;
        bool continued;
        Vector se;           // a, b, c, d
        double covarianceBC; // cov(b, c)
        double residualStandardError;
        double tolerance; // relative
    };
    const Case cases[] = {
        {"run 3",
         dnaseLike(3),
         "none",
         true,
         {0.01058401, 0.02662064, 8.26673685, 0.06223113},
         -0.2155988514,
         0.01031769678,
         5e-5},
        {"run 3",
         dnaseLike(3),
         "1/y2",
         true,
         {0.007097331, 0.031049811, 30.840461210, 0.218773035},
         -0.9314380146,
         0.02849568752,
         5e-5},
        {"scattered",
         dnaseLikeScattered(),
         "1/yhat2",
         false,
         {0.005027358, 0.024730918, 11.676171360, 0.115670639},
         std::nan(""),
         0.02407542025,
         1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + c.weighting);
        const FitResult fit = fitFivePL(c.points, {c.weighting});
        ASSERT_TRUE(fit.converged) << fit.reason;
        EXPECT_EQ(fit.notes.empty(), !c.continued);
        ASSERT_EQ(fit.atBounds.size(), 1U);
        EXPECT_EQ(boundHitText(fit.atBounds[0], fit.paramNames), "g at its upper bound 10");
        ASSERT_TRUE(fit.covariance);
        for (std::size_t p = 0; p < 5; ++p) {
            EXPECT_EQ(fit.covariance->at(4, p), 0);
            EXPECT_EQ(fit.covariance->at(p, 4), 0);
        }
        if (!std::isnan(c.covarianceBC)) {
            EXPECT_NEAR(fit.covariance->at(1, 2), c.covarianceBC, c.tolerance * std::fabs(c.covarianceBC));
        }
        const FitConfidence confidence = summarizeFit(fit);
        EXPECT_EQ(confidence.degreesOfFreedom, 12);
        EXPECT_NEAR(confidence.residualStandardError, c.residualStandardError, 1e-8 * c.residualStandardError);
        for (std::size_t p = 0; p < 4; ++p) {
            ASSERT_TRUE(confidence.parameterSE[p]) << fit.paramNames[p];
            EXPECT_NEAR(*confidence.parameterSE[p], c.se[p], c.tolerance * c.se[p]) << fit.paramNames[p];
            ASSERT_TRUE(confidence.parameterCI[p]);
            const double halfWidth = 2.178812830 * c.se[p]; // t(0.975, 12)
            EXPECT_NEAR(confidence.parameterCI[p]->upper - fit.params[p], halfWidth, c.tolerance * halfWidth);
        }
        // The held parameter has no standard error and no interval.
        EXPECT_FALSE(confidence.parameterSE[4]);
        EXPECT_FALSE(confidence.parameterCI[4]);
        // AICc still counts the model's five parameters.
        EXPECT_EQ(confidence.aicc, computeAicc(fit.chiSquare, 16, 5));
    }

    // A fit that converged by itself inside the bounds holds nothing and
    // keeps the full covariance.
    const FitResult free = fitFivePL(dnaseLike(1), {"none"});
    EXPECT_TRUE(free.notes.empty());
    EXPECT_TRUE(free.atBounds.empty());
    EXPECT_EQ(summarizeFit(free).degreesOfFreedom, 11);
}

TEST(BoundedFits, FurtherStartsWhenTheFirstDoesNotConverge)
{
    // The lower part of a sigmoid with a dip at the fourth level: neither the
    // first start nor its continuation converges.
    const std::vector<DataPoint> points{{0.0625, 0.0646}, {0.125, 0.111}, {0.25, 0.1207}, {0.5, 0.1037},
                                        {1, 0.1749},      {2, 0.3318},    {4, 0.5443},    {8, 0.9482}};
    const std::vector<FitStart> starts = logisticFallbackStarts(points, "fivePL");
    ASSERT_EQ(starts.size(), 12U);
    EXPECT_EQ(starts[0].params, (Vector{0.0646, 1, 0.125, 0.9482, 1}));
    EXPECT_EQ(starts[0].description, "c at 0.125, a from the lowest concentration and d from the highest");
    EXPECT_EQ(starts[6].params, (Vector{0.9482, 1, 0.125, 0.0646, 1}));
    EXPECT_EQ(starts[11].description, "c at 4, a from the highest concentration and d from the lowest");
    EXPECT_EQ(logisticFallbackStarts(points, "fourPL")[0].params, (Vector{0.0646, 1, 0.125, 0.9482}));
    EXPECT_TRUE(logisticFallbackStarts({{1, 1}, {1, 2}, {2, 3}}, "fourPL").empty());
    // Thirty levels: c at ten of the 28 inside, spread evenly by rank from the first to the last.
    std::vector<DataPoint> thirty;
    for (int i = 1; i <= 30; ++i) {
        thirty.push_back({static_cast<double>(i), 0.1 * i});
    }
    const std::vector<FitStart> spread = logisticFallbackStarts(thirty, "fourPL");
    ASSERT_EQ(spread.size(), 20U);
    for (std::size_t j = 0; j < 10; ++j) {
        EXPECT_EQ(spread[j].params[2], 2.0 + 3.0 * static_cast<double>(j));
        EXPECT_EQ(spread[j + 10].params[2], spread[j].params[2]);
    }

    const FitResult fit = fitFivePL(points, {"1/y2"});
    EXPECT_TRUE(fit.converged) << fit.reason;
    EXPECT_EQ(fit.startsTried, 13);
    ASSERT_FALSE(fit.notes.empty());
    EXPECT_EQ(fit.notes.back(), "Start 11 of 13 gave the lowest weighted RSS that converged (c at 1, a from the "
                                "highest concentration and d from the lowest).");
    ASSERT_EQ(fit.atBounds.size(), 1U);
    EXPECT_EQ(boundHitText(fit.atBounds[0], fit.paramNames), "g at its upper bound 10");
    EXPECT_LT(freeCosine(fit, 0), 1e-6);
    EXPECT_LT(freeCosine(fit, 3), 1e-6);
    // The same data give the same fit, to the last bit.
    const FitResult again = fitFivePL(points, {"1/y2"});
    EXPECT_EQ(again.params, fit.params);
    EXPECT_EQ(again.notes, fit.notes);
}
