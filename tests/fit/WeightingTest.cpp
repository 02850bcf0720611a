/*
 * Runs one set of four awkward points through each weighting scheme and compares weights,
 * inclusion flags and warning texts with worked values. Points that cannot be weighted stay in
 * place with weight 0 and a warning, so the results remain aligned with the input, whereas
 * unusable arguments throw. The last test fixes the order and wording of the option list and the
 * lookup by id.
 */
#include "fit/Weighting.h"

#include "support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace kestrine;

TEST(ComputeWeights, Schemes)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const Vector xs{0, -2, 0.5, 4};
    const Vector ys{-0.5, 0, 2, 1e200};
    const Vector yHat{1, 0, -2, kNaN};
    const Vector sd{0.5, 0, kNaN, -2};
    struct Case {
        const char* scheme;
        Vector weights;
        std::vector<std::string> warnings;
    };
    // x and y are passed as text, so the number format of the message is pinned too: 1e200 must
    // print as 1e+200.
    auto warning = [](int i, const char* x, const char* y, const char* scheme, const char* problem) {
        return "Weight for point " + std::to_string(i) + " (x=" + x + ", y=" + y + ", scheme=" + scheme + ") is "
               + problem + " and was excluded from the fit.";
    };
    // The two reasons differ in origin: 1/0² is infinite, hence "not finite", while 1e200 squared
    // overflows to infinity and its reciprocal is 0, hence "zero or negative". A replicate sd of
    // -2 still gives 0.25, since squaring drops the sign.
    const Case cases[] = {
        {"none", {1, 1, 1, 1}, {}},
        {"1/y",
         {0, 0, 0.5, 1e-200},
         {warning(0, "0", "-0.5", "1/y", "not finite"), warning(1, "-2", "0", "1/y", "not finite")}},
        // 1/y² of −0.5 is 4; of 1e200 it underflows to 0.
        {"1/y2",
         {4, 0, 0.25, 0},
         {warning(1, "-2", "0", "1/y2", "not finite"), warning(3, "4", "1e+200", "1/y2", "zero or negative")}},
        {"1/yhat2",
         {1, 0, 0.25, 0},
         {warning(1, "-2", "0", "1/yhat2", "not finite"), warning(3, "4", "1e+200", "1/yhat2", "not finite")}},
        {"1/x",
         {0, 0, 2, 0.25},
         {warning(0, "0", "-0.5", "1/x", "not finite"), warning(1, "-2", "0", "1/x", "not finite")}},
        // A negative x stays in under 1/x².
        {"1/x2", {0, 0.25, 4, 1.0 / 16}, {warning(0, "0", "-0.5", "1/x2", "not finite")}},
        {"replicateVariance",
         {4, 0, 0, 0.25},
         {warning(1, "-2", "0", "replicateVariance", "not finite"),
          warning(2, "0.5", "2", "replicateVariance", "not finite")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        const WeightSet set = computeWeights(c.scheme, xs, ys, yHat, sd);
        EXPECT_EQ(set.weights, c.weights);
        ASSERT_EQ(set.included.size(), 4U);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(set.included[i], c.weights[i] > 0);
        }
        for (const ExcludedPoint& p : set.warnings) {
            texts.push_back(p.reason);
            // The index counts input points, excluded ones too, so it addresses the weights
            // directly.
            EXPECT_EQ(set.weights[p.index], 0);
        }
        EXPECT_EQ(texts, c.warnings);
    }
}

TEST(ComputeWeights, Preconditions)
{
    // yHat is absent here as well, so this also pins that the lengths are checked first.
    EXPECT_THROW_MSG(computeWeights("1/yhat2", {1, 2}, {1}), "xs and ys must have the same length.");
    EXPECT_THROW_MSG(computeWeights("1/yhat2", {1, 2}, {1, 2}),
                     "The '1/yhat2' scheme requires yHat (the previous pass's fitted values).");
    EXPECT_THROW_MSG(computeWeights("replicateVariance", {1, 2}, {1, 2}),
                     "The 'replicateVariance' scheme requires replicateSd.");
    EXPECT_THROW_MSG(computeWeights("1/z", {1}, {1}), "computeWeights: unknown weighting scheme '1/z'.");
    // An sd list shorter than the data must fail at the first point without a value: point 0 finds
    // 0.1, point 1 has none.
    EXPECT_THROW_MSG(computeWeights("replicateVariance", {1, 2}, {1, 2}, std::nullopt, Vector{0.1}),
                     "Index 1 out of bounds (length 1).");
    EXPECT_TRUE(computeWeights("none", {}, {}).weights.empty());
}

TEST(ComputeWeights, OptionsInDisplayOrder)
{
    const auto& options = weightingOptions();
    ASSERT_EQ(options.size(), 7U);
    EXPECT_EQ(options[0].id, "none");
    EXPECT_EQ(options[0].label, "None (constant variance)");
    EXPECT_EQ(options[2].label, "1/y² (constant relative — LBA default)");
    EXPECT_EQ(options[3].id, "1/yhat2");
    EXPECT_EQ(options[3].label, "1/ŷ² (IRLS, stable near zero)");
    EXPECT_EQ(options[6].id, "replicateVariance");
    EXPECT_EQ(options[6].label, "1/s² (replicate variance)");
    EXPECT_EQ(options[0].prose, "ordinary least squares");
    EXPECT_EQ(options[2].prose, "weighted least squares (weighting 1/y²)");
    EXPECT_EQ(options[3].prose, "iteratively re-weighted least squares (weighting 1/ŷ²)");
    EXPECT_EQ(options[6].prose, "weighted least squares (weighting by replicate variance)");
    for (const WeightingOption& option : options) {
        // Compares addresses: the lookup must return the entry of the shared list itself, not a
        // copy.
        EXPECT_EQ(findWeighting(option.id), &option);
    }
    // An unknown id gives a null pointer here, while computeWeights throws for it.
    EXPECT_EQ(findWeighting("1/z"), nullptr);
}
