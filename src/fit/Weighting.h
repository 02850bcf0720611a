#pragma once
// Weighting schemes: how the scatter of the signal is taken to change along
// the curve, turned into one least-squares weight per standard point.

#include "fit/DenseMatrix.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// Scheme ids as stored in workbooks, in the order the Analyze view lists them.
namespace weightingScheme {
inline constexpr const char* none = "none";
inline constexpr const char* inverseY = "1/y";
inline constexpr const char* inverseY2 = "1/y2";
inline constexpr const char* inverseYHat2 = "1/yhat2";
inline constexpr const char* inverseX = "1/x";
inline constexpr const char* inverseX2 = "1/x2";
inline constexpr const char* replicateVariance = "replicateVariance";
} // namespace weightingScheme

/// One weighting option: its stored id, its label in the Analyze view, its
/// name in running text, its short form in results and its weight formula.
struct WeightingOption {
    std::string id;         ///< stored scheme id
    std::string label;      ///< label shown to the user
    std::string prose;      ///< the fitting method it makes ("weighted least squares (weighting 1/y)")
    std::string shortLabel; ///< the scheme as a results line writes it ("1/y²")
    std::string weights;    ///< the weight of a level, as a formula ("w = 1/y")
};

/// The seven schemes in display order.
const std::vector<WeightingOption>& weightingOptions();
/// The option of a stored scheme id, or nullptr for an unknown id.
const WeightingOption* findWeighting(std::string_view id);

/// A point left out of a fit because its weight was unusable.
struct ExcludedPoint {
    std::size_t index = 0; ///< position in the lists given to computeWeights
    std::string reason;    ///< "Weight for point {index} (...) is {problem} and was excluded from the fit."

    bool operator==(const ExcludedPoint&) const = default;
};

/// Weights of every point, with the excluded ones at 0.
struct WeightSet {
    Vector weights;                      ///< weight per point, 0 where excluded
    std::vector<bool> included;          ///< true where the weight is > 0
    std::vector<ExcludedPoint> warnings; ///< excluded points in ascending index order
};

/// Weights of the points under `scheme`; yHat is needed by "1/yhat2" and
/// replicateSd (NaN where unknown) by "replicateVariance".
WeightSet computeWeights(const std::string& scheme, const Vector& xs, const Vector& ys,
                         const std::optional<Vector>& yHat = std::nullopt,
                         const std::optional<Vector>& replicateSd = std::nullopt);

} // namespace kestrine
