/*
 * Turns layouts and numbers into the parts a quantitation is assembled from: groups of wells,
 * curve positions, detection limits and recoveries. The functions keep no state and do not call
 * one another, so the caller decides the order. The limits and the recovery reject unusable input
 * through fail, while a signal the model cannot invert gives an empty optional that the caller has
 * to handle.
 */
#include "analysis/QuantHelpers.h"

#include "fit/Statistics.h"
#include "util/Error.h"

#include <cmath>
#include <unordered_map>

namespace kestrine {

std::vector<WellGroup> groupWellsByRole(const Layout& layout, std::string_view role)
{
    std::vector<WellGroup> groups;
    std::unordered_map<std::string, std::size_t> byKey;
    for (const auto& [well, spec] : layout.assignments) {
        if (spec.role != role) {
            continue;
        }
        std::string key = spec.sampleId && !spec.sampleId->empty() ? *spec.sampleId : "@" + std::to_string(well);
        // The index stored is the position the new group is about to take, so a later well with
        // the same key finds its group without a search. try_emplace copies the key, which leaves
        // it whole for the move below.
        const auto [it, inserted] = byKey.try_emplace(key, groups.size());
        if (inserted) {
            groups.push_back({std::move(key), {}, spec});
        }
        groups[it->second].wells.push_back(well);
    }
    return groups;
}

std::vector<double> curveGrid(double lo, double hi)
{
    // Written as a negation so that a NaN bound also takes the single-point path.
    if (!(hi > lo)) {
        return {lo};
    }
    constexpr int kPoints = 120;
    std::vector<double> grid(kPoints);
    const bool logarithmic = lo > 0 && hi / lo > 100;
    const double from = logarithmic ? std::log(lo) : lo;
    const double to = logarithmic ? std::log(hi) : hi;
    for (int i = 0; i < kPoints; ++i) {
        const double t = from + (to - from) * i / (kPoints - 1);
        grid[i] = logarithmic ? std::exp(t) : t;
    }
    // exp(log(lo)) may differ from lo in the last digit, so the ends are set back to the given
    // bounds.
    grid.front() = lo;
    grid.back() = hi;
    return grid;
}

bool isMonotonic(const std::vector<double>& values)
{
    bool nonDecreasing = true;
    bool nonIncreasing = true;
    for (std::size_t i = 1; i < values.size(); ++i) {
        // The negated tests let a NaN clear both flags, so a list of two or more values with a NaN
        // in it is not monotonic.
        if (!(values[i] >= values[i - 1])) {
            nonDecreasing = false;
        }
        if (!(values[i] <= values[i - 1])) {
            nonIncreasing = false;
        }
    }
    return nonDecreasing || nonIncreasing;
}

DetectionLimitValues limitsFromBlanks(const std::vector<double>& blankValues)
{
    if (blankValues.size() < 3) {
        fail("LOD/LOQ from blanks requires at least 3 blank replicates (got " + std::to_string(blankValues.size())
             + ").");
    }
    const DescriptiveStats stats = descriptiveStats(blankValues);
    if (!stats.sd) {
        fail("Could not compute a standard deviation for the blanks.");
    }
    return {stats.mean + 3 * *stats.sd, stats.mean + 10 * *stats.sd};
}

DetectionLimitValues limitsFromCalibration(double residualStandardError, double slope)
{
    if (slope == 0) {
        fail("Cannot compute LOD/LOQ from the calibration: the slope is zero.");
    }
    const double ratio = std::abs(residualStandardError / slope);
    return {3.3 * ratio, 10 * ratio};
}

std::optional<double> backCalculateRecovery(const CalibrationModel& model, const Vector& params,
                                            double blankCorrectedSignal, double nominalConcentration,
                                            const std::optional<CalibratedRange>& range)
{
    if (nominalConcentration == 0) {
        fail("Cannot compute recovery against a nominal concentration of zero.");
    }
    const InverseResult inverse = model.inverse(blankCorrectedSignal, params, range);
    if (inverse.status != InverseStatus::ok) {
        return std::nullopt;
    }
    return 100 * inverse.x / nominalConcentration;
}

} // namespace kestrine
