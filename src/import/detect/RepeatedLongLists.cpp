// Long lists that hold each well more than once (one line per dye, target,
// repeat or cycle): the standard reading keeps the later value of each well.
// Here each set of lines becomes its own block, named by the column that tells
// the sets apart, or by its place when no column does.

#include "import/detect/Rules.h"
#include "import/GridDetection.h"
#include "util/Text.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace kestrine::detect {

namespace {

// The key column: as many distinct values as the most repeated well, and no
// well twice under one value; -1 when there is none.
int keyColumnOf(const CellGrid& cells, const LabelRunDown& run, const std::vector<std::string>& labels, int k)
{
    const int n = run.last - run.first + 1;
    for (int c = 0; c < cells.width(); ++c) {
        if (c == run.column || cells.isBlank(run.first, c)) {
            continue;
        }
        // Distinct values, given up as soon as there are too many.
        std::unordered_map<std::string_view, int> values;
        std::vector<int> valueOf(static_cast<size_t>(n), 0);
        bool tooMany = false;
        for (int i = 0; i < n && !tooMany; ++i) {
            auto [it, added] = values.emplace(cells.trimmed(run.first + i, c), static_cast<int>(values.size()));
            valueOf[static_cast<size_t>(i)] = it->second;
            tooMany = static_cast<int>(values.size()) > k;
        }
        if (tooMany || static_cast<int>(values.size()) != k) {
            continue;
        }
        std::unordered_set<std::string> pairs;
        bool unique = true;
        for (int i = 0; i < n && unique; ++i) {
            unique =
                pairs.insert(labels[static_cast<size_t>(i)] + "\x1f" + std::to_string(valueOf[static_cast<size_t>(i)]))
                    .second;
        }
        if (unique) {
            return c;
        }
    }
    return -1;
}

bool numbersDown(const CellGrid& cells, int c, int r0, int r1)
{
    for (int r = r0; r <= r1; ++r) {
        if (!cells.isNumber(r, c)) {
            return false;
        }
    }
    return true;
}

// Says on the endpoint lists of a time course of a few wells why no plate
// was made of it.
void noteFewWells(std::vector<DetectedBlock>& blocks, const LabelRunDown& run, const std::map<std::string, int>& wells,
                  int k)
{
    std::string names;
    for (const auto& [name, count] : wells) {
        names += (names.empty() ? "" : ", ") + name;
    }
    const std::string note = "The list names only " + std::to_string(wells.size())
                             + (wells.size() == 1 ? " well" : " wells") + " (" + names + "), up to " + std::to_string(k)
                             + " times each: a time course of single wells, not a plate; this block keeps the last "
                               "reading of each well.";
    for (auto& b : blocks) {
        if (b.shape == "long" && b.region.r1 == run.last && (b.region.c0 == run.column || b.region.c1 == run.column)) {
            b.notes.push_back(note);
        }
    }
}

// The time column nearest left of a value column, headed "Time..." on the
// header row, with no other reading column between; -1 when there is none.
int timeColumnBefore(const CellGrid& cells, int headerRow, int valueColumn, int keyColumn)
{
    for (int c = valueColumn - 1; c >= 0 && c != keyColumn; --c) {
        if (text::startsWith(text::toLower(cells.trimmed(headerRow, c)), "time")) {
            return c;
        }
        if (cells.isNumber(headerRow + 1, c)) {
            return -1;
        }
    }
    return -1;
}

} // namespace

