/*
 * Searches the table for rectangles the exact size of a plate that stand alone among blanks, and
 * returns each as an unlabelled block. Every window passes the cheapest tests first: counts from
 * the CellGrid tables, then blank margins, then overlap with regions already taken or islands
 * already found. Survivors go through BlockBuilder with Anchor::None, which gives them the low
 * bare-rectangle confidence.
 */
#include "import/detect/BlockBuilder.h"
#include "import/detect/Detectors.h"

#include <algorithm>

namespace kestrine::detect {

std::vector<DetectedBlock> bareIslands(const CellGrid& cells, const std::vector<Region>& taken)
{
    std::vector<DetectedBlock> islands;
    const int rows = cells.rows();
    const int width = cells.width();
    // Above islandRowLimit the grid leaves out its numeric table, so numericIn would count 0
    // everywhere and no window could pass.
    if (rows > islandRowLimit || rows == 0 || width == 0) {
        return islands;
    }
    // The tables have one extra row and column, so a sum can start at row or column 0 and a region
    // can end at the last one without a bounds test.
    const size_t w1 = static_cast<size_t>(width) + 1;
    // Cells already taken, as a summed-area table built from a difference
    // array of the taken regions (clipped to the table), and the cells of the
    // islands found so far. Both are built when the first window gets that
    // far: on a sparse sheet none does.
    std::vector<int32_t> takenTable;
    std::vector<uint8_t> islandCells;
    auto buildTables = [&] {
        std::vector<int32_t> coverage((static_cast<size_t>(rows) + 1) * w1, 0);
        for (const auto& region : taken) {
            int r0 = std::max(region.r0, 0);
            int c0 = std::max(region.c0, 0);
            int r1 = std::min(region.r1, rows - 1);
            int c1 = std::min(region.c1, width - 1);
            if (r0 > r1 || c0 > c1) {
                continue;
            }
            // Four corner marks stand for a whole region: rows 1 to 2 and columns 1 to 2 give +1
            // at (1,1), -1 at (1,3), -1 at (3,1) and +1 at (3,3). The running sum below spreads
            // them over the cells.
            coverage[static_cast<size_t>(r0) * w1 + static_cast<size_t>(c0)] += 1;
            coverage[static_cast<size_t>(r0) * w1 + static_cast<size_t>(c1) + 1] -= 1;
            coverage[(static_cast<size_t>(r1) + 1) * w1 + static_cast<size_t>(c0)] -= 1;
            coverage[(static_cast<size_t>(r1) + 1) * w1 + static_cast<size_t>(c1) + 1] += 1;
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < width; ++c) {
                size_t k = static_cast<size_t>(r) * w1 + static_cast<size_t>(c);
                if (c > 0) coverage[k] += coverage[k - 1];
                if (r > 0) coverage[k] += coverage[k - w1];
                if (r > 0 && c > 0) coverage[k] -= coverage[k - w1 - 1];
            }
        }
        takenTable.assign((static_cast<size_t>(rows) + 1) * w1, 0);
        for (int r = 0; r < rows; ++r) {
            int32_t rowSum = 0;
            for (int c = 0; c < width; ++c) {
                // A cell covered by several regions still counts once, so the table holds numbers
                // of cells, not of regions.
                rowSum += coverage[static_cast<size_t>(r) * w1 + static_cast<size_t>(c)] > 0 ? 1 : 0;
                takenTable[(static_cast<size_t>(r) + 1) * w1 + static_cast<size_t>(c) + 1] =
                    takenTable[static_cast<size_t>(r) * w1 + static_cast<size_t>(c) + 1] + rowSum;
            }
        }
        islandCells.assign(static_cast<size_t>(rows) * static_cast<size_t>(width), 0);
    };
    // Does not clip, so the window must lie inside the table, as the loops below ensure. The first
    // call also sizes islandCells, so it has to come before the clash test reads that vector.
    auto takenIn = [&](int r0, int r1, int c0, int c1) {
        if (takenTable.empty()) {
            buildTables();
        }
        auto t = [&](int r, int c) {
            return static_cast<long long>(takenTable[static_cast<size_t>(r) * w1 + static_cast<size_t>(c)]);
        };
        return t(r1 + 1, c1 + 1) - t(r0, c1 + 1) - t(r1 + 1, c0) + t(r0, c0);
    };

