/*
 * Collects the excluded wells that carry a reason and turns them into text. Both
 * reasonedExclusions overloads copy out the well, its label and its exclusion, leaving the plate
 * untouched. The bracketed note and the report sentence both pass the stored time through
 * exclusionTimeText, so it reads alike in each.
 */
#include "analysis/ExclusionText.h"

#include "plate/PlateFormat.h"

namespace kestrine {

namespace {

bool isDigitAt(std::string_view text, std::size_t i)
{
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

} // namespace

std::vector<ReasonedExclusion> reasonedExclusions(const Plate& plate)
{
    std::vector<ReasonedExclusion> out;
    for (const auto& [well, spec] : plate.layout.assignments) {
        if (spec.excluded && spec.exclusion) {
            out.push_back({well, indexToLabel(well, plate.format), *spec.exclusion});
        }
    }
    return out;
}

// Follows `wells` as given: a repeated index gives a repeated entry, and one without an assignment
// is skipped.
std::vector<ReasonedExclusion> reasonedExclusions(const Plate& plate, const std::vector<int>& wells)
{
    std::vector<ReasonedExclusion> out;
    for (int well : wells) {
        const auto it = plate.layout.assignments.find(well);
        if (it != plate.layout.assignments.end() && it->second.excluded && it->second.exclusion) {
            out.push_back({well, indexToLabel(well, plate.format), *it->second.exclusion});
        }
    }
    return out;
}

// Checks only the layout (separators, three sampled digits, a closing Z), not whether month or
// hour is in range. Text that fails, the empty string included, comes back unchanged, which lets
// the callers test for a missing time with empty().
std::string exclusionTimeText(std::string_view at)
{
    // "2027-01-05T02:51:13.000Z": the date and the minute are what a reader needs.
    const bool iso = at.size() >= 17 && at[4] == '-' && at[7] == '-' && at[10] == 'T' && at[13] == ':'
                     && isDigitAt(at, 0) && isDigitAt(at, 11) && isDigitAt(at, 15) && at.back() == 'Z';
    if (!iso) {
        return std::string(at);
    }
    return std::string(at.substr(0, 10)) + " " + std::string(at.substr(11, 5)) + " UTC";
}

std::string exclusionDetail(const WellExclusion& exclusion)
{
    const std::string time = exclusionTimeText(exclusion.at);
    return time.empty() ? exclusion.reason : exclusion.reason + ", " + time;
}

std::string exclusionNotes(const std::vector<ReasonedExclusion>& exclusions)
{
    std::string out;
    for (const ReasonedExclusion& e : exclusions) {
        out += (out.empty() ? "" : ", ") + e.wellLabel + " (" + exclusionDetail(e.exclusion) + ")";
    }
    return out;
}

std::string exclusionLine(const ReasonedExclusion& exclusion)
{
    const std::string time = exclusionTimeText(exclusion.exclusion.at);
    return exclusion.wellLabel + " excluded: " + exclusion.exclusion.reason + (time.empty() ? "" : " (" + time + ")")
           + ".";
}

} // namespace kestrine
