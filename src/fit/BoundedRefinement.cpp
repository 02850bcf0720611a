/*
 * Refines a least-squares fit by damped Gauss-Newton steps that keep every parameter inside its
 * box, and reports which parameters end up held on a bound. Evaluator turns a parameter vector
 * into the chi-square, the normal matrix and the gradient; heldOf, cosineOf and collinearity read
 * these to decide what may move and whether the point is an optimum. refineWithBounds repeats this
 * until a test passes, the damping runs out or the iterations do. The linearisation must always
 * belong to the current parameters, so both are replaced together.
 */
#include "fit/BoundedRefinement.h"

#include "fit/CheckedAccess.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrine {
namespace {

// Damping beyond this means no step inside the bounds is left worth trying.
constexpr double kLambdaLimit = 1e15;
// The refinement starts with little damping: it begins near a solution.
constexpr double kLambdaStart = 1e-3;
// A rejected step multiplies the damping by this and an accepted one divides it, so from 1e-3 it
// takes about nineteen rejections in a row to pass the limit.
constexpr double kLambdaFactor = 10;
// Free Jacobian columns whose correlation leaves a Cholesky pivot below this
// are numerically one direction (the ill-conditioned NIST problems stay above 1e-9).
constexpr double kCollinearityLimit = 1e-12;

// A bound is absent in three ways: no bounds at all, a list shorter than the parameters, or an
// empty entry. All three read as unbounded.
std::optional<double> lowerOf(const std::optional<ParamBounds>& bounds, std::size_t i)
{
    if (!bounds || i >= bounds->lower.size() || !bounds->lower[i]) {
        return std::nullopt;
    }
    return bounds->lower[i];
}

std::optional<double> upperOf(const std::optional<ParamBounds>& bounds, std::size_t i)
{
    if (!bounds || i >= bounds->upper.size() || !bounds->upper[i]) {
        return std::nullopt;
    }
    return bounds->upper[i];
}

// The problem linearised at one parameter vector: a = Σ w·J·Jᵀ and g = Σ w·r·J over the points,
// with r = y − f. With this sign +g points downhill in chi-square.
struct Linearised {
    Matrix a;
    Vector g;
    Vector residuals;
    double chiSquare = 0;
};

// Keeps a reference to the problem, which must therefore outlive it. Missing weights become 1 for
// each point, and a missing Jacobian is replaced by a numeric gradient of the model.
struct Evaluator {
    const LmProblem& problem;
    Vector weights;
    JacobianFunction jacobian;

    explicit Evaluator(const LmProblem& p)
        : problem(p)
        , weights(p.weights ? *p.weights : Vector(p.xs.size(), 1.0))
        , jacobian(p.jacobian ? p.jacobian : JacobianFunction([fn = p.fn](double x, const Vector& q) {
            return numericGradient(fn, x, q);
        }))
    {
    }

    // Σ w·r² at `params`; the unweighted residuals are stored as well when a vector is passed.
    double chiSquare(const Vector& params, Vector* residuals = nullptr) const
    {
        const std::size_t m = problem.xs.size();
        double sum = 0;
        if (residuals) {
            residuals->resize(m);
        }
        for (std::size_t i = 0; i < m; ++i) {
            const double r = checkedAt(problem.ys, i) - problem.fn(checkedAt(problem.xs, i), params);
            if (residuals) {
                (*residuals)[i] = r;
            }
            sum += checkedAt(weights, i) * r * r;
        }
        return sum;
    }

