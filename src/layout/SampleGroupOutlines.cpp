/*
 * Collects wells by sample id in one pass, widening each group's row and column bounds as it goes,
 * then drops single wells and sorts what remains.
 */
#include "layout/SampleGroupOutlines.h"

#include <algorithm>
#include <unordered_map>

namespace kestrine {

std::vector<SampleGroupOutline> sampleGroupOutlines(const Layout& layout, PlateFormat format)
{
    const auto dims = plateDimensions(format);
    const int count = dims.rows * dims.cols;
    std::vector<SampleGroupOutline> groups;
    std::unordered_map<std::string, size_t> byId;
    for (const auto& [well, spec] : layout.assignments) {
        if (spec.role == "empty" || !spec.sampleId || spec.sampleId->empty() || well < 0 || well >= count) {
            continue;
        }
        const int row = well / dims.cols;
        const int col = well % dims.cols;
        // The map stores positions in `groups`, so entries may be appended but not removed or
        // reordered until the loop is done.
        auto [it, inserted] = byId.try_emplace(*spec.sampleId, groups.size());
        if (inserted) {
            groups.push_back({*spec.sampleId, {well}, {row, row, col, col}});
            continue;
        }
        SampleGroupOutline& g = groups[it->second];
        g.wells.push_back(well);
        g.bounds.r0 = std::min(g.bounds.r0, row);
        g.bounds.r1 = std::max(g.bounds.r1, row);
        g.bounds.c0 = std::min(g.bounds.c0, col);
        g.bounds.c1 = std::max(g.bounds.c1, col);
    }
    std::erase_if(groups, [](const SampleGroupOutline& g) { return g.wells.size() < 2; });
    // Two boxes can share a corner: A1 with B2 and A2 with B1 both start at row 0, column 0. The
    // stable sort then keeps the group met first in front.
    std::stable_sort(groups.begin(), groups.end(), [](const SampleGroupOutline& a, const SampleGroupOutline& b) {
        return a.bounds.r0 != b.bounds.r0 ? a.bounds.r0 < b.bounds.r0 : a.bounds.c0 < b.bounds.c0;
    });
    return groups;
}

} // namespace kestrine
