// Magellan kinetic runs written well by well along the lines: one title line
// per time point ("Wednesday, August 16, 2023: 16:27:40 / 900 sec / 37.2°C"),
// then lines of groups, each a well label followed by its series of readings,
// one per time point. Each time point becomes a kinetic frame.

#include "import/detect/Rules.h"
#include "import/CellValue.h"
#include "import/GridDetection.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
#include <set>

namespace kestrine::detect {

namespace {

struct TimePoint {
    double seconds;
    std::optional<double> temperatureC;
};

// "… / 900 sec / 37.2°C": the seconds between the slashes, and the
// temperature after the last one.
std::optional<TimePoint> timePointOf(std::string_view line)
{
    const size_t first = line.find(" / ");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(first + 3);
    const size_t second = rest.find(" / ");
    std::string_view secondsPart = text::trimView(rest.substr(0, second));
    if (!text::endsWith(secondsPart, " sec")) {
        return std::nullopt;
    }
    const auto seconds = parseNumberText(text::trimView(secondsPart.substr(0, secondsPart.size() - 4)));
    if (!seconds) {
        return std::nullopt;
    }
    TimePoint point{*seconds, std::nullopt};
    if (second != std::string_view::npos) {
        std::string_view temperature = text::trimView(rest.substr(second + 3));
        const size_t degree = temperature.find("\xC2\xB0");
        if (degree != std::string_view::npos) {
            point.temperatureC = parseNumberText(text::trimView(temperature.substr(0, degree)));
        }
    }
    return point;
}

struct Group {
    WellLabelParts label;
    int row;
    int column; // of the label; the readings follow it
};

} // namespace

void extendWellSeriesGroups(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    // The time lines: one cell each, in file order.
    std::vector<TimePoint> times;
    for (int r = 0; r < cells.rows(); ++r) {
        if (cells.grid()[static_cast<size_t>(r)].storedSize() == 0 || !cells.isBlank(r, 1)) {
            continue;
        }
        if (auto point = timePointOf(cells.trimmed(r, 0))) {
            times.push_back(*point);
        }
    }
    const int k = static_cast<int>(times.size());
    if (k < 2 || k > 5000) {
        return;
    }
    // Groups: a well label, k readings, then a blank, another label or the end.
    std::vector<Group> groups;
    std::set<std::pair<int, int>> wells;
    int firstRow = -1;
    int lastRow = -1;
    int lastColumn = 0;
    for (int r = 0; r < cells.rows(); ++r) {
        const int n = static_cast<int>(cells.grid()[static_cast<size_t>(r)].storedSize());
        for (int c = 0; c + k < n; ++c) {
            const auto label = cells.wellLabel(r, c);
            if (!label) {
                continue;
            }
            bool series = true;
            bool anyNumber = false;
            for (int j = 1; j <= k && series; ++j) {
                series = cells.isReading(r, c + j) && !cells.isBlank(r, c + j);
                anyNumber = anyNumber || cells.isNumber(r, c + j);
            }
            const int after = c + k + 1;
            if (!series || !anyNumber || !(after >= n || cells.isBlank(r, after) || cells.wellLabel(r, after))) {
                continue;
            }
            if (!wells.insert({label->row, label->column}).second) {
                return; // a well twice: not one run
            }
            groups.push_back({*label, r, c});
            firstRow = firstRow < 0 ? r : firstRow;
            lastRow = r;
            lastColumn = std::max(lastColumn, c + k);
            c += k;
        }
    }
    if (groups.size() < static_cast<size_t>(minimumRun)) {
        return;
    }
    const Region table{firstRow, lastRow, 0, lastColumn};
    if (overlapsAny(blocks, table)) {
        return;
    }
    std::vector<WellLabelParts> labels;
    labels.reserve(groups.size());
    for (const Group& g : groups) {
        labels.push_back(g.label);
    }
    const PlateFormat format = smallestPlateNamedBy(labels);
    const double coverage = clamp01(static_cast<double>(groups.size()) / wellCount(format));
    for (int j = 0; j < k; ++j) {
        if (blocks.size() >= maxDetectedBlocks) {
            return;
        }
        BlockBuilder builder(cells, format, "kinetic");
        builder.acceptReaderWords().note("Kinetic run written well by well along the lines: the "
                                         + std::to_string(j + 1) + ". reading after each well is the frame at "
                                         + plainNumber(times[static_cast<size_t>(j)].seconds)
                                         + " s, from the time lines above.");
        for (const Group& g : groups) {
            if (int well = wellOfLabel(g.label, format); well >= 0) {
                builder.place(well, g.row, g.column + 1 + j);
            }
        }
        DetectedBlock block = builder.build({Anchor::Labels, 1, 1, coverage});
        block.region = table;
        block.timeSeconds = times[static_cast<size_t>(j)].seconds;
        block.temperatureC = times[static_cast<size_t>(j)].temperatureC;
        blocks.push_back(std::move(block));
    }
}

} // namespace kestrine::detect