    static constexpr PlateFormat order[] = {1536, 384, 96, 48, 24, 12, 6};
    // Larger formats come first and claim their cells, so a smaller window inside an island
    // already found is turned away by the clash test.
    for (PlateFormat format : order) {
        const PlateDimensions d = plateDimensions(format);
        if (d.rows > rows || d.cols > width) {
            continue;
        }
        const long long area = static_cast<long long>(d.rows) * d.cols;
        // Rounded up in whole numbers: 96 wells need 87 numbers, 12 need 11, and 6 need all 6.
        const long long numericNeeded = (area * 9 + 9) / 10; // at least 90 % of the cells
        if (cells.numericCells() < numericNeeded) {
            continue; // too few numbers in the whole table
        }
        cells.prepareCounts();
        for (int r = 0; r + d.rows <= rows; ++r) {
            const int r1 = r + d.rows - 1;
            if (cells.numericIn(r, r1, 0, width - 1) < numericNeeded) {
                continue; // too few numbers in these rows for any window
            }
            for (int c = 0; c + d.cols <= width; ++c) {
                const int c1 = c + d.cols - 1;
                // One label, reader word, time or other text in the window rules it out; blanks
                // and flag words may stay within the 10 % allowance.
                if (cells.valueIn(r, r1, c, c1) != area) {
                    continue;
                }
                if (const long long numeric = cells.numericIn(r, r1, c, c1); numeric < numericNeeded) {
                    // Moving s columns right adds at most s * rows numbers,
                    // so no window before that shift can pass either. On a
                    // wide, mostly blank sheet this skips nearly a window's
                    // width at a time.
                    const long long shift = (numericNeeded - numeric + d.rows - 1) / d.rows;
                    // One less than the shift, because the loop adds 1 itself. With 8 rows, 87
                    // needed and 40 found, the shift is (47 + 7) / 8 = 6: five columns could bring
                    // at most 80.
                    c += static_cast<int>(shift) - 1;
                    continue;
                }
                // The strips directly above, below, left and right must be blank; diagonal corners
                // are not looked at. A strip beyond the table's edge counts 0, so an island may
                // touch the edge.
                if (cells.nonBlankIn(r - 1, r - 1, c, c1) != 0 || cells.nonBlankIn(r1 + 1, r1 + 1, c, c1) != 0
                    || cells.nonBlankIn(r, r1, c - 1, c - 1) != 0 || cells.nonBlankIn(r, r1, c1 + 1, c1 + 1) != 0) {
                    continue;
                }
                if (takenIn(r, r1, c, c1) != 0) {
                    continue;
                }
                bool clash = false;
                for (int rr = r; rr <= r1 && !clash; ++rr) {
                    for (int cc = c; cc <= c1 && !clash; ++cc) {
                        clash =
                            islandCells[static_cast<size_t>(rr) * static_cast<size_t>(width) + static_cast<size_t>(cc)]
                            != 0;
                    }
                }
                if (clash) {
                    continue;
                }
                // At the cap the whole search ends, including the smaller formats not yet tried.
                if (islands.size() >= maxDetectedBlocks) {
                    return islands;
                }
                BlockBuilder builder(cells, format, "matrix");
                // The numeric counts were taken under the decimal point, so the cells are read the
                // same way, without a comma vote.
                builder.pointOnly().note(bareIslandNote);
                for (int p = 0; p < d.rows; ++p) {
                    for (int q = 0; q < d.cols; ++q) {
                        // Wells are numbered along the rows: with 12 columns, p = 1 and q = 0 is
                        // well 12.
                        builder.place(p * d.cols + q, r + p, c + q);
                        islandCells[static_cast<size_t>(r + p) * static_cast<size_t>(width)
                                    + static_cast<size_t>(c + q)] = 1;
                    }
                }
                // Only the filled share moves the score of a bare block: 87 of 96 wells give 0.15
                // + 0.35 × 0.906, about 0.47.
                DetectedBlock block = builder.build({Anchor::None});
                block.region = {r, r1, c, c1};
                islands.push_back(std::move(block));
            }
        }
    }
    return islands;
}

} // namespace kestrine::detect
