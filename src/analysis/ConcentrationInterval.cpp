// The band of a calibration fit inverted at an unknown's signal.

#include "analysis/ConcentrationInterval.h"

#include "analysis/NumberFormat.h"
#include "fit/Statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kestrine {

namespace {

// Grid intervals across the standards: the bracketing step of the search.
// At this spacing the cubic through the four nodes around a crossing is
// close enough that one probe usually settles it.
constexpr int kInnerSteps = 240;
// Beyond the standards the grid steps grow by this factor, out to a distance
// past which a crossing would mean nothing (eight decades for the logistic
// models, ten thousand times the standards' span for the others).
constexpr double kOuterGrowth = 1.5;
constexpr double kLogOuterReach = 18.420680743952367; // ln 1e8
constexpr double kLinearOuterReach = 1e4;
// A crossing is solved to this relative precision: the limits are shown to
// 3 or 4 figures, and the self-test holds them to 9 digits.
constexpr double kRelativeTolerance = 1e-10;
constexpr int kMaxIterations = 100;
// Models with up to this many parameters evaluate their gradient on the stack.
constexpr std::size_t kMaxFusedParams = 8;
bool isLogistic(const std::string& id)
{
    const ModelRegistryEntry* entry = findModel(id);
    return entry && entry->logConcentration;
}

} // namespace

CalibrationBand::CalibrationBand(const CalibrationModel& model, const FitResult& fit, CalibratedRange range)
    : m_model(model)
    , m_params(fit.params)
    , m_range(range)
    , m_log(isLogistic(model.id))
{
    m_dof = residualDegreesOfFreedom(fit);
    if (!fit.converged) {
        m_unavailable = "No interval: the fit did not converge.";
    } else if (m_dof <= 0) {
        m_unavailable = "No interval: the fit has as many parameters as points, so its scatter is unknown.";
    } else if (!fit.covariance) {
        m_unavailable = "No interval: the fit's parameter covariance could not be computed.";
    } else if (!(range.high > range.low)) {
        m_unavailable = "No interval: the standards span no range of concentrations.";
    }
    if (m_unavailable) {
        return;
    }
    const std::size_t p = std::min(fit.covariance->size(), m_params.size());
    m_covariance.assign(m_params.size() * m_params.size(), 0.0);
    for (std::size_t i = 0; i < p; ++i) {
        for (std::size_t j = 0; j < p; ++j) {
            m_covariance[i * m_params.size() + j] = fit.covariance->at(i, j);
        }
    }
    const std::string& w = fit.weightingScheme;
    if (w == weightingScheme::inverseY) {
        m_shape = VarianceShape::signal;
    } else if (w == weightingScheme::inverseY2 || w == weightingScheme::inverseYHat2) {
        m_shape = VarianceShape::signalSquared;
    } else if (w == weightingScheme::inverseX) {
        m_shape = VarianceShape::concentration;
    } else if (w == weightingScheme::inverseX2) {
        m_shape = VarianceShape::concentrationSquared;
    } else if (w == weightingScheme::replicateVariance && !fit.xs.empty()) {
        m_shape = VarianceShape::replicates;
    }
    m_t = kestrine::tQuantile(0.975, m_dof);
    m_s2 = fit.chiSquare / m_dof;
    if (std::isfinite(m_t) && std::isfinite(m_s2)) {
        m_tText = formatSigFigs(m_t, kTraceFigures);
        m_s2Text = formatSigFigs(m_s2, kTraceFigures);
    }
    m_tSource = "t(0.975, " + std::to_string(m_dof) + ")";
    m_fitXs = fit.xs;
    for (double weight : fit.weights) {
        m_fitVarianceFactors.push_back(weight > 0 ? 1 / weight : 0);
    }
    buildGrid();
}

