/*
 * Locates headings, column numbers and row letters inside a raw table and turns cell text into
 * numbers and well indices. The searches first clip the caller's rectangle to the grid, then read
 * trimmed cells through one accessor, so their comparisons need not deal with padding. A search or
 * parse that finds nothing gives an empty optional, while the matrix search falls back to an
 * assumed position. No state is kept between calls; the plate name used to filter rows lives with
 * the caller.
 */
#include "import/ExportTables.h"

#include "import/CellValue.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::exporttable {

// Bounds are inclusive, so an empty grid gives r1 = -1 and loops over the result run zero times.
Region clip(const RawGrid& grid, const Region& region)
{
    Region out = region;
    out.r0 = std::max(out.r0, 0);
    out.c0 = std::max(out.c0, 0);
    out.r1 = std::min(out.r1, static_cast<int>(grid.size()) - 1);
    // The width is capped at 2^20 while still a size_t, which keeps the conversion to int in
    // range.
    out.c1 = std::min(out.c1, static_cast<int>(std::min<size_t>(widestRow(grid), 1u << 20)) - 1);
    return out;
}

std::string_view cell(const RawGrid& grid, int row, int col)
{
    return text::trimView(cellAt(grid, row, col));
}

bool rowIsBlank(const RawGrid& grid, int row, int c0, int c1)
{
    for (int c = c0; c <= c1; ++c) {
        if (!cell(grid, row, c).empty()) {
            return false;
        }
    }
    return true;
}

// Refuses text over 64 characters, then checks every comma before parsing: "1,234" passes, "1,5"
// and "1,2345" do not.
std::optional<double> number(std::string_view trimmed)
{
    if (trimmed.empty() || trimmed.size() > 64) {
        return std::nullopt;
    }
    // A comma is taken as grouping thousands only where it stands before three
    // digits; anything else ("1,5") is not a number here.
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == ',') {
            bool grouped = i > 0 && text::isDigit(trimmed[i - 1]) && i + 3 < trimmed.size() + 1;
            for (size_t k = 1; grouped && k <= 3; ++k) {
                grouped = i + k < trimmed.size() && text::isDigit(trimmed[i + k]);
            }
            // A fourth digit after the comma means it does not group thousands.
            grouped = grouped && (i + 4 >= trimmed.size() || !text::isDigit(trimmed[i + 4]));
            if (!grouped) {
                return std::nullopt;
            }
        }
    }
    return parseNumberText(trimmed);
}

// Counts the digits directly after the first point: "1.250" gives 3, "1.5e3" gives 1, and "12" or
// "12." gives 0.
int decimalsOf(std::string_view trimmed)
{
    const size_t point = trimmed.find('.');
    if (point == std::string_view::npos) {
        return 0;
    }
    int digits = 0;
    for (size_t i = point + 1; i < trimmed.size() && text::isDigit(trimmed[i]); ++i) {
        ++digits;
    }
    return digits;
}

