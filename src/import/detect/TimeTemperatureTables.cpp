// Kinetic tables with a time column and a temperature column before the well
// labels ("Time", "T° 450", A1, A2, ...): one kinetic frame per line, also
// where the temperature cells are blank.

#include "import/detect/Rules.h"
#include "import/CellValue.h"
#include "import/GridDetection.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrine::detect {

namespace {

// Gen5 names the read after the degree sign ("T° 450", "T° LUM_1:Lum").
std::string_view readNameOf(std::string_view leadHeader)
{
    const bool degreePrefix = leadHeader.size() >= 2 && (leadHeader[0] == 'T' || leadHeader[0] == 't')
                              && static_cast<unsigned char>(leadHeader[1]) >= 0x80;
    const size_t space = leadHeader.find(' ');
    return degreePrefix && space != std::string_view::npos ? text::trimView(leadHeader.substr(space))
                                                           : std::string_view();
}

// Tecan titles each kinetic table on the line above its "Cycle Nr." header:
// i-control "label:measurement" ("LUMI:Lum", "OD600:600"), Spark the read's
// name ("Label 1"); the whole title names the read.
std::string iControlTitle(const CellGrid& cells, int headerRow)
{
    const int r = headerRow - 1;
    if (r < 0) {
        return {};
    }
    const int n = static_cast<int>(cells.grid()[static_cast<size_t>(r)].storedSize());
    int filled = 0;
    for (int c = 0; c < n; ++c) {
        filled += cells.isBlank(r, c) ? 0 : 1;
    }
    const std::string_view title = cells.trimmed(r, 0);
    const size_t colon = title.find(':');
    const bool colonForm = colon != std::string_view::npos && colon > 0 && colon + 1 < title.size();
    const bool cycleHeader = text::startsWith(text::toLower(cells.trimmed(headerRow, 0)), "cycle nr");
    if (filled != 1 || title.empty() || !(colonForm || cycleHeader)) {
        return {};
    }
    return std::string(title);
}

} // namespace

namespace {

// One table: a header of well labels after a time and a temperature column,
// and the lines of frames under it.
struct TimeTable {
    LabelRunAcross run;
    std::string timeHeader;
    std::string leadHeader;
    std::vector<int> frames;
    std::vector<double> times;
    std::optional<std::string> timeNote; // how the times were mended, if they were
};

// Whole days a workbook added to the later frames of a regular series: Gen5
// workbooks write times under a day as "h:mm:ss" of a date two days after
// the epoch (the date part is not shown) and the later ones as "[h]:mm:ss"
// of the same date, so that 23:45:00 is followed by 72:00:00 where the
// instrument read 24:00:00. A step that exceeds the usual step by whole days
// is taken as such an offset and the days are removed from that frame on.
std::optional<std::string> mendDayJumps(std::vector<double>& times)
{
    constexpr double day = 86400;
    if (times.size() < 3) {
        return std::nullopt;
    }
    std::vector<double> steps;
    for (size_t k = 1; k < times.size(); ++k) {
        steps.push_back(times[k] - times[k - 1]);
    }
    std::vector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double usual = sorted[sorted.size() / 2];
    if (!(usual > 0 && usual < day)) {
        return std::nullopt;
    }
    std::optional<std::string> note;
    double removed = 0;
    for (size_t k = 1; k < times.size(); ++k) {
        const double extra = steps[k - 1] - usual;
        const double days = std::round(extra / day);
        if (days >= 1 && std::abs(extra - days * day) <= std::max(1.0, 0.01 * usual)) {
            removed += days * day;
            note = std::string(dayJumpNotePrefix) + plainNumber(days) + (days == 1 ? " day" : " days")
                   + " beyond the table's step of " + plainNumber(usual) + " s after " + plainNumber(times[k - 1])
                   + " s: the days are the workbook's date, not time read, and are removed from the later frames.";
        }
        times[k] -= removed;
    }
    return note;
}

std::optional<TimeTable> readTimeTable(const CellGrid& cells, const LabelRunAcross& run)
{
    const int rows = cells.rows();
    const int r = run.row;
    const int lead = run.first - 1;
    if (lead < 1) {
        return std::nullopt;
    }
    TimeTable table{run, std::string(cells.trimmed(r, lead - 1)), std::string(cells.trimmed(r, lead)), {}, {}};
    if (!mentionsTemperature(table.leadHeader) || !text::startsWith(text::toLower(table.timeHeader), "time")) {
        return std::nullopt;
    }
    // The first frame's time may be left blank for zero (Gen5 workbooks show
    // 0:00:00 as an empty cell).
    const bool blankStart = r + 2 < rows && cells.isBlank(r + 1, lead - 1) && cells.number(r + 1, lead)
                            && timeOfCell(cells, r + 2, lead - 1, table.timeHeader);
    for (int fr = r + 1; fr < rows; ++fr) {
        std::optional<double> time = blankStart && fr == r + 1 ? std::optional<double>(0.0)
                                                               : timeOfCell(cells, fr, lead - 1, table.timeHeader);
        if (!time) {
            break;
        }
        table.frames.push_back(fr);
        table.times.push_back(*time);
    }
    if (table.frames.size() < 2) {
        return std::nullopt;
    }
    table.timeNote = mendDayJumps(table.times);
    return table;
}

// Whether `next` goes on with the plate where `previous` stops: the same
// columns, headers and frame times, its labels starting on the plate row
// after the last one of `previous`. Gen5 writes a 384-well read as four such
// tables of 96 wells, A-D, E-H, I-L and M-P.
bool continuesTable(const CellGrid& cells, const TimeTable& previous, const TimeTable& next)
{
    if (next.run.first != previous.run.first || next.run.last != previous.run.last
        || next.run.row <= previous.frames.back() || next.timeHeader != previous.timeHeader
        || next.leadHeader != previous.leadHeader || next.times != previous.times) {
        return false;
    }
    const WellLabelParts last = *cells.wellLabel(previous.run.row, previous.run.last);
    const WellLabelParts first = *cells.wellLabel(next.run.row, next.run.first);
    return first.row == last.row + 1 && first.column == 1;
}

} // namespace

