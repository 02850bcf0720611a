#include "import/ExportPlates.h"

#include "util/Text.h"

#include <algorithm>
#include <map>

namespace kestrine {

namespace {

constexpr std::string_view wellPlateTag = "(WellPlateName ";

/// "OD (WellPlateName Plate02)" → "Plate02"; "" without the tag.
std::string_view taggedPlateName(const std::optional<std::string>& label)
{
    if (!label) {
        return {};
    }
    const size_t at = label->rfind(wellPlateTag);
    if (at == std::string::npos) {
        return {};
    }
    std::string_view rest = std::string_view(*label).substr(at + wellPlateTag.size());
    const size_t close = rest.find(')');
    return close == std::string_view::npos ? std::string_view{} : text::trimView(rest.substr(0, close));
}

} // namespace

std::vector<PlateMarker> plateMarkers(const RawGrid& grid)
{
    std::vector<PlateMarker> markers;
    for (size_t r = 0; r < grid.size(); ++r) {
        const RawRow& row = grid[r];
        if (row.empty()) {
            continue;
        }
        const std::string_view first = text::trimView(row[0]);
        if (first.size() < 6) {
            continue;
        }
        std::string_view name;
        if (text::equalsIgnoreCase(first, "Plate Number")) {
            name = text::trimView(cellAt(grid, static_cast<long long>(r), 1));
        } else if (text::startsWith(first, "Plate:")) {
            name = text::trimView(first.substr(6));
            if (name.empty()) {
                name = text::trimView(cellAt(grid, static_cast<long long>(r), 1));
            }
        } else {
            continue;
        }
        if (!name.empty()) {
            markers.push_back({static_cast<int>(r), std::string(name)});
        }
    }
    return markers;
}

std::vector<ProposedPlate> proposePlates(const RawGrid& grid, const std::vector<DetectedBlock>& blocks)
{
    if (blocks.empty()) {
        return {};
    }
    ProposedPlate only;
    only.blocks.resize(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        only.blocks[i] = static_cast<int>(i);
    }
    const std::vector<PlateMarker> markers = plateMarkers(grid);
    if (markers.size() < 2) {
        return {only};
    }
    // One candidate per section; the first also takes what lies above it.
    std::vector<ProposedPlate> sections(markers.size());
    std::map<std::string, size_t, std::less<>> byName;
    for (size_t m = 0; m < markers.size(); ++m) {
        sections[m].name = markers[m].name;
        byName.emplace(markers[m].name, m);
    }
    std::vector<bool> reads(markers.size(), false);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const DetectedBlock& block = blocks[i];
        size_t section = 0;
        const std::string_view tagged = taggedPlateName(block.label);
        auto named = tagged.empty() ? byName.end() : byName.find(tagged);
        if (named != byName.end()) {
            section = named->second;
        } else {
            auto it = std::upper_bound(markers.begin(), markers.end(), block.region.r0,
                                       [](int row, const PlateMarker& m) { return row < m.row; });
            section = it == markers.begin() ? 0 : static_cast<size_t>(it - markers.begin() - 1);
        }
        sections[section].blocks.push_back(static_cast<int>(i));
        reads[section] = reads[section] || becomesRead(block);
    }
    std::vector<ProposedPlate> plates;
    std::map<std::string, int> seen;
    for (size_t m = 0; m < sections.size(); ++m) {
        if (!reads[m]) {
            continue;
        }
        ProposedPlate plate = std::move(sections[m]);
        std::sort(plate.blocks.begin(), plate.blocks.end());
        const int count = ++seen[plate.name];
        if (count > 1) {
            plate.name += " (" + std::to_string(count) + ")";
        }
        plates.push_back(std::move(plate));
    }
    if (plates.size() < 2) {
        return {only}; // one plate after all: the file names it
    }
    return plates;
}

} // namespace kestrine
