#include "import/ExportRemarks.h"

#include "import/detect/CellGrid.h"
#include "util/Text.h"

#include <algorithm>
#include <limits>

namespace kestrine {

namespace {

/// Lines holding a well label, three or more numbers, then another well
/// label: readings written well by well along the line (a well and its
/// series), as Magellan can lay out a kinetic run.
int wellSeriesLines(const RawGrid& grid)
{
    int lines = 0;
    for (const RawRow& row : grid) {
        const auto cells = row.stored();
        int sinceLabel = -1;
        bool series = false;
        for (const std::string& cell : cells) {
            const std::string_view t = text::trimView(cell);
            if (matchWellLabel(t)) {
                if (sinceLabel >= 3) {
                    series = true;
                    break;
                }
                sinceLabel = 0;
            } else if (sinceLabel >= 0 && !t.empty() && (text::isDigit(t.front()) || t.front() == '-')) {
                ++sinceLabel;
            } else {
                sinceLabel = -1;
            }
        }
        lines += series ? 1 : 0;
    }
    return lines;
}

/// The header rows of tables that list their wells by number with a cycle
/// column and no well position (QuantStudio's amplification and
/// multicomponent data: "Well  Cycle  Target Name  Rn  Delta Rn", then
/// "1  1  IPC  1.064 …"), which no block covers.
std::vector<int> numberedCycleTables(const RawGrid& grid, const std::vector<DetectedBlock>& blocks)
{
    // The rows the blocks cover, as merged spans, asked by binary search.
    std::vector<std::pair<int, int>> spans;
    spans.reserve(blocks.size());
    for (const DetectedBlock& b : blocks) {
        spans.emplace_back(b.region.r0, b.region.r1);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second + 1) {
            merged.back().second = std::max(merged.back().second, span.second);
        } else {
            merged.push_back(span);
        }
    }
    auto covered = [&](int row) {
        auto it = std::upper_bound(merged.begin(), merged.end(), std::make_pair(row, std::numeric_limits<int>::max()));
        return it != merged.begin() && std::prev(it)->second >= row;
    };
    std::vector<int> rows;
    for (int r = 0; r + 1 < static_cast<int>(grid.size()) && rows.size() < 20; ++r) {
        if (text::trimView(cellAt(grid, r, 0)) != "Well") {
            continue;
        }
        bool cycle = false;
        bool position = false;
        for (const std::string& cell : grid[static_cast<size_t>(r)].stored()) {
            const std::string_view t = text::trimView(cell);
            cycle = cycle || t == "Cycle" || t == "Cycle Number";
            position = position || t == "Well Position";
        }
        const std::string_view next = text::trimView(cellAt(grid, r + 1, 0));
        if (!cycle || position || next.empty() || !text::isDigit(next.front())) {
            continue;
        }
        if (!covered(r + 1)) {
            rows.push_back(r);
        }
    }
    return rows;
}

} // namespace

std::vector<ImportIssue> fileIssuesOf(const RawGrid& grid, const ImportProposal& proposal)
{
    std::vector<ImportIssue> issues;
    const auto& blocks = proposal.blocks;
    const bool noReads = std::none_of(blocks.begin(), blocks.end(), becomesRead);
    if (!blocks.empty() && noReads) {
        issues.push_back({"export-remark",
                          "Every block found in this file is a layout table or the instrument's own results; none of "
                          "them is a reading to analyse.",
                          "Drag to select the readings in the raw view if the file holds them.", "warning"});
    }
    if (noReads && grid.size() <= 20000 && wellSeriesLines(grid) >= 4) {
        issues.push_back({"export-remark",
                          "This file writes its readings well by well along its lines (a well, then its series of "
                          "readings), which does not read as plates.",
                          "Export the run as one plate matrix per time point, or drag one time point's readings in "
                          "the raw view.",
                          "warning"});
    }
    if (grid.size() <= 200000) {
        for (int row : numberedCycleTables(grid, blocks)) {
            issues.push_back({"export-remark",
                              "The table at row " + std::to_string(row + 1)
                                  + " lists its wells by number, one line per well and cycle (amplification or "
                                    "multicomponent data); it is not read as plates.",
                              std::nullopt, "info"});
        }
    }
    return issues;
}

} // namespace kestrine