    Linearised linearise(const Vector& params) const
    {
        const std::size_t n = params.size();
        Linearised out{Matrix(n), Vector(n, 0.0), {}, 0};
        out.chiSquare = chiSquare(params, &out.residuals);
        for (std::size_t i = 0; i < problem.xs.size(); ++i) {
            const Vector row = jacobian(checkedAt(problem.xs, i), params);
            const double w = checkedAt(weights, i);
            const double r = out.residuals[i];
            for (std::size_t u = 0; u < n; ++u) {
                const double ju = checkedAt(row, u);
                for (std::size_t v = 0; v < n; ++v) {
                    out.a.at(u, v) += w * ju * checkedAt(row, v);
                }
                out.g[u] += w * r * ju;
            }
        }
        return out;
    }
};

// The parameters on a bound that the descent direction (+g) pushes out of the box.
std::vector<BoundHit> heldOf(const Vector& p, const Vector& g, const std::optional<ParamBounds>& bounds)
{
    std::vector<BoundHit> held;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const std::optional<double> low = lowerOf(bounds, i);
        const std::optional<double> high = upperOf(bounds, i);
        // At an upper bound of 10, a gradient of +3 would push the parameter out and holds it; −3
        // leads back inside and leaves it free. A zero gradient on the bound counts as held.
        if (low && p[i] <= *low && g[i] <= 0) {
            held.push_back({i, false, *low});
        } else if (high && p[i] >= *high && g[i] >= 0) {
            held.push_back({i, true, *high});
        }
    }
    return held;
}

bool isHeld(const std::vector<BoundHit>& held, std::size_t i)
{
    return std::any_of(held.begin(), held.end(), [i](const BoundHit& h) { return h.index == i; });
}

// The largest cosine between the weighted residuals and a free parameter's Jacobian column,
// |gᵢ|/√(Aᵢᵢ·χ²). It has no unit, so one tolerance suits signals and parameters of any scale; 0
// means no free parameter can lower chi-square to first order, also when all are held.
double cosineOf(const Linearised& lin, const std::vector<BoundHit>& held)
{
    double worst = 0;
    for (std::size_t i = 0; i < lin.g.size(); ++i) {
        if (isHeld(held, i)) {
            continue;
        }
        const double scale = std::sqrt(lin.a.at(i, i) * lin.chiSquare);
        const double gi = std::fabs(lin.g[i]);
        if (gi == 0) {
            continue;
        }
        // A zero scale or a NaN becomes infinity: std::max would drop a NaN in second place, and a
        // broken gradient would then pass as a small one.
        const double cosine = scale > 0 ? gi / scale : INFINITY;
        worst = std::max(worst, std::isnan(cosine) ? INFINITY : cosine);
    }
    return worst;
}

// The smallest pivot of the Cholesky factor of the free parameters'
// correlation matrix Aᵢⱼ/√(AᵢᵢAⱼⱼ), squared: 1 for orthogonal Jacobian
// columns, 0 for columns that are numerically the same direction.
double collinearity(const Matrix& a, const std::vector<BoundHit>& held)
{
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!isHeld(held, i)) {
            free.push_back(i);
        }
    }
    // Two columns with correlation 0.6 give the pivots 1 and 1 − 0.36 = 0.64, so the result is
    // 0.64. With no free parameter the loop is skipped and the result is 1.
    const std::size_t f = free.size();
    std::vector<double> l(f * f, 0.0);
    double smallest = 1;
    for (std::size_t r = 0; r < f; ++r) {
        for (std::size_t t = 0; t <= r; ++t) {
            const double arr = a.at(free[r], free[r]);
            const double att = a.at(free[t], free[t]);
            // Written as negated comparisons so that NaN also ends here; a column of zeros means
            // the parameter does not move the curve at all.
            if (!(arr > 0) || !(att > 0)) {
                return 0;
            }
            double s = a.at(free[r], free[t]) / std::sqrt(arr * att);
            for (std::size_t k = 0; k < t; ++k) {
                s -= l[r * f + k] * l[t * f + k];
            }
            if (t == r) {
                if (!(s > 0)) {
                    return 0;
                }
                smallest = std::min(smallest, s);
                l[r * f + r] = std::sqrt(s);
            } else {
                l[r * f + t] = s / l[t * f + t];
            }
        }
    }
    return smallest;
}

} // namespace

// Runs the optimality test of refineWithBounds once at the given parameters, without clamping or
// moving them. `held` is optional and is overwritten.
double projectedGradientCosine(const LmProblem& problem, const Vector& params, std::vector<BoundHit>* held)
{
    const Evaluator evaluator(problem);
    const Linearised lin = evaluator.linearise(params);
    std::vector<BoundHit> hits = heldOf(params, lin.g, problem.options.bounds);
    const double cosine = cosineOf(lin, hits);
    if (held) {
        *held = std::move(hits);
    }
    return cosine;
}