double CalibrationBand::varianceFactor(double x, double f) const
{
    // The variance the weighting assumes at x, relative to the fit's unit
    // weight: the weighting's 1/w with the curve's value in place of y.
    double v = 1;
    switch (m_shape) {
    case VarianceShape::constant: break;
    case VarianceShape::signal: v = f; break;
    case VarianceShape::signalSquared: v = f * f; break;
    case VarianceShape::concentration: v = x; break;
    case VarianceShape::concentrationSquared: v = x * x; break;
    case VarianceShape::replicates: {
        // The replicate variances of the standards, linear between them and
        // held at the ends.
        std::size_t hi = 0;
        while (hi < m_fitXs.size() && m_fitXs[hi] < x) {
            ++hi;
        }
        if (hi == 0) {
            v = m_fitVarianceFactors.front();
        } else if (hi == m_fitXs.size()) {
            v = m_fitVarianceFactors.back();
        } else {
            const double x0 = m_fitXs[hi - 1];
            const double x1 = m_fitXs[hi];
            const double t = x1 > x0 ? (x - x0) / (x1 - x0) : 1;
            v = m_fitVarianceFactors[hi - 1] + t * (m_fitVarianceFactors[hi] - m_fitVarianceFactors[hi - 1]);
        }
        break;
    }
    }
    return std::isfinite(v) && v > 0 ? v : 0;
}

CalibrationBand::Node CalibrationBand::evaluate(double u, double x) const
{
    Node node;
    node.u = u;
    node.x = x;
    const std::size_t p = m_params.size();
    std::array<double, kMaxFusedParams> fused{};
    Vector allocated;
    const double* g = fused.data();
    if (m_log && x > 0 && m_model.valueAndGradientAtLn != nullptr && p <= fused.size()) {
        node.f = m_model.valueAndGradientAtLn(u, m_params, fused.data());
    } else if (m_model.valueAndGradient != nullptr && p <= fused.size()) {
        node.f = m_model.valueAndGradient(x, m_params, fused.data());
    } else {
        node.f = m_model.fn(x, m_params);
        allocated = m_model.jacobian(x, m_params);
        allocated.resize(p, 0.0);
        g = allocated.data();
    }
    double sum = 0;
    for (std::size_t i = 0; i < p; ++i) {
        const double* row = m_covariance.data() + i * p;
        double dot = 0;
        for (std::size_t j = 0; j < p; ++j) {
            dot += row[j] * g[j];
        }
        sum += g[i] * dot;
    }
    node.meanVariance = sum;
    node.varianceFactor = varianceFactor(x, node.f);
    return node;
}

CalibrationBand::Node CalibrationBand::evaluate(double u) const
{
    return evaluate(u, m_log ? std::exp(u) : u);
}

double CalibrationBand::halfWidth(const Node& node, int replicates) const
{
    const double variance = m_s2 * node.varianceFactor / replicates + node.meanVariance;
    return m_t * std::sqrt(std::max(0.0, variance));
}

double CalibrationBand::excess(const Node& node, double y, int replicates) const
{
    // Positive once the band no longer holds y; NaN where the curve is undefined.
    return std::fabs(node.f - y) - halfWidth(node, replicates);
}

void CalibrationBand::buildGrid()
{
    double lo = m_range.low;
    const double hi = m_range.high;
    if (m_log && lo <= 0) {
        // A zero calibrator: the grid starts at the lowest positive standard
        // and reaches down towards zero through the outer steps.
        double lowestPositive = hi;
        for (double x : m_fitXs) {
            if (x > 0) {
                lowestPositive = std::min(lowestPositive, x);
            }
        }
        lo = lowestPositive < hi ? lowestPositive : hi * 1e-3;
    }
    const double uLo = m_log ? std::log(lo) : lo;
    const double uHi = m_log ? std::log(hi) : hi;
    const double step = (uHi - uLo) / kInnerSteps;
    const double reach = m_log ? kLogOuterReach : kLinearOuterReach * (uHi - uLo);

    // A growing offset that is zero or has overflowed would never pass the
    // reach (a range of zero width, or one near the largest double).
    auto grows = [reach](double offset) { return offset > 0 && std::isfinite(offset) && offset <= reach; };
    std::vector<double> us;
    std::vector<double> below;
    for (double offset = step * kOuterGrowth, grow = offset; grows(offset); grow *= kOuterGrowth, offset += grow) {
        below.push_back(uLo - offset);
    }
    us.insert(us.end(), below.rbegin(), below.rend());
    for (int i = 0; i <= kInnerSteps; ++i) {
        us.push_back(i == kInnerSteps ? uHi : uLo + step * i);
    }
    for (double offset = step * kOuterGrowth, grow = offset; grows(offset); grow *= kOuterGrowth, offset += grow) {
        us.push_back(uHi + offset);
    }
    m_grid.reserve(us.size());
    for (double u : us) {
        // The range's own ends are kept exact.
        m_grid.push_back(u == uLo ? evaluate(u, lo) : (u == uHi ? evaluate(u, hi) : evaluate(u)));
    }
}

