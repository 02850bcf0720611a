// The precision profile from the inverted band.

#include "analysis/PrecisionProfile.h"

#include "analysis/NumberFormat.h"

#include <cmath>
#include <map>

namespace kestrine {

PrecisionProfile precisionProfile(const CalibrationBand& band, const CalibrationModel& model, const Vector& params,
                                  double lowestPositive, int replicates)
{
    PrecisionProfile profile;
    profile.replicates = replicates;
    const CalibratedRange& range = band.range();
    // Log spacing needs a positive start and a higher end, as ln 0 does not exist. If either is
    // missing, even a logistic model gets evenly spaced points.
    const bool logSpaced = band.logScale() && lowestPositive > 0 && range.high > lowestPositive;
    // With standards 0, 1 and 100 the log-spaced profile starts at 1, not at 0.
    const double lo = logSpaced ? std::max(range.low, lowestPositive) : range.low;
    const double hi = range.high;
    const int last = kPrecisionProfilePoints - 1;
    for (int i = 0; i <= last; ++i) {
        double x = hi;
        if (i < last) {
            // Equal steps in ln x: from 1 to 100, each point is the one before it times
            // 100^(1/59).
            x = logSpaced ? std::exp(std::log(lo) + (std::log(hi) - std::log(lo)) * i / last)
                          : lo + (hi - lo) * i / last;
        }
        // Both ends are set directly, because exp(log(x)) can round to just outside the standards.
        if (i == 0) {
            x = lo;
        }
        PrecisionProfilePoint point;
        point.x = x;
        // A %CV relative to zero is undefined, so that point stays in the profile without one.
        if (x > 0) {
            const BandInversion inversion = band.invert(model.fn(x, params), x, replicates);
            if (inversion.defined && inversion.lower.at && inversion.upper.at) {
                const double halfWidth = 0.5 * (*inversion.upper.at - *inversion.lower.at);
                // Dividing by t turns the half-width of the 95 % interval back into one standard
                // deviation. Limits of 90 and 110 around x = 100 with t = 2 give 100 · 10 / 2 /
                // 100 = 5 %.
                point.cvPercent = 100 * halfWidth / band.tQuantile() / x;
            }
        }
        profile.points.push_back(point);
    }

    // The longest run of consecutive points at or under the limit; the first on a tie.
    std::size_t bestStart = 0;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < profile.points.size();) {
        const auto within = [&](std::size_t k) {
            // A point without a %CV ends a run just as one above the limit does.
            const auto& cv = profile.points[k].cvPercent;
            return cv && *cv <= kPrecisionProfileLimitPercent;
        };
        if (!within(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < profile.points.size() && within(end)) {
            ++end;
        }
        // Strictly greater, so an equally long later run does not replace the first.
        if (end - i > bestLength) {
            bestStart = i;
            bestLength = end - i;
        }
        i = end;
    }
    if (bestLength > 0) {
        // The ends are points of the profile itself, with no interpolation to where the curve
        // meets the limit. A run of one point gives equal ends.
        profile.low = profile.points[bestStart].x;
        profile.high = profile.points[bestStart + bestLength - 1].x;
    }
    return profile;
}

std::string profileRangeText(const PrecisionProfile& profile, const std::string& unit)
{
    const std::string replicates = std::to_string(profile.replicates)
                                   + (profile.replicates == 1 ? " replicate" : " replicates");
    if (!profile.low || !profile.high) {
        return "%CV above 20 % throughout (" + replicates + ")";
    }
    return formatSigFigs(*profile.low, 3) + "\u2013" + formatSigFigs(*profile.high, 3) + " " + unit
           + " (%CV \u2264 20 %, " + replicates + ")";
}

int usualReplicateCount(const std::vector<int>& groupSizes)
{
    std::map<int, int> counts;
    for (int size : groupSizes) {
        ++counts[size];
    }
    int best = 1;
    int bestCount = 0;
    // The map is walked from the smallest size upwards and only a higher count wins, so sizes 2,
    // 2, 3, 3 give 2.
    for (const auto& [size, count] : counts) {
        if (count > bestCount) {
            best = size;
            bestCount = count;
        }
    }
    return best;
}

} // namespace kestrine
