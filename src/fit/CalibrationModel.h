#pragma once
// The calibration models relating a standard's concentration x to its
// blank-corrected signal y, their fit drivers and the model registry.

#include "fit/BoundedRefinement.h"
#include "fit/DenseMatrix.h"
#include "fit/LevenbergMarquardt.h"
#include "fit/Weighting.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrine {

/// One standard point: concentration x and blank-corrected signal y.
struct DataPoint {
    double x = 0; ///< concentration
    double y = 0; ///< signal
};

/// The lowest and highest standard concentration, both inclusive.
struct CalibratedRange {
    double low = 0;  ///< lowest standard concentration (a zero calibrator included)
    double high = 0; ///< highest standard concentration
};

/// Whether an inverse produced a concentration.
enum class InverseStatus { ok, outOfRange };

/// A concentration read back from the curve, or the reason there is none.
struct InverseResult {
    InverseStatus status = InverseStatus::ok; ///< ok or outOfRange
    double x = 0;                             ///< the concentration when ok
    std::string reason;                       ///< shown to the user when outOfRange

    /// An ok result with concentration x.
    static InverseResult ok(double x) { return {InverseStatus::ok, x, {}}; }
    /// An outOfRange result with its reason.
    static InverseResult outOfRange(std::string reason) { return {InverseStatus::outOfRange, 0, std::move(reason)}; }
};

/// f(x) with ∂f/∂paramᵢ written to gradient[0..params.size()), in one pass
/// and without allocating; the same numbers as `fn` and `jacobian`.
using ValueGradientFunction = double (*)(double x, const Vector& params, double* gradient);

/// One calibration model: its function, analytic Jacobian, start, bounds and inverse.
struct CalibrationModel {
    std::string id;                      ///< "linear", "quadratic", "fourPL", "fivePL" or "logLinear"
    std::vector<std::string> paramNames; ///< parameter names in parameter order
    ModelFunction fn;                    ///< f(x, params)
    JacobianFunction jacobian;           ///< ∂f/∂paramᵢ in parameter order
    std::function<Vector(const std::vector<DataPoint>&)> initialGuess; ///< starting parameters from the points
    std::function<InverseResult(double y, const Vector& params, const std::optional<CalibratedRange>& range)>
        inverse;                       ///< concentration of signal y
    std::optional<ParamBounds> bounds; ///< present for the logistic models only
    /// f and its gradient together, for callers that evaluate the curve
    /// many times per fit (the confidence band).
    ValueGradientFunction valueAndGradient = nullptr;
    /// The same at x = eᵘ, given u = ln x (x > 0): the logistic models, whose
    /// band is searched in ln x, then need one exponential in place of an
    /// exponential, a power and a logarithm. Null for the polynomials.
    ValueGradientFunction valueAndGradientAtLn = nullptr;
};

/// f(x) = m·x + b.
const CalibrationModel& linearModel();
/// f(x) = a·x² + b·x + c.
const CalibrationModel& quadraticModel();
/// f(x) = d + (a − d)/(1 + (x/c)^b).
const CalibrationModel& fourPLModel();
/// f(x) = d + (a − d)·(1 + (x/c)^b)^(−g).
const CalibrationModel& fivePLModel();
/// f(x) = m·log₁₀(x) + b for x > 0 (a qPCR standard curve: Ct against log
/// quantity); not defined at x ≤ 0.
const CalibrationModel& logLinearModel();

/// Driver options.
struct FitOptions {
    std::string weighting = weightingScheme::none; ///< weighting scheme id
    std::optional<Vector> replicateSd; ///< per-point replicate SD (NaN where unknown), for "replicateVariance"
};

