// The band of a calibration fit inverted at an unknown's signal.

#include "analysis/ConcentrationInterval.h"

#include "analysis/NumberFormat.h"
#include "fit/Statistics.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

namespace {

// Grid intervals across the standards: the bracketing step of the search.
constexpr int kInnerSteps = 120;
// Beyond the standards the grid steps grow by this factor, out to a distance
// past which a crossing would mean nothing (eight decades for the logistic
// models, ten thousand times the standards' span for the others).
constexpr double kOuterGrowth = 1.5;
constexpr double kLogOuterReach = 18.420680743952367; // ln 1e8
constexpr double kLinearOuterReach = 1e4;
// Bisection stops when the bracket is this narrow relative to the limit.
constexpr double kRelativeTolerance = 1e-12;
constexpr int kMaxBisections = 200;

bool isLogistic(const std::string& id)
{
    return id == "fourPL" || id == "fivePL";
}

double quadraticForm(const Matrix& c, const Vector& g)
{
    double sum = 0;
    const std::size_t n = std::min(c.size(), g.size());
    for (std::size_t i = 0; i < n; ++i) {
        double row = 0;
        for (std::size_t j = 0; j < n; ++j) {
            row += c.at(i, j) * g[j];
        }
        sum += g[i] * row;
    }
    return sum;
}

} // namespace

CalibrationBand::CalibrationBand(const CalibrationModel& model, const FitResult& fit, CalibratedRange range)
    : m_model(model), m_params(fit.params), m_weighting(fit.weightingScheme), m_range(range),
      m_log(isLogistic(model.id))
{
    m_dof = static_cast<int>(fit.xs.size()) - static_cast<int>(fit.params.size());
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
    m_covariance = *fit.covariance;
    m_t = kestrine::tQuantile(0.975, m_dof);
    m_s2 = fit.chiSquare / m_dof;
    m_fitXs = fit.xs;
    for (double w : fit.weights) {
        m_fitVarianceFactors.push_back(w > 0 ? 1 / w : 0);
    }
    buildGrid();
}

double CalibrationBand::varianceFactor(double x, double f) const
{
    // The variance the weighting assumes at x, relative to the fit's unit
    // weight: the weighting's 1/w with the curve's value in place of y.
    double v = 1;
    if (m_weighting == weightingScheme::inverseY) {
        v = f;
    } else if (m_weighting == weightingScheme::inverseY2 || m_weighting == weightingScheme::inverseYHat2) {
        v = f * f;
    } else if (m_weighting == weightingScheme::inverseX) {
        v = x;
    } else if (m_weighting == weightingScheme::inverseX2) {
        v = x * x;
    } else if (m_weighting == weightingScheme::replicateVariance && !m_fitXs.empty()) {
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
    }
    return std::isfinite(v) && v > 0 ? v : 0;
}

CalibrationBand::Node CalibrationBand::evaluate(double x) const
{
    Node node;
    node.x = x;
    node.f = m_model.fn(x, m_params);
    node.meanVariance = quadraticForm(m_covariance, m_model.jacobian(x, m_params));
    node.varianceFactor = varianceFactor(x, node.f);
    return node;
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
    // Search coordinate: ln x for the logistic models, x otherwise.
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
    const auto toX = [this](double u) { return m_log ? std::exp(u) : u; };
    const double uLo = m_log ? std::log(lo) : lo;
    const double uHi = m_log ? std::log(hi) : hi;
    const double step = (uHi - uLo) / kInnerSteps;
    const double reach = m_log ? kLogOuterReach : kLinearOuterReach * (uHi - uLo);

    std::vector<double> us;
    std::vector<double> below;
    for (double offset = step * kOuterGrowth, grow = offset; offset <= reach; grow *= kOuterGrowth, offset += grow) {
        below.push_back(uLo - offset);
    }
    us.insert(us.end(), below.rbegin(), below.rend());
    for (int i = 0; i <= kInnerSteps; ++i) {
        us.push_back(i == kInnerSteps ? uHi : uLo + step * i);
    }
    for (double offset = step * kOuterGrowth, grow = offset; offset <= reach; grow *= kOuterGrowth, offset += grow) {
        us.push_back(uHi + offset);
    }
    m_grid.reserve(us.size());
    for (double u : us) {
        // The range's own ends are kept exact.
        const double x = u == uLo ? lo : (u == uHi ? hi : toX(u));
        m_grid.push_back(evaluate(x));
    }
}

double CalibrationBand::bisect(double inside, double outside, double y, int replicates) const
{
    // In the search coordinate, so that a bracket spanning decades halves evenly.
    double a = m_log ? std::log(inside) : inside;
    double b = m_log ? std::log(outside) : outside;
    const double scale = std::max(std::fabs(m_range.high), std::fabs(m_range.low));
    for (int i = 0; i < kMaxBisections; ++i) {
        const double xa = m_log ? std::exp(a) : a;
        const double xb = m_log ? std::exp(b) : b;
        const double tolerance = kRelativeTolerance * std::max({std::fabs(xa), std::fabs(xb), scale * 1e-9});
        const double mid = 0.5 * (a + b);
        if (std::fabs(xb - xa) <= tolerance || mid == a || mid == b) {
            break;
        }
        const double excessAtMid = excess(evaluate(m_log ? std::exp(mid) : mid), y, replicates);
        (excessAtMid > 0 ? b : a) = mid;
    }
    const double mid = 0.5 * (a + b);
    return m_log ? std::exp(mid) : mid;
}

BandCrossing CalibrationBand::crossing(double y, double xHat, int replicates, bool upward) const
{
    BandCrossing result;
    double inside = xHat;
    auto visit = [&](const Node& node) {
        if (excess(node, y, replicates) > 0) {
            result.at = bisect(inside, node.x, y, replicates);
            return true;
        }
        inside = node.x;
        return false;
    };
    const auto first = std::upper_bound(m_grid.begin(), m_grid.end(), xHat,
                                        [](double x, const Node& node) { return x < node.x; });
    bool found = false;
    if (upward) {
        for (auto it = first; it != m_grid.end() && !found; ++it) {
            found = visit(*it);
        }
    } else {
        for (auto it = std::make_reverse_iterator(first); it != m_grid.rend() && !found; ++it) {
            found = visit(*it);
        }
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
    const Node estimate = evaluate(xHat);
    inversion.halfWidthAtEstimate = halfWidth(estimate, replicates);
    if (!std::isfinite(inversion.halfWidthAtEstimate) || !std::isfinite(estimate.f)) {
        inversion.defined = false;
        return inversion;
    }
    inversion.lower = crossing(y, xHat, replicates, false);
    inversion.upper = crossing(y, xHat, replicates, true);
    return inversion;
}

std::string openLimitPhrase(OpenLimit open)
{
    switch (open) {
    case OpenLimit::belowLowest:
        return "below the lowest standard";
    case OpenLimit::aboveHighest:
        return "above the highest standard";
    case OpenLimit::unbounded:
        return "unbounded";
    case OpenLimit::none:
        break;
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

std::string intervalCellText(const std::optional<ConcentrationInterval>& interval, const std::string& unit)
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
    const std::string low = interval->lower ? formatSigFigs(*interval->lower, 3) : openText(interval->lowerOpen, true);
    if (interval->upper) {
        return low + "\u2013" + formatSigFigs(*interval->upper, 3) + " " + unit;
    }
    const std::string high = openText(interval->upperOpen, false);
    return interval->lower ? low + " " + unit + "\u2013" + high : low + "\u2013" + high;
}

} // namespace kestrine
