// SoftMax Pro plate sections: after a "Plate:" line, one line per plate row
// without row letters under a header of column numbers (kinetic and spectrum
// plates repeat the section once per time point or wavelength), or a single
// line of readings under a header of well labels.

#include "import/detect/Rules.h"
#include "import/GridDetection.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::detect {

namespace {

const char* const sectionNote = "SoftMax Pro plate section read without row letters: one line per plate row under the "
                                "column numbers, after the \"Plate:\" line.";
const char* const singleLineNote = "SoftMax Pro plate section with a single line of readings under a header of well "
                                   "labels, read as one plate.";

bool namesTemperature(const CellGrid& cells, int r, int c)
{
    return text::toLower(cells.text(r, c)).find("temperature") != std::string::npos;
}

} // namespace

std::optional<int> softmaxPlateLine(const CellGrid& cells, int headerRow)
{
    for (int r = headerRow - 1; r >= 0 && r >= headerRow - 60; --r) {
        std::string_view first = cells.trimmed(r, 0);
        if (text::startsWith(text::toLower(first), "plate:")) {
            return r;
        }
        if (text::startsWith(first, "~End")) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The lead (time or wavelength) and the temperature stand left of the first
// plate row of each section.
std::vector<DetectedBlock> softmaxSections(const CellGrid& cells, const MatrixHeader& h, int plateLine)
{
    std::vector<DetectedBlock> blocks;
    const int rows = cells.rows();
    const PlateFormat format = formatOfHeaderWidth(h.width);
    const PlateDimensions dims = plateDimensions(format);
    const std::string readType = text::toLower(cells.trimmed(plateLine, 4));
    const std::string plateName(cells.trimmed(plateLine, 1));
    std::optional<double> plateWavelength;
    if (auto v = parseNumberText(cells.trimmed(plateLine, 15)); v && *v >= 200 && *v <= 1000) {
        plateWavelength = v;
    }
    // The temperature column is the one whose header names it (sections side
    // by side share the first one); the time or wavelength stands left of it.
    int tempColumn = h.first - 1;
    for (int c = h.first - 1; c >= 0; --c) {
        if (namesTemperature(cells, h.row, c)) {
            tempColumn = c;
            break;
        }
    }
    const int leadColumn = tempColumn - 1;
    struct Group {
        int start;
        std::optional<double> lead;
        std::optional<double> temperature;
    };
    std::vector<Group> groups;
    int line = h.row + 1;
    while (line + dims.rows - 1 < rows) {
        // Kinetic and spectrum sections put one blank line between frames.
        if (!groups.empty() && lineBlankAcross(cells, line, std::max(leadColumn, 0), h.first + h.width - 1)) {
            ++line;
            if (line + dims.rows - 1 >= rows) {
                break;
            }
        }
        bool ok = true;
        bool anyNumber = false;
        for (int p = 0; p < dims.rows && ok; ++p) {
            const int l = line + p;
            ok = lineHoldsReadings(cells, l, h) && !lineBlankAcross(cells, l, h.first, h.first + h.width - 1);
            if (ok && p > 0) {
                ok = cells.isBlank(l, tempColumn) && (leadColumn < 0 || cells.isBlank(l, leadColumn));
            }
            for (int q = 0; q < h.width && ok && !anyNumber; ++q) {
                anyNumber = cells.isNumber(l, h.first + q);
            }
        }
        if (!ok || !anyNumber) {
            break;
        }
        Group g{line, std::nullopt, cells.number(line, tempColumn)};
        if (leadColumn >= 0) {
            g.lead = readType == "kinetic" ? cells.seconds(line, leadColumn) : cells.number(line, leadColumn);
        }
        if (!groups.empty() && groups.front().lead && !g.lead) {
            break; // the next section, not another frame
        }
        groups.push_back(g);
        line += dims.rows;
    }
    if (groups.empty()) {
        return blocks;
    }
    const bool series = groups.size() >= 2
                        && std::all_of(groups.begin(), groups.end(), [](const Group& g) { return g.lead.has_value(); });
    const bool kinetic = series && readType == "kinetic";
    const bool spectrum = series && readType == "spectrum";
    // A section beside the first one leaves the shared lead columns to it.
    const bool firstSection = tempColumn == h.first - 1;
    std::vector<int> plateRows;
    plateRows.reserve(static_cast<size_t>(dims.rows));
    for (int p = 0; p < dims.rows; ++p) {
        plateRows.push_back(p);
    }
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const Group& g = groups[gi];
        std::vector<int> lines;
        lines.reserve(static_cast<size_t>(dims.rows));
        for (int p = 0; p < dims.rows; ++p) {
            lines.push_back(g.start + p);
        }
        BlockBuilder builder = matrixOfLines(cells, h, lines, plateRows);
        builder.note(sectionNote);
        DetectedBlock block = builder.build({Anchor::Labels});
        const int c0 = firstSection ? std::max(series ? leadColumn : tempColumn, 0) : h.first - 1;
        block.region = {gi == 0 ? h.row : g.start, g.start + dims.rows - 1, c0, h.first + h.width - 1};
        if (!plateName.empty()) {
            block.label = plateName;
            if (!firstSection) {
                int section = 1;
                for (int c = 0; c < h.first; ++c) {
                    section += cells.trimmed(h.row, c) == "1" ? 1 : 0;
                }
                *block.label += " (section " + std::to_string(section) + ")";
            }
        }
        block.temperatureC = cells.reading(g.start, tempColumn, builder.decimalComma()).value;
        if (kinetic) {
            block.shape = "kinetic";
            block.timeSeconds = g.lead;
            block.wavelengthNm = plateWavelength;
        } else if (spectrum) {
            block.shape = "spectrum";
            block.wavelengthNm = g.lead;
        } else {
            block.wavelengthNm = plateWavelength;
        }
        blocks.push_back(std::move(block));
        if (!series) {
            break;
        }
    }
    return blocks;
}

void extendSingleFrames(const CellGrid& cells, const std::vector<LabelRunAcross>& runs,
                        std::vector<DetectedBlock>& blocks)
{
    for (const LabelRunAcross& run : runs) {
        const int r = run.row;
        if (run.first == 0) {
            continue;
        }
        const auto plateLine = softmaxPlateLine(cells, r);
        if (!plateLine) {
            continue;
        }
        const Region region{r, r + 1, run.first - 1, run.last};
        if (overlapsAny(blocks, region)) {
            continue;
        }
        bool values = true;
        bool anyNumber = false;
        for (int c = run.first; c <= run.last && values; ++c) {
            values = cells.isReading(r + 1, c);
            anyNumber = anyNumber || cells.isNumber(r + 1, c);
        }
        if (!values || !anyNumber) {
            continue;
        }
        const PlateFormat format = formatOfLabelsAcross(cells, r, run.first, run.last);
        const auto mapped = wellsAcross(cells, r, run.first, run.last, format);
        BlockBuilder builder(cells, format, "matrix");
        builder.acceptReaderWords().note(singleLineNote);
        for (const auto& [c, well] : mapped) {
            builder.place(well, r + 1, c);
        }
        DetectedBlock block =
            builder.build({Anchor::Labels, 1, 1, clamp01(static_cast<double>(mapped.size()) / wellCount(format))});
        block.region = region;
        if (const std::string name(cells.trimmed(*plateLine, 1)); !name.empty()) {
            block.label = name;
        }
        if (namesTemperature(cells, r, run.first - 1)) {
            block.temperatureC = cells.reading(r + 1, run.first - 1, builder.decimalComma()).value;
        }
        findLabelAbove(block, cells.grid());
        blocks.push_back(std::move(block));
    }
}

} // namespace kestrine::detect
