#include "import/ExportRemarks.h"

#include <algorithm>

namespace kestrine {

std::vector<ImportIssue> fileIssuesOf(const RawGrid& grid, const ImportProposal& proposal)
{
    (void)grid;
    std::vector<ImportIssue> issues;
    const auto& blocks = proposal.blocks;
    if (!blocks.empty() && std::none_of(blocks.begin(), blocks.end(), becomesRead)) {
        issues.push_back({"export-remark",
                          "Every block found in this file is a layout table or the instrument's own results; none of "
                          "them is a reading to analyse.",
                          "Drag to select the readings in the raw view if the file holds them.", "warning"});
    }
    return issues;
}

} // namespace kestrine
