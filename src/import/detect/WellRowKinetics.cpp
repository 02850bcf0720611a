// Kinetic tables laid out the other way round: one line per well (A1, A2,
// ...) and one column per time point, under a "Time" line (Tecan, Victor
// Nivo, Spark). The standard rules read each column as an endpoint list (or
// nothing, when most wells are empty); here each column is a kinetic frame.

#include "import/detect/Rules.h"
#include "import/CellValue.h"
#include "import/GridDetection.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::detect {

namespace {

// The read's name: a title line of one cell just above the table ("OD600"),
// past the cycle line.
std::string titleAbove(const CellGrid& cells, int timeRow)
{
    for (int r = timeRow - 1; r >= 0 && r >= timeRow - 4; --r) {
        const std::string_view first = cells.trimmed(r, 0);
        if (text::startsWith(text::toLower(first), "cycle")) {
            continue;
        }
        const int n = static_cast<int>(cells.grid()[static_cast<size_t>(r)].storedSize());
        int filled = 0;
        for (int c = 0; c < n; ++c) {
            filled += cells.isBlank(r, c) ? 0 : 1;
        }
        if (filled == 1 && !first.empty()) {
            return std::string(first);
        }
        if (filled > 0) {
            break;
        }
    }
    return {};
}

} // namespace

void extendWellRowKinetics(const CellGrid& cells, const std::vector<LabelRunDown>& runs,
                           std::vector<DetectedBlock>& blocks)
{
    const int width = cells.width();
    for (const LabelRunDown& run : runs) {
        // The time line: within four lines above the run, its name in the
        // label column or the one right of it.
        int timeRow = -1;
        int timeColumn = -1;
        int tempRow = -1;
        for (int r = run.first - 1; r >= 0 && r >= run.first - 4; --r) {
            for (int c = run.column; c <= run.column + 1; ++c) {
                const std::string lower = text::toLower(cells.trimmed(r, c));
                if (timeRow < 0 && text::startsWith(lower, "time")) {
                    timeRow = r;
                    timeColumn = c;
                } else if (tempRow < 0 && mentionsTemperature(lower)) {
                    tempRow = r;
                }
            }
        }
        if (timeRow < 0) {
            continue;
        }
        const std::string timeHeader(cells.trimmed(timeRow, timeColumn));
        std::vector<std::pair<int, double>> columns;
        for (int c = timeColumn + 1; c < width; ++c) {
            auto t = timeOfCell(cells, timeRow, c, timeHeader);
            if (!t) {
                if (cells.isBlank(timeRow, c)) {
                    continue;
                }
                break;
            }
            columns.emplace_back(c, *t);
        }
        if (columns.size() < 2) {
            continue;
        }
        const Region table{timeRow, run.last, run.column, columns.back().first};
        // Only endpoint lists of these same lines give way; anything else keeps
        // its place.
        bool clash = false;
        for (const auto& b : blocks) {
            if (!regionsOverlap(b.region, table)) {
                continue;
            }
            const bool sameList = b.shape == "long" && b.region.r1 == run.last
                                  && std::min(b.region.c0, b.region.c1) >= run.column;
            clash = clash || !sameList;
        }
        if (clash) {
            continue;
        }
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                    [&](const DetectedBlock& b) { return regionsOverlap(b.region, table); }),
                     blocks.end());
        std::vector<WellLabelParts> labels;
        for (int r = run.first; r <= run.last; ++r) {
            labels.push_back(*cells.wellLabel(r, run.column));
        }
        const PlateFormat format = smallestPlateNamedBy(labels);
        const std::string label = titleAbove(cells, timeRow);
        const double coverage = clamp01(static_cast<double>(run.last - run.first + 1) / wellCount(format));
        for (const auto& [c, seconds] : columns) {
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            bool values = true;
            for (int r = run.first; r <= run.last && values; ++r) {
                values = cells.isReading(r, c);
            }
            if (!values || lineBlankDown(cells, c, run.first, run.last)) {
                continue;
            }
            BlockBuilder builder(cells, format, "kinetic");
            builder.acceptReaderWords().note("Kinetic table with one line per well: this column is the frame at "
                                             + plainNumber(seconds) + " s, from the \"" + timeHeader + "\" line.");
            for (int r = run.first; r <= run.last; ++r) {
                if (int well = wellOfLabel(*cells.wellLabel(r, run.column), format); well >= 0) {
                    builder.place(well, r, c);
                }
            }
            DetectedBlock block = builder.build({Anchor::Labels, 1, 1, coverage});
            block.region = {timeRow, run.last, std::min(run.column, c), std::max(run.column, c)};
            block.timeSeconds = seconds;
            if (tempRow >= 0) {
                block.temperatureC = cells.number(tempRow, c);
            }
            if (!label.empty() && !isValueCell(label) && !mentionsTemperature(label)) {
                block.label = label;
            } else if (timeRow > 0) {
                // BMG names each column of its table above the time: "Raw Data (600)".
                const std::string heading(cells.trimmed(timeRow - 1, c));
                if (!heading.empty() && !isValueCell(heading) && !mentionsTemperature(heading)
                    && !cells.isWellLabel(timeRow - 1, c)) {
                    block.label = heading;
                }
            }
            blocks.push_back(std::move(block));
        }
    }
}

} // namespace kestrine::detect
