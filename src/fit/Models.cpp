// The model descriptors: functions, analytic Jacobians, starting values,
// bounds and inverses.

#include "fit/CalibrationModel.h"

#include "fit/CheckedAccess.h"
#include "util/Error.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Math.min / Math.max semantics: a NaN operand gives NaN.
double minOf(double a, double b)
{
    // Comparisons with NaN are false, so without the isnan tests a NaN in a would be dropped and b
    // returned. asymptoteCheck relies on the NaN coming through.
    return (std::isnan(a) || std::isnan(b)) ? kNaN : (a < b ? a : b);
}

double maxOf(double a, double b)
{
    return (std::isnan(a) || std::isnan(b)) ? kNaN : (a > b ? a : b);
}

// ---- linear ---------------------------------------------------------------

double linearFn(double x, const Vector& p)
{
    return checkedAt(p, 0) * x + checkedAt(p, 1);
}

// The model is linear in m and b, so the derivatives depend on x alone and the parameters are
// ignored. The order matches the parameter order, m then b.
Vector linearJacobian(double x, const Vector&)
{
    return {x, 1.0};
}

// The caller provides room for one double per parameter, here two. The value comes from linearFn
// so that the two cannot drift apart.
double linearValueGradient(double x, const Vector& p, double* gradient)
{
    gradient[0] = x;
    gradient[1] = 1.0;
    return linearFn(x, p);
}

Vector linearGuess(const std::vector<DataPoint>& points)
{
    const LinearCoefficients line = linearRegression(points);
    return {line.slope, line.intercept};
}

// A line has at most one solution, so the calibrated range is not needed and the result may lie
// outside it. With m = 2, b = 1 and y = 7 the answer is x = 3.
InverseResult linearInverse(double y, const Vector& p, const std::optional<CalibratedRange>&)
{
    const double m = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    if (m == 0) {
        return InverseResult::outOfRange(
            "The calibration line is flat (zero slope): no concentration corresponds to this signal.");
    }
    return InverseResult::ok((y - b) / m);
}

// ---- quadratic ------------------------------------------------------------

double quadraticFn(double x, const Vector& p)
{
    return checkedAt(p, 0) * x * x + checkedAt(p, 1) * x + checkedAt(p, 2);
}

Vector quadraticJacobian(double x, const Vector&)
{
    // Derivatives by a, b and c in that order; like the line, they do not depend on the
    // parameters.
    return {x * x, x, 1.0};
}

double quadraticValueGradient(double x, const Vector& p, double* gradient)
{
    gradient[0] = x * x;
    gradient[1] = x;
    gradient[2] = 1.0;
    return quadraticFn(x, p);
}

Vector quadraticGuess(const std::vector<DataPoint>& points)
{
    const QuadraticCoefficients q = quadraticRegression(points);
    return {q.a, q.b, q.c};
}

InverseResult quadraticInverse(double y, const Vector& p, const std::optional<CalibratedRange>& range)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    // With a = 0 the root formula below would divide by zero, so the curve is solved as the line
    // b·x + c, and a flat one is refused.
    if (a == 0) {
        if (b == 0) {
            return InverseResult::outOfRange(
                "The calibration curve is flat: no concentration corresponds to this signal.");
        }
        return InverseResult::ok((y - c) / b);
    }
    // Discriminant of a·x² + b·x + (c − y) = 0. It is negative when y lies beyond the vertex of
    // the parabola: with y = x² and a signal of −1 it is 0 − 4·1·1 = −4.
    const double discriminant = b * b - 4 * a * (c - y);
    if (discriminant < 0) {
        return InverseResult::outOfRange("This signal does not fall on the calibration curve (no real solution).");
    }
    const double root = std::sqrt(discriminant);
    const double r1 = (-b + root) / (2 * a);
    const double r2 = (-b - root) / (2 * a);
    // At the vertex both roots coincide, so there is nothing to choose and the range is not
    // consulted. With a = 1, b = −4, c = 4 and y = 0 both roots are 2.
    if (r1 == r2) {
        return InverseResult::ok(r1);
    }
    const std::string roots = plainNumber(r1) + ", " + plainNumber(r2);
    // Two distinct roots can only be told apart by the standards' range, so without one the signal
    // is refused rather than guessed at.
    if (!range) {
        return InverseResult::outOfRange("Two possible concentrations solve this equation (" + roots
                                         + "); the calibrated standard range is needed to pick the right one.");
    }
    // Both ends of the range count as inside. For y = x² and a signal of 4 the roots are 2 and −2:
    // a range of 0 to 10 picks 2, while −5 to 5 holds both and is refused as ambiguous.
    const bool firstInside = range->low <= r1 && r1 <= range->high;
    const bool secondInside = range->low <= r2 && r2 <= range->high;
    if (firstInside && secondInside) {
        return InverseResult::outOfRange("Both roots (" + roots
                                         + ") fall inside the calibrated range: the curve is non-monotonic here "
                                           "and the concentration is ambiguous.");
    }
    if (firstInside) {
        return InverseResult::ok(r1);
    }
    if (secondInside) {
        return InverseResult::ok(r2);
    }
    return InverseResult::outOfRange("Neither algebraic solution falls inside the calibrated standard range.");
}

