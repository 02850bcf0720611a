// A tidy table of a few wells, one line per well and time point, with the
// time in a column of its own ("kinetic_sec", "Time [s]") beside the
// temperature and the wavelength (a script's export of a kinetic read:
// "well_name, kinetic_step, kinetic_sec, reader_temperature_C,
// absorbance_value"). The long lists of such a table keep only the last line
// of each well; here each time point is a kinetic frame of the wells it
// lists, with its temperature and wavelength, and the columns that describe
// the run rather than read it are no blocks of their own.

#include "import/BlockCategories.h"
#include "import/detect/Rules.h"
#include "import/GridDetection.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
#include <map>

namespace kestrine::detect {

namespace {

constexpr std::string_view fewWellsNotePrefix = "The list names only ";

// A column of seconds: "kinetic_sec", "time_s", "Time [s]", "Time (s)".
bool namesSeconds(std::string_view header)
{
    const std::string lower = text::toLower(text::trimView(header));
    return text::endsWith(lower, "_sec") || text::endsWith(lower, "_s") || text::endsWith(lower, "[s]")
           || text::endsWith(lower, "(s)") || lower == "seconds" || lower == "time";
}

bool fromTheRun(const DetectedBlock& b, const LabelRunDown& run)
{
    return b.shape == "long" && b.region.r1 == run.last && (b.region.c0 == run.column || b.region.c1 == run.column)
           && std::any_of(b.notes.begin(), b.notes.end(),
                          [](const std::string& n) { return text::startsWith(n, fewWellsNotePrefix); });
}

} // namespace

void extendTidyTimeCourses(const CellGrid& cells, const std::vector<LabelRunDown>& runs,
                           std::vector<DetectedBlock>& blocks)
{
    std::vector<std::pair<int, int>> done; // rows of the runs read as time courses
    for (const LabelRunDown& run : runs) {
        const int header = run.first - 1;
        if (header < 0
            || std::none_of(blocks.begin(), blocks.end(), [&](const auto& b) { return fromTheRun(b, run); })) {
            continue;
        }
        const bool again = std::find(done.begin(), done.end(), std::pair{run.first, run.last}) != done.end();
        int timeColumn = -1;
        int temperatureColumn = -1;
        int wavelengthColumn = -1;
        std::optional<PlateFormat> geometry; // a column saying the plate's wells
        for (int c = 0; c < cells.width(); ++c) {
            const std::string_view h = cells.trimmed(header, c);
            if (c == run.column || h.empty()) {
                continue;
            }
            if (timeColumn < 0 && namesSeconds(h)) {
                timeColumn = c;
            } else if (temperatureColumn < 0 && mentionsTemperature(h)) {
                temperatureColumn = c;
            } else if (wavelengthColumn < 0 && text::containsIgnoreCase(h, "wavelength")) {
                wavelengthColumn = c;
            } else if (text::equalsIgnoreCase(h, "geometry") || text::equalsIgnoreCase(h, "plate format")) {
                const auto wells = cells.number(run.first, c);
                for (PlateFormat f : plateFormats) {
                    if (wells && *wells == f) {
                        geometry = f;
                    }
                }
            }
        }
        if (timeColumn < 0) {
            continue;
        }
        // The lines of each time point, in order of time.
        std::map<double, std::vector<int>> lines;
        for (int r = run.first; r <= run.last; ++r) {
            const auto t = cells.number(r, timeColumn);
            if (!t) {
                lines.clear();
                break;
            }
            lines[*t].push_back(r);
        }
        if (lines.size() < 2) {
            continue;
        }
        std::vector<DetectedBlock> frames;
        if (!again) {
            for (const DetectedBlock& b : blocks) {
                if (!fromTheRun(b, run)) {
                    continue;
                }
                const int valueColumn = b.region.c0 == run.column ? b.region.c1 : b.region.c0;
                const std::string name(cells.trimmed(header, valueColumn));
                if (valueColumn == timeColumn || valueColumn == temperatureColumn
                    || categoryOfLabel(name, SectionKind::None) != BlockCategory::Measurement) {
                    continue;
                }
                const PlateFormat format = geometry && *geometry >= b.format ? *geometry : b.format;
                for (const auto& [t, rows] : lines) {
                    BlockBuilder builder(cells, format, "kinetic");
                    builder.acceptReaderWords().note(
                        "Time course of " + std::to_string(rows.size()) + (rows.size() == 1 ? " well" : " wells")
                        + " in a tidy table: this frame is the lines at " + plainNumber(t) + " s in the \""
                        + std::string(cells.trimmed(header, timeColumn)) + "\" column.");
                    for (int r : rows) {
                        if (int well = wellOfLabel(*cells.wellLabel(r, run.column), format); well >= 0) {
                            builder.place(well, r, valueColumn);
                        }
                    }
                    DetectedBlock frame = builder.build({Anchor::Labels, 1, 1, 1});
                    frame.region = b.region;
                    frame.label = name;
                    frame.timeSeconds = t;
                    if (temperatureColumn >= 0) {
                        frame.temperatureC = cells.number(rows.front(), temperatureColumn);
                    }
                    if (wavelengthColumn >= 0) {
                        if (const auto nm = cells.number(rows.front(), wavelengthColumn);
                            nm && *nm >= 200 && *nm <= 1000) {
                            frame.wavelengthNm = nm;
                        }
                    }
                    if (format != b.format) {
                        frame.notes.push_back("A " + std::to_string(format)
                                              + "-well plate, as the \"geometry\" column says.");
                    }
                    frames.push_back(std::move(frame));
                }
            }
            if (frames.empty()) {
                continue;
            }
        }
        // Another column of well names over the same lines (the same wells
        // named for another plate) only repeats the time course.
        std::erase_if(blocks, [&](const DetectedBlock& b) { return fromTheRun(b, run); });
        for (auto& f : frames) {
            if (blocks.size() >= maxDetectedBlocks) {
                break;
            }
            blocks.push_back(std::move(f));
        }
        done.emplace_back(run.first, run.last);
    }
}

} // namespace kestrine::detect