/// What every fit driver returns.
struct FitResult {
    std::string modelId;                       ///< the model id
    std::vector<std::string> paramNames;       ///< the model's parameter names
    Vector params;                             ///< fitted parameters, natural scale
    bool converged = false;                    ///< always true for the closed-form models
    std::string reason;                        ///< "Closed-form solution.", a solver reason or the flat-signal reason
    int iterations = 0;                        ///< 0 for closed form, else the solver's count
    Vector xs;                                 ///< concentrations actually fitted, input order
    Vector ys;                                 ///< signals actually fitted
    Vector weights;                            ///< weight of each fitted point
    std::vector<ExcludedPoint> excludedPoints; ///< weighting warnings; index = position in the driver's input
    Vector residuals;                          ///< yᵢ − f(xᵢ) at the fitted points, unweighted
    double chiSquare = 0;                      ///< Σ wᵢ·residualᵢ²
    /// Parameter covariance, natural scale; with parameters held on a bound,
    /// that of the free ones with the held ones fixed (their rows and columns zero).
    std::optional<Matrix> covariance;
    std::string weightingScheme; ///< the scheme requested
    /// Parameters on a bound at the end of a logistic fit with the gradient
    /// pushing them out of the box (the fit is the best within the bounds),
    /// whether the solver ended there by itself or was continued with them held.
    std::vector<BoundHit> atBounds;
    /// How the fit got where it is when the first run did not converge: the
    /// continuation with bounds held, the start that won; empty otherwise.
    std::vector<std::string> notes;
    int startsTried = 1; ///< the starting points tried (1 unless the first did not converge)
};

/// Reason reported by every closed-form fit.
inline constexpr const char* kClosedFormReason = "Closed-form solution.";
/// Reason of a fit whose weighted RSS is past the range of a double.
inline constexpr const char* kOverflowReason =
    "The fit overflowed: the concentrations and signals are too far apart in size to fit a curve to.";

/// Weighted least-squares line.
struct LinearCoefficients {
    double slope = 0;     ///< m
    double intercept = 0; ///< b
};

/// Weighted least-squares parabola a·x² + b·x + c.
struct QuadraticCoefficients {
    double a = 0; ///< x² coefficient
    double b = 0; ///< x coefficient
    double c = 0; ///< constant
};

/// Line through at least 3 points, weights 1 when absent.
LinearCoefficients linearRegression(const std::vector<DataPoint>& points,
                                    const std::optional<Vector>& weights = std::nullopt);
/// Parabola through at least 3 points from the 3 × 3 normal equations, weights 1 when absent.
QuadraticCoefficients quadraticRegression(const std::vector<DataPoint>& points,
                                          const std::optional<Vector>& weights = std::nullopt);
/// Starting vector of "fourPL" ([a, 1, c, d]) or "fivePL" ([a, 1, c, d, 1]) from the points.
Vector logisticInitialGuess(const std::vector<DataPoint>& points, std::string_view modelId);

/// Straight-line fit under the chosen weighting.
FitResult fitLinear(const std::vector<DataPoint>& points, const FitOptions& options = {});
/// Quadratic fit under the chosen weighting.
FitResult fitQuadratic(const std::vector<DataPoint>& points, const FitOptions& options = {});
/// Four-parameter logistic fit (log-scale inflection concentration).
FitResult fitFourPL(const std::vector<DataPoint>& points, const FitOptions& options = {});
/// Five-parameter logistic fit (log-scale inflection concentration).
FitResult fitFivePL(const std::vector<DataPoint>& points, const FitOptions& options = {});
/// Straight-line fit in log₁₀ of the concentration under the chosen
/// weighting; a point at a concentration of 0 or less has no logarithm and is
/// left out with its reason in `excludedPoints`.
FitResult fitLogLinear(const std::vector<DataPoint>& points, const FitOptions& options = {});

/// A fit driver.
using FitDriver = FitResult (*)(const std::vector<DataPoint>& points, const FitOptions& options);

/// One registry entry: the model with its names, driver and assay class.
struct ModelRegistryEntry {
    std::string id;                ///< model id
    std::string label;             ///< label in the Analyze view ("4-parameter logistic")
    const CalibrationModel* model; ///< the model descriptor
    FitDriver fit;                 ///< its fit driver
    std::string assayClass;        ///< "linearColorimetric" or "ligandBinding" (selects QC thresholds)
    std::string prose;             ///< the name in running text ("four-parameter logistic")
    bool logConcentration = false; ///< works in log concentration: the chart's x axis and the band are logarithmic
    /// The formula in y and x and, where the names do not speak for
    /// themselves, what its parameters mean ("y = m·x + b").
    std::string formula;
    std::string inverse; ///< the formula of the inverse, x in y ("x = (y − b)/m")
};

/// The models in display order.
const std::vector<ModelRegistryEntry>& modelRegistry();
/// The registry entry of a model id, or nullptr for an unknown id.
const ModelRegistryEntry* findModel(std::string_view id);

/// Formula text of the model's inverse; fails for an unknown id.
std::string inverseFormula(std::string_view modelId);

} // namespace kestrine