// ---- straight line in log10 concentration ---------------------------------

constexpr double kLn10 = 2.302585092994046;

double logLinearFn(double x, const Vector& p)
{
    // Zero and negative concentrations have no finite logarithm. Returning NaN keeps the −infinity
    // of log10(0) out of the results.
    return x > 0 ? checkedAt(p, 0) * std::log10(x) + checkedAt(p, 1) : kNaN;
}

Vector logLinearJacobian(double x, const Vector&)
{
    return {x > 0 ? std::log10(x) : kNaN, 1.0};
}

double logLinearValueGradient(double x, const Vector& p, double* gradient)
{
    gradient[0] = x > 0 ? std::log10(x) : kNaN;
    gradient[1] = 1.0;
    return logLinearFn(x, p);
}

// At x = eᵘ: log₁₀ x = u / ln 10.
double logLinearValueGradientAtLn(double u, const Vector& p, double* gradient)
{
    // Every finite u stands for a positive x, so no domain test is needed here. For u = 4.605 the
    // quotient is about 2, the log₁₀ of x = 100.
    gradient[0] = u / kLn10;
    gradient[1] = 1.0;
    // gradient[0] already holds log₁₀ x, so the value reuses it and must be computed after it is
    // set.
    return checkedAt(p, 0) * gradient[0] + checkedAt(p, 1);
}

Vector logLinearGuess(const std::vector<DataPoint>& points)
{
    std::vector<DataPoint> logged;
    for (const DataPoint& point : points) {
        // Blanks at x = 0 have no logarithm and are left out; the line is then guessed from the
        // remaining points with log₁₀ x in place of x.
        if (point.x > 0) {
            logged.push_back({std::log10(point.x), point.y});
        }
    }
    return linearGuess(logged);
}

InverseResult logLinearInverse(double y, const Vector& p, const std::optional<CalibratedRange>& range)
{
    // The straight line gives log₁₀ x; its power of ten is the concentration.
    const InverseResult logged = linearInverse(y, p, range);
    // A flat line is refused by linearInverse, and its message is passed on as it stands; logged.x
    // is read only after this test.
    if (logged.status != InverseStatus::ok) {
        return logged;
    }
    const double x = std::pow(10.0, logged.x);
    // The power overflows to infinity for a large exponent and underflows to zero for a very
    // negative one, such as 400 and −400. Written as a negated condition so that NaN is caught
    // too. An ordinary case: m = −3, b = 30 and y = 24 give log₁₀ x = 2, so x = 100.
    if (!(std::isfinite(x) && x > 0)) {
        return InverseResult::outOfRange(
            "This signal lies so far beyond the calibration line that its concentration is not a number.");
    }
    return InverseResult::ok(x);
}

// ---- logistic models ------------------------------------------------------

// The logistic curves are defined for x ≥ 0 and c > 0 only; at x = 0 the
// response is the zero-dose asymptote a as long as the slope factor is positive.
enum class Domain { zero, positive, undefined };

