#include "import/ExportRemarks.h"

#include "import/detect/CellGrid.h"
#include "util/Text.h"

#include <algorithm>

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
    return issues;
}

} // namespace kestrine
