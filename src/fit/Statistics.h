#pragma once
// Statistics for calibration fits: the Student t distribution, replicate
// summaries, a runs test on residual signs, AICc, the goodness-of-fit summary
// and the 95 % prediction band.

#include "fit/CalibrationModel.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Summary of replicate values.
struct DescriptiveStats {
    int n = 0;                         ///< number of values
    double mean = 0;                   ///< arithmetic mean
    std::optional<double> sd;          ///< sample SD (n − 1); absent for one value
    std::optional<double> sem;         ///< sd/√n; absent without sd
    std::optional<double> cv;          ///< 100·sd/mean in percent (signed); absent without sd or at mean 0
    std::optional<std::string> cvNote; ///< "%CV not meaningful near zero" when sd is present and mean is 0
};

/// Wald-Wolfowitz runs test on residual signs.
struct RunsTestResult {
    int numRuns = 0;          ///< runs of equal consecutive signs
    double expectedRuns = 0;  ///< runs expected under randomness
    double zStatistic = 0;    ///< normal score (−∞ when one sign is missing)
    double pValue = 0;        ///< two-sided p
    bool significant = false; ///< pValue < 0.05
};

/// A two-sided confidence interval.
struct ConfidenceInterval {
    double lower = 0; ///< lower limit
    double upper = 0; ///< upper limit
};

/// Goodness of fit of a FitResult.
struct FitConfidence {
    double rSquared = 0;                                        ///< weighted R²
    std::optional<double> adjustedRSquared;                     ///< absent when N − p − 1 ≤ 0
    double residualStandardError = 0;                           ///< √(χ²/ν), 0 when ν ≤ 0
    int degreesOfFreedom = 0;                                   ///< ν = N − free parameters, may be ≤ 0
    std::vector<std::optional<double>> parameterSE;             ///< per parameter, absent when not computable or held
    std::vector<std::optional<ConfidenceInterval>> parameterCI; ///< per parameter 95 % interval
    std::optional<double> aicc;                                 ///< small-sample Akaike criterion
    RunsTestResult runsTest;                                    ///< runs test of the residuals
};

/// One point of the prediction band.
struct BandPoint {
    double x = 0;     ///< concentration
    double y = 0;     ///< fitted value
    double lower = 0; ///< lower 95 % limit for a new observation
    double upper = 0; ///< upper 95 % limit
};

/// Whether the fit holds parameter `index` on a bound.
bool isHeldOnABound(const FitResult& fit, std::size_t index);
/// The parameters the fit estimated: all but those held on a bound.
int freeParameterCount(const FitResult& fit);
/// ν = N − the free parameters: the degrees of freedom of the residual
/// variance, the covariance and every t quantile drawn from them.
int residualDegreesOfFreedom(const FitResult& fit);

/// ln Γ(x) by the Lanczos approximation (g = 7, nine coefficients), with reflection below 0.5.
double logGamma(double x);
/// Continued fraction of the incomplete beta function (modified Lentz, at most 200 rounds).
double betaContinuedFraction(double x, double a, double b);
/// Regularised incomplete beta I_x(a, b).
double regularizedIncompleteBeta(double x, double a, double b);
/// P(T ≤ t) for Student's t with ν degrees of freedom; fails for ν ≤ 0.
double tCDF(double t, double dof);
/// t with tCDF(t, ν) = p, by bisection on [−10000, 10000]; fails unless 0 < p < 1 and ν > 0.
double tQuantile(double p, double dof);
/// Mean, SD, SEM and %CV of a non-empty list.
DescriptiveStats descriptiveStats(const std::vector<double>& values);
/// Runs test of residual signs in curve order (zero counts as positive).
RunsTestResult runsTest(const std::vector<double>& residuals);
/// AICc = N·ln(χ²/N) + 2k + 2k(k + 1)/(N − k − 1), absent when N − k − 1 ≤ 0 or χ² is not > 0.
std::optional<double> computeAicc(double chiSquare, int pointCount, int paramCount);
/// R², adjusted R², residual SE, parameter SE and 95 % CI, AICc and the runs test of a fit.
FitConfidence summarizeFit(const FitResult& fit);
/// 95 % band for a new observation at each x; absent without covariance or with ν ≤ 0.
std::optional<std::vector<BandPoint>> predictionBand(const FitResult& fit, const ModelFunction& fn,
                                                     const JacobianFunction& jacobian, const std::vector<double>& xs);

} // namespace kestrine
