// SoftMax Pro plate sections: after a "Plate:" line, one line per plate row
// without row letters under a header of column numbers (kinetic and spectrum
// plates repeat the section once per time point or wavelength), or a single
// line of readings under a header of well labels.

#include "import/detect/Rules.h"
#include "import/GridDetection.h"
#include "util/NumberText.h"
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

// The wavelengths of a "Plate:" line field ("450 ", "426 426 426", "525 525"),
// none unless every entry is one.
std::vector<double> wavelengthList(std::string_view field)
{
    // Runs of spaces separate the entries, so a trailing space adds nothing: "450 " gives one
    // wavelength.
    std::vector<double> out;
    size_t at = 0;
    while (at < field.size()) {
        while (at < field.size() && field[at] == ' ') {
            ++at;
        }
        size_t end = at;
        while (end < field.size() && field[end] != ' ') {
            ++end;
        }
        if (end > at) {
            const auto nm = parseNumberText(field.substr(at, end - at));
            // One bad entry empties the whole list instead of being skipped. Callers take entry k
            // as the wavelength of section k + 1, and a gap would shift each later section onto
            // its neighbour's wavelength.
            if (!nm || *nm < 200 || *nm > 1000) {
                return {};
            }
            out.push_back(*nm);
        }
        at = end;
    }
    return out;
}

std::string nmText(double nm)
{
    return plainNumber(nm) + " nm";
}

// The table under a plate line that follows the readings, after a blank
// line and without a temperature column: the instrument's reduced data.
bool isReducedTable(const CellGrid& cells, int plateLine, int headerRow, bool temperatureNamed)
{
    const int last = std::max(cells.width() - 1, 0);
    // At least one line must fit between the plate line and the blank line above the header. With
    // the plate line in row 10, a header in row 13 leaves row 11 to look at, while one in row 12
    // leaves nothing.
    if (temperatureNamed || headerRow < plateLine + 3 || !lineBlankAcross(cells, headerRow - 1, 0, last)) {
        return false;
    }
    for (int r = plateLine + 1; r < headerRow - 1; ++r) {
        if (!lineBlankAcross(cells, r, 0, last)) {
            return true; // the readings' table before it
        }
    }
    return false;
}

} // namespace

SoftMaxPlate softmaxPlate(const CellGrid& cells, int plateLine)
{
    // Fields are taken by their column on the plate line, with the line's first cell as column 0.
    SoftMaxPlate plate;
    plate.name = std::string(cells.trimmed(plateLine, 1));
    plate.readType = text::toLower(cells.trimmed(plateLine, 4));
    // Fluorescence lines carry one more flag before the data type, and the
    // excitation wavelengths four fields after the emission ones.
    const std::string sixth = text::toLower(cells.trimmed(plateLine, 6));
    // The extra flag moves the later fields by one: the data type goes from column 6 to 7 and the
    // wavelengths from 15 to 16, with the excitations then in column 20.
    const int shift = sixth == "true" || sixth == "false" ? 1 : 0;
    plate.reducedOnly = text::equalsIgnoreCase(cells.trimmed(plateLine, 6 + shift), "Reduced");
    plate.wavelengths = wavelengthList(cells.trimmed(plateLine, 15 + shift));
    if (shift == 1) {
        plate.excitations = wavelengthList(cells.trimmed(plateLine, 19 + shift));
        // Excitations are kept only when they pair off with the wavelengths, because
        // softmaxSectionLabel reads both lists with the same index.
        if (plate.excitations.size() != plate.wavelengths.size()) {
            plate.excitations.clear();
        }
    }
    return plate;
}

std::string softmaxSectionLabel(const SoftMaxPlate& plate, int section)
{
    // A reduced export counts as having no wavelengths here, so its label never names one. With
    // fewer than two, or a section outside the list, the label is the plate's name, plus the
    // section number from the second section on.
    const size_t count = plate.reducedOnly ? 0 : plate.wavelengths.size();
    if (count < 2 || section < 1 || static_cast<size_t>(section) > count) {
        return section > 1 ? plate.name + " (section " + std::to_string(section) + ")" : plate.name;
    }
    auto says = [&](size_t k) {
        return plate.excitations.empty()
                   ? nmText(plate.wavelengths[k])
                   : "Ex " + nmText(plate.excitations[k]) + ", Em " + nmText(plate.wavelengths[k]);
    };
    // Wavelengths that read alike cannot tell sections apart, so one repeated pair is enough to
    // put the number in front. For a plate "P1", "450 650" gives section 2 the label "P1 (650
    // nm)", while "426 426 426" gives "P1 (wavelength 2: 426 nm)".
    bool distinct = true;
    for (size_t k = 0; k < count; ++k) {
        for (size_t j = 0; j < k; ++j) {
            distinct = distinct && says(j) != says(k);
        }
    }
    const size_t k = static_cast<size_t>(section) - 1;
    return plate.name
           + (distinct ? " (" + says(k) + ")" : " (wavelength " + std::to_string(section) + ": " + says(k) + ")");
}