// A label that labelToIndex throws on becomes none here, so callers can probe arbitrary cells.
std::optional<int> wellIndex(std::string_view trimmed, PlateFormat format)
{
    if (trimmed.empty() || trimmed.size() > 8) {
        return std::nullopt;
    }
    try {
        return labelToIndex(trimmed, format);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Tests the shape only, one or two letters then one to three digits, without asking whether the
// plate has such a well: "P24" passes for any format, "STD1" fails on its three letters.
bool looksLikeWellLabel(std::string_view t)
{
    size_t letters = 0;
    while (letters < t.size() && text::isAsciiLetter(t[letters])) {
        ++letters;
    }
    const size_t digits = t.size() - letters;
    if (letters < 1 || letters > 2 || digits < 1 || digits > 3) {
        return false;
    }
    for (size_t i = letters; i < t.size(); ++i) {
        if (!text::isDigit(t[i])) {
            return false;
        }
    }
    return true;
}

// Names are tried in the order given, so an earlier name wins even when a later one matches a
// column further left. With `prefix`, "Standard Value" also finds "Standard Value ng/mL".
std::optional<int> Headings::find(std::initializer_list<std::string_view> names, bool prefix) const
{
    for (std::string_view name : names) {
        for (const auto& [column, heading] : columns) {
            if (text::equalsIgnoreCase(heading, name)
                || (prefix && heading.size() > name.size()
                    && text::equalsIgnoreCase(heading.substr(0, name.size()), name))) {
                return column;
            }
        }
    }
    return std::nullopt;
}

std::string_view Headings::text(int column) const
{
    for (const auto& [c, heading] : columns) {
        if (c == column) {
            return heading;
        }
    }
    return {};
}

// Each inner list holds alternative spellings of one heading; the first row that matches every
// list is taken. Blank cells are left out of the result, so its columns may have gaps.
std::optional<Headings> findHeadings(const RawGrid& grid, const Region& regionIn,
                                     std::initializer_list<std::initializer_list<std::string_view>> required)
{
    const Region region = clip(grid, regionIn);
    for (int r = region.r0; r <= region.r1; ++r) {
        // The row is looked at in place; only a row with every heading is copied.
        const RawRow& row = grid[static_cast<size_t>(r)];
        // Rows can be shorter than the region; one that ends before its first column cannot match.
        const int end = std::min(region.c1, static_cast<int>(row.size()) - 1);
        bool all = end >= region.c0;
        for (auto names : required) {
            bool found = false;
            for (int c = region.c0; c <= end && !found; ++c) {
                const std::string_view t = cell(grid, r, c);
                for (std::string_view name : names) {
                    if (t.size() == name.size() && text::equalsIgnoreCase(t, name)) {
                        found = true;
                        break;
                    }
                }
            }
            if (!found) {
                all = false;
                break;
            }
        }
        if (!all) {
            continue;
        }
        Headings headings;
        headings.row = r;
        for (int c = region.c0; c <= end; ++c) {
            std::string_view t = cell(grid, r, c);
            if (!t.empty()) {
                headings.columns.emplace_back(c, std::string(t));
            }
        }
        return headings;
    }
    return std::nullopt;
}

// Looks for a run of cells reading exactly "1", "2", "3" and so on. A lone "1" is passed over,
// since a reading may have that text, and the scan goes on.
std::optional<ColumnNumbers> findColumnNumbers(const RawGrid& grid, const Region& regionIn)
{
    const Region region = clip(grid, regionIn);
    for (int r = region.r0; r <= region.r1; ++r) {
        for (int c = region.c0; c <= region.c1; ++c) {
            if (cell(grid, r, c) != "1") {
                continue;
            }
            int count = 1;
            while (c + count <= region.c1 && cell(grid, r, c + count) == std::to_string(count + 1)) {
                ++count;
            }
            if (count >= 2) {
                return ColumnNumbers{r, c, count};
            }
        }
    }
    return std::nullopt;
}

std::optional<int> rowLetterIndex(std::string_view trimmed, PlateFormat format)
{
    if (trimmed.empty() || trimmed.size() > 2) {
        return std::nullopt;
    }
    for (char ch : trimmed) {
        if (!text::isAsciiLetter(ch)) {
            return std::nullopt;
        }
    }
    const double index = rowLettersToIndex(trimmed);
    // The range is checked before the cast to int; on a 96-well plate index 7 is the last row
    // accepted.
    if (index < 0 || index >= plateDimensions(format).rows) {
        return std::nullopt;
    }
    return static_cast<int>(index);
}

// Column numbers are the best evidence: data then starts one row below them and the width is the
// counted run. Without them the width is the plate's own and data starts at the region's first
// row.
MatrixFrame matrixFrame(const RawGrid& grid, const Region& regionIn, PlateFormat format)
{
    const Region region = clip(grid, regionIn);
    const int plateCols = plateDimensions(format).cols;
    if (auto numbers = findColumnNumbers(grid, region)) {
        return {numbers->row + 1, numbers->firstCol, numbers->count, true};
    }
    for (int r = region.r0; r <= region.r1 && r <= region.r0 + 4; ++r) {
        // The region may start at the first reading, with the letters one column to its left. With
        // c0 = 1 and letters in column 0, data starts at column 1.
        for (int c = std::max(0, region.c0 - 1); c <= region.c0 + 1; ++c) {
            if (rowLetterIndex(cell(grid, r, c), format)) {
                return {region.r0, c + 1, plateCols, false};
            }
        }
    }
    return {region.r0, region.c0 + 1, plateCols, false};
}

std::string wellName(int well, PlateFormat format)
{
    return "Well " + indexToLabel(well, format);
}

// When `plate` is empty, the first named row fills it, so the caller must pass the same variable
// for every row, in table order. A row with a blank name is not treated as another plate's, and
// names are compared case-sensitively.
bool rowOfAnotherPlate(const RawGrid& grid, int row, int plateCol, std::optional<std::string>& plate)
{
    const std::string_view name = cell(grid, row, plateCol);
    if (name.empty()) {
        return false;
    }
    if (!plate) {
        plate = std::string(name);
    }
    return name != *plate;
}

} // namespace kestrine::exporttable