Domain logisticDomain(double x, double b, double c)
{
    // Tested first, so that the callers can form x/c and its logarithm without dividing by zero or
    // leaving the real numbers.
    if (x < 0 || c <= 0) {
        return Domain::undefined;
    }
    if (x == 0) {
        // For b > 0 the term (0/c)^b is 0 and the curve equals a. For negative b it would be
        // infinite and for b = 0 it would be 1, so a would be the wrong answer.
        return b > 0 ? Domain::zero : Domain::undefined;
    }
    return Domain::positive;
}

double fourPLFn(double x, const Vector& p)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    const double d = checkedAt(p, 3);
    switch (logisticDomain(x, b, c)) {
    case Domain::undefined: return kNaN;
    case Domain::zero: return a;
    case Domain::positive: break;
    }
    // At x = c the power is 1 whatever b is, which puts the curve halfway between a and d.
    return d + (a - d) / (1 + std::pow(x / c, b));
}

// The 4PL's value and gradient from s = (x/c)^b and ln(x/c).
double fourPLFromPower(double a, double b, double c, double d, double s, double logRatio, double* gradient)
{
    // q is the denominator of the curve, and l is the factor shared by the derivatives by b and c.
    // The gradient follows the order a, b, c, d. The entries for a and d, 1/q and s/q, add up to
    // 1: with s = 4 they are 0.2 and 0.8.
    const double q = 1 + s;
    const double l = (a - d) * s / (q * q);
    gradient[0] = 1 / q;
    gradient[1] = -l * logRatio;
    gradient[2] = l * b / c;
    gradient[3] = s / q;
    return d + (a - d) / q;
}

// The value is written as fourPLFn writes it, so both give the same bits.
double fourPLValueGradient(double x, const Vector& p, double* gradient)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    const double d = checkedAt(p, 3);
    switch (logisticDomain(x, b, c)) {
    case Domain::undefined: std::fill(gradient, gradient + 4, kNaN); return kNaN;
    // Handled apart because ln(0/c) is −infinity, and multiplying it by s = 0 in the general
    // formula would give NaN for the derivative by b. At zero dose the curve is just a, so only
    // that derivative is not zero.
    case Domain::zero:
        gradient[0] = 1.0;
        std::fill(gradient + 1, gradient + 4, 0.0);
        return a;
    case Domain::positive: break;
    }
    return fourPLFromPower(a, b, c, d, std::pow(x / c, b), std::log(x / c), gradient);
}

double fourPLValueGradientAtLn(double u, const Vector& p, double* gradient)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    const double d = checkedAt(p, 3);
    // Only c needs a test here: x = eᵘ is positive for every finite u, so the zero-dose case does
    // not arise.
    if (c <= 0) {
        std::fill(gradient, gradient + 4, kNaN);
        return kNaN;
    }
    const double logRatio = u - std::log(c); // ln(x/c)
    // (x/c)^b is computed as exp(b·ln(x/c)), which reuses the logarithm the gradient needs anyway
    // and avoids a call to pow.
    return fourPLFromPower(a, b, c, d, std::exp(b * logRatio), logRatio, gradient);
}

Vector fourPLJacobian(double x, const Vector& p)
{
    // The size must match the four entries that fourPLValueGradient writes. Taking the gradient
    // from there keeps one set of derivative formulas for both entry points.
    Vector gradient(4);
    fourPLValueGradient(x, p, gradient.data());
    return gradient;
}

double fivePLFn(double x, const Vector& p)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    const double d = checkedAt(p, 3);
    const double g = checkedAt(p, 4);
    switch (logisticDomain(x, b, c)) {
    case Domain::undefined: return kNaN;
    case Domain::zero: return a;
    case Domain::positive: break;
    }
    // With g = 1 this is the 4PL curve. For other g the signal at x = c is no longer the midpoint:
    // with a = 0, d = 100 and g = 2 it is 100 − 100·2^(−2) = 75.
    return d + (a - d) * std::pow(1 + std::pow(x / c, b), -g);
}

// The 5PL's four shape parameters a, b, c, d.
struct FourParams {
    // Callers fill this by position, so the order of the members must stay a, b, c, d.
    double a, b, c, d;
};

