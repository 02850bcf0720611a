#pragma once
// Continuing a least-squares fit where the Levenberg-Marquardt run stopped
// short: the parameters that sit on a bound with the gradient pushing them out
// are held there (an active set), the others take damped Gauss-Newton steps,
// and the stop test reads the projected gradient. Without bounds the same
// steps polish an unconstrained fit with tests relative to the chi-square.

#include "fit/LevenbergMarquardt.h"

#include <string>
#include <vector>

namespace kestrine {

/// One parameter held on a bound at the end of a fit.
struct BoundHit {
    std::size_t index = 0; ///< parameter index
    bool upper = false;    ///< the upper bound, else the lower
    double bound = 0;      ///< the bound's value
    bool operator==(const BoundHit&) const = default;
};

/// Settings of the refinement; the tests are relative, so they hold for a
/// chi-square of 1e-20 as well as of 1e6.
struct RefineOptions {
    int maxIterations = 1000;           ///< outer iterations at most
    double tolProjectedGradient = 1e-8; ///< largest |gᵢ| / √(Aᵢᵢ·χ²) over the free parameters
    double tolStep = 1e-12;             ///< largest |Δpᵢ| / max(|pᵢ|, 1e-8·‖p‖, 1e-300) over an accepted step
    double tolChange = 1e-15;           ///< relative chi-square change of an accepted step
};

/// The refinement's stop reasons, word for word.
namespace refineReason {
inline constexpr const char* projectedGradient =
    "Converged with the bounds held: no direction inside the bounds improves the fit.";
inline constexpr const char* gradient = "Gradient converged: the fit cannot be improved further.";
inline constexpr const char* step = "Parameters converged: further steps would not move them meaningfully.";
inline constexpr const char* change = "Residual converged: further steps would not improve the fit meaningfully.";
inline constexpr const char* degenerate =
    "The parameters are not determined separately here: some of them change the curve in the same way.";
} // namespace refineReason

/// Outcome of a refinement: the solver's record plus the bounds held at the end.
struct RefineResult {
    LmResult fit;               ///< iterations counts the refinement's own iterations
    std::vector<BoundHit> held; ///< parameters on a bound with the gradient pointing out of the box
};

/// Largest |gᵢ| / √(Aᵢᵢ·χ²) over the parameters not held (the cosine between
/// the weighted residuals and each free Jacobian column; 0 when χ² is 0).
/// `held` is filled with the parameters on a bound that the gradient pushes out.
double projectedGradientCosine(const LmProblem& problem, const Vector& params, std::vector<BoundHit>* held = nullptr);

/// Refines from `start` (in the problem's own parameter space), the problem's
/// bounds applied; the covariance is computed at the end as the solver does,
/// with the parameters held on a bound fixed (their rows and columns zero).
RefineResult refineWithBounds(const LmProblem& problem, const Vector& start, const RefineOptions& options = {});

/// Central differences with a step of 1e-6·|pₐ| (1e-8 for a zero
/// parameter), for parameters whose scales lie decades apart.
Vector relativeStepGradient(const ModelFunction& fn, double x, const Vector& params);

/// Whether some parameter of `params` equals one of its bounds.
bool onSomeBound(const Vector& params, const std::optional<ParamBounds>& bounds);

/// The parameter indices of the hits, in their order.
std::vector<std::size_t> heldIndices(const std::vector<BoundHit>& held);

/// "g at its upper bound 10": the parameter's name, the side and the bound.
std::string boundHitText(const BoundHit& hit, const std::vector<std::string>& paramNames);

} // namespace kestrine
