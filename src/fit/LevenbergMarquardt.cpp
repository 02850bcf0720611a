/*
 * Minimises the weighted sum of squared residuals of a model by damped Gauss-Newton steps.
 * levenbergMarquardt clamps the start, then builds the normal equations at the current parameters
 * in each outer iteration, while an inner loop raises the damping until a trial step lowers the
 * chi-square or the attempts run out. Parameters, residuals and chi-square change together, and
 * only on an accepted step. LogParameterTransform wraps a model and its Jacobian so that the same
 * solver can work on logarithms; its caller converts the start beforehand and the covariance and
 * parameters afterwards.
 */
#include "fit/LevenbergMarquardt.h"

#include "fit/CheckedAccess.h"
#include "util/Error.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrine {
namespace {

// Damping beyond this means no step direction is left worth trying.
constexpr double kLambdaLimit = 1e15;
// Further singular solves tolerated within one iteration after the first.
constexpr int kSingularAttemptLimit = 8;

std::string countText(std::size_t n)
{
    return std::to_string(n);
}

double euclideanNorm(const Vector& v)
{
    double s = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        s += checkedAt(v, i) * checkedAt(v, i);
    }
    return std::sqrt(s);
}

// Both fields belong to one parameter vector; the solver swaps the whole struct on an accepted
// step so that they cannot drift apart.
struct ResidualState {
    Vector residuals;
    double chiSquare = 0.0;
};

// Residuals are observed minus model, which is why the solver adds its step to the parameters. The
// weights enter the chi-square only: a residual of 3 with weight 0.5 is stored as 3 and
// contributes 4.5.
ResidualState evaluateResiduals(const LmProblem& problem, const Vector& weights, const Vector& params)
{
    ResidualState state;
    const std::size_t m = problem.xs.size();
    state.residuals.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        const double r = checkedAt(problem.ys, i) - problem.fn(checkedAt(problem.xs, i), params);
        state.residuals[i] = r;
        state.chiSquare += checkedAt(weights, i) * r * r;
    }
    return state;
}

} // namespace

std::optional<Matrix> computeCovariance(const Vector& xs, const std::optional<Vector>& weights,
                                        const std::function<Vector(double)>& jacobianAt, double chiSquare,
                                        std::size_t paramCount)
{
    return computeCovariance(xs, weights, jacobianAt, chiSquare, paramCount, {});
}

// Drops the held columns before inverting instead of zeroing them, since a zero row would make the
// normal matrix singular. The inverse over the free parameters is scaled by the residual variance
// and spread back into a full-size matrix.
std::optional<Matrix> computeCovariance(const Vector& xs, const std::optional<Vector>& weights,
                                        const std::function<Vector(double)>& jacobianAt, double chiSquare,
                                        std::size_t paramCount, const std::vector<std::size_t>& held)
{
    // The free parameters in index order: all of them unless some are held.
    std::vector<std::size_t> free;
    for (std::size_t a = 0; a < paramCount; ++a) {
        if (std::find(held.begin(), held.end(), a) == held.end()) {
            free.push_back(a);
        }
    }
    const std::size_t f = free.size();
    const std::size_t m = xs.size();
    const double dof = static_cast<double>(m) - static_cast<double>(f);
    // Four points with four parameters leave 0 degrees of freedom and no variance estimate; with
    // one parameter held, the same points leave 4 − 3 = 1.
    if (dof <= 0) {
        return std::nullopt;
    }
    Matrix normal(f);
    for (std::size_t i = 0; i < m; ++i) {
        const double x = checkedAt(xs, i);
        const double w = weights ? checkedAt(*weights, i) : 1.0;
        const Vector g = jacobianAt(x);
        for (std::size_t a = 0; a < f; ++a) {
            for (std::size_t b = 0; b < f; ++b) {
                normal.at(a, b) += w * checkedAt(g, free[a]) * checkedAt(g, free[b]);
            }
        }
    }
    auto inverse = invertMatrix(normal);
    if (!inverse) {
        return std::nullopt;
    }
    const double scale = chiSquare / dof;
    Matrix out(paramCount);
    for (std::size_t a = 0; a < f; ++a) {
        for (std::size_t b = 0; b < f; ++b) {
            const double value = inverse->at(a, b) * scale;
            if (!std::isfinite(value)) {
                return std::nullopt; // an overflow or a NaN Jacobian: not computable
            }
            // The free list maps compact indices back to parameter indices. With four parameters
            // and index 1 held it is {0, 2, 3}, so entry (1, 2) goes to (2, 3), while row and
            // column 1 keep their initial zeros.
            out.at(free[a], free[b]) = value;
        }
    }
    return out;
}

Vector clampToBounds(const Vector& params, const std::optional<ParamBounds>& bounds)
{
    Vector out = params;
    if (!bounds) {
        return out;
    }
    // A NaN parameter fails both comparisons and passes through unchanged. If a lower bound lies
    // above the upper one, the upper wins because it is applied last.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i < bounds->lower.size() && bounds->lower[i]) {
            const double low = *bounds->lower[i];
            if (out[i] < low) {
                out[i] = low;
            }
        }
        if (i < bounds->upper.size() && bounds->upper[i]) {
            const double high = *bounds->upper[i];
            if (out[i] > high) {
                out[i] = high;
            }
        }
    }
    return out;
}

