#pragma once
// Sentences about an export as a whole, for the proposal: what of it cannot
// become a read, and why.

#include "model/ImportRecords.h"

#include <vector>

namespace kestrine {

/// The file's issues (code "export-remark", severity "info" or "warning"),
/// from the raw table and the classified blocks of the proposal.
std::vector<ImportIssue> fileIssuesOf(const RawGrid& grid, const ImportProposal& proposal);

} // namespace kestrine
