#pragma once
// What the tables of each plate of an export say beside its readings: the
// layout (Gen5 Layout, SoftMax Pro groups, qPCR sample tables) and the
// instrument's own concentrations, read from the plate's layout-table and
// result blocks.

#include "model/ImportRecords.h"

#include <vector>

namespace kestrine {

/// Sets each plate's `layout` and `instrumentResults` from its blocks that
/// do not become reads. A layout that contradicts itself is not proposed;
/// its sentence is returned as an issue ("embedded-layout", warning), as the
/// plate still imports.
std::vector<ImportIssue> readPlateTables(const RawGrid& grid, const std::vector<DetectedBlock>& blocks,
                                         std::vector<ProposedPlate>& plates);

} // namespace kestrine