Vector numericGradient(const ModelFunction& fn, double x, const Vector& params)
{
    Vector gradient(params.size(), 0.0);
    Vector shifted = params;
    for (std::size_t a = 0; a < params.size(); ++a) {
        const double p = checkedAt(params, a);
        // The step is relative for large parameters and absolute for small ones: 250 gives 2.5e-4,
        // while 0.01 gives 1e-6, so a parameter at zero still gets a usable step.
        const double h = 1e-6 * std::max(1.0, std::fabs(p));
        shifted[a] = p + h;
        const double plus = fn(x, shifted);
        shifted[a] = p - h;
        const double minus = fn(x, shifted);
        // Restored before the next parameter is shifted, so that each derivative varies one
        // parameter alone.
        shifted[a] = p;
        gradient[a] = (plus - minus) / (2 * h);
    }
    return gradient;
}

LmResult levenbergMarquardt(const LmProblem& problem)
{
    const std::size_t m = problem.xs.size();
    const std::size_t n = problem.initialParams.size();
    // As many points as parameters is accepted, but then no degrees of freedom remain and the
    // result carries no covariance.
    if (m < n) {
        fail("Cannot fit " + countText(n) + " parameters to " + countText(m) + " data points: need at least "
             + countText(n) + ".");
    }
    const LmOptions& options = problem.options;
    const Vector weights = problem.weights ? *problem.weights : Vector(m, 1.0);
    const JacobianFunction jacobian = problem.jacobian ? problem.jacobian
                                                       : JacobianFunction([fn = problem.fn](double x, const Vector& p) {
                                                             return numericGradient(fn, x, p);
                                                         });

    // Clamped before the first evaluation, so the chi-square that trial steps must beat belongs to
    // a point inside the box.
    Vector p = clampToBounds(problem.initialParams, options.bounds);
    ResidualState current = evaluateResiduals(problem, weights, p);
    double lambda = options.lambdaInit;
    bool converged = false;
    std::string reason = lmReason::iterationLimit;
    // This value and the reason above stand only if the loop runs out; each earlier exit
    // overwrites both.
    int iterations = options.maxIterations;

    for (int k = 1; k <= options.maxIterations; ++k) {
        // Normal equations of the linearised problem: A = JᵀWJ, g = JᵀWr.
        Matrix a(n);
        Vector g(n, 0.0);
        for (std::size_t i = 0; i < m; ++i) {
            const Vector row = jacobian(checkedAt(problem.xs, i), p);
            const double w = checkedAt(weights, i);
            const double r = checkedAt(current.residuals, i);
            for (std::size_t u = 0; u < n; ++u) {
                const double ju = checkedAt(row, u);
                for (std::size_t v = 0; v < n; ++v) {
                    a.at(u, v) += w * ju * checkedAt(row, v);
                }
                g[u] += w * r * ju;
            }
        }

        // Gradient test: max |gⱼ| < tolGradient (a NaN component never passes).
        bool gradientSmall = true;
        for (std::size_t u = 0; u < n; ++u) {
            if (!(std::fabs(g[u]) < options.tolGradient)) {
                gradientSmall = false;
            }
        }
        if (gradientSmall) {
            converged = true;
            reason = lmReason::gradientConverged;
            iterations = k;
            break;
        }

        bool stop = false;
        int singularAttempts = 0;
        // Retries from the same point with growing damping. The matrix and gradient stay valid
        // throughout, because p changes only on the step that ends this loop.
        while (true) {
            // Marquardt's scaling: each diagonal element times (1 + λ).
            Matrix damped = a;
            for (std::size_t u = 0; u < n; ++u) {
                // Scaling the diagonal, rather than adding a constant, makes the damping
                // independent of each parameter's units. A zero diagonal element stays zero at any
                // λ, so a parameter the model does not respond to ends in the singular stop.
                damped.at(u, u) *= 1 + lambda;
            }
            const std::optional<Vector> delta = solveLinearSystem(damped, g);
            if (!delta) {
                ++singularAttempts;
                lambda *= options.lambdaUp;
                // The count restarts with each outer iteration, so the ninth singular solve within
                // one iteration gives up, or an earlier one if λ passes its limit.
                if (singularAttempts > kSingularAttemptLimit || lambda > kLambdaLimit) {
                    reason = lmReason::singular;
                    stop = true;
                    break;
                }
                continue;
            }

            Vector stepped(n);
            for (std::size_t u = 0; u < n; ++u) {
                stepped[u] = checkedAt(p, u) + checkedAt(*delta, u);
            }
            // The step is solved without regard to the bounds and then cut back to the box, so the
            // trial chi-square is that of the point that would really be kept.
            Vector candidate = clampToBounds(stepped, options.bounds);
            ResidualState trial = evaluateResiduals(problem, weights, candidate);

            // A strict decrease is required, so an accepted step never raises the chi-square. A
            // NaN or infinite trial counts as a failed step and leads to more damping.
            if (std::isfinite(trial.chiSquare) && trial.chiSquare < current.chiSquare) {
                // Both tests look at the unclamped step and the state before it.
                const bool stepSmall = euclideanNorm(*delta) < options.tolParams * std::max(1.0, euclideanNorm(p));
                const bool changeSmall = std::fabs(current.chiSquare - trial.chiSquare)
                                         < options.tolResidual * std::max(1.0, current.chiSquare);
                p = std::move(candidate);
                current = std::move(trial);
                // λ carries over to the next outer iteration: successes move the steps towards
                // Gauss-Newton, failures towards short, gradient-like ones.
                lambda /= options.lambdaDown;
                if (stepSmall || changeSmall) {
                    converged = true;
                    // When both tests hold, the parameter test names the reason.
                    reason = stepSmall ? lmReason::paramsConverged : lmReason::residualConverged;
                    stop = true;
                }
                break;
            }

            lambda *= options.lambdaUp;
            // Starting at 0.01 and growing tenfold, λ passes the limit after about 18 rejected
            // steps in a row.
            if (lambda > kLambdaLimit) {
                reason = lmReason::lambdaUnbounded;
                stop = true;
                break;
            }
        }
        if (stop) {
            iterations = k;
            break;
        }
    }

    LmResult result;
    // Must come before p is moved into the result, because the lambda reads p by reference. No
    // parameter is treated as held here, even one that ended on a bound.
    result.covariance = computeCovariance(
        problem.xs, weights, [&](double x) { return jacobian(x, p); }, current.chiSquare, n);
    result.params = std::move(p);
    result.converged = converged;
    result.iterations = iterations;
    result.reason = std::move(reason);
    result.residuals = std::move(current.residuals);
    result.chiSquare = current.chiSquare;
    return result;
}