// The 5PL's value and gradient from power = q^−g and
// slope = g(a − d)·s·q^(−g−1), with s = (x/c)^b and q = 1 + s, and from
// ln(x/c) and ln q.
double fivePLFromPowers(FourParams p, double power, double slope, double logRatio, double logQ, double* gradient)
{
    // Entries follow the order a, b, c, d, g. The last one comes from the derivative of q^(−g) by
    // g, which is −q^(−g)·ln q.
    gradient[0] = power;
    gradient[1] = -slope * logRatio;
    gradient[2] = slope * p.b / p.c;
    gradient[3] = 1 - power;
    gradient[4] = -(p.a - p.d) * power * logQ;
    return p.d + (p.a - p.d) * power;
}

double fivePLValueGradient(double x, const Vector& p, double* gradient)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    const double d = checkedAt(p, 3);
    const double g = checkedAt(p, 4);
    switch (logisticDomain(x, b, c)) {
    case Domain::undefined: std::fill(gradient, gradient + 5, kNaN); return kNaN;
    // As in the 4PL, the general formula would multiply zero by an infinite logarithm here, so the
    // limit is written out directly.
    case Domain::zero:
        gradient[0] = 1.0;
        std::fill(gradient + 1, gradient + 5, 0.0);
        return a;
    case Domain::positive: break;
    }
    const double s = std::pow(x / c, b);
    const double q = 1 + s;
    return fivePLFromPowers({a, b, c, d}, std::pow(q, -g), g * (a - d) * s * std::pow(q, -g - 1), std::log(x / c),
                            std::log(q), gradient);
}

double fivePLValueGradientAtLn(double u, const Vector& p, double* gradient)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    const double d = checkedAt(p, 3);
    const double g = checkedAt(p, 4);
    if (c <= 0) {
        std::fill(gradient, gradient + 5, kNaN);
        return kNaN;
    }
    const double logRatio = u - std::log(c); // ln(x/c)
    const double s = std::exp(b * logRatio);
    // log1p keeps small s: for s = 1e-20 the sum 1 + s rounds to 1 and its logarithm to 0, while
    // log1p gives 1e-20.
    const double logQ = std::log1p(s);        // ln q, q = 1 + s
    const double power = std::exp(-g * logQ); // q^−g
    // Dividing power by 1 + s gives q^(−g−1), the factor that slope needs, without another
    // exponential.
    return fivePLFromPowers({a, b, c, d}, power, g * (a - d) * s * power / (1 + s), logRatio, logQ, gradient);
}

Vector fivePLJacobian(double x, const Vector& p)
{
    Vector gradient(5);
    fivePLValueGradient(x, p, gradient.data());
    return gradient;
}

// An empty result means that y lies strictly between the asymptotes and the inverse may go on;
// otherwise the refusal to return is handed back. The order of a and d does not matter, so rising
// and falling curves are treated alike.
std::optional<InverseResult> asymptoteCheck(double y, double a, double d)
{
    const double low = minOf(a, d);
    const double high = maxOf(a, d);
    // The ends are excluded because y = d would make the inverses divide by zero, and y = a is
    // reached only at the edge of the curve. Equal asymptotes or a NaN among the values also fail
    // this test and are refused.
    if (low < y && y < high) {
        return std::nullopt;
    }
    return InverseResult::outOfRange("Signal is outside the fitted asymptotes (" + plainNumber(low) + " to "
                                     + plainNumber(high) + "); no concentration is defined here.");
}

InverseResult invalidConcentration()
{
    return InverseResult::outOfRange("Signal does not correspond to a valid concentration on this curve.");
}

InverseResult fourPLInverse(double y, const Vector& p, const std::optional<CalibratedRange>&)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    const double d = checkedAt(p, 3);
    if (auto outside = asymptoteCheck(y, a, d)) {
        return *outside;
    }
    // r is (x/c)^b, found by solving the curve equation for the power. With a = 0, b = 2, c = 10,
    // d = 100 and y = 80, r is −100/−20 − 1 = 4, and x = 10·4^(1/2) = 20.
    const double r = (a - d) / (y - d) - 1;
    // A signal very close to a can round r down to 0, and NaN fails the comparison as well; both
    // end in the refusal below.
    if (r > 0) {
        return InverseResult::ok(c * std::pow(r, 1 / b));
    }
    return invalidConcentration();
}

