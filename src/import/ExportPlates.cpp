#include "import/ExportPlates.h"

#include "util/Text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

namespace kestrine {

namespace {

constexpr std::string_view wellPlateTag = "(WellPlateName ";

/// "OD (WellPlateName Plate02)" → "Plate02"; "" without the tag.
std::string_view taggedPlateName(const std::optional<std::string>& label)
{
    if (!label) {
        return {};
    }
    const size_t at = label->rfind(wellPlateTag);
    if (at == std::string::npos) {
        return {};
    }
    std::string_view rest = std::string_view(*label).substr(at + wellPlateTag.size());
    const size_t close = rest.find(')');
    return close == std::string_view::npos ? std::string_view{} : text::trimView(rest.substr(0, close));
}

/// Whether field `k` is filled for every plate and not the same for all.
template <size_t N>
bool tellsApart(const std::vector<std::array<std::string, N>>& ids, size_t k)
{
    bool differs = false;
    for (const auto& fields : ids) {
        if (fields[k].empty()) {
            return false;
        }
        differs = differs || fields[k] != ids.front()[k];
    }
    return differs;
}

/// The first field that tells the plates apart; none when no field does.
template <size_t N>
std::optional<size_t> namingField(const std::vector<std::array<std::string, N>>& ids)
{
    for (size_t k = 0; k < N; ++k) {
        if (tellsApart(ids, k)) {
            return k;
        }
    }
    return std::nullopt;
}

/// Names each plate by its `naming` field, or "Plate 1", "Plate 2", … without one.
template <size_t N>
void nameMarkers(std::vector<PlateMarker>& markers, const std::vector<std::array<std::string, N>>& ids,
                 std::optional<size_t> naming)
{
    for (size_t m = 0; m < markers.size(); ++m) {
        markers[m].name = naming ? ids[m][*naming] : "Plate " + std::to_string(m + 1);
    }
}

/// The text after "IDk:" when the cell starts with it; none otherwise.
std::optional<std::string_view> idField(std::string_view cell, char digit)
{
    const std::string_view text = text::trimView(cell);
    if (text.size() < 4 || text[0] != 'I' || text[1] != 'D' || text[2] != digit || text[3] != ':') {
        return std::nullopt;
    }
    return text::trimView(text.substr(4));
}

/// A date or time the reader's software stamps into an ID it was left to
/// fill: digits with a time's colon or a date's two separators, and the
/// letters of AM and PM.
bool looksLikeStamp(std::string_view value)
{
    int dashes = 0, slashes = 0, dots = 0;
    bool colon = false, digit = false;
    for (char c : value) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '-') {
            ++dashes;
        } else if (c == '/') {
            ++slashes;
        } else if (c == '.') {
            ++dots;
        } else if (c == ':') {
            colon = true;
        } else if (std::string_view(" ,APMapm").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return digit && (colon || dashes >= 2 || slashes >= 2 || dots >= 2);
}

/// BMG LABTECH (MARS) writes one run after another, each under its header
/// of "ID1:", "ID2:" and "ID3:" fields (in the cells of one line, or one
/// field a line); a workbook may also show one run twice, as a plate and as
/// a table, under the same fields. An "ID1:" line opens a plate unless its
/// fields are those of the plate before. A plate is named by the first field
/// that every plate fills, that is not the same for all and is not a date
/// stamp (else the first such field, stamps or not); "Plate 1", "Plate 2", …
/// where none is.
/// `idLines` are the lines whose first cell starts with "ID1:", in order.
std::vector<PlateMarker> bmgPlateMarkers(const RawGrid& grid, const std::vector<size_t>& idLines)
{
    std::vector<PlateMarker> markers;
    std::vector<std::array<std::string, 3>> ids;
    for (const size_t r : idLines) {
        const RawRow& row = grid[r];
        std::array<std::string, 3> fields{std::string(*idField(row[0], '1')), {}, {}};
        for (size_t k = 1; k < 3; ++k) {
            const char digit = static_cast<char>('1' + k);
            for (const std::string& cell : row) {
                if (const auto value = idField(cell, digit)) {
                    fields[k] = std::string(*value);
                }
            }
            for (size_t below = r + 1; below <= r + 2 && below < grid.size() && fields[k].empty(); ++below) {
                if (const auto value = idField(cellAt(grid, static_cast<long long>(below), 0), digit)) {
                    fields[k] = std::string(*value);
                }
            }
        }
        if (!ids.empty() && ids.back() == fields) {
            continue; // the same run again
        }
        markers.push_back({static_cast<int>(r), {}});
        ids.push_back(std::move(fields));
    }
    if (markers.size() < 2) {
        return {};
    }
    auto stamps = [&](size_t k) {
        return std::all_of(ids.begin(), ids.end(), [k](const auto& fields) { return looksLikeStamp(fields[k]); });
    };
    std::optional<size_t> naming;
    for (size_t k = 0; k < 3 && !naming; ++k) {
        if (tellsApart(ids, k) && !stamps(k)) {
            naming = k;
        }
    }
    nameMarkers(markers, ids, naming ? naming : namingField(ids));
    return markers;
}

/// The first filled cell after the line's title; "" where none is.
std::string_view valueAfterTitle(const RawRow& row)
{
    for (size_t c = 1; c < row.size(); ++c) {
        if (const std::string_view value = text::trimView(row[c]); !value.empty()) {
            return value;
        }
    }
    return {};
}

constexpr std::string_view stackerTitle = "Plate-ID (Stacker)";

/// Tecan i-control with a stacker writes one run after another (in a
/// workbook, a sheet each), each under its "Plate-ID (Stacker)" line, the
/// plate's id in the cells after the title, and its "Start Time:" line
/// further down. A stacker line opens a plate unless its id and start are
/// those of the plate before (one run shown twice). A plate is named by its
/// id when every plate has one and they are not all the same, else by its
/// start when those tell the plates apart, else "Plate 1", "Plate 2", ….
/// `stackerLines` are the lines whose first cell is the stacker title.
std::vector<PlateMarker> stackerPlateMarkers(const RawGrid& grid, const std::vector<size_t>& stackerLines)
{
    std::vector<PlateMarker> markers;
    std::vector<std::array<std::string, 2>> ids; // plate id, start
    for (size_t i = 0; i < stackerLines.size(); ++i) {
        const size_t r = stackerLines[i];
        const size_t end = i + 1 < stackerLines.size() ? stackerLines[i + 1] : grid.size();
        std::array<std::string, 2> fields{std::string(valueAfterTitle(grid[r])), {}};
        for (size_t below = r + 1; below < end; ++below) {
            const RawRow& row = grid[below];
            if (!row.empty() && text::trimView(row[0]) == "Start Time:") {
                fields[1] = std::string(valueAfterTitle(row));
                break;
            }
        }
        if (!ids.empty() && ids.back() == fields) {
            continue; // the same run again
        }
        markers.push_back({static_cast<int>(r), {}});
        ids.push_back(std::move(fields));
    }
    if (markers.size() < 2) {
        return {};
    }
    nameMarkers(markers, ids, namingField(ids));
    return markers;
}

} // namespace

namespace {

bool blankLine(const RawGrid& grid, size_t r)
{
    if (r >= grid.size()) {
        return false;
    }
    for (const std::string& cell : grid[r].stored()) {
        if (!text::trimView(cell).empty()) {
            return false;
        }
    }
    return true;
}

/// Thermo SkanIt ("Measurement results" on the first line) names each plate
/// on a line of its own, between blank lines, right above the plate's matrix
/// ("Abs", 1, 2, 3, …): "Plate 1", "M12", "Sample Plate". A plate is written
/// again on each result sheet under the same name.
std::vector<PlateMarker> skanitPlateMarkers(const RawGrid& grid)
{
    std::vector<PlateMarker> markers;
    if (grid.empty() || text::trimView(cellAt(grid, 0, 0)) != "Measurement results") {
        return markers;
    }
    for (size_t r = 1; r + 2 < grid.size(); ++r) {
        const std::string_view name = text::trimView(cellAt(grid, static_cast<long long>(r), 0));
        if (name.empty() || !valueAfterTitle(grid[r]).empty() || !blankLine(grid, r - 1) || !blankLine(grid, r + 1)) {
            continue;
        }
        const long long header = static_cast<long long>(r) + 2;
        if (text::trimView(cellAt(grid, header, 1)) != "1" || text::trimView(cellAt(grid, header, 2)) != "2") {
            continue;
        }
        markers.push_back({static_cast<int>(r), std::string(name), true});
    }
    return markers;
}

/// PerkinElmer EnVision opens each read with "Plate information" and a table
/// whose first column is the plate's number; reads of one number are one plate.
std::vector<PlateMarker> envisionPlateMarkers(const RawGrid& grid)
{
    std::vector<PlateMarker> markers;
    for (size_t r = 0; r + 2 < grid.size(); ++r) {
        if (text::trimView(cellAt(grid, static_cast<long long>(r), 0)) != "Plate information"
            || text::trimView(cellAt(grid, static_cast<long long>(r) + 1, 0)) != "Plate") {
            continue;
        }
        const std::string_view number = text::trimView(cellAt(grid, static_cast<long long>(r) + 2, 0));
        if (!number.empty()) {
            markers.push_back({static_cast<int>(r), "Plate " + std::string(number), true});
        }
    }
    return markers;
}

} // namespace

bool startsWithLetterAfterSpaces(std::string_view cell, char lower)
{
    for (char c : cell) {
        if (c != ' ' && c != '\t') {
            return text::toLower(c) == lower;
        }
    }
    return false;
}

std::vector<PlateMarker> plateMarkers(const RawGrid& grid)
{
    std::vector<PlateMarker> markers;
    std::vector<size_t> idLines;
    std::vector<size_t> stackerLines;
    for (size_t r = 0; r < grid.size(); ++r) {
        const RawRow& row = grid[r];
        // Most lines are readings: only a line starting with P or I (after
        // spaces) can open a plate.
        if (row.empty() || row[0].size() < 4) {
            continue;
        }
        if (startsWithLetterAfterSpaces(row[0], 'i')) {
            if (idField(row[0], '1')) {
                idLines.push_back(r);
            }
            continue;
        }
        if (row[0].size() < 6 || !startsWithLetterAfterSpaces(row[0], 'p')) {
            continue;
        }
        const std::string_view first = text::trimView(row[0]);
        if (first.size() < 6) {
            continue;
        }
        std::string_view name;
        if (text::equalsIgnoreCase(first, "Plate Number")) {
            name = text::trimView(cellAt(grid, static_cast<long long>(r), 1));
        } else if (text::startsWith(first, "Plate:")) {
            name = text::trimView(first.substr(6));
            if (name.empty()) {
                name = text::trimView(cellAt(grid, static_cast<long long>(r), 1));
            }
        } else {
            if (text::equalsIgnoreCase(first, stackerTitle)) {
                stackerLines.push_back(r);
            }
            continue;
        }
        if (!name.empty()) {
            markers.push_back({static_cast<int>(r), std::string(name)});
        }
    }
    if (markers.size() < 2 && idLines.size() >= 2) {
        if (std::vector<PlateMarker> runs = bmgPlateMarkers(grid, idLines); !runs.empty()) {
            return runs;
        }
    }
    if (markers.size() < 2 && stackerLines.size() >= 2) {
        if (std::vector<PlateMarker> runs = stackerPlateMarkers(grid, stackerLines); !runs.empty()) {
            return runs;
        }
    }
    if (markers.size() < 2) {
        if (std::vector<PlateMarker> named = skanitPlateMarkers(grid); named.size() >= 2) {
            return named;
        }
        if (std::vector<PlateMarker> numbered = envisionPlateMarkers(grid); numbered.size() >= 2) {
            return numbered;
        }
    }
    return markers;
}

std::vector<ProposedPlate> proposePlates(const RawGrid& grid, const std::vector<DetectedBlock>& blocks)
{
    if (blocks.empty()) {
        return {};
    }
    ProposedPlate only;
    only.blocks.resize(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        only.blocks[i] = static_cast<int>(i);
    }
    const std::vector<PlateMarker> markers = plateMarkers(grid);
    if (markers.size() < 2) {
        return {only};
    }
    // One candidate per section; the first also takes what lies above it.
    // Blocks lie in file order, so the section of each follows the last one's.
    std::vector<std::vector<int>> sections(markers.size());
    std::unordered_map<std::string_view, size_t> byName; // filled when a label names its plate
    std::vector<bool> reads(markers.size(), false);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const DetectedBlock& block = blocks[i];
        size_t section = 0;
        const std::string_view tagged = taggedPlateName(block.label);
        if (!tagged.empty() && byName.empty()) {
            for (size_t m = 0; m < markers.size(); ++m) {
                byName.emplace(markers[m].name, m);
            }
        }
        auto named = tagged.empty() ? byName.end() : byName.find(tagged);
        if (named != byName.end()) {
            section = named->second;
        } else {
            auto it = std::upper_bound(markers.begin(), markers.end(), block.region.r0,
                                       [](int row, const PlateMarker& m) { return row < m.row; });
            section = it == markers.begin() ? 0 : static_cast<size_t>(it - markers.begin() - 1);
        }
        sections[section].push_back(static_cast<int>(i));
        reads[section] = reads[section] || becomesRead(block);
    }
    std::vector<ProposedPlate> plates;
    plates.reserve(markers.size());
    std::unordered_map<std::string_view, int> seen;
    std::unordered_map<std::string_view, size_t> plateOfName; // for markers of one plate per name
    for (size_t m = 0; m < sections.size(); ++m) {
        if (markers[m].sameNameSamePlate) {
            // A later sheet of the plate joins it, results and all.
            if (auto it = plateOfName.find(markers[m].name); it != plateOfName.end()) {
                auto& into = plates[it->second].blocks;
                into.insert(into.end(), sections[m].begin(), sections[m].end());
                std::sort(into.begin(), into.end());
                continue;
            }
        }
        if (!reads[m]) {
            continue;
        }
        if (markers[m].sameNameSamePlate) {
            plateOfName.emplace(markers[m].name, plates.size());
        }
        ProposedPlate plate;
        plate.name = markers[m].name;
        plate.blocks = std::move(sections[m]);
        std::sort(plate.blocks.begin(), plate.blocks.end());
        const int count = ++seen[markers[m].name];
        if (count > 1) {
            plate.name += " (" + std::to_string(count) + ")";
        }
        plates.push_back(std::move(plate));
    }
    if (plates.size() < 2) {
        return {only}; // one plate after all: the file names it
    }
    return plates;
}

} // namespace kestrine
