/*
 * Finds unbroken runs of well labels along rows and down columns, and turns labels into plate
 * formats and well numbers. The run finders give inclusive start and end positions, which the
 * format functions take to scan the same cells for the greatest row and column. With the format
 * chosen, labels map to row-major well numbers counted from 0. Label rows count from 0 but label
 * columns from 1, which is why the range checks differ between the two.
 */
#include "import/detect/LabelRuns.h"

#include "import/GridDetection.h"

#include <algorithm>
#include <set>

namespace kestrine::detect {

PlateFormat formatOfLabels(int maxRowIndex, int maxColumn)
{
    // H12 arrives as row 7, column 12 and still gives 96; I1 (row 8) or A13 gives 384.
    return (maxRowIndex <= 7 && maxColumn <= 12) ? 96 : 384;
}

namespace {

// The format of `count` well labels from (row, column), stepping by (dr, dc).
PlateFormat formatAlong(const CellGrid& cells, int row, int column, int dr, int dc, int count)
{
    int maxRow = 0;
    int maxCol = 0;
    for (int i = 0; i < count; ++i) {
        const WellLabelParts parts = *cells.wellLabel(row + i * dr, column + i * dc);
        maxRow = std::max(maxRow, parts.row);
        maxCol = std::max(maxCol, parts.column);
    }
    return formatOfLabels(maxRow, maxCol);
}

} // namespace

PlateFormat formatOfLabelsAcross(const CellGrid& cells, int row, int first, int last)
{
    // Both ends are included: columns 2 to 13 hold 12 labels.
    return formatAlong(cells, row, first, 0, 1, last - first + 1);
}

PlateFormat formatOfLabelsDown(const CellGrid& cells, int column, int first, int last)
{
    return formatAlong(cells, first, column, 1, 0, last - first + 1);
}

PlateFormat smallestPlateNamedBy(const std::vector<WellLabelParts>& labels)
{
    int maxRow = 0;
    int maxCol = 0;
    std::set<std::pair<int, int>> distinct;
    for (const WellLabelParts& label : labels) {
        maxRow = std::max(maxRow, label.row);
        maxCol = std::max(maxCol, label.column);
        // The set counts a repeated label once, so replicates cannot make a plate look complete.
        distinct.emplace(label.row, label.column);
    }
    for (PlateFormat format : {6, 12, 24, 48}) {
        const PlateDimensions d = plateDimensions(format);
        // Every well must be named: A1 to A3 with B1 to B3 give a 6-well plate, while A1 to A3
        // alone fall through to 96. An empty list also ends at 96.
        if (maxRow < d.rows && maxCol <= d.cols && static_cast<int>(distinct.size()) == d.rows * d.cols) {
            return format;
        }
    }
    return formatOfLabels(maxRow, maxCol);
}

PlateFormat formatOfHeaderWidth(int width)
{
    switch (width) {
    case 3: return 6;
    case 4: return 12;
    case 6: return 24;
    case 8: return 48;
    case 12: return 96;
    case 24: return 384;
    // Width 48 lands here, and so would any width not listed, so callers should pass only the
    // column count of a plate.
    default: return 1536;
    }
}

int wellOfLabel(const WellLabelParts& label, PlateFormat format)
{
    const PlateDimensions d = plateDimensions(format);
    if (label.row >= d.rows || label.column < 1 || label.column > d.cols) {
        return -1;
    }
    // B3 on a 96-well plate is 1 * 12 + 3 - 1 = 14.
    return label.row * d.cols + label.column - 1;
}

std::vector<std::pair<int, int>> wellsAcross(const CellGrid& cells, int row, int first, int last, PlateFormat format)
{
    std::vector<std::pair<int, int>> mapped;
    for (int c = first; c <= last; ++c) {
        if (auto label = cells.wellLabel(row, c)) {
            if (int well = wellOfLabel(*label, format); well >= 0) {
                // Labels off the plate are left out, so each well carries its own column instead
                // of relying on its position in the list.
                mapped.emplace_back(c, well);
            }
        }
    }
    return mapped;
}

std::vector<LabelRunAcross> wellLabelRunsAcross(const CellGrid& cells)
{
    std::vector<LabelRunAcross> runs;
    for (int r = 0; r < cells.rows(); ++r) {
        if (!cells.rowHasLabel(r)) {
            continue;
        }
        const int n = static_cast<int>(cells.grid()[static_cast<size_t>(r)].storedSize()); // blank cells are no labels
        int i = 0;
        while (i < n) {
            if (!cells.isWellLabel(r, i)) {
                ++i;
                continue;
            }
            int end = i;
            while (end < n && cells.isWellLabel(r, end)) {
                ++end;
            }
            if (end - i >= minimumRun) {
                runs.push_back({r, i, end - 1});
            }
            // Going on after the whole run keeps runs as long as possible and free of overlaps,
            // including those too short to be kept.
            i = end;
        }
    }
    return runs;
}

// Reads the table row by row while keeping the start row of the open run in each column, or -1 for
// none.
std::vector<LabelRunDown> wellLabelRunsDown(const CellGrid& cells)
{
    std::vector<LabelRunDown> runs;
    std::vector<int> start(static_cast<size_t>(cells.width()), -1);
    int open = 0; // runs not yet ended
    auto close = [&](int c, int lastRow) {
        int s = start[static_cast<size_t>(c)];
        if (s >= 0) {
            if (lastRow - s + 1 >= minimumRun) {
                runs.push_back({c, s, lastRow});
            }
            --open;
        }
        start[static_cast<size_t>(c)] = -1;
    };
    for (int r = 0; r < cells.rows(); ++r) {
        // A row without labels must still be visited while runs are open, since it ends them.
        if (open == 0 && !cells.rowHasLabel(r)) {
            continue; // nothing starts or ends here
        }
        for (int c = 0; c < cells.width(); ++c) {
            if (cells.isWellLabel(r, c)) {
                if (start[static_cast<size_t>(c)] < 0) {
                    start[static_cast<size_t>(c)] = r;
                    ++open;
                }
            } else {
                close(c, r - 1);
            }
        }
    }
    // Runs that reach the last row have no later row to end them.
    for (int c = 0; c < cells.width(); ++c) {
        close(c, cells.rows() - 1);
    }
    // Runs were added as they ended: one in column 5 ending at row 9 comes before one in column 2
    // ending at row 20. Sorting restores the column order.
    std::stable_sort(runs.begin(), runs.end(), [](const LabelRunDown& a, const LabelRunDown& b) {
        return a.column != b.column ? a.column < b.column : a.first < b.first;
    });
    return runs;
}

} // namespace kestrine::detect
