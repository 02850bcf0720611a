// Tables under a header of well labels that the standard rows do not read:
// one named read per line (Gen5's "Well" tables: "GFP 30:485,530", ...), or
// kinetic frames whose time column is named on an annotation line under the
// header (BMG: "Content", "Group" and "Time [s]" lines before the readings,
// each line named by its channel).

#include "import/detect/Rules.h"
#include "import/GridDetection.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::detect {

// For each run of well labels, first skips annotation lines, then collects the lines of readings
// below and decides whether their lead cells hold times or names. Each collected line becomes a
// block of its own, so a kinetic table yields one block per frame. Existing blocks win over the
// table unless they are implausible spectra.
void extendNamedRowTables(const CellGrid& cells, const std::vector<LabelRunAcross>& runs,
                          std::vector<DetectedBlock>& blocks)
{
    const int rows = cells.rows();
    for (const LabelRunAcross& run : runs) {
        const int r = run.row;
        const int first = run.first;
        const int last = run.last;
        const int lead = first - 1;
        // Names and times are read from the column left of the labels, so a run starting in column
        // 0 has nowhere to hold them.
        if (lead < 0) {
            continue;
        }
        // The flag separates a line with some filled cell from one that passes with blanks alone;
        // it is complete only when the result is true, since a failing cell ends the scan early.
        auto runValues = [&](int fr, bool& anyFilled) {
            anyFilled = false;
            for (int c = first; c <= last; ++c) {
                if (!cells.isReading(fr, c)) {
                    return false;
                }
                anyFilled = anyFilled || !cells.isBlank(fr, c);
            }
            return true;
        };
        // Annotation lines directly under the header.
        int fr = r + 1;
        std::string timeHeader;
        // Stops with fr on the first line that passes, so the loop below starts there. After four
        // annotation lines, fr is r + 5 and that line must pass or the table is empty.
        for (int k = 0; k < 4 && fr < rows; ++k, ++fr) {
            bool filled = false;
            if (runValues(fr, filled)) {
                break;
            }
            if (std::string_view leadText = cells.trimmed(fr, lead);
                text::startsWith(text::toLower(leadText), "time")) {
                timeHeader = leadText;
            }
        }
        struct Line {
            int row;
            std::optional<double> time;
            std::string name;
        };
        std::vector<Line> lines;
        bool named = false;
        bool timed = false;
        for (; fr < rows; ++fr) {
            bool filled = false;
            if (!runValues(fr, filled)) {
                break;
            }
            const std::string_view leadText = cells.trimmed(fr, lead);
            // Readings without a lead cell are skipped and the table goes on; a line blank in both
            // ends it.
            if (leadText.empty()) {
                if (!filled) {
                    break;
                }
                continue;
            }
            std::optional<double> time = timeHeader.empty() ? cells.seconds(fr, lead)
                                                            : timeOfCell(cells, fr, lead, timeHeader);
            if (time) {
                timed = true;
            } else if (!cells.isValue(fr, lead)) {
                named = true;
            } else {
                break;
            }
            // A line without readings yields no block, yet its lead cell has already counted
            // towards named or timed.
            if (filled) {
                std::string name(time ? (lead > 0 ? cells.trimmed(fr, lead - 1) : std::string_view()) : leadText);
                lines.push_back({fr, time, std::move(name)});
            }
        }
        // Mixed lead cells are ambiguous and rejected. One named line is enough, but times need
        // two lines.
        if (lines.empty() || (named && timed) || (timed && lines.size() < 2)) {
            continue;
        }
        // Timed tables reach one column further left for the line name: labels from column 2 give
        // c0 = 0, and labels from column 1 are clamped to 0 too.
        const Region table{r, lines.back().row, std::max(timed ? lead - 1 : lead, 0), last};
        if (std::any_of(blocks.begin(), blocks.end(), [&](const DetectedBlock& b) {
                return regionsOverlap(b.region, table) && !isImplausibleSpectrum(b);
            })) {
            continue;
        }
        // Past the check above, only implausible spectra can still overlap, such as one at 1200 nm
        // or 450.5 nm.
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                    [&](const DetectedBlock& b) { return regionsOverlap(b.region, table); }),
                     blocks.end());
        const PlateFormat format = formatOfLabelsAcross(cells, r, first, last);
        const auto mapped = wellsAcross(cells, r, first, last, format);
        const double coverage = clamp01(static_cast<double>(mapped.size()) / wellCount(format));
        for (const Line& line : lines) {
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            BlockBuilder builder(cells, format, timed ? "kinetic" : "long");
            builder.acceptReaderWords();
            if (timed) {
                builder.note("Kinetic table under a header of well labels: the frame time is read from the \""
                             + (timeHeader.empty() ? std::string("time") : timeHeader) + "\" column"
                             + (line.name.empty() ? "." : ", and the line is named by its first column."));
            } else {
                builder.note("Read table under a header of well labels: each line is one read, named by its first "
                             "cell.");
            }
            for (const auto& [c, well] : mapped) {
                builder.place(well, line.row, c);
            }
            DetectedBlock block = builder.build({Anchor::Labels, 1, 1, coverage});
            // Each region covers its own line only, so blocks of one table do not overlap each
            // other, and the header row stays outside.
            block.region = {line.row, line.row, table.c0, last};
            if (!line.name.empty()) {
                block.label = line.name;
                if (auto nm = wavelengthInRow(line.name)) {
                    block.wavelengthNm = nm->nm;
                }
            }
            if (timed) {
                block.timeSeconds = line.time;
            }
            blocks.push_back(std::move(block));
        }
    }
}

} // namespace kestrine::detect
