#pragma once
// What every fit driver asks of its points before it fits: finite values,
// concentrations a model can take, and enough points left once the weighting
// has set aside those it cannot weigh. Each refusal is one sentence.

#include "fit/CalibrationModel.h"

#include <string>
#include <vector>

namespace kestrine {

/// Fails unless every concentration and signal is a finite number:
/// "Point 3 (x=1.5625) has a signal that is not a finite number; a curve is
/// fitted to finite values only."
void requireFinitePoints(const std::vector<DataPoint>& points);

/// Fails when a concentration is negative, for the models whose (x/c)^b is
/// defined for x ≥ 0 only: "4PL takes no negative concentration (point 2
/// has x=-3.125)."
void requireNonNegativeConcentrations(const std::vector<DataPoint>& points, const std::string& fitName);

/// Fails when the weighting leaves fewer than `needed` points: "The 1/y
/// weighting leaves 2 of 16 points with a usable weight; 4PL needs at least 5."
void requireWeightedPoints(const WeightSet& set, const std::string& scheme, std::size_t needed,
                           const std::string& fitName);

} // namespace kestrine
