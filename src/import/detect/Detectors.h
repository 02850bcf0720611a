#pragma once
// The standard detectors of the grid detector over the classified table, each
// in a file of its own; GridDetection.cpp runs them in order.

#include "import/GridDetection.h"
#include "import/detect/CellGrid.h"

#include <memory>
#include <vector>

namespace kestrine::detect {

/// Matrices under a header of column numbers 1..width with row letters
/// left of the first number.
std::vector<DetectedBlock> labelledMatrices(const CellGrid& cells);
/// Matrices of one format and columns, each with a time label above, become
/// the frames of one kinetic series.
void kineticSeries(std::vector<DetectedBlock>& matrices, const CellGrid& cells);
/// A column of well labels with columns of values beside it.
std::vector<DetectedBlock> longBlocks(const CellGrid& cells);
/// One frame per line under a header of well labels.
std::vector<DetectedBlock> rowSeries(const CellGrid& cells, RowSeriesKind kind);
/// Rectangles of numbers with blank lines around them.
std::vector<DetectedBlock> bareIslands(const CellGrid& cells, const std::vector<Region>& taken);

/// The label and wavelength patterns of each row above a block, examined once
/// per row however many blocks look at it.
class LabelRowCache {
public:
    explicit LabelRowCache(const RawGrid& grid);
    ~LabelRowCache();
    /// Sets the label and wavelength found above the block, with their notes.
    void labelAbove(DetectedBlock& block);

private:
    struct Rows;
    std::unique_ptr<Rows> rows_;
};

/// Blocks in reading order: by first row, then first column; ties keep their
/// order.
void sortByPosition(std::vector<DetectedBlock>& blocks);

/// The standard detection over an already classified table.
std::vector<DetectedBlock> standardBlocks(const CellGrid& cells);

} // namespace kestrine::detect
