/*
 * Turns a selection of wells into a dilution series. The parameters are checked first, then
 * duplicate wells are removed and each well is given its row and column. groupIntoLevels orders
 * and splits the wells by direction, and the position of a group in its result decides both its
 * concentration and its sample number. The result holds the series twice, as levels in order and
 * as specs by well, built from the same values. Two small functions convert directions to and from
 * their text names.
 */
#include "layout/SerialDilution.h"

#include "util/Error.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

std::string_view dilutionDirectionText(DilutionDirection direction)
{
    switch (direction) {
    case DilutionDirection::Down: return "down";
    case DilutionDirection::Across: return "across";
    case DilutionDirection::Serpentine: return "serpentine";
    }
    return "down";
}

std::optional<DilutionDirection> parseDilutionDirection(std::string_view text)
{
    if (text == "down") return DilutionDirection::Down;
    if (text == "across") return DilutionDirection::Across;
    if (text == "serpentine") return DilutionDirection::Serpentine;
    return std::nullopt;
}

namespace {

struct Placed {
    int well;
    int row;
    int col;
};

// Groups of wells in level order.
std::vector<std::vector<int>> groupIntoLevels(std::vector<Placed> wells, DilutionDirection direction)
{
    // For wells A1, A2, B1, B2 (0, 1, 12, 13), Down gives {0, 1}, {12, 13}; Across gives {0, 12},
    // {1, 13}; Serpentine gives {0}, {1}, {13}, {12}.
    std::vector<std::vector<int>> groups;
    switch (direction) {
    case DilutionDirection::Down:
    case DilutionDirection::Across: {
        const bool down = direction == DilutionDirection::Down;
        // Sorting by (key, index) puts each level's wells in ascending index order.
        std::sort(wells.begin(), wells.end(), [down](const Placed& a, const Placed& b) {
            int ka = down ? a.row : a.col;
            int kb = down ? b.row : b.col;
            return ka != kb ? ka < kb : a.well < b.well;
        });
        int currentKey = -1;
        for (const auto& p : wells) {
            int key = down ? p.row : p.col;
            // A new level starts whenever the key changes, so rows or columns without selected
            // wells use up no dilution step: rows A and C are levels 1 and 2.
            if (groups.empty() || key != currentKey) {
                groups.emplace_back();
                currentKey = key;
            }
            groups.back().push_back(p.well);
        }
        break;
    }
    case DilutionDirection::Serpentine: {
        std::sort(wells.begin(), wells.end(),
                  [](const Placed& a, const Placed& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
        // The alternation counts the rows that hold wells, not the plate's rows.
        size_t start = 0;
        int rowOrdinal = 0;
        while (start < wells.size()) {
            size_t end = start;
            while (end < wells.size() && wells[end].row == wells[start].row) {
                ++end;
            }
            // With only rows A and C selected, C has ordinal 1 and is walked right to left,
            // continuing from the end of row A.
            if (rowOrdinal % 2 == 1) {
                std::reverse(wells.begin() + static_cast<std::ptrdiff_t>(start),
                             wells.begin() + static_cast<std::ptrdiff_t>(end));
            }
            for (size_t i = start; i < end; ++i) {
                groups.push_back({wells[i].well});
            }
            ++rowOrdinal;
            start = end;
        }
        break;
    }
    }
    return groups;
}

} // namespace

SerialDilutionResult computeSerialDilution(const SerialDilutionParams& params)
{
    if (params.wells.empty()) {
        fail("computeSerialDilution: no wells selected.");
    }
    // The negated comparison rejects zero and negative values; isfinite has already caught NaN and
    // infinity.
    if (!std::isfinite(params.topConcentration) || !(params.topConcentration > 0)) {
        fail("computeSerialDilution: topConcentration must be a positive number.");
    }
    if (!std::isfinite(params.dilutionFactor) || !(params.dilutionFactor > 0)) {
        fail("computeSerialDilution: dilutionFactor must be a positive number.");
    }
    const std::string role = params.role.value_or("standard");
    if (!isWellRole(role) && role != "empty") {
        fail("computeSerialDilution: \"" + role + "\" is not a well role.");
    }
    const std::string prefix = params.sampleIdPrefix.value_or("STD");
    // Falls back to the resolved prefix, so with neither given the group is "STD" as well.
    const std::string group = params.groupName.value_or(prefix);

    std::vector<int> unique = params.wells;
    std::sort(unique.begin(), unique.end());
    // A well listed twice would otherwise become two levels on a serpentine path, the second
    // overwriting the first in `assignments`. std::unique needs the sort before it.
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    std::vector<Placed> placed;
    placed.reserve(unique.size());
    for (int well : unique) {
        RowCol rc = indexToRowCol(well, params.format);
        placed.push_back({well, rc.row, rc.col});
    }

    SerialDilutionResult result;
    auto groups = groupIntoLevels(std::move(placed), params.direction);
    result.levels.reserve(groups.size());
    for (size_t k = 0; k < groups.size(); ++k) {
        SerialDilutionLevel level;
        level.level = static_cast<int>(k);
        // `level` counts from 0 but sample ids count from 1, so level 0 is "STD1" with the default
        // prefix.
        level.sampleId = prefix + std::to_string(k + 1);
        // Computed from the top value at each level, so rounding does not build up through
        // repeated division. For 2000 and factor 2, k = 0 gives 2000 and k = 3 gives 250. A factor
        // of 1 keeps the level constant and one below 1 makes it rise.
        level.concentration = params.topConcentration / std::pow(params.dilutionFactor, static_cast<double>(k));
        if (!std::isfinite(level.concentration)) {
            // Only a factor below 1 can rise this far; a stored concentration must stay finite.
            fail("computeSerialDilution: the concentration of level " + std::to_string(k + 1)
                 + " is too large to represent.");
        }
        level.wells = std::move(groups[k]);
        for (int well : level.wells) {
            WellSpec spec;
            spec.role = role;
            spec.sampleId = level.sampleId;
            spec.concentration = level.concentration;
            spec.unit = params.unit;
            spec.group = group;
            result.assignments[well] = std::move(spec);
        }
        // Moved last, because the loop above still reads the level's wells, id and concentration.
        result.levels.push_back(std::move(level));
    }
    return result;
}

} // namespace kestrine