std::optional<double> softmaxSectionWavelength(const SoftMaxPlate& plate, int section)
{
    if (plate.reducedOnly && plate.wavelengths.size() != 1) {
        return std::nullopt; // one table reduced from all the wavelengths
    }
    // A section with an excitation and an emission gets no single wavelength; softmaxSectionLabel
    // puts both into the name instead.
    if (!plate.excitations.empty() || section < 1 || static_cast<size_t>(section) > plate.wavelengths.size()) {
        return std::nullopt;
    }
    return plate.wavelengths[static_cast<size_t>(section) - 1];
}

std::optional<int> softmaxPlateLine(const CellGrid& cells, int headerRow)
{
    // The search gives up 60 rows above the header. Within that reach the nearest marker decides,
    // so a "~End" met first means that the header belongs to no plate line.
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
    const SoftMaxPlate plate = softmaxPlate(cells, plateLine);
    const std::string& readType = plate.readType;
    const std::string& plateName = plate.name;
    // The temperature column is the one whose header names it (sections side
    // by side share the first one); the time or wavelength stands left of it.
    int tempColumn = h.first - 1;
    bool temperatureNamed = false;
    for (int c = h.first - 1; c >= 0; --c) {
        if (namesTemperature(cells, h.row, c)) {
            tempColumn = c;
            temperatureNamed = true;
            break;
        }
    }
    const bool reduced = isReducedTable(cells, plateLine, h.row, temperatureNamed);
    // Each "1" to the left on the header row opens a section before this one. With headers
    // starting in columns 2 and 15, the one at 15 finds a single "1" before it and is section 2.
    int section = 1;
    for (int c = 0; c < h.first; ++c) {
        section += cells.trimmed(h.row, c) == "1" ? 1 : 0;
    }
    // The reduced table is one plate whatever the number of wavelengths.
    const std::optional<double> plateWavelength =
        reduced ? (plate.wavelengths.size() == 1 ? softmaxSectionWavelength(plate, 1) : std::nullopt)
                : softmaxSectionWavelength(plate, section);
    const int leadColumn = tempColumn - 1;
    struct Group {
        int start;
        std::optional<double> lead;
        std::optional<double> temperature;
    };
    std::vector<Group> groups;
    int line = h.row + 1;
    // A frame needs all its plate rows inside the grid; one cut off by the end of the file is not
    // read.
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
            // Lead and temperature may stand only on a frame's first row. A value beside a later
            // row means that the lines do not form a frame of this plate's height.
            if (ok && p > 0) {
                ok = cells.isBlank(l, tempColumn) && (leadColumn < 0 || cells.isBlank(l, leadColumn));
            }
            for (int q = 0; q < h.width && ok && !anyNumber; ++q) {
                anyNumber = cells.isNumber(l, h.first + q);
            }
        }
        // A frame made only of reader words, without one number, ends the walk too.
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
    // Several frames count as a series only if each has a lead. Otherwise the loop below stops
    // after the first group, and a lone plate stays a matrix.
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
        // The left edge takes in the lead column for a series, but only the temperature column for
        // a single plate. With readings from column 2 on, that is column 0 or column 1.
        const int c0 = firstSection ? std::max(series ? leadColumn : tempColumn, 0) : h.first - 1;
        // Only the first frame's region includes the header row, so the regions of successive
        // frames do not overlap.
        block.region = {gi == 0 ? h.row : g.start, g.start + dims.rows - 1, c0, h.first + h.width - 1};
        if (!plateName.empty()) {
            block.label = reduced ? plateName + " (reduced)" : softmaxSectionLabel(plate, section);
        }
        // The temperature is read with the decimal sign that the builder settled on for the
        // readings.
        block.temperatureC = cells.reading(g.start, tempColumn, builder.decimalComma()).value;
        if (kinetic) {
            block.shape = "kinetic";
            block.timeSeconds = g.lead;
            block.wavelengthNm = plateWavelength;
        } else if (spectrum) {
            // In a spectrum the lead is the wavelength, so the one from the plate line is not
            // used.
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
        // Blocks added for earlier runs are checked as well, so two runs cannot claim the same
        // cells.
        if (overlapsAny(blocks, region)) {
            continue;
        }
        bool values = true;
        bool anyNumber = false;
        for (int c = run.first; c <= run.last && values; ++c) {
            // One cell that is no reading rejects the line, and a line of words alone is rejected
            // for want of a number.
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
        const SoftMaxPlate plate = softmaxPlate(cells, *plateLine);
        const bool temperatureNamed = namesTemperature(cells, r, run.first - 1);
        const bool reduced = isReducedTable(cells, *plateLine, r, temperatureNamed);
        if (!plate.name.empty()) {
            block.label = reduced ? plate.name + " (reduced)" : softmaxSectionLabel(plate, 1);
        }
        // With several wavelengths on the plate line, nothing here tells which one the single line
        // holds, so none is set.
        if (plate.wavelengths.size() == 1) {
            block.wavelengthNm = softmaxSectionWavelength(plate, 1);
        }
        // The cell left of the readings counts as a temperature only when its header says so;
        // unlike in softmaxSections, no column is assumed.
        if (temperatureNamed) {
            block.temperatureC = cells.reading(r + 1, run.first - 1, builder.decimalComma()).value;
        }
        findLabelAbove(block, cells.grid());
        blocks.push_back(std::move(block));
    }
}

} // namespace kestrine::detect
