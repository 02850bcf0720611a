#pragma once
// Runs of well labels along a row (a header over frames) or down a column (a
// long list), and the plate formats that labels and headers imply.

#include "import/detect/CellGrid.h"
#include "plate/PlateFormat.h"

#include <utility>
#include <vector>

namespace kestrine::detect {

/// 96 when every label fits an 8 × 12 plate (row letter up to H, column up
/// to 12), else 384.
PlateFormat formatOfLabels(int maxRowIndex, int maxColumn);
/// The format of the well labels in row `row`, columns first..last, or in
/// column `column`, rows first..last. The cells are known to be well labels.
PlateFormat formatOfLabelsAcross(const CellGrid& cells, int row, int first, int last);
PlateFormat formatOfLabelsDown(const CellGrid& cells, int column, int first, int last);
/// The plate a set of well labels names: the smallest plate up to 48 wells
/// when the labels name every one of its wells, else formatOfLabels.
PlateFormat smallestPlateNamedBy(const std::vector<WellLabelParts>& labels);
/// The plate format of a header of column numbers 1..width.
PlateFormat formatOfHeaderWidth(int width);

/// The well a label names on a plate of `format`, or -1 when it lies outside.
int wellOfLabel(const WellLabelParts& label, PlateFormat format);
/// (column, well) of every label in row `row`, columns first..last, that
/// lies on the plate.
std::vector<std::pair<int, int>> wellsAcross(const CellGrid& cells, int row, int first, int last, PlateFormat format);

/// A run of at least minimumRun well labels along a row.
struct LabelRunAcross {
    int row = 0;
    int first = 0;
    int last = 0;
};
/// Row by row, left to right.
std::vector<LabelRunAcross> wellLabelRunsAcross(const CellGrid& cells);

/// A run of at least minimumRun well labels down a column.
struct LabelRunDown {
    int column = 0;
    int first = 0;
    int last = 0;
};
/// Column by column, top to bottom.
std::vector<LabelRunDown> wellLabelRunsDown(const CellGrid& cells);

} // namespace kestrine::detect