double CalibrationBand::tolerance(double uA, double uB) const
{
    // In ln x a fixed step is a fixed relative one; on a linear scale it is
    // relative to the limit, or to the standards' scale near zero.
    if (m_log) {
        return kRelativeTolerance;
    }
    const double scale = std::max(std::fabs(m_range.high), std::fabs(m_range.low));
    return kRelativeTolerance * std::max({std::fabs(uA), std::fabs(uB), scale * 1e-9});
}

double CalibrationBand::bisect(double inside, double outside, double y, int replicates) const
{
    // The fallback where the band is not a number somewhere in the bracket:
    // halving needs only the sign of each probe.
    for (int i = 0; i < kMaxIterations; ++i) {
        const double mid = 0.5 * (inside + outside);
        if (std::fabs(outside - inside) <= tolerance(inside, outside) || mid == inside || mid == outside) {
            break;
        }
        (excess(evaluate(mid), y, replicates) > 0 ? outside : inside) = mid;
    }
    return 0.5 * (inside + outside);
}

namespace {

/// One probe of a crossing search: the search coordinate and the band's excess there.
struct Probe {
    double u = 0;
    double e = 0;
};

/// Where the excess vanishes, by inverse interpolation (u as a polynomial in
/// e) through the probes in Newton's form: the quadratic through the first
/// three, and the cubic through all four, which adds one term to it. Nothing
/// when two excesses coincide.
struct InverseEstimates {
    std::optional<double> quadratic;
    std::optional<double> cubic;
};

InverseEstimates inverseInterpolation(const std::array<Probe, 4>& probes, std::size_t count)
{
    InverseEstimates out;
    if (count < 3) {
        return out;
    }
    // Divided differences of u over e, built up column by column in place.
    std::array<double, 4> d{};
    for (std::size_t i = 0; i < count; ++i) {
        d[i] = probes[i].u;
    }
    std::array<double, 4> coefficient{d[0], 0, 0, 0};
    for (std::size_t order = 1; order < count; ++order) {
        for (std::size_t i = count - 1; i >= order; --i) {
            const double gap = probes[i].e - probes[i - order].e;
            if (gap == 0) {
                return out;
            }
            d[i] = (d[i] - d[i - 1]) / gap;
        }
        coefficient[order] = d[order];
    }
    // Evaluated at e = 0.
    double product = 1;
    double u = coefficient[0];
    for (std::size_t order = 1; order < count; ++order) {
        product *= -probes[order - 1].e;
        u += coefficient[order] * product;
        if (order == 2 && std::isfinite(u)) {
            out.quadratic = u;
        }
    }
    if (count == 4 && std::isfinite(u)) {
        out.cubic = u;
    }
    return out;
}

} // namespace

