// The import's detection: the standard detectors, then each real-world rule
// in turn over the same classified table. A new rule is one file beside the
// others and one line here; the order matters, as later rules read the
// blocks earlier ones left.

#include "import/GridDetection.h"
#include "import/detect/Detectors.h"
#include "import/detect/Rules.h"

namespace kestrine {

std::vector<DetectedBlock> detectBlocksForImport(const RawGrid& grid)
{
    using namespace detect;
    const CellGrid cells(grid);
    std::vector<DetectedBlock> blocks = standardBlocks(cells);
    const std::vector<LabelRunAcross> across = wellLabelRunsAcross(cells);
    const std::vector<LabelRunDown> down = wellLabelRunsDown(cells);
    extendMatrices(cells, blocks);
    nameMatricesByNameColumn(cells, blocks);
    extendSingleFrames(cells, across, blocks);
    extendTimeTemperatureTables(cells, across, blocks);
    relabelKineticFrames(cells, blocks);
    extendNamedRowTables(cells, across, blocks);
    extendIterationBlocks(cells, blocks);
    extendWellRowKinetics(cells, down, blocks);
    extendWellSeriesGroups(cells, blocks);
    extendRepeatedLongLists(cells, down, blocks);
    extendTidyTimeCourses(cells, down, blocks);
    extendWavelengths(cells, blocks);
    nameSkanItTables(cells, blocks);
    timeSkanItReadings(cells, blocks);
    nameEnVisionTables(cells, blocks);
    nameKaleidoResults(cells, blocks);
    nameMatricesByCorner(cells, blocks);
    mendResultDays(blocks);
    dropBlocksWithoutReadings(blocks);
    sortByPosition(blocks);
    return blocks;
}

} // namespace kestrine
