#pragma once
// Records of the import pipeline, shared by the importers, the workbook store
// and the command line: the raw table, regions and detected blocks, proposals.

#include "model/RawRow.h"
#include "model/Workbook.h"
#include "plate/PlateFormat.h"
#include "util/Json.h"

#include <optional>
#include <string>
#include <string_view>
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

/// What a block is: what the reader measured, a read the instrument
/// computed from a measurement (blank-subtracted, ratios, "Max V"), a layout
/// table (well ids, concentrations, dilutions) or the instrument's results
/// (its concentrations, fit tables, statistics).
enum class BlockCategory : unsigned char { Measurement, Derived, Layout, Result };
/// "measurement", "derived", "layout" or "result".
std::string_view categoryName(BlockCategory category);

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
    /// Only measurements and derived blocks become reads.
    BlockCategory category = BlockCategory::Measurement;
    bool operator==(const DetectedBlock&) const = default;
};

/// Whether the block becomes a read of a plate: measurements and derived reads.
bool becomesRead(const DetectedBlock& block);

/// One plate of an export that holds several (Gen5 "Plate Number" sections,
/// SoftMax Pro "Plate:" sections, several result sheets): its name as the
/// export gives it and the indices of its blocks, ascending. An export with
/// one plate has one entry holding every block.
struct ProposedPlate {
    std::string name;
    std::vector<int> blocks;
    /// The layout the export's own tables give the plate (Gen5 Layout,
    /// SoftMax Pro groups, qPCR sample tables), applied on import; none when
    /// it has none or when they contradict themselves.
    std::optional<Layout> layout;
    /// The concentrations the instrument computed, kept with the plate.
    std::optional<InstrumentResults> instrumentResults;
    bool operator==(const ProposedPlate&) const = default;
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
    /// The plates of the export, in file order; empty only without blocks.
    std::vector<ProposedPlate> plates;
    /// Sentences about the file as a whole (what could not be read and why),
    /// kept apart so that the block issues can be recomputed; they follow the
    /// block issues in `warnings`.
    std::vector<ImportIssue> fileIssues;
};

/// The plate of the proposal that holds the block, or -1.
int plateOfBlock(const ImportProposal& proposal, int blockIndex);

Json toJson(const Region& region);
Json toJson(const DetectedBlock& block);
Json toJson(const ImportIssue& issue);
Json toJson(const ProposedPlate& plate);
/// The proposal record; the raw grid is left out when includeRaw is false.
Json toJson(const ImportProposal& proposal, bool includeRaw = true);

} // namespace kestrine
