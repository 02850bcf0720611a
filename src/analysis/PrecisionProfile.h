#pragma once
// The precision profile of a calibration: the %CV a concentration read off
// the curve is expected to carry, across the standards, and the range where
// it stays at or under 20 %.

#include "analysis/ConcentrationInterval.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Points in a profile, spread across the standards.
inline constexpr int kPrecisionProfilePoints = 60;
/// The %CV a concentration may carry and still count as precise.
inline constexpr double kPrecisionProfileLimitPercent = 20;

struct PrecisionProfilePoint {
    double x = 0;                    ///< concentration, assay unit
    std::optional<double> cvPercent; ///< absent where the band has no limit on a side, or at x = 0
};

struct PrecisionProfile {
    int replicates = 1;
    std::vector<PrecisionProfilePoint> points; ///< ascending x
    std::optional<double> low;                 ///< ends of the longest run of points at or under 20 %
    std::optional<double> high;
};

/// The profile for a sample of n replicates: at each concentration x the
/// band is inverted at f(x), and the %CV is the interval's half-width over t,
/// relative to x. Concentrations are log-spaced for the logistic models (from
/// `lowestPositive` when the standards include zero), else evenly spaced.
/// Requires band.available().
PrecisionProfile precisionProfile(const CalibrationBand& band, const CalibrationModel& model, const Vector& params,
                                  double lowestPositive, int replicates);

/// The profile's range for a summary line: "100–316 ng/mL (%CV ≤ 20 %,
/// 2 replicates)", or "%CV above 20 % throughout (2 replicates)"; numbers to
/// 3 significant figures.
std::string profileRangeText(const PrecisionProfile& profile, const std::string& unit);

/// The replicate count most groups have (the smaller one on a tie), 1 when
/// there are none.
int usualReplicateCount(const std::vector<int>& groupSizes);

} // namespace kestrine