LogParameterTransform::LogParameterTransform(std::vector<std::size_t> logIndices)
    : m_logIndices(std::move(logIndices))
{
}

bool LogParameterTransform::isLogged(std::size_t index) const
{
    return std::find(m_logIndices.begin(), m_logIndices.end(), index) != m_logIndices.end();
}

Vector LogParameterTransform::toFitting(const Vector& natural) const
{
    Vector out = natural;
    for (std::size_t index : m_logIndices) {
        // The logarithm needs a positive entry: zero gives minus infinity and a negative value
        // gives NaN.
        checkedAt(out, index) = std::log(checkedAt(natural, index));
    }
    return out;
}

Vector LogParameterTransform::toNatural(const Vector& fitted) const
{
    Vector out = fitted;
    for (std::size_t index : m_logIndices) {
        checkedAt(out, index) = std::exp(checkedAt(fitted, index));
    }
    return out;
}

ModelFunction LogParameterTransform::fittingFunction(ModelFunction natural) const
{
    // The transform is captured by value, so the returned function may outlive this object.
    return [transform = *this, natural = std::move(natural)](double x, const Vector& fitted) {
        return natural(x, transform.toNatural(fitted));
    };
}

JacobianFunction LogParameterTransform::fittingJacobian(JacobianFunction natural) const
{
    return [transform = *this, natural = std::move(natural)](double x, const Vector& fitted) {
        const Vector params = transform.toNatural(fitted);
        Vector row = natural(x, params);
        for (std::size_t index : transform.m_logIndices) {
            // The chain rule multiplies the column by the natural value, not its logarithm: at 50,
            // a slope of 0.02 per unit becomes 1 per unit of ln. The listed indices must be
            // distinct, as a repeated one would scale its column twice.
            checkedAt(row, index) *= checkedAt(params, index);
        }
        return row;
    };
}

std::optional<Matrix> LogParameterTransform::covarianceToNatural(const std::optional<Matrix>& fittingCovariance,
                                                                 const Vector& fitted) const
{
    if (!fittingCovariance) {
        return std::nullopt;
    }
    const std::size_t n = fittingCovariance->size();
    Vector scale(n, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (isLogged(i)) {
            // The fitted vector must still be in fitting space, since exp is applied here; callers
            // convert the covariance before or apart from the parameters.
            scale[i] = std::exp(checkedAt(fitted, i));
        }
    }
    Matrix natural(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // Each logged index contributes its factor once per row and once per column. A
            // variance of 0.01 in ln θ at θ = 50 becomes 0.01 · 50 · 50 = 25, a standard error of
            // 5.
            natural.at(i, j) = fittingCovariance->at(i, j) * scale[i] * scale[j];
            if (!std::isfinite(natural.at(i, j))) {
                return std::nullopt; // a logged parameter past the range of a double
            }
        }
    }
    return natural;
}

LogParameterTransform logParameterTransform(std::vector<std::size_t> logIndices)
{
    return LogParameterTransform(std::move(logIndices));
}

} // namespace kestrine
