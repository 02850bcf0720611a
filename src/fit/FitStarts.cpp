/*
 * Builds alternative starting vectors for a logistic fit directly from the data, with no
 * randomness. Signals are averaged per concentration, the outer two means become the plateaus, and
 * the positive concentrations between them become the candidates for c.
 */
#include "fit/FitStarts.h"

#include "util/NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kestrine {

std::vector<FitStart> logisticFallbackStarts(const std::vector<DataPoint>& points, std::string_view modelId)
{
    // Mean signal per distinct finite concentration, ascending.
    std::map<double, std::pair<double, int>> byConcentration;
    for (const DataPoint& point : points) {
        if (std::isfinite(point.x) && std::isfinite(point.y)) {
            // A new map entry starts at sum 0 and count 0, so the first replicate needs no special
            // case.
            auto& [sum, count] = byConcentration[point.x];
            sum += point.y;
            ++count;
        }
    }
    std::vector<FitStart> starts;
    // Below three concentrations nothing lies strictly between the ends; returning here also keeps
    // begin() and rbegin() off an empty map.
    if (byConcentration.size() < 3) {
        return starts;
    }
    const auto meanOf = [](const std::pair<double, int>& entry) { return entry.first / entry.second; };
    const double lowMean = meanOf(byConcentration.begin()->second);
    const double highMean = meanOf(byConcentration.rbegin()->second);
    const bool five = modelId == "fivePL";
    // The positive concentrations strictly inside, at most kMaxStartConcentrations
    // of them spread evenly by rank: a plate of many levels tries as many
    // starts as one of a dozen.
    std::vector<double> inner;
    for (auto it = std::next(byConcentration.begin()); it != std::prev(byConcentration.end()); ++it) {
        // c is later fitted as ln c, which needs a positive value.
        if (it->first > 0) {
            inner.push_back(it->first);
        }
    }
    if (inner.size() > kMaxStartConcentrations) {
        std::vector<double> spread;
        // With 12 concentrations the step is 11/9, and the rounded ranks are 0, 1, 2, 4, 5, 6, 7,
        // 9, 10 and 11. The step exceeds 1 here, so no rank is picked twice.
        const double step = static_cast<double>(inner.size() - 1) / (kMaxStartConcentrations - 1);
        for (std::size_t j = 0; j < kMaxStartConcentrations; ++j) {
            spread.push_back(inner[static_cast<std::size_t>(std::lround(static_cast<double>(j) * step))]);
        }
        inner = std::move(spread);
    }
    for (const bool swapped : {false, true}) {
        const double a = swapped ? highMean : lowMean;
        const double d = swapped ? lowMean : highMean;
        for (const double c : inner) {
            FitStart start;
            start.params = {a, 1.0, c, d};
            if (five) {
                start.params.push_back(1.0);
            }
            start.description = "c at " + plainNumber(c) + ", a from the " + (swapped ? "highest" : "lowest")
                                + " concentration and d from the " + (swapped ? "lowest" : "highest");
            starts.push_back(std::move(start));
        }
    }
    return starts;
}

} // namespace kestrine
