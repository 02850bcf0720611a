/*
 * Turns each downward run of well labels into "long" blocks, one per column that holds enough
 * values on the same rows. The runs come from wellLabelRunsDown, the columns from counts over a
 * run's rows, and the plate format from the labels themselves. BlockBuilder then gathers the
 * readings, and both block-making loops stop at maxDetectedBlocks.
 */
#include "import/detect/BlockBuilder.h"
#include "import/detect/Detectors.h"
#include "import/detect/LabelRuns.h"

#include <map>

namespace kestrine::detect {

std::vector<DetectedBlock> longBlocks(const CellGrid& cells)
{
    std::vector<DetectedBlock> blocks;
    // Columns that qualify as value columns depend only on the run's rows;
    // runs over the same rows share the scan.
    std::map<std::pair<int, int>, std::vector<int>> qualifyingBySpan;
    for (const auto& run : wellLabelRunsDown(cells)) {
        if (blocks.size() >= maxDetectedBlocks) {
            break;
        }
        const int n = run.last - run.first + 1;
        auto key = std::make_pair(run.first, run.last);
        auto found = qualifyingBySpan.find(key);
        if (found == qualifyingBySpan.end()) {
            cells.prepareCounts();
            std::vector<int> columns;
            for (int c = 0; c < cells.width(); ++c) {
                long long nonBlank = cells.nonBlankIn(run.first, run.last, c, c);
                long long values = cells.valueIn(run.first, run.last, c, c);
                // At least half the rows must be filled and at least 70% must count as values. For
                // n = 8 that takes 4 filled cells and 6 values, since 5 * 10 falls short of 56.
                if (nonBlank * 2 >= n && values * 10 >= 7LL * n) {
                    columns.push_back(c);
                }
            }
            found = qualifyingBySpan.emplace(key, std::move(columns)).first;
        }
        const PlateFormat format = formatOfLabelsDown(cells, run.column, run.first, run.last);
        const int headerRow = run.first - 1; // -1: none
        for (int c : found->second) {
            // The cached list may serve runs with other label columns, so a run's own column is
            // skipped here and not in the scan.
            if (c == run.column) {
                continue;
            }
            if (blocks.size() >= maxDetectedBlocks) {
                break;
            }
            BlockBuilder builder(cells, format, "long");
            for (int r = run.first; r <= run.last; ++r) {
                if (int well = wellOfLabel(*cells.wellLabel(r, run.column), format); well >= 0) {
                    builder.place(well, r, c);
                }
            }
            // Coverage counts lines, not distinct wells, so a list with repeats can pass 1 before
            // the clamp: 192 lines on 96 wells give 2, clamped to 1.
            DetectedBlock block =
                builder.build({Anchor::Labels, 1, 1, clamp01(static_cast<double>(n) / wellCount(format))});
            if (headerRow >= 0) {
                if (std::string header(cells.trimmed(headerRow, c)); !header.empty()) {
                    block.label = header;
                }
            }
            // The label column may stand on either side of the values. extendRepeatedLongLists
            // finds the value column again from the two ends of this region, and the run from its
            // last row.
            block.region = {headerRow >= 0 ? headerRow : run.first, run.last, std::min(run.column, c),
                            std::max(run.column, c)};
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

} // namespace kestrine::detect
