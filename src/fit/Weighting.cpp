/*
 * Turns the id of a weighting scheme into one weight per calibration point and holds the table of
 * schemes with their texts. computeWeights checks the inputs a scheme needs, translates the id
 * once and then asks rawWeight for each point. A point whose weight is unusable does not stop the
 * calculation: it gets weight 0, is marked as excluded and adds a warning. A new scheme needs an
 * entry in the table, the enum, parseScheme and rawWeight, as these are separate lists tied
 * together by the ids.
 */
#include "fit/Weighting.h"

#include "fit/CheckedAccess.h"
#include "util/Error.h"
#include "util/NumberText.h"

#include <cmath>
#include <limits>

namespace kestrine {
namespace {

// Stands for "no usable weight"; computeWeights recognises it through its isfinite test.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Lets the loop over the points switch on a value instead of comparing strings for each point.
enum class Scheme { none, inverseY, inverseY2, inverseYHat2, inverseX, inverseX2, replicateVariance };

Scheme parseScheme(const std::string& id)
{
    if (id == weightingScheme::none) {
        return Scheme::none;
    }
    if (id == weightingScheme::inverseY) {
        return Scheme::inverseY;
    }
    if (id == weightingScheme::inverseY2) {
        return Scheme::inverseY2;
    }
    if (id == weightingScheme::inverseYHat2) {
        return Scheme::inverseYHat2;
    }
    if (id == weightingScheme::inverseX) {
        return Scheme::inverseX;
    }
    if (id == weightingScheme::inverseX2) {
        return Scheme::inverseX2;
    }
    if (id == weightingScheme::replicateVariance) {
        return Scheme::replicateVariance;
    }
    // No return follows, so fail must not come back to this function.
    fail("computeWeights: unknown weighting scheme '" + id + "'.");
}

// yHat and replicateSd are dereferenced without a test, so the caller must first make sure that
// the one its scheme uses is present.
double rawWeight(Scheme scheme, std::size_t i, const Vector& xs, const Vector& ys, const std::optional<Vector>& yHat,
                 const std::optional<Vector>& replicateSd)
{
    switch (scheme) {
    case Scheme::none: return 1.0;
    case Scheme::inverseY: {
        const double y = checkedAt(ys, i);
        // Both 0 and negative signals become NaN here, so y = −2 is later reported as "not
        // finite", not as "zero or negative".
        return y > 0 ? 1 / y : kNaN;
    }
    case Scheme::inverseY2: {
        const double y = checkedAt(ys, i);
        // The square removes the sign: y = −2 gets weight 0.25, whereas 1/y refuses it. y = 0
        // gives infinity and is excluded later.
        return 1 / (y * y);
    }
    case Scheme::inverseYHat2: {
        const double fitted = checkedAt(*yHat, i);
        return 1 / (fitted * fitted);
    }
    case Scheme::inverseX: {
        const double x = checkedAt(xs, i);
        return x > 0 ? 1 / x : kNaN;
    }
    case Scheme::inverseX2: {
        const double x = checkedAt(xs, i);
        return 1 / (x * x);
    }
    case Scheme::replicateVariance: {
        const double s = checkedAt(*replicateSd, i);
        // Replicates that agree exactly have s = 0, which gives an infinite weight, so the point
        // is excluded.
        return 1 / (s * s);
    }
    }
    return kNaN;
}

} // namespace

const std::vector<WeightingOption>& weightingOptions()
{
    // Built once and never changed, so the pointers that findWeighting returns stay valid.
    static const std::vector<WeightingOption> options = {
        {weightingScheme::none, "None (constant variance)", "ordinary least squares", "None", "w = 1 for every level"},
        {weightingScheme::inverseY, "1/y (mild proportional)", "weighted least squares (weighting 1/y)", "1/y",
         "w = 1/y"},
        {weightingScheme::inverseY2, "1/y² (constant relative — LBA default)",
         "weighted least squares (weighting 1/y\u00B2)", "1/y\u00B2", "w = 1/y\u00B2"},
        {weightingScheme::inverseYHat2, "1/ŷ² (IRLS, stable near zero)",
         "iteratively re-weighted least squares (weighting 1/\u0177\u00B2)", "1/\u0177\u00B2",
         "w = 1/\u0177\u00B2, \u0177 the fitted signal, updated at each iteration"},
        {weightingScheme::inverseX, "1/x", "weighted least squares (weighting 1/x)", "1/x", "w = 1/x"},
        {weightingScheme::inverseX2, "1/x²", "weighted least squares (weighting 1/x\u00B2)", "1/x\u00B2",
         "w = 1/x\u00B2"},
        {weightingScheme::replicateVariance, "1/s² (replicate variance)",
         "weighted least squares (weighting by replicate variance)", "1/s\u00B2",
         "w = 1/s\u00B2, s the standard deviation of the level's replicates"},
    };
    return options;
}

const WeightingOption* findWeighting(std::string_view id)
{
    for (const WeightingOption& option : weightingOptions()) {
        if (option.id == id) {
            return &option;
        }
    }
    return nullptr;
}

WeightSet computeWeights(const std::string& scheme, const Vector& xs, const Vector& ys,
                         const std::optional<Vector>& yHat, const std::optional<Vector>& replicateSd)
{
    if (ys.size() != xs.size()) {
        fail("xs and ys must have the same length.");
    }
    if (scheme == weightingScheme::inverseYHat2 && !yHat) {
        fail("The '1/yhat2' scheme requires yHat (the previous pass's fitted values).");
    }
    if (scheme == weightingScheme::replicateVariance && !replicateSd) {
        fail("The 'replicateVariance' scheme requires replicateSd.");
    }
    // Done ahead of the loop, so an unknown id fails even when there are no points.
    const Scheme parsed = parseScheme(scheme);

    WeightSet set;
    set.weights.reserve(xs.size());
    set.included.reserve(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double raw = rawWeight(parsed, i, xs, ys, yHat, replicateSd);
        // A finite weight can still be 0: with 1/y² and y = 1e200 the square overflows to infinity
        // and its reciprocal is 0.
        if (std::isfinite(raw) && raw > 0) {
            set.weights.push_back(raw);
            set.included.push_back(true);
            continue;
        }
        // The excluded point keeps its place, so weights and included stay aligned with xs and ys
        // by index.
        set.weights.push_back(0.0);
        set.included.push_back(false);
        const char* problem = std::isfinite(raw) ? "zero or negative" : "not finite";
        set.warnings.push_back({i, "Weight for point " + std::to_string(i) + " (x=" + plainNumber(xs[i])
                                       + ", y=" + plainNumber(ys[i]) + ", scheme=" + scheme + ") is " + problem
                                       + " and was excluded from the fit."});
    }
    return set;
}

} // namespace kestrine
