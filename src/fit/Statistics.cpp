/*
 * Computes Student t probabilities and quantiles and builds the fit summary, the prediction band
 * and the runs test on them. A quantile is found by bisection on tCDF, which rests on the
 * incomplete beta function, its continued fraction and logGamma. The summary and the band take
 * their degrees of freedom from one shared count that leaves out parameters held on a bound, so
 * their t factors agree. Arguments outside the domain of the t functions and an empty replicate
 * list fail, while a fit statistic that cannot be computed is mostly returned as absent. The only
 * state kept between calls is a table of quantiles per thread.
 */
#include "fit/Statistics.h"

#include "fit/CheckedAccess.h"
#include "util/Error.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <utility>

namespace kestrine {
namespace {

// Lanczos coefficients for g = 7, n = 9 (Numerical Recipes / Godfrey).
constexpr double kLanczos[9] = {0.9999999999998099,   676.5203681218851,    -1259.1392167224028,
                                771.3234287776531,    -176.6150291621406,   12.507343278686905,
                                -0.13857109526572012, 9.984369578019572e-6, 1.5056327351493116e-7};

// Lentz's method replaces a vanishing denominator by this.
constexpr double kTiny = 1e-300;

// A tiny negative value also becomes plus 1e-300. NaN fails the comparison and passes through
// unchanged.
double avoidZero(double v)
{
    return std::fabs(v) < kTiny ? kTiny : v;
}

} // namespace

double logGamma(double x)
{
    // For x below 0.5, 1 − x is above 0.5, so the recursion goes one level deep.
    if (x < 0.5) {
        // Reflection: Γ(x)·Γ(1 − x) = π / sin(πx).
        return std::log(std::numbers::pi / std::sin(std::numbers::pi * x)) - logGamma(1 - x);
    }
    // The series is written for Γ(t + 1), hence the shift by one; 7.5 is g + 0.5. Adding
    // logarithms avoids overflow: the runs test reaches arguments near 50000, where Γ itself is
    // far beyond the range of double.
    const double t = x - 1;
    const double base = t + 7.5;
    double s = kLanczos[0];
    for (int i = 1; i <= 8; ++i) {
        s += kLanczos[i] / (t + i);
    }
    return 0.5 * std::log(2 * std::numbers::pi) + (t + 0.5) * std::log(base) - base + std::log(s);
}

// Continued fraction for I_x(a, b) (Numerical Recipes §6.4, modified Lentz).
double betaContinuedFraction(double x, double a, double b)
{
    const double qab = a + b;
    const double qap = a + 1;
    const double qam = a - 1;
    double c = 1;
    double d = 1 - qab * x / qap;
    d = 1 / avoidZero(d);
    double h = d;
    // Each round applies two terms of the fraction, first the even and then the odd one. h is the
    // value so far, and d and c carry the ratios of successive denominators and numerators, so
    // both must be updated before h is multiplied.
    for (int m = 1; m <= 200; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = avoidZero(1 + aa * d);
        c = avoidZero(1 + aa / c);
        d = 1 / d;
        h = h * d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = avoidZero(1 + aa * d);
        c = avoidZero(1 + aa / c);
        d = 1 / d;
        const double delta = d * c;
        h = h * delta;
        // The second factor of the round is then 1 to within rounding, and more rounds would
        // hardly move h. After 200 rounds the last h is returned as it stands.
        if (std::fabs(delta - 1) < 3e-16) {
            break;
        }
    }
    return h;
}

double regularizedIncompleteBeta(double x, double a, double b)
{
    // The two ends are answered directly because the logarithms below would be infinite there.
    if (x <= 0) {
        return 0;
    }
    if (x >= 1) {
        return 1;
    }
    // x^a·(1 − x)^b / B(a, b), formed in logarithms so that large a or b do not overflow. It keeps
    // its value when a and b are swapped along with x and 1 − x, so both branches can use it.
    const double front = std::exp(logGamma(a + b) - logGamma(a) - logGamma(b) + a * std::log(x) + b * std::log(1 - x));
    // The fraction converges quickly only below this point; above it I_x(a, b) = 1 − I_(1−x)(b, a)
    // is used. With a = 5 and b = 0.5 the limit is 6 / 7.5 = 0.8, so x = 0.9 evaluates the
    // fraction at 0.1.
    if (x < (a + 1) / (a + b + 2)) {
        return front * betaContinuedFraction(x, a, b) / a;
    }
    return 1 - front * betaContinuedFraction(1 - x, b, a) / b;
}

double tCDF(double t, double dof)
{
    if (dof <= 0) {
        fail("tCDF requires positive degrees of freedom.");
    }
    // ib is the probability of both tails beyond |t|, and half of it belongs to each. With t = 1
    // and ν = 1 the argument is 0.5, ib is 0.5 and the result is 0.75.
    const double ib = regularizedIncompleteBeta(dof / (dof + t * t), dof / 2, 0.5);
    return t >= 0 ? 1 - ib / 2 : ib / 2;
}

double tQuantile(double p, double dof)
{
    // Written as a negation so that a NaN p is refused too.
    if (!(p > 0 && p < 1)) {
        fail("tQuantile requires 0 < p < 1.");
    }
    if (dof <= 0) {
        fail("tQuantile requires positive degrees of freedom.");
    }
    // The exact median; the bisection would only come close to 0.
    if (p == 0.5) {
        return 0;
    }
    // A bisection of some sixty rounds of the t distribution each time, and
    // every analysis of a plate asks for the same few quantiles again: the
    // fit summary, the prediction band and the intervals all want t(0.975, ν).
    static thread_local std::map<std::pair<double, double>, double> known;
    // A NaN key would break the ordering of the map, so only finite degrees of freedom are stored
    // or looked up.
    const bool remembered = std::isfinite(dof);
    if (remembered) {
        if (const auto it = known.find({p, dof}); it != known.end()) {
            return it->second;
        }
    }
    double low = -10000;
    double high = 10000;
    for (int round = 0; round < 200; ++round) {
        const double mid = (low + high) / 2;
        const double oldLow = low;
        const double oldHigh = high;
        // tCDF rises with t, so the quantile lies above mid when the value is below p. For p =
        // 0.975 the first mid is 0 with 0.5 < 0.975, low becomes 0 and the next mid is 5000.
        if (tCDF(mid, dof) < p) {
            low = mid;
        } else {
            high = mid;
        }
        // Once the midpoint equals an end the interval can no longer move, so
        // the remaining rounds would leave it unchanged.
        if (low == oldLow && high == oldHigh) {
            break;
        }
    }
    const double quantile = (low + high) / 2;
    if (remembered) {
        known.emplace(std::pair{p, dof}, quantile);
    }
    return quantile;
}

DescriptiveStats descriptiveStats(const std::vector<double>& values)
{
    if (values.empty()) {
        fail("descriptiveStats requires at least one value.");
    }
    DescriptiveStats stats;
    stats.n = static_cast<int>(values.size());
    double sum = 0;
    for (double v : values) {
        sum += v;
    }
    stats.mean = sum / stats.n;
    // A single value has no spread to estimate, and n − 1 would be a division by zero. For 9, 10
    // and 11 the mean is 10, sd 1, sem about 0.577 and cv 10.
    if (stats.n >= 2) {
        double squares = 0;
        for (double v : values) {
            squares += (v - stats.mean) * (v - stats.mean);
        }
        const double sd = std::sqrt(squares / (stats.n - 1));
        stats.sd = sd;
        stats.sem = sd / std::sqrt(static_cast<double>(stats.n));
        if (stats.mean == 0) {
            stats.cvNote = "%CV not meaningful near zero";
        } else {
            stats.cv = 100 * sd / stats.mean;
        }
    }
    return stats;
}

RunsTestResult runsTest(const std::vector<double>& residuals)
{
    int plus = 0;
    int minus = 0;
    int runs = 0;
    // 0 is neither of the two signs, so the first residual opens a run.
    int previousSign = 0;
    for (double r : residuals) {
        const int sign = r >= 0 ? 1 : -1;
        (sign > 0 ? plus : minus) += 1;
        if (sign != previousSign) {
            ++runs;
            previousSign = sign;
        }
    }
    const int total = plus + minus;
    RunsTestResult result;
    result.numRuns = runs;
    // With one sign only, or no residuals, the normal score has no meaning, so fixed values are
    // reported and the result counts as significant.
    if (plus == 0 || minus == 0 || total < 2) {
        result.expectedRuns = 1;
        result.zStatistic = -std::numeric_limits<double>::infinity();
        result.pValue = 0;
        result.significant = true;
        return result;
    }
    const double n = total;
    // For signs + + − − + the product is 12 and n is 5: 3.4 runs are expected against 3 found, the
    // variance is 0.84 and z about −0.44.
    const double product = 2.0 * plus * minus;
    result.expectedRuns = product / n + 1;
    const double variance = product * (product - n) / (n * n * (n - 1));
    // One residual of each sign gives variance 0; z is then 0 and p is 1.
    result.zStatistic = variance > 0 ? (runs - result.expectedRuns) / std::sqrt(variance) : 0;
    // 100000 degrees of freedom stand in for the normal distribution.
    result.pValue = 2 * (1 - tCDF(std::fabs(result.zStatistic), 100000));
    result.significant = result.pValue < 0.05;
    return result;
}

bool isHeldOnABound(const FitResult& fit, std::size_t index)
{
    return std::any_of(fit.atBounds.begin(), fit.atBounds.end(),
                       [index](const BoundHit& hit) { return hit.index == index; });
}

int freeParameterCount(const FitResult& fit)
{
    int count = 0;
    // Asks for each parameter instead of subtracting the number of hits, so two hits on one index
    // would count once.
    for (std::size_t i = 0; i < fit.params.size(); ++i) {
        count += isHeldOnABound(fit, i) ? 0 : 1;
    }
    return count;
}

int residualDegreesOfFreedom(const FitResult& fit)
{
    // The cast comes before the subtraction so that fewer points than parameters give a negative
    // number and not a wrapped unsigned one.
    return static_cast<int>(fit.xs.size()) - freeParameterCount(fit);
}

std::optional<double> computeAicc(double chiSquare, int pointCount, int paramCount)
{
    const int spare = pointCount - paramCount - 1;
    // spare is a divisor below. For 8 points and 4 parameters it is 3 and the penalty is 8 + 40/3,
    // about 21.3; with 5 points it is 0 and there is no AICc.
    if (spare <= 0 || !(chiSquare > 0)) {
        return std::nullopt;
    }
    const double n = pointCount;
    const double k = paramCount;
    return n * std::log(chiSquare / n) + 2 * k + 2 * k * (k + 1) / spare;
}

FitConfidence summarizeFit(const FitResult& fit)
{
    const int n = static_cast<int>(fit.xs.size());
    // R², its adjustment and AICc count every parameter of the model; the
    // residual variance and the covariance only those the fit estimated.
    const int p = static_cast<int>(fit.params.size());
    // With 10 points and 4 parameters, one of them on a bound, this is 7, while the adjusted R²
    // below divides by 5.
    const int dof = residualDegreesOfFreedom(fit);

    double sumW = 0;
    double sumWy = 0;
    for (int i = 0; i < n; ++i) {
        const double w = checkedAt(fit.weights, i);
        sumW += w;
        sumWy += w * checkedAt(fit.ys, i);
    }
    // The total sum of squares needs the weighted mean, the constant that fits the weighted points
    // best, to be comparable with χ².
    const double meanY = sumWy / sumW;
    double sst = 0;
    for (int i = 0; i < n; ++i) {
        const double dy = checkedAt(fit.ys, i) - meanY;
        sst += checkedAt(fit.weights, i) * dy * dy;
    }

    FitConfidence confidence;
    confidence.rSquared = sst == 0 ? 1 : 1 - fit.chiSquare / sst;
    if (n - p - 1 > 0) {
        confidence.adjustedRSquared = 1 - (1 - confidence.rSquared) * (n - 1) / (n - p - 1);
    }
    confidence.residualStandardError = dof > 0 ? std::sqrt(fit.chiSquare / dof) : 0;
    confidence.degreesOfFreedom = dof;

    // Stays absent without positive degrees of freedom, where tQuantile would fail; each parameter
    // then has neither error nor interval.
    std::optional<double> tStar;
    if (dof > 0) {
        tStar = tQuantile(0.975, dof);
    }
    for (int i = 0; i < p; ++i) {
        std::optional<double> variance;
        if (fit.covariance && !isHeldOnABound(fit, static_cast<std::size_t>(i))) {
            variance = fit.covariance->at(i, i);
        }
        // The negated test catches a NaN variance as well as a negative one. Absent entries are
        // still pushed, so both lists stay aligned with fit.params.
        if (!variance || !tStar || !(*variance >= 0)) {
            confidence.parameterSE.push_back(std::nullopt);
            confidence.parameterCI.push_back(std::nullopt);
            continue;
        }
        const double se = std::sqrt(*variance);
        const double value = checkedAt(fit.params, i);
        confidence.parameterSE.push_back(se);
        confidence.parameterCI.push_back(ConfidenceInterval{value - *tStar * se, value + *tStar * se});
    }
    confidence.aicc = computeAicc(fit.chiSquare, n, p);
    confidence.runsTest = runsTest(fit.residuals);
    return confidence;
}

std::optional<std::vector<BandPoint>> predictionBand(const FitResult& fit, const ModelFunction& fn,
                                                     const JacobianFunction& jacobian, const std::vector<double>& xs)
{
    const int dof = residualDegreesOfFreedom(fit);
    if (!fit.covariance || dof <= 0) {
        return std::nullopt;
    }
    const Matrix& c = *fit.covariance;
    const double tStar = tQuantile(0.975, dof);
    const double residualVariance = fit.chiSquare / dof;
    std::vector<BandPoint> band;
    band.reserve(xs.size());
    for (double x : xs) {
        const double y = fn(x, fit.params);
        const Vector g = jacobian(x, fit.params);
        // gᵀ·C·g: the variance of the fitted mean at x (delta method).
        double meanVariance = 0;
        // The size of the covariance sets both loops, so the gradient needs an entry for each of
        // its rows, in the same parameter order.
        for (std::size_t i = 0; i < c.size(); ++i) {
            double row = 0;
            for (std::size_t j = 0; j < c.size(); ++j) {
                row += c.at(i, j) * checkedAt(g, j);
            }
            meanVariance += checkedAt(g, i) * row;
        }
        // A new observation scatters around the curve, so its own variance is added to that of the
        // fitted mean. With 0.04 + 0.05 = 0.09 and ν = 7 the half-width is about 2.365 · 0.3 =
        // 0.71.
        const double variance = residualVariance + meanVariance;
        // Math.max semantics: a NaN variance stays NaN.
        const double clamped = std::isnan(variance) ? variance : std::max(0.0, variance);
        const double halfWidth = tStar * std::sqrt(clamped);
        band.push_back({x, y, y - halfWidth, y + halfWidth});
    }
    return band;
}

} // namespace kestrine
