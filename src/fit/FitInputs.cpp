/*
 * Guards run on the data points before a curve is fitted, each throwing one sentence about the
 * first problem it meets. The first two look at the raw points, the last at the weights computed
 * from them.
 */
#include "fit/FitInputs.h"

#include "util/Error.h"
#include "util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

void requireFinitePoints(const std::vector<DataPoint>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        const DataPoint& point = points[i];
        // x is tested before y, so the message about a bad signal can print x as a finite number.
        if (!std::isfinite(point.x)) {
            fail("Point " + std::to_string(i + 1)
                 + " has a concentration that is not a finite number; a curve is fitted to finite values only.");
        }
        if (!std::isfinite(point.y)) {
            fail("Point " + std::to_string(i + 1) + " (x=" + plainNumber(point.x)
                 + ") has a signal that is not a finite number; a curve is fitted to finite values only.");
        }
    }
}

void requireNonNegativeConcentrations(const std::vector<DataPoint>& points, const std::string& fitName)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A NaN concentration compares false here and passes, so this check relies on
        // requireFinitePoints having run first.
        if (points[i].x < 0) {
            fail(fitName + " takes no negative concentration (point " + std::to_string(i + 1)
                 + " has x=" + plainNumber(points[i].x) + ").");
        }
    }
}

void requireWeightedPoints(const WeightSet& set, const std::string& scheme, std::size_t needed,
                           const std::string& fitName)
{
    const auto kept = static_cast<std::size_t>(std::count(set.included.begin(), set.included.end(), true));
    if (kept >= needed) {
        return;
    }
    // A scheme that findWeighting does not find is named by its own id in the message.
    const WeightingOption* option = findWeighting(scheme);
    const std::string name = option ? option->shortLabel : scheme;
    fail("The " + name + " weighting leaves " + std::to_string(kept) + " of " + std::to_string(set.included.size())
         + " points with a usable weight; " + fitName + " needs at least " + std::to_string(needed) + ".");
}

} // namespace kestrine