double CalibrationBand::solve(const Node& inside, const Node& outside, const Node* before, const Node* after, double y,
                              int replicates) const
{
    // Bracketed inverse interpolation, of Brent's family. The bracket and its
    // neighbours come from the grid, so their excess costs no evaluation.
    // Each round interpolates u(e) through the three and the four probes
    // nearest the crossing: when the two agree to the tolerance the cubic is
    // taken, else the cubic is probed (or the quadratic, or the secant of the
    // bracket; its middle when the last probe gained too little). The excess
    // is taken with the sign of the side the curve leaves y on, f − y or
    // y − f, so that it stays smooth through the estimate, where |f − y| has
    // its kink.
    const double side = outside.f >= y ? 1 : -1;
    const auto signedExcess = [&](const Node& node) { return side * (node.f - y) - halfWidth(node, replicates); };
    double a = inside.u;
    double b = outside.u;
    double ea = signedExcess(inside);
    double eb = signedExcess(outside);
    if (!std::isfinite(ea) || !std::isfinite(eb)) {
        return bisect(a, b, y, replicates);
    }
    const double tol = tolerance(a, b);
    std::array<Probe, 4> probes;
    std::size_t count = 0;
    const auto keep = [&](double u, double e) {
        const auto known = [u](const Probe& probe) { return probe.u == u; };
        if (!std::isfinite(e)
            || std::any_of(probes.begin(), probes.begin() + static_cast<std::ptrdiff_t>(count), known)) {
            return;
        }
        // Ordered by |e|, the nearest first; the farthest of five drops out.
        std::size_t at = count < probes.size() ? count++ : probes.size();
        while (at > 0 && std::fabs(probes[at - 1].e) > std::fabs(e)) {
            if (at < probes.size()) {
                probes[at] = probes[at - 1];
            }
            --at;
        }
        if (at < probes.size()) {
            probes[at] = {u, e};
        }
    };
    keep(a, ea);
    keep(b, eb);
    for (const Node* node : {before, after}) {
        if (node != nullptr) {
            keep(node->u, signedExcess(*node));
        }
    }
    // A probe that does not halve the smallest excess so far is followed by a halving of the bracket.
    double smallest = std::min(std::fabs(ea), std::fabs(eb));
    bool halve = false;
    for (int i = 0; i < kMaxIterations && std::fabs(b - a) > tol; ++i) {
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        const auto within = [&](const std::optional<double>& u) { return u && *u > lo && *u < hi; };
        const auto [quadratic, cubic] = inverseInterpolation(probes, count);
        if (within(cubic) && quadratic && std::fabs(*cubic - *quadratic) <= tol) {
            return *cubic;
        }
        double next = 0.5 * (a + b);
        if (!halve && within(cubic)) {
            next = *cubic;
        } else if (!halve && within(quadratic)) {
            next = *quadratic;
        } else if (!halve) {
            next = a - ea * (b - a) / (eb - ea); // false position
        }
        // Never probe closer to an end than half the tolerance.
        next = std::max(lo + 0.5 * tol, std::min(next, hi - 0.5 * tol));
        const double e = signedExcess(evaluate(next));
        if (!std::isfinite(e)) {
            return bisect(a, b, y, replicates);
        }
        if (e == 0) {
            return next;
        }
        halve = !(std::fabs(e) < 0.5 * smallest);
        smallest = std::min(smallest, std::fabs(e));
        (e > 0 ? b : a) = next;
        (e > 0 ? eb : ea) = e;
        keep(next, e);
    }
    return std::fabs(ea) < std::fabs(eb) ? a : b;
}

