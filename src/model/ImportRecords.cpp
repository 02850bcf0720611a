/*
 * Gives bounds-checked access to a raw table with uneven rows, answers small questions about
 * regions, blocks and plates, and turns the import records into JSON. A proposal's JSON is
 * assembled from its blocks, warnings and plates. Plates refer to blocks by index, so the order of
 * the block list has to survive any change here.
 */
#include "model/ImportRecords.h"

#include <algorithm>

namespace kestrine {

const std::string& cellAt(const RawGrid& grid, long long row, long long col)
{
    // Static, so the returned reference stays valid after the call. A reference to a real cell
    // lasts only as long as the grid keeps that cell.
    static const std::string empty;
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= grid.size()) {
        return empty;
    }
    const auto& cells = grid[static_cast<size_t>(row)];
    // The column is checked against this row's own length: in a row of 3 cells, column 3 gives the
    // empty text even if other rows are wider.
    return static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)] : empty;
}

size_t widestRow(const RawGrid& grid)
{
    size_t widest = 0;
    for (const auto& row : grid) {
        widest = std::max(widest, row.size());
    }
    return widest;
}

bool regionsOverlap(const Region& a, const Region& b)
{
    // Bounds are inclusive, so sharing one edge counts. With the same columns, rows 0 to 7 overlap
    // rows 7 to 14 but not rows 8 to 15.
    return a.r0 <= b.r1 && b.r0 <= a.r1 && a.c0 <= b.c1 && b.c0 <= a.c1;
}

Json toJson(const Region& region)
{
    Json out = Json::object();
    out["r0"] = region.r0;
    out["r1"] = region.r1;
    out["c0"] = region.c0;
    out["c1"] = region.c1;
    return out;
}

Json toJson(const DetectedBlock& block)
{
    Json out = Json::object();
    out["region"] = toJson(block.region);
    out["format"] = block.format;
    out["values"] = nullableList(block.values);
    out["flags"] = recordList(block.flags);
    out["shape"] = block.shape;
    out["confidence"] = block.confidence;
    out["notes"] = block.notes;
    putOptional(out, "label", block.label);
    putOptional(out, "wavelengthNm", block.wavelengthNm);
    putOptional(out, "timeSeconds", block.timeSeconds);
    putOptional(out, "temperatureC", block.temperatureC);
    out["category"] = std::string(categoryName(block.category));
    return out;
}

std::string_view categoryName(BlockCategory category)
{
    switch (category) {
    case BlockCategory::Measurement: return "measurement";
    case BlockCategory::Derived: return "derived";
    case BlockCategory::Layout: return "layout";
    case BlockCategory::Result: return "result";
    }
    // Reached only for a value outside the four enumerators.
    return "measurement";
}

bool becomesRead(const DetectedBlock& block)
{
    return block.category == BlockCategory::Measurement || block.category == BlockCategory::Derived;
}

int plateOfBlock(const ImportProposal& proposal, int blockIndex)
{
    for (size_t p = 0; p < proposal.plates.size(); ++p) {
        const auto& blocks = proposal.plates[p].blocks;
        // The binary search relies on the plate's block indices being ascending; in an unsorted
        // list a present block could be missed and reported as -1. If two plates list the same
        // block, the first one wins.
        if (std::binary_search(blocks.begin(), blocks.end(), blockIndex)) {
            return static_cast<int>(p);
        }
    }
    return -1;
}

Json toJson(const ProposedPlate& plate)
{
    Json out = Json::object();
    out["name"] = plate.name;
    out["blocks"] = plate.blocks;
    // An absent layout leaves its key out altogether instead of writing null; the same goes for
    // the instrument results.
    if (plate.layout) {
        out["layout"] = toJson(*plate.layout);
    }
    if (plate.instrumentResults) {
        out["instrumentResults"] = toJson(*plate.instrumentResults);
    }
    return out;
}

Json toJson(const ImportIssue& issue)
{
    Json out = Json::object();
    out["code"] = issue.code;
    out["message"] = issue.message;
    putOptional(out, "fix", issue.fix);
    out["severity"] = issue.severity;
    return out;
}

Json toJson(const ImportProposal& proposal, bool includeRaw)
{
    Json out = Json::object();
    out["parserId"] = proposal.parserId;
    out["parserVersion"] = proposal.parserVersion;
    out["blocks"] = recordList(proposal.blocks);
    out["suggestedPlateFormat"] = proposal.suggestedPlateFormat;
    out["warnings"] = recordList(proposal.warnings);
    out["plates"] = recordList(proposal.plates);
    // Only the raw key depends on the flag. The fileIssues list gets no key of its own.
    if (includeRaw) {
        out["raw"] = proposal.raw;
    }
    return out;
}

} // namespace kestrine
