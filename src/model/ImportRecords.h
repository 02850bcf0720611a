#pragma once
// Records of the import pipeline, shared by the importers, the workbook store
// and the command line: the raw table, regions and detected blocks, proposals.

#include "model/RawRow.h"
#include "model/Workbook.h"
#include "plate/PlateFormat.h"
#include "util/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

/// The raw table as rows of cell texts; rows may differ in length.
using RawGrid = std::vector<RawRow>;

/// The cell text at (row, col), or "" outside the grid or past the row's end.
const std::string& cellAt(const RawGrid& grid, long long row, long long col);
/// Length of the longest row.
size_t widestRow(const RawGrid& grid);

/// Inclusive rectangle of a RawGrid.
struct Region {
    int r0 = 0;
    int r1 = 0;
    int c0 = 0;
    int c1 = 0;
    bool operator==(const Region&) const = default;
};
bool regionsOverlap(const Region& a, const Region& b);

/// One plate-shaped block of readings found in a raw table.
struct DetectedBlock {
    Region region;
    PlateFormat format = 96;
    std::vector<std::optional<double>> values; // one per well, row-major
    std::vector<CellFlag> flags;
    std::string shape = "matrix"; // "matrix", "long", "kinetic" or "spectrum"
    double confidence = 0;
    std::vector<std::string> notes;
    std::optional<std::string> label;
    std::optional<double> wavelengthNm;
    std::optional<double> timeSeconds;
    std::optional<double> temperatureC;
    bool operator==(const DetectedBlock&) const = default;
};

struct ImportIssue {
    std::string code;
    std::string message;
    std::optional<std::string> fix;
    std::string severity; // "error", "warning" or "info"
    bool operator==(const ImportIssue&) const = default;
};

struct ImportProposal {
    std::string parserId;
    std::string parserVersion;
    std::vector<DetectedBlock> blocks;
    PlateFormat suggestedPlateFormat = 96;
    std::vector<ImportIssue> warnings;
    RawGrid raw;
};

Json toJson(const Region& region);
Json toJson(const DetectedBlock& block);
Json toJson(const ImportIssue& issue);
/// The proposal record; the raw grid is left out when includeRaw is false.
Json toJson(const ImportProposal& proposal, bool includeRaw = true);

} // namespace kestrine