// Central differences with a step in proportion to each parameter: 2000 is moved by 0.002 either
// way. Zero has no scale of its own and gets the fixed step 1e-8.
Vector relativeStepGradient(const ModelFunction& fn, double x, const Vector& params)
{
    Vector gradient(params.size(), 0.0);
    Vector shifted = params;
    for (std::size_t a = 0; a < params.size(); ++a) {
        const double p = checkedAt(params, a);
        const double h = p == 0 ? 1e-8 : 1e-6 * std::fabs(p);
        shifted[a] = p + h;
        const double plus = fn(x, shifted);
        shifted[a] = p - h;
        const double minus = fn(x, shifted);
        // Restored before the next parameter is shifted, so each difference varies one parameter
        // only.
        shifted[a] = p;
        // Divides by the distance between the two rounded points instead of 2h, which keeps the
        // rounding of p ± h out of the slope.
        gradient[a] = (plus - minus) / ((p + h) - (p - h));
    }
    return gradient;
}

// Looks at position alone: unlike heldOf it also counts a parameter on a bound whose gradient
// leads back inside.
bool onSomeBound(const Vector& params, const std::optional<ParamBounds>& bounds)
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::optional<double> low = lowerOf(bounds, i);
        const std::optional<double> high = upperOf(bounds, i);
        if ((low && params[i] <= *low) || (high && params[i] >= *high)) {
            return true;
        }
    }
    return false;
}

std::vector<std::size_t> heldIndices(const std::vector<BoundHit>& held)
{
    std::vector<std::size_t> indices;
    indices.reserve(held.size());
    for (const BoundHit& hit : held) {
        indices.push_back(hit.index);
    }
    return indices;
}

std::string boundHitText(const BoundHit& hit, const std::vector<std::string>& paramNames)
{
    // Without a name the parameter's index, counted from 0, stands in for it.
    const std::string name = hit.index < paramNames.size() ? paramNames[hit.index] : std::to_string(hit.index);
    return name + " at its " + (hit.upper ? "upper" : "lower") + " bound " + plainNumber(hit.bound);
}