void extendTimeTemperatureTables(const CellGrid& cells, const std::vector<LabelRunAcross>& runs,
                                 std::vector<DetectedBlock>& blocks)
{
    std::vector<bool> joined(runs.size(), false); // runs read as the continuation of an earlier table
    for (size_t i = 0; i < runs.size(); ++i) {
        if (joined[i]) {
            continue;
        }
        std::optional<TimeTable> head = readTimeTable(cells, runs[i]);
        if (!head) {
            continue;
        }
        std::vector<TimeTable> parts{std::move(*head)};
        for (size_t j = i + 1; j < runs.size(); ++j) {
            if (runs[j].first != runs[i].first || runs[j].last != runs[i].last) {
                continue;
            }
            std::optional<TimeTable> next = readTimeTable(cells, runs[j]);
            if (!next || !continuesTable(cells, parts.back(), *next)) {
                break;
            }
            joined[j] = true;
            parts.push_back(std::move(*next));
        }
        const TimeTable& first = parts.front();
        const int r = first.run.row;
        const int lead = first.run.first - 1;
        const int last = first.run.last;
        const Region table{r + 1, parts.back().frames.back(), lead - 1, last};
        // The standard rows may have read these lines as spectra with the
        // temperature as the wavelength; anything else keeps its place.
        bool clash = false;
        for (const auto& b : blocks) {
            clash = clash || (regionsOverlap(b.region, table) && b.shape != "spectrum" && b.shape != "kinetic");
        }
        if (clash) {
            continue;
        }
        // Spectrum frames of the same header further down (the standard
        // walk skips blank leads) belong to this table too.
        blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                    [&](const DetectedBlock& b) {
                                        return regionsOverlap(b.region, table)
                                               || (b.shape == "spectrum" && b.region.c0 == lead && b.region.c1 == last
                                                   && b.region.r0 > r);
                                    }),
                     blocks.end());
        std::vector<WellLabelParts> labels;
        for (const TimeTable& part : parts) {
            for (int c = part.run.first; c <= part.run.last; ++c) {
                labels.push_back(*cells.wellLabel(part.run.row, c));
            }
        }
        const PlateFormat format = smallestPlateNamedBy(labels);
        std::vector<std::vector<std::pair<int, int>>> mapped; // per part: (column, well)
        size_t wells = 0;
        for (const TimeTable& part : parts) {
            mapped.push_back(wellsAcross(cells, part.run.row, part.run.first, part.run.last, format));
            wells += mapped.back().size();
        }
        // The label and wavelength above the table hold for every frame;
        // they are looked for once.
        std::vector<DetectedBlock> above(1);
        above.front().region = {r + 1, r + 1, lead - 1, last};
        findLabelAbove(above.front(), cells.grid());
        extendWavelengths(cells, above);
        const std::string_view readName = readNameOf(first.leadHeader);
        // A SoftMax Pro plate line above names the read and its wavelength.
        std::optional<SoftMaxPlate> softmax;
        if (const auto plateLine = softmaxPlateLine(cells, r)) {
            softmax = softmaxPlate(cells, *plateLine);
        }
        for (size_t k = 0; k < first.frames.size(); ++k) {
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            const bool blank = std::all_of(parts.begin(), parts.end(), [&](const TimeTable& part) {
                return lineBlankAcross(cells, part.frames[k], part.run.first, part.run.last);
            });
            if (blank) {
                continue; // a time the reader padded the table with, without readings
            }
            const int fr = first.frames[k];
            BlockBuilder builder(cells, format, "kinetic");
            builder.acceptReaderWords().note(std::string(timeTemperatureNotePrefix) + first.timeHeader
                                             + "\" column and the temperature from the \"" + first.leadHeader
                                             + "\" column beside it.");
            if (first.timeNote) {
                builder.note(*first.timeNote);
            }
            if (parts.size() > 1) {
                builder.note("Table written in " + std::to_string(parts.size()) + " parts one below the other, "
                             + "rows " + rowLetters(labels.front().row) + " to " + rowLetters(labels.back().row)
                             + " in all: each frame joins the lines of the same time.");
            }
            for (size_t p = 0; p < parts.size(); ++p) {
                for (const auto& [c, well] : mapped[p]) {
                    builder.place(well, parts[p].frames[k], c);
                }
            }
            DetectedBlock block =
                builder.build({Anchor::Labels, 1, 1, clamp01(static_cast<double>(wells) / wellCount(format))});
            block.region = {fr, parts.back().frames[k], lead - 1, last};
            block.timeSeconds = first.times[k];
            block.temperatureC = cells.reading(fr, lead, builder.decimalComma()).value;
            block.label = above.front().label;
            block.wavelengthNm = above.front().wavelengthNm;
            block.notes.insert(block.notes.end(), above.front().notes.begin(), above.front().notes.end());
            if (softmax) {
                if (!block.label && !softmax->name.empty()) {
                    block.label = softmax->name;
                }
                if (!block.wavelengthNm && softmax->wavelengths.size() == 1) {
                    block.wavelengthNm = softmax->wavelengths.front();
                }
            }
            if (!block.label) {
                if (std::string title = iControlTitle(cells, r); !title.empty()) {
                    block.label = std::move(title);
                }
            }
            if (!block.label && !readName.empty()) {
                block.label = std::string(readName);
            }
            if (!block.wavelengthNm && readName.size() == 3) {
                if (auto nm = parseNumberText(readName); nm && *nm >= 200 && *nm <= 1000) {
                    block.wavelengthNm = nm;
                    block.notes.push_back("Wavelength read from the column header \"" + first.leadHeader + "\".");
                }
            }
            blocks.push_back(std::move(block));
        }
    }
}

void mendResultDays(std::vector<DetectedBlock>& blocks)
{
    constexpr double day = 86400;
    double days = 0;
    for (const DetectedBlock& b : blocks) {
        for (const std::string& n : b.notes) {
            if (text::startsWith(n, dayJumpNotePrefix)) {
                days = std::max(days, std::atof(n.c_str() + dayJumpNotePrefix.size()));
            }
        }
    }
    if (days < 1) {
        return;
    }
    // A duration under a day is written without its days; one past a day
    // shows them, the workbook's added ones too.
    for (DetectedBlock& b : blocks) {
        if (!hasNote(b, timesAsSecondsNote)) {
            continue;
        }
        bool mended = false;
        for (auto& v : b.values) {
            if (v && *v >= (days + 1) * day) {
                *v -= days * day;
                mended = true;
            }
        }
        if (mended) {
            b.notes.push_back("Durations past " + plainNumber((days + 1) * 24) + " h lose the " + plainNumber(days)
                              + (days == 1 ? " day" : " days") + " the workbook added to its kinetic times.");
        }
    }
}

} // namespace kestrine::detect
