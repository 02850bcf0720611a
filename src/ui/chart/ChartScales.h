#pragma once
// Scales and tick values of the calibration chart.

#include <vector>

namespace kestrine::ui {

/// Maps [d0, d1] linearly onto [p0, p1]; every value to p0 when d0 = d1.
struct LinearScale {
    double d0 = 0, d1 = 1, p0 = 0, p1 = 1;
    double operator()(double v) const;
};

/// The same on base-10 logarithms; every value to p0 when the logarithms
/// are equal.
struct LogScale {
    double d0 = 1, d1 = 10, p0 = 0, p1 = 1;
    double operator()(double v) const;
};

/// Round steps of 1, 2 or 5 × 10^k between lo and hi (about `count` of
/// them); the single tick lo when lo or hi is not finite or lo = hi.
std::vector<double> niceTicks(double lo, double hi, int count = 5);

/// The powers of ten within [lo × 0.999, hi × 1.001]; none unless both
/// ends are above 0.
std::vector<double> decadeTicks(double lo, double hi);

} // namespace kestrine::ui