void extendRepeatedLongLists(const CellGrid& cells, const std::vector<LabelRunDown>& runs,
                             std::vector<DetectedBlock>& blocks)
{
    for (const LabelRunDown& run : runs) {
        const int n = run.last - run.first + 1;
        std::vector<std::string> labels;
        std::vector<WellLabelParts> parts;
        std::map<std::string, int> multiplicity;
        int k = 1;
        for (int r = run.first; r <= run.last; ++r) {
            // A01 and A1 are the same well.
            parts.push_back(*cells.wellLabel(r, run.column));
            labels.push_back(rowLetters(parts.back().row) + std::to_string(parts.back().column));
            k = std::max(k, ++multiplicity[labels.back()]);
        }
        // A list of only a few wells repeated many times is a time course of
        // those wells, not plates; it stays as the standard rules read it.
        if (k < 2) {
            continue;
        }
        // A few wells each listed once per target or dye named in a column
        // are sets all the same (a qPCR run of four wells with two targets).
        const int keyColumn = keyColumnOf(cells, run, labels, k);
        if (static_cast<int>(multiplicity.size()) < minimumRun
            && (keyColumn < 0 || numbersDown(cells, keyColumn, run.first, run.last))) {
            noteFewWells(blocks, run, multiplicity, k);
            continue;
        }
        std::vector<size_t> longs;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto& b = blocks[i];
            if (b.shape == "long" && b.region.r1 == run.last
                && (b.region.c0 == run.column || b.region.c1 == run.column)) {
                longs.push_back(i);
            }
        }
        if (longs.empty()) {
            continue;
        }
        const std::string keyHeader =
            keyColumn >= 0 && run.first > 0 ? std::string(cells.trimmed(run.first - 1, keyColumn)) : std::string();
        // Group of each line: its key value in order of appearance, else the
        // how-manyth time its well appears.
        std::vector<int> group(static_cast<size_t>(n), 0);
        std::vector<std::string> groupNames;
        {
            std::map<std::string, int> seen;
            std::map<std::string, int> occurrence;
            for (int i = 0; i < n; ++i) {
                if (keyColumn >= 0) {
                    std::string v(cells.trimmed(run.first + i, keyColumn));
                    auto [it, added] = seen.emplace(v, static_cast<int>(seen.size()));
                    if (added) {
                        groupNames.push_back((keyHeader.empty() ? std::string() : keyHeader + " ") + v);
                    }
                    group[static_cast<size_t>(i)] = it->second;
                } else {
                    group[static_cast<size_t>(i)] = occurrence[labels[static_cast<size_t>(i)]]++;
                }
            }
            if (keyColumn < 0) {
                for (int g = 0; g < k; ++g) {
                    groupNames.push_back("listing " + std::to_string(g + 1) + " of " + std::to_string(k));
                }
            }
        }
        // Sets told apart by a cycle number are the readings of an
        // amplification run: each cycle is a kinetic frame without a time.
        const bool cycles = keyColumn >= 0 && text::startsWith(text::toLower(keyHeader), "cycle")
                            && numbersDown(cells, keyColumn, run.first, run.last);
        // Sets told apart by a repeat number are the frames of a kinetic run
        // (a Victor's "Repeat" column), timed by a time column of their own.
        const bool repeats = keyColumn >= 0 && text::startsWith(text::toLower(keyHeader), "repeat")
                             && numbersDown(cells, keyColumn, run.first, run.last);
        std::vector<std::vector<int>> members(groupNames.size());
        for (int i = 0; i < n; ++i) {
            members[static_cast<size_t>(group[static_cast<size_t>(i)])].push_back(i);
        }
        std::vector<DetectedBlock> split;
        for (size_t li : longs) {
            const DetectedBlock& original = blocks[li];
            const int valueColumn = original.region.c0 == run.column ? original.region.c1 : original.region.c0;
            if (valueColumn == keyColumn) {
                continue; // the column that names the sets is no reading
            }
            if (run.first > 0 && text::equalsIgnoreCase(cells.trimmed(run.first - 1, valueColumn), "Plate")) {
                continue; // the plate number of every line
            }
            const int timeColumn = repeats ? timeColumnBefore(cells, run.first - 1, valueColumn, keyColumn) : -1;
            for (int g = 0; g < static_cast<int>(groupNames.size()); ++g) {
                const std::vector<int>& lineIndices = members[static_cast<size_t>(g)];
                const std::string& name = groupNames[static_cast<size_t>(g)];
                const std::optional<double> time = timeColumn >= 0 && !lineIndices.empty()
                                                       ? timeOfCell(cells, run.first + lineIndices.front(), timeColumn,
                                                                    cells.trimmed(run.first - 1, timeColumn))
                                                       : std::nullopt;
                BlockBuilder builder(cells, original.format, cycles || time ? "kinetic" : "long");
                builder.acceptReaderWords().note(
                    "Repeated well labels: the list holds each well up to " + std::to_string(k)
                    + " times; this block is "
                    + (keyColumn >= 0 ? "the lines of " + name : name + " of each well, in order") + ".");
                if (cycles) {
                    builder.note("Amplification table: each cycle under the \"" + keyHeader
                                 + "\" column is read as a kinetic frame without a time.");
                }
                if (time) {
                    builder.note("Kinetic list: each repeat under the \"" + keyHeader
                                 + "\" column is a kinetic frame, timed by its first well in the \""
                                 + std::string(cells.trimmed(run.first - 1, timeColumn)) + "\" column.");
                }
                for (int i : lineIndices) {
                    if (int well = wellOfLabel(parts[static_cast<size_t>(i)], original.format); well >= 0) {
                        builder.place(well, run.first + i, valueColumn);
                    }
                }
                const double coverage = clamp01(static_cast<double>(lineIndices.size()) / wellCount(original.format));
                DetectedBlock block = builder.build({Anchor::Labels, 1, 1, coverage});
                // A set without a reading is kept when the instrument wrote
                // why ("Undetermined": the target did not amplify), not where
                // the column does not apply to it (blank, "NaN").
                if (std::none_of(block.values.begin(), block.values.end(), [](const auto& v) { return v.has_value(); })
                    && std::all_of(block.flags.begin(), block.flags.end(), [](const CellFlag& f) {
                           const std::string_view raw = text::trimView(f.raw);
                           return raw.empty() || text::equalsIgnoreCase(raw, "NaN");
                       })) {
                    continue;
                }
                block.region = original.region;
                if (time) {
                    block.timeSeconds = time; // frames of one read share its name
                    block.label = original.label;
                } else {
                    block.label = (original.label ? *original.label + " " : std::string()) + "(" + name + ")";
                }
                for (const auto& note : original.notes) {
                    if (text::startsWith(note, "Label found above")
                        || text::startsWith(note, wavelengthAboveNotePrefix)) {
                        block.notes.push_back(note);
                    }
                }
                block.wavelengthNm = original.wavelengthNm;
                split.push_back(std::move(block));
            }
        }
        for (auto it = longs.rbegin(); it != longs.rend(); ++it) {
            blocks.erase(blocks.begin() + static_cast<long>(*it));
        }
        for (auto& b : split) {
            if (blocks.size() >= maxDetectedBlocks) {
                return;
            }
            blocks.push_back(std::move(b));
        }
    }
}

} // namespace kestrine::detect
