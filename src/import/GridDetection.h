#pragma once
// Finding plate-shaped blocks of readings in a raw table: labelled matrices
// (with kinetic series of them), long lists of well labels with value
// columns, rows of frames under a header of well labels (kinetic or
// spectrum), and bare numeric islands; plus the block built from a region
// the user drags by hand. Each detector lives in src/import/detect/.

#include "import/detect/CellGrid.h"
#include "model/ImportRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrine {

inline constexpr int minimumRun = 6;
inline constexpr int lookBackRows = 12;
inline constexpr int islandRowLimit = 2000;
/// Detection stops adding blocks past this many, so that a pathological
/// table cannot make it allocate without bound.
inline constexpr size_t maxDetectedBlocks = 20000;

std::vector<DetectedBlock> detectBlocks(const RawGrid& grid);
/// The standard detection followed by the rules for what real plate readers
/// write (src/import/detect/Rules.h), as the import runs it.
std::vector<DetectedBlock> detectBlocksForImport(const RawGrid& grid);
/// The block of a region chosen by hand. Fails when the region is larger
/// than the largest plate (32 rows by 48 columns) or not a valid rectangle.
DetectedBlock blockFromRegion(const RawGrid& grid, const Region& region);

// The steps of detectBlocks, each usable on its own.
std::vector<DetectedBlock> detectLabelledMatrices(const RawGrid& grid);
void markKineticSeries(std::vector<DetectedBlock>& matrices, const RawGrid& grid);
std::vector<DetectedBlock> detectLongBlocks(const RawGrid& grid);
enum class RowSeriesKind { Kinetic, Spectrum };
std::vector<DetectedBlock> detectRowSeries(const RawGrid& grid, RowSeriesKind kind);
std::vector<DetectedBlock> detectBareIslands(const RawGrid& grid, const std::vector<Region>& taken);
void findLabelAbove(DetectedBlock& block, const RawGrid& grid);

/// x limited to [0, 1] (confidences).
double clamp01(double x);
/// Fraction of the values that are present (0 for an empty list).
double filledOf(const std::vector<std::optional<double>>& values);

} // namespace kestrine
