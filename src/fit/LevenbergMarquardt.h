#pragma once
// Bounded, weighted Levenberg-Marquardt least squares with its helpers: the
// parameter covariance, bounds clamping, the central-difference gradient and
// the logarithmic reparameterisation of positive parameters.

#include "fit/DenseMatrix.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Model value f(x, params).
using ModelFunction = std::function<double(double x, const Vector& params)>;
/// Partial derivatives of the model with respect to each parameter, in parameter order.
using JacobianFunction = std::function<Vector(double x, const Vector& params)>;

/// Box constraints by parameter index; an absent entry (or one past the end) means no bound.
struct ParamBounds {
    std::vector<std::optional<double>> lower; ///< lower bound per parameter
    std::vector<std::optional<double>> upper; ///< upper bound per parameter
};

/// Solver settings; each field keeps its default unless the caller sets it.
struct LmOptions {
    int maxIterations = 200;           ///< outer iterations (Jacobian evaluations) at most
    double tolGradient = 1e-10;        ///< largest |Jᵀ·W·r| component that counts as converged
    double tolParams = 1e-10;          ///< relative step length that counts as converged
    double tolResidual = 1e-12;        ///< relative chi-square change that counts as converged
    double lambdaInit = 0.01;          ///< initial damping
    double lambdaUp = 10;              ///< damping growth after a failed attempt
    double lambdaDown = 10;            ///< damping shrink after an accepted step
    std::optional<ParamBounds> bounds; ///< clamping box, none by default
};

/// One weighted least-squares problem.
struct LmProblem {
    Vector xs;                     ///< independent values
    Vector ys;                     ///< observed values, one per x
    std::optional<Vector> weights; ///< one per point; all 1 when absent
    ModelFunction fn;              ///< the model
    JacobianFunction jacobian;     ///< analytic Jacobian; numericGradient of fn when empty
    Vector initialParams;          ///< starting parameters
    LmOptions options;             ///< solver settings
};

/// Outcome of levenbergMarquardt; a non-converged result still carries the last accepted state.
struct LmResult {
    Vector params;                    ///< final parameters
    bool converged = false;           ///< whether a convergence test stopped the solver
    int iterations = 0;               ///< outer iteration at the stop (maxIterations at the limit)
    std::string reason;               ///< one of the stop reasons in lmReason
    Vector residuals;                 ///< yᵢ − f(xᵢ) at the final parameters, unweighted
    double chiSquare = 0;             ///< Σ wᵢ·residualᵢ²
    std::optional<Matrix> covariance; ///< parameter covariance at the final parameters, if computable
};

/// The solver's stop reasons, word for word.
namespace lmReason {
inline constexpr const char* gradientConverged = "Gradient converged: the fit cannot be improved further.";
inline constexpr const char* paramsConverged = "Parameters converged: further steps would not move them meaningfully.";
inline constexpr const char* residualConverged =
    "Residual converged: further steps would not improve the fit meaningfully.";
inline constexpr const char* iterationLimit = "Reached the iteration limit without converging.";
inline constexpr const char* singular =
    "The damped normal equations are singular: the model has no useful gradient here.";
inline constexpr const char* lambdaUnbounded = "Lambda grew without bound: no step improves the fit from here.";
} // namespace lmReason

/// Covariance (Σ wᵢ·gᵢ·gᵢᵀ)⁻¹ · χ²/(m − p), or nothing when m ≤ p, the normal
/// matrix is singular or an entry is not a finite number.
std::optional<Matrix> computeCovariance(const Vector& xs, const std::optional<Vector>& weights,
                                        const std::function<Vector(double)>& jacobianAt, double chiSquare,
                                        std::size_t paramCount);

/// The covariance with the parameters at `held` fixed where they are: that
/// of the others alone, (Σ wᵢ·gᵢ·gᵢᵀ over their columns)⁻¹ · χ²/(m − free),
/// with the held parameters' rows and columns zero. Nothing when m ≤ free or
/// the free normal matrix is singular; with no parameter held, computeCovariance.
std::optional<Matrix> computeCovariance(const Vector& xs, const std::optional<Vector>& weights,
                                        const std::function<Vector(double)>& jacobianAt, double chiSquare,
                                        std::size_t paramCount, const std::vector<std::size_t>& held);

/// Copy of params with each present lower, then upper bound applied.
Vector clampToBounds(const Vector& params, const std::optional<ParamBounds>& bounds);

/// Central differences with step 1e-6·max(1, |pₐ|) per parameter (bounds ignored).
Vector numericGradient(const ModelFunction& fn, double x, const Vector& params);

/// Fits the problem; fails with "Cannot fit {n} parameters to {m} data points: need at least {n}."
LmResult levenbergMarquardt(const LmProblem& problem);

/// Fits a model with some parameters replaced by their natural logarithms, so
/// that they stay positive and are searched over decades.
class LogParameterTransform {
public:
    /// Transform of the parameters at the given indices.
    explicit LogParameterTransform(std::vector<std::size_t> logIndices);

    /// Natural starting values to the fitting space (ln of the listed entries).
    Vector toFitting(const Vector& natural) const;
    /// Fitted vector back to natural values (exp of the listed entries).
    Vector toNatural(const Vector& fitted) const;
    /// The natural model seen from the fitting space.
    ModelFunction fittingFunction(ModelFunction natural) const;
    /// The natural Jacobian seen from the fitting space (∂f/∂ln θ = θ·∂f/∂θ).
    JacobianFunction fittingJacobian(JacobianFunction natural) const;
    /// First-order propagation of a fitting-space covariance to natural scale;
    /// nothing where an entry would not be a finite number.
    std::optional<Matrix> covarianceToNatural(const std::optional<Matrix>& fittingCovariance,
                                              const Vector& fitted) const;

private:
    bool isLogged(std::size_t index) const;

    std::vector<std::size_t> m_logIndices;
};

/// The transform of the given parameter indices.
LogParameterTransform logParameterTransform(std::vector<std::size_t> logIndices);

} // namespace kestrine