BandCrossing CalibrationBand::crossing(double y, const Node& estimate, int replicates, bool upward) const
{
    BandCrossing result;
    const auto size = static_cast<std::ptrdiff_t>(m_grid.size());
    const std::ptrdiff_t firstAbove = std::upper_bound(m_grid.begin(), m_grid.end(), estimate.x,
                                                       [](double x, const Node& node) { return x < node.x; })
                                      - m_grid.begin();
    const auto nodeAt = [&](std::ptrdiff_t i) {
        return i >= 0 && i < size ? &m_grid[static_cast<std::size_t>(i)] : nullptr;
    };
    const std::ptrdiff_t step = upward ? 1 : -1;
    // Walk outward from the estimate to the first node the band no longer holds.
    const Node* inside = &estimate;
    const Node* behind = nodeAt(upward ? firstAbove - 1 : firstAbove);
    for (std::ptrdiff_t i = upward ? firstAbove : firstAbove - 1; i >= 0 && i < size; i += step) {
        const Node& node = m_grid[static_cast<std::size_t>(i)];
        if (excess(node, y, replicates) > 0) {
            const double u = solve(*inside, node, behind, nodeAt(i + step), y, replicates);
            result.at = m_log ? std::exp(u) : u;
            break;
        }
        behind = inside;
        inside = &node;
    }
    if (!result.at) {
        result.open = OpenLimit::unbounded;
    } else if (*result.at < m_range.low) {
        result.open = OpenLimit::belowLowest;
    } else if (*result.at > m_range.high) {
        result.open = OpenLimit::aboveHighest;
    } else {
        result.open = OpenLimit::none;
    }
    return result;
}

BandInversion CalibrationBand::invert(double y, double xHat, int replicates) const
{
    BandInversion inversion;
    const Node estimate = evaluate(m_log ? std::log(xHat) : xHat, xHat);
    inversion.halfWidthAtEstimate = halfWidth(estimate, replicates);
    if (!std::isfinite(inversion.halfWidthAtEstimate) || !std::isfinite(estimate.f)) {
        inversion.defined = false;
        return inversion;
    }
    inversion.lower = crossing(y, estimate, replicates, false);
    inversion.upper = crossing(y, estimate, replicates, true);
    return inversion;
}

std::string openLimitPhrase(OpenLimit open)
{
    switch (open) {
    case OpenLimit::belowLowest: return "below the lowest standard";
    case OpenLimit::aboveHighest: return "above the highest standard";
    case OpenLimit::unbounded: return "unbounded";
    case OpenLimit::none: break;
    }
    return {};
}

std::string openLimitSentence(bool lowerLimit, OpenLimit open)
{
    return std::string(lowerLimit ? "The lower limit is " : "The upper limit is ") + openLimitPhrase(open)
           + (open == OpenLimit::unbounded ? ": the band never crosses the signal on that side." : ".");
}

ConcentrationInterval concentrationInterval(const BandInversion& inversion, double dilutionFactor,
                                            const std::function<double(double)>& toDisplayUnit)
{
    ConcentrationInterval interval;
    std::string note;
    auto limit = [&](const BandCrossing& crossing, bool lowerLimit, std::optional<double>& value, OpenLimit& open) {
        open = crossing.open;
        if (open == OpenLimit::none) {
            value = toDisplayUnit(*crossing.at * dilutionFactor);
        } else {
            note += (note.empty() ? "" : " ") + openLimitSentence(lowerLimit, open);
        }
    };
    limit(inversion.lower, true, interval.lower, interval.lowerOpen);
    limit(inversion.upper, false, interval.upper, interval.upperOpen);
    if (!note.empty()) {
        interval.note = std::move(note);
    }
    return interval;
}

std::string intervalCellText(const std::optional<ConcentrationInterval>& interval, const std::string& unit, int figures)
{
    if (!interval || !interval->computed) {
        return "\u2014";
    }
    // An open limit is named by the side of the standards it falls on.
    const auto openText = [](OpenLimit open, bool lowerLimit) {
        if (open == OpenLimit::belowLowest || (open == OpenLimit::unbounded && lowerLimit)) {
            return std::string("< LLOQ");
        }
        return std::string("> ULOQ");
    };
    const std::string low = interval->lower ? formatSigFigs(*interval->lower, figures)
                                            : openText(interval->lowerOpen, true);
    if (interval->upper) {
        return low + "\u2013" + formatSigFigs(*interval->upper, figures) + " " + unit;
    }
    const std::string high = openText(interval->upperOpen, false);
    return interval->lower ? low + " " + unit + "\u2013" + high : low + "\u2013" + high;
}

} // namespace kestrine
