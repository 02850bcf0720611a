#include "ui/chart/ChartScales.h"

#include <cmath>

namespace kestrine::ui {

double LinearScale::operator()(double v) const
{
    if (d1 == d0) {
        return p0;
    }
    return p0 + (v - d0) / (d1 - d0) * (p1 - p0);
}

double LogScale::operator()(double v) const
{
    const double l0 = std::log10(d0), l1 = std::log10(d1);
    if (l1 == l0) {
        return p0;
    }
    return p0 + (std::log10(v) - l0) / (l1 - l0) * (p1 - p0);
}

namespace {

double roundTo10Decimals(double v)
{
    const double scaled = v * 1e10;
    if (!std::isfinite(scaled)) {
        return v;
    }
    // Halves away from zero, as a decimal fixed-point text would round.
    const double r = std::round(scaled) / 1e10;
    return r == 0 ? 0.0 : r; // no "-0"
}

// More ticks than this only come from spans a double cannot step through.
constexpr int kMaxTicks = 1000;

} // namespace

std::vector<double> niceTicks(double lo, double hi, int count)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo == hi || count <= 0) {
        return {lo};
    }
    const double raw = (hi - lo) / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(std::fabs(raw))));
    const double ratio = raw / magnitude;
    const double step = ratio >= 5 ? 5 * magnitude : ratio >= 2 ? 2 * magnitude : magnitude;
    if (!std::isfinite(step) || !(step > 0)) {
        return {lo}; // hi below lo, or a span that overflows
    }
    std::vector<double> ticks;
    const double limit = hi + step * 1e-9;
    double v = std::ceil(lo / step) * step;
    for (int i = 0; v <= limit && i < kMaxTicks; ++i) {
        ticks.push_back(roundTo10Decimals(v));
        const double next = v + step;
        if (next == v) {
            break; // the step is below the resolution of v
        }
        v = next;
    }
    return ticks;
}

std::vector<double> decadeTicks(double lo, double hi)
{
    if (!(lo > 0) || !(hi > 0) || !std::isfinite(lo) || !std::isfinite(hi)) {
        return {};
    }
    std::vector<double> ticks;
    const int k0 = static_cast<int>(std::floor(std::log10(lo)));
    const int k1 = static_cast<int>(std::ceil(std::log10(hi)));
    for (int k = k0; k <= k1; ++k) {
        const double v = std::pow(10.0, k);
        if (v >= lo * 0.999 && v <= hi * 1.001) {
            ticks.push_back(v);
        }
    }
    return ticks;
}

} // namespace kestrine::ui
