#include "import/ExportPlates.h"

#include "util/Text.h"

#include <algorithm>
#include <unordered_map>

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

bool startsWithLetterAfterSpaces(std::string_view cell, char lower)
{
    for (char c : cell) {
        if (c != ' ' && c != '\t') {
            return text::toLower(c) == lower;
        }
    }
    return false;
}

std::vector<PlateMarker> plateMarkers(const RawGrid& grid)
{
    std::vector<PlateMarker> markers;
    for (size_t r = 0; r < grid.size(); ++r) {
        const RawRow& row = grid[r];
        // Most lines are readings: only a line starting with P (after
        // spaces) can open a plate.
        if (row.empty() || row[0].size() < 6 || !startsWithLetterAfterSpaces(row[0], 'p')) {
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
    // Blocks lie in file order, so the section of each follows the last one's.
    std::vector<std::vector<int>> sections(markers.size());
    std::unordered_map<std::string_view, size_t> byName; // filled when a label names its plate
    std::vector<bool> reads(markers.size(), false);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const DetectedBlock& block = blocks[i];
        size_t section = 0;
        const std::string_view tagged = taggedPlateName(block.label);
        if (!tagged.empty() && byName.empty()) {
            for (size_t m = 0; m < markers.size(); ++m) {
                byName.emplace(markers[m].name, m);
            }
        }
        auto named = tagged.empty() ? byName.end() : byName.find(tagged);
        if (named != byName.end()) {
            section = named->second;
        } else {
            auto it = std::upper_bound(markers.begin(), markers.end(), block.region.r0,
                                       [](int row, const PlateMarker& m) { return row < m.row; });
            section = it == markers.begin() ? 0 : static_cast<size_t>(it - markers.begin() - 1);
        }
        sections[section].push_back(static_cast<int>(i));
        reads[section] = reads[section] || becomesRead(block);
    }
    std::vector<ProposedPlate> plates;
    plates.reserve(markers.size());
    std::unordered_map<std::string_view, int> seen;
    for (size_t m = 0; m < sections.size(); ++m) {
        if (!reads[m]) {
            continue;
        }
        ProposedPlate plate;
        plate.name = markers[m].name;
        plate.blocks = std::move(sections[m]);
        std::sort(plate.blocks.begin(), plate.blocks.end());
        const int count = ++seen[markers[m].name];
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