// Each iteration holds the parameters pressed against a bound, tests for an optimum, then solves
// for the free ones and raises the damping until a step lowers chi-square. The damping carries
// over to the next iteration. `converged` and `reason` start out as the iteration-limit result and
// are changed by the exits that apply.
RefineResult refineWithBounds(const LmProblem& problem, const Vector& start, const RefineOptions& options)
{
    const Evaluator evaluator(problem);
    const std::optional<ParamBounds>& bounds = problem.options.bounds;
    const std::size_t n = start.size();

    // Clamped first, so the start and every accepted point lie within the bounds.
    Vector p = clampToBounds(start, bounds);
    Linearised lin = evaluator.linearise(p);
    std::vector<BoundHit> held;
    double lambda = kLambdaStart;
    bool converged = false;
    std::string reason = lmReason::iterationLimit;
    int iterations = options.maxIterations;

    for (int k = 1; k <= options.maxIterations; ++k) {
        // Determined anew each time, so a parameter can leave its bound once the gradient turns
        // inwards.
        held = heldOf(p, lin.g, bounds);
        bool gradientSmall = true;
        for (std::size_t u = 0; u < n; ++u) {
            // The negated comparison counts a NaN gradient as not small.
            if (!isHeld(held, u) && !(std::fabs(lin.g[u]) < problem.options.tolGradient)) {
                gradientSmall = false;
            }
        }
        if (gradientSmall || cosineOf(lin, held) < options.tolProjectedGradient) {
            // A flat gradient where some parameters move the curve the same
            // way is the end of a ridge, not an optimum.
            converged = collinearity(lin.a, held) >= kCollinearityLimit;
            reason = !converged     ? refineReason::degenerate
                     : held.empty() ? refineReason::gradient
                                    : refineReason::projectedGradient;
            iterations = k;
            break;
        }

        // The free parameters in index order; the held ones do not move.
        std::vector<std::size_t> free;
        for (std::size_t u = 0; u < n; ++u) {
            if (!isHeld(held, u)) {
                free.push_back(u);
            }
        }
        const std::size_t f = free.size();
        Matrix reduced(f);
        Vector rhs(f);
        for (std::size_t u = 0; u < f; ++u) {
            for (std::size_t v = 0; v < f; ++v) {
                reduced.at(u, v) = lin.a.at(free[u], free[v]);
            }
            rhs[u] = lin.g[free[u]];
        }

        bool stop = false;
        while (true) {
            // Damps a fresh copy; scaling `reduced` itself would pile up the factors of earlier
            // attempts.
            Matrix damped = reduced;
            for (std::size_t u = 0; u < f; ++u) {
                // Scaling the diagonal instead of adding a constant damps each parameter in its
                // own unit.
                damped.at(u, u) *= 1 + lambda;
            }
            const std::optional<Vector> delta = solveLinearSystem(damped, rhs);
            if (delta) {
                Vector stepped = p;
                for (std::size_t u = 0; u < f; ++u) {
                    stepped[free[u]] += checkedAt(*delta, u);
                }
                // A free parameter that steps past its bound lands on it, and the next iteration
                // decides whether it is held.
                Vector candidate = clampToBounds(stepped, bounds);
                const double trial = evaluator.chiSquare(candidate);
                // A strict decrease is required, so chi-square falls with every accepted step; a
                // model that yields NaN or infinity counts as a failed attempt and is damped
                // further.
                if (std::isfinite(trial) && trial < lin.chiSquare) {
                    // The tests read the step actually taken, after clamping.
                    double pNorm = 0;
                    for (double v : p) {
                        pNorm = std::max(pNorm, std::fabs(v));
                    }
                    double relativeStep = 0;
                    for (std::size_t u = 0; u < n; ++u) {
                        // The floors keep a parameter at or near zero from dominating: beside one
                        // of 1000, a zero is measured against 1e-5. The last floor prevents a
                        // division by zero when all parameters are zero.
                        const double scale = std::max({std::fabs(p[u]), 1e-8 * pNorm, 1e-300});
                        relativeStep = std::max(relativeStep, std::fabs(candidate[u] - p[u]) / scale);
                    }
                    // Both tests need the old parameters and the old chi-square, so they are
                    // evaluated before `p` and `lin` are replaced.
                    const bool changeSmall = (lin.chiSquare - trial) <= options.tolChange * lin.chiSquare;
                    const bool stepSmall = relativeStep < options.tolStep;
                    p = std::move(candidate);
                    lin = evaluator.linearise(p);
                    lambda /= kLambdaFactor;
                    if (stepSmall || changeSmall) {
                        converged = true;
                        reason = stepSmall ? refineReason::step : refineReason::change;
                        stop = true;
                    }
                    break;
                }
            }
            lambda *= kLambdaFactor;
            if (lambda > kLambdaLimit) {
                // The last attempt names the cause: the system was solvable but no step helped, or
                // it could not be solved even with heavy damping. `converged` stays false in both
                // cases.
                reason = delta ? lmReason::lambdaUnbounded : lmReason::singular;
                stop = true;
                break;
            }
        }
        if (stop) {
            iterations = k;
            break;
        }
    }
    // The last accepted step may have reached or left a bound since the list was made.
    held = heldOf(p, lin.g, bounds);

    RefineResult out;
    // Must run before `p` and `held` are moved away: the Jacobian callback reads `p` by reference,
    // and the held indices are passed along.
    out.fit.covariance = computeCovariance(
        problem.xs, evaluator.weights, [&](double x) { return evaluator.jacobian(x, p); }, lin.chiSquare, n,
        heldIndices(held));
    out.fit.params = std::move(p);
    out.fit.converged = converged;
    out.fit.iterations = iterations;
    out.fit.reason = std::move(reason);
    out.fit.residuals = std::move(lin.residuals);
    out.fit.chiSquare = lin.chiSquare;
    out.held = std::move(held);
    return out;
}

} // namespace kestrine
