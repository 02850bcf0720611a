#pragma once
// The further starting points of a logistic fit whose first run does not
// converge: a short list read off the data, the same for the same data.

#include "fit/CalibrationModel.h"

#include <string>
#include <vector>

namespace kestrine {

/// One starting vector with the words that say where it came from.
struct FitStart {
    Vector params;           ///< natural scale, in the model's parameter order
    std::string description; ///< "c at 3.125, a from the lowest standard"
};

/// Concentrations at most that the further starts place c at.
inline constexpr std::size_t kMaxStartConcentrations = 10;

/// The starts tried after the first, in this order: for each distinct
/// positive concentration strictly between the lowest and the highest (in
/// ascending order; where there are more than kMaxStartConcentrations, that
/// many spread evenly by rank, the first and last of them included), c at
/// that concentration with the plateaus taken from the
/// mean signals of the lowest and highest concentration (a from the lowest,
/// d from the highest, slope 1, g 1); then the same list with the plateaus
/// swapped, the curve's other orientation. Empty with fewer than three
/// distinct concentrations.
std::vector<FitStart> logisticFallbackStarts(const std::vector<DataPoint>& points, std::string_view modelId);

} // namespace kestrine
