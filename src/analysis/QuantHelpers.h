#pragma once
// Building blocks of the quantitation: well grouping, the curve grid, limits
// of detection, back-calculated recovery and the monotonicity test.

#include "fit/CalibrationModel.h"
#include "model/Workbook.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// Wells of one role that belong together: the same sampleId, or a well on its own.
struct WellGroup {
    std::string key;        ///< the sampleId, or "@" and the well index
    std::vector<int> wells; ///< ascending
    WellSpec spec;          ///< the specification of the lowest well
};

/// Groups of one role in the order of their lowest well.
std::vector<WellGroup> groupWellsByRole(const Layout& layout, std::string_view role);

/// Grid positions for the fitted curve over [lo, hi]: one point when
/// hi ≤ lo, 120 points even in ln x when lo > 0 and hi/lo > 100, else 120
/// evenly spaced points; both ends included exactly.
std::vector<double> curveGrid(double lo, double hi);

/// True when the values never fall or never rise (fewer than two values count).
bool isMonotonic(const std::vector<double>& values);

struct DetectionLimitValues {
    double lod = 0;
    double loq = 0;
};

/// LOD = mean + 3·SD and LOQ = mean + 10·SD of at least three blank readings.
DetectionLimitValues limitsFromBlanks(const std::vector<double>& blankValues);
/// LOD = 3.3·|RSE/m|, LOQ = 10·|RSE/m| from a calibration line of slope m.
DetectionLimitValues limitsFromCalibration(double residualStandardError, double slope);

/// 100 × the concentration the curve gives for a standard's signal over its
/// nominal concentration, or none when the curve cannot invert that signal.
std::optional<double> backCalculateRecovery(const CalibrationModel& model, const Vector& params,
                                            double blankCorrectedSignal, double nominalConcentration,
                                            const std::optional<CalibratedRange>& range);

} // namespace kestrine
