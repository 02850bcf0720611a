/*
 * Detection runs the detectors in a fixed order over one CellGrid, and the regions claimed so far
 * decide which later blocks survive. What remains is capped, given its labels and sorted by
 * position. The functions that take a RawGrid each build a CellGrid of their own and run a single
 * step. blockFromRegion uses no detector: it places the chosen cells on a plate by their position
 * alone.
 */
#include "import/GridDetection.h"

#include "import/detect/BlockBuilder.h"
#include "import/detect/Detectors.h"
#include "util/Error.h"

#include <algorithm>

namespace kestrine {

namespace detect {

namespace {

// Blocks are tested against the regions taken before this call, not against each other, because
// the kept regions are added only after the loop. Two overlapping blocks from one detector can
// therefore both stay.
void dropOverlapping(std::vector<DetectedBlock>& blocks, std::vector<Region>& taken)
{
    std::vector<DetectedBlock> kept;
    for (auto& block : blocks) {
        bool overlaps = std::any_of(taken.begin(), taken.end(),
                                    [&](const Region& region) { return regionsOverlap(region, block.region); });
        if (!overlaps) {
            kept.push_back(std::move(block));
        }
    }
    for (const auto& block : kept) {
        taken.push_back(block.region);
    }
    blocks = std::move(kept);
}

} // namespace

// Orders by top row, then by left column. The sort is stable, so blocks starting at the same cell
// keep the order in which they were collected.
void sortByPosition(std::vector<DetectedBlock>& blocks)
{
    std::stable_sort(blocks.begin(), blocks.end(), [](const DetectedBlock& a, const DetectedBlock& b) {
        return a.region.r0 != b.region.r0 ? a.region.r0 < b.region.r0 : a.region.c0 < b.region.c0;
    });
}

// The order of the detectors is their precedence: labelled matrices claim their regions first,
// then long lists, kinetic rows and spectra. Moving a call changes which reading of a contested
// region wins.
std::vector<DetectedBlock> standardBlocks(const CellGrid& cells)
{
    std::vector<DetectedBlock> matrices = labelledMatrices(cells);
    std::vector<Region> taken;
    taken.reserve(matrices.size());
    for (const auto& block : matrices) {
        taken.push_back(block.region);
    }
    kineticSeries(matrices, cells);
    std::vector<DetectedBlock> longs = longBlocks(cells);
    dropOverlapping(longs, taken);
    std::vector<DetectedBlock> kinetic = rowSeries(cells, RowSeriesKind::Kinetic);
    dropOverlapping(kinetic, taken);
    std::vector<DetectedBlock> spectra = rowSeries(cells, RowSeriesKind::Spectrum);
    dropOverlapping(spectra, taken);
    // Islands receive the taken regions directly, so no dropOverlapping follows.
    std::vector<DetectedBlock> islands = bareIslands(cells, taken);

    std::vector<DetectedBlock> all;
    for (auto* group : {&matrices, &longs, &kinetic, &spectra, &islands}) {
        for (auto& block : *group) {
            // The cap covers all groups together and they are added in order of precedence, so the
            // islands are the first to be left out.
            if (all.size() < maxDetectedBlocks) {
                all.push_back(std::move(block));
            }
        }
    }
    // One cache serves all blocks here, whereas findLabelAbove builds a new one for its single
    // block.
    LabelRowCache above(cells.grid());
    for (auto& block : all) {
        above.labelAbove(block);
    }
    sortByPosition(all);
    return all;
}

} // namespace detect

std::vector<DetectedBlock> detectLabelledMatrices(const RawGrid& grid)
{
    return detect::labelledMatrices(detect::CellGrid(grid));
}

void markKineticSeries(std::vector<DetectedBlock>& matrices, const RawGrid& grid)
{
    detect::kineticSeries(matrices, detect::CellGrid(grid));
}

std::vector<DetectedBlock> detectLongBlocks(const RawGrid& grid)
{
    return detect::longBlocks(detect::CellGrid(grid));
}

std::vector<DetectedBlock> detectRowSeries(const RawGrid& grid, RowSeriesKind kind)
{
    return detect::rowSeries(detect::CellGrid(grid), kind);
}

std::vector<DetectedBlock> detectBareIslands(const RawGrid& grid, const std::vector<Region>& taken)
{
    return detect::bareIslands(detect::CellGrid(grid), taken);
}

void findLabelAbove(DetectedBlock& block, const RawGrid& grid)
{
    detect::LabelRowCache(grid).labelAbove(block);
}

double clamp01(double x)
{
    // NaN fails both comparisons and is returned unchanged.
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}

double filledOf(const std::vector<std::optional<double>>& values)
{
    // An empty list would otherwise divide zero by zero and give NaN. Three present values out of
    // four give 0.75.
    if (values.empty()) {
        return 0;
    }
    size_t n = 0;
    for (const auto& v : values) {
        n += v.has_value() ? 1 : 0;
    }
    return static_cast<double>(n) / static_cast<double>(values.size());
}

std::vector<DetectedBlock> detectBlocks(const RawGrid& grid)
{
    return detect::standardBlocks(detect::CellGrid(grid));
}

DetectedBlock blockFromRegion(const RawGrid& grid, const Region& region)
{
    // Both corners are inclusive, so r0 == r1 is a valid selection of one row.
    if (region.r0 < 0 || region.c0 < 0 || region.r1 < region.r0 || region.c1 < region.c0) {
        fail("blockFromRegion: the selection is not a valid rectangle of the table.");
    }
    // Widening before the subtraction keeps the + 1 from overflowing for corners near the int
    // limit.
    const long long rows = static_cast<long long>(region.r1) - region.r0 + 1;
    const long long cols = static_cast<long long>(region.c1) - region.c0 + 1;
    if (rows > 32 || cols > 48) {
        fail("blockFromRegion: the selection (" + std::to_string(rows) + "x" + std::to_string(cols)
             + ") is larger than the largest plate (32 rows by 48 columns); select at most 32 rows and 48 columns.");
    }
    PlateFormat format = 96;
    // Takes the first listed format that holds the selection in both directions. Nine rows by 12
    // columns do not fit 96 wells (8 by 12), so the search goes on to a larger plate.
    for (PlateFormat candidate : plateFormats) {
        PlateDimensions d = plateDimensions(candidate);
        if (d.rows >= rows && d.cols >= cols) {
            format = candidate;
            break;
        }
    }
    const PlateDimensions d = plateDimensions(format);
    // Only the region's rows are classified: the rest of the table is not
    // looked at.
    RawGrid selection;
    for (int r = region.r0; r <= region.r1; ++r) {
        RawRow row;
        for (int c = region.c0; c <= region.c1; ++c) {
            row.push_back(cellAt(grid, r, c));
        }
        selection.push_back(std::move(row));
    }
    const detect::CellGrid cells(selection);
    detect::BlockBuilder builder(cells, format, "matrix");
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            // The well index steps by the plate's columns, not the selection's. On a 96-well plate
            // the second selected row starts at well 12 even if only five columns were chosen, and
            // the top left cell is always well 0.
            builder.place(i * d.cols + j, i, j);
        }
    }
    if (rows < d.rows || cols < d.cols) {
        builder.note("Selection (" + std::to_string(rows) + "x" + std::to_string(cols) + ") is smaller than the "
                     + std::to_string(format) + "-well plate; unfilled wells are blank.");
    }
    DetectedBlock block = builder.build({detect::Anchor::Hand});
    // Inserted at the front so that it precedes the note on a small selection.
    block.notes.insert(block.notes.begin(), detect::manualRegionNote);
    // The builder saw a copy whose first cell is (0, 0), so the region is set back to the table's
    // own coordinates.
    block.region = region;
    return block;
}

} // namespace kestrine