InverseResult fivePLInverse(double y, const Vector& p, const std::optional<CalibratedRange>&)
{
    const double a = checkedAt(p, 0);
    const double b = checkedAt(p, 1);
    const double c = checkedAt(p, 2);
    const double d = checkedAt(p, 3);
    const double g = checkedAt(p, 4);
    if (auto outside = asymptoteCheck(y, a, d)) {
        return *outside;
    }
    // l is q^g, so its g-th root less 1 gives (x/c)^b. With a = 0, b = 1, c = 10, d = 100, g = 2
    // and y = 75, l is 4, u is 4^(1/2) − 1 = 1 and x = 10.
    const double l = (a - d) / (y - d);
    // The negated form also stops NaN before the fractional power is taken.
    if (!(l > 0)) {
        return invalidConcentration();
    }
    const double u = std::pow(l, 1 / g) - 1;
    if (u > 0) {
        return InverseResult::ok(c * std::pow(u, 1 / b));
    }
    return invalidConcentration();
}

// Slope factor (and asymmetry) kept within [0.1, 10]; a, c and d are free.
ParamBounds logisticBounds(std::size_t paramCount)
{
    ParamBounds bounds;
    // An empty entry means no limit on that side. Index 1 is b and index 4 is g, so these
    // positions depend on the parameter order in the descriptors below.
    bounds.lower.assign(paramCount, std::nullopt);
    bounds.upper.assign(paramCount, std::nullopt);
    // A lower bound above zero keeps b positive, which logisticDomain needs to give a value at x =
    // 0, and keeps 1/b finite in the inverses.
    bounds.lower[1] = 0.1;
    bounds.upper[1] = 10;
    if (paramCount == 5) {
        bounds.lower[4] = 0.1;
        bounds.upper[4] = 10;
    }
    return bounds;
}

} // namespace

const CalibrationModel& linearModel()
{
    // The parameter names are listed in index order: name i describes p[i] in each function of the
    // descriptor. The registry stores the address of this object, which being static stays valid
    // until the program ends.
    static const CalibrationModel model{"linear",    {"m", "b"},    linearFn,     linearJacobian,
                                        linearGuess, linearInverse, std::nullopt, linearValueGradient};
    return model;
}

const CalibrationModel& quadraticModel()
{
    static const CalibrationModel model{"quadratic",    {"a", "b", "c"},  quadraticFn,  quadraticJacobian,
                                        quadraticGuess, quadraticInverse, std::nullopt, quadraticValueGradient};
    return model;
}

const CalibrationModel& logLinearModel()
{
    // Unlike the linear and quadratic descriptors, this one ends with a gradient function that
    // takes ln x instead of x.
    static const CalibrationModel model{"logLinear",
                                        {"m", "b"},
                                        logLinearFn,
                                        logLinearJacobian,
                                        logLinearGuess,
                                        logLinearInverse,
                                        std::nullopt,
                                        logLinearValueGradient,
                                        logLinearValueGradientAtLn};
    return model;
}

const CalibrationModel& fourPLModel()
{
    // The lambda fixes the model id, so that the stored starting-value function takes the points
    // alone. The count given to logisticBounds must equal the number of parameter names.
    static const CalibrationModel model{
        "fourPL",
        {"a", "b", "c", "d"},
        fourPLFn,
        fourPLJacobian,
        [](const std::vector<DataPoint>& points) { return logisticInitialGuess(points, "fourPL"); },
        fourPLInverse,
        logisticBounds(4),
        fourPLValueGradient,
        fourPLValueGradientAtLn};
    return model;
}

const CalibrationModel& fivePLModel()
{
    // g is appended after the four 4PL parameters, so indices 0 to 3 mean the same in both
    // logistic models, and the count of 5 makes logisticBounds limit g as well.
    static const CalibrationModel model{
        "fivePL",
        {"a", "b", "c", "d", "g"},
        fivePLFn,
        fivePLJacobian,
        [](const std::vector<DataPoint>& points) { return logisticInitialGuess(points, "fivePL"); },
        fivePLInverse,
        logisticBounds(5),
        fivePLValueGradient,
        fivePLValueGradientAtLn};
    return model;
}

} // namespace kestrine
