/*
 * Turns one quantitation result into drawing coordinates, in an order that later steps depend on:
 * plot edges, kind of x axis, points, x domain, y extent, then positions, ticks, band and curve.
 * Points are first gathered with concentration and signal only, because both scales are built from
 * domains that the points help to set. Values a scale could not place (non-finite ones, and
 * concentrations at or below zero on a log axis) are filtered out before they are mapped. Nothing
 * is kept between calls.
 */
#include "ui/chart/ChartModel.h"

#include "analysis/NumberFormat.h"
#include "fit/CalibrationModel.h"
#include "ui/chart/ChartScales.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace kestrine::ui {

namespace {

// Used for curve vertices only; points and band keep full precision. 103.4567 becomes 10345.67,
// then 10346, then 103.46.
double round2(double v)
{
    return std::round(v * 100) / 100;
}

bool finite(double v)
{
    return std::isfinite(v);
}

} // namespace

std::string chartAccessibleName(const QuantResult& result)
{
    const double r2 = result.confidence.rSquared;
    // An R² that is NaN or infinite reads as a dash instead of going through the number format.
    return "Standard curve, " + result.modelId + " model, R² " + (finite(r2) ? formatRSquared(r2) : std::string("—"));
}

ChartData buildChartData(const QuantResult& result, double width, double height,
                         const std::vector<ChartExcludedWell>& excludedWells)
{
    ChartData d;
    d.width = width;
    d.height = height;
    d.plotLeft = kChartMarginLeft;
    d.plotTop = kChartMarginTop;
    // Drawing y grows downwards, so plotBottom is the larger number. At 460 × 320 the plot runs
    // from 52 to 444 across and from 12 to 280 down.
    d.plotRight = width - kChartMarginRight;
    d.plotBottom = height - kChartMarginBottom;
    d.accessibleName = chartAccessibleName(result);

    const ModelRegistryEntry* model = findModel(result.modelId);
    // An unknown model id, or a calibrated range that does not start above 0, falls back to the
    // linear axis.
    d.logX = model && model->logConcentration && result.calibratedRange.low > 0;
    d.xTitle = "Concentration (" + result.assayUnit + ")" + (d.logX ? " — log scale" : "");
    // Zero has no logarithm, so a zero standard is dropped on a log axis but kept on a linear one.
    const auto onAxis = [&](double x) { return finite(x) && (!d.logX || x > 0); };

    auto concentrationText = [&result](double concentration) {
        return formatSigFigs(concentration, 3) + (result.assayUnit.empty() ? "" : " " + result.assayUnit);
    };
    // Points, in the order of the standards.
    std::set<std::size_t> excluded;
    for (const ExcludedPoint& e : result.fit.excludedPoints) {
        excluded.insert(e.index);
    }
    for (std::size_t i = 0; i < result.standards.size(); ++i) {
        const StandardLevelResult& s = result.standards[i];
        if (!onAxis(s.concentration) || !finite(s.blankCorrectedSignal)) {
            continue;
        }
        ChartPoint p;
        p.concentration = s.concentration;
        p.signal = s.blankCorrectedSignal;
        p.level = s.level;
        // Exclusions are looked up by the index in result.standards, not in d.points, so a
        // standard skipped above does not shift the ones after it.
        p.excluded = excluded.count(i) != 0;
        p.tooltip = s.level + ": " + concentrationText(s.concentration);
        if (p.excluded) {
            p.tooltip += " (excluded)";
        }
        d.points.push_back(std::move(p));
    }
    for (const ChartExcludedWell& w : excludedWells) {
        if (!onAxis(w.concentration) || !finite(w.signal)) {
            continue;
        }
        ChartPoint p;
        p.concentration = w.concentration;
        p.signal = w.signal;
        p.level = w.level;
        p.excluded = true;
        p.excludedWell = true;
        p.tooltip = (w.level.empty() ? w.wellLabel : w.level + " " + w.wellLabel) + ": "
                    + concentrationText(w.concentration) + " (excluded)";
        d.points.push_back(std::move(p));
    }

    // x domain.
    if (d.points.empty()) {
        // With no points the log axis still needs ends above 0, hence 1 to 10 rather than 0 to 1.
        d.xDomain0 = d.logX ? 1 : 0;
        d.xDomain1 = d.logX ? 10 : 1;
    } else {
        double lo = d.points.front().concentration, hi = lo;
        for (const ChartPoint& p : d.points) {
            lo = std::min(lo, p.concentration);
            hi = std::max(hi, p.concentration);
        }
        // A linear axis always includes zero: standards from 5 to 200 give 0 to 200. A log axis
        // starts at the lowest point, which onAxis has ensured is above 0.
        d.xDomain0 = d.logX ? lo : std::min(0.0, lo);
        d.xDomain1 = hi;
    }
    std::function<double(double)> sx;
    if (d.logX) {
        sx = LogScale{d.xDomain0, d.xDomain1, d.plotLeft, d.plotRight};
    } else {
        sx = LinearScale{d.xDomain0, d.xDomain1, d.plotLeft, d.plotRight};
    }

    // y extent over points, curve and band.
    bool any = false;
    double lo = 0, hi = 0;
    const auto extend = [&](double v) {
        if (!finite(v)) {
            return;
        }
        // The first finite value sets both ends, so the initial zeros never pull the extent
        // towards 0.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    };
    for (const ChartPoint& p : d.points) {
        extend(p.signal);
    }
    for (const CurvePoint& c : result.curve) {
        extend(c.y);
    }
    if (result.band) {
        for (const BandPoint& b : *result.band) {
            extend(b.lower);
            extend(b.upper);
        }
    }
    d.yLo = lo;
    d.yHi = hi;
    // Adds 5 % at each end: 0 to 2 becomes -0.1 to 2.1. A flat extent would leave the scale no
    // span, so a lone signal of 0.8 gets -0.2 to 1.8.
    double pad = (hi - lo) * 0.05;
    if (pad == 0 || !finite(pad)) {
        pad = 1;
    }
    d.yDomain0 = lo - pad;
    d.yDomain1 = hi + pad;
    // The bottom edge is passed first, which turns the axis over: higher signals get smaller y
    // positions.
    const LinearScale sy{d.yDomain0, d.yDomain1, d.plotBottom, d.plotTop};

    for (ChartPoint& p : d.points) {
        p.at = {sx(p.concentration), sy(p.signal)};
    }

    // Ticks.
    const std::vector<double> xs = d.logX ? decadeTicks(d.xDomain0, d.xDomain1) : niceTicks(d.xDomain0, d.xDomain1, 5);
    // A log axis from 5 to 200 gets ticks at 10 and 100; a linear one from 0 to 100 gets steps of
    // 20.
    for (double v : xs) {
        if (finite(v)) {
            d.xTicks.push_back({v, sx(v), formatSigFigs(v, 3)});
        }
    }
    // Taken from the unpadded extent, so no tick lands in the margin added above.
    for (double v : niceTicks(lo, hi, 5)) {
        if (finite(v)) {
            d.yTicks.push_back({v, sy(v), formatSigFigs(v, 3)});
        }
    }

    // Band: upper values left to right, then lower values right to left.
    if (result.band) {
        // Filtered once into a copy so that both passes below walk the same points and each upper
        // vertex has its lower partner. A single point encloses no area and gives no band.
        std::vector<BandPoint> band;
        for (const BandPoint& b : *result.band) {
            if (onAxis(b.x) && finite(b.lower) && finite(b.upper)) {
                band.push_back(b);
            }
        }
        if (band.size() > 1) {
            for (const BandPoint& b : band) {
                d.band.push_back({sx(b.x), sy(b.upper)});
            }
            for (auto it = band.rbegin(); it != band.rend(); ++it) {
                d.band.push_back({sx(it->x), sy(it->lower)});
            }
        }
    }

    // A dropped sample leaves no gap: the painter joins its neighbours with a straight line.
    for (const CurvePoint& c : result.curve) {
        if (onAxis(c.x) && finite(c.y)) {
            d.curve.push_back({round2(sx(c.x)), round2(sy(c.y))});
        }
    }
    d.dashed = !result.fit.converged;
    return d;
}

} // namespace kestrine::ui
