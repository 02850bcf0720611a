/*
 * Sorts each stored cell into one kind when the grid is constructed, keeping a byte of bits per
 * table cell and one number per stored cell. Later questions about a cell are answered from those,
 * and only a decimal-comma reading parses the text again. Counts over rectangles come from
 * summed-area tables that prepareCounts must build first. The grid holds a reference to the raw
 * table, which therefore has to outlive it.
 */
#include "import/detect/CellGrid.h"

#include "import/GridDetection.h"
#include "util/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrine {

// "A1" gives row 0, column 1; "p24" gives 15 and 24; "B05" gives 1 and 5. "A0", "A00", "A25" and
// "Q1" are refused.
std::optional<WellLabelParts> matchWellLabel(std::string_view s)
{
    if (s.size() < 2 || s.size() > 3) {
        return std::nullopt;
    }
    char letter = text::toUpper(s[0]);
    if (letter < 'A' || letter > 'P') {
        return std::nullopt;
    }
    std::string_view digits = s.substr(1);
    for (char c : digits) {
        if (!text::isDigit(c)) {
            return std::nullopt;
        }
    }
    int column = 0;
    if (digits.size() == 1) {
        column = digits[0] - '0';
        if (column == 0) {
            return std::nullopt;
        }
    } else {
        column = (digits[0] - '0') * 10 + (digits[1] - '0');
        if (digits[0] == '0') {
            if (column == 0) {
                return std::nullopt;
            }
        } else if (column < 10 || column > 24) {
            return std::nullopt;
        }
    }
    return WellLabelParts{letter - 'A', column};
}

namespace detect {

namespace {

// The flag of a flag word, kept as the cell's value.
enum FlagCode { SaturatedCode = 0, UnderflowCode = 1, NonNumericCode = 2 };

// The codes are small whole numbers, which a double holds exactly, so the cast gives back the same
// code.
const char* flagName(double code)
{
    switch (static_cast<int>(code)) {
    case SaturatedCode: return "saturated";
    case UnderflowCode: return "underflow";
    default: return "nonNumeric";
    }
}

} // namespace

// The first match wins, so the order decides the kind. A well label is settled before any number
// or time parsing and carries no Value bit, which keeps labels out of the value counts.
CellGrid::Classified CellGrid::classify(std::string_view s)
{
    if (s.empty()) {
        return {Blank | Value, 0};
    }
    if (auto label = matchWellLabel(s)) {
        // Row and column share one number: B05 becomes 1 * 100 + 5 = 105. Columns stop at 24, so
        // the two parts cannot run together.
        return {Label, static_cast<double>(label->row * 100 + label->column)};
    }
    switch (classifyToken(s)) {
    case TokenKind::Saturated: return {Value | Flag, SaturatedCode};
    case TokenKind::Underflow: return {Value | Flag, UnderflowCode};
    case TokenKind::NonNumeric: return {Value | Flag, NonNumericCode};
    case TokenKind::Candidate: break;
    }
    if (auto number = parseNumberText(s)) {
        return {Value | Numeric, *number};
    }
    if (isReaderNoReadingToken(s)) {
        // Without the Value bit a reader word fails isValue and valueIn, while isReading still
        // accepts it.
        return {ReaderWordBit, 0};
    }
    if (auto seconds = parseTimeLabel(s)) {
        return {Time, *seconds};
    }
    return {0, 0};
}

CellGrid::CellGrid(const RawGrid& grid)
    : grid_(grid)
    , rows_(static_cast<int>(grid.size()))
    , width_(static_cast<int>(widestRow(grid)))
{
    // Rows may store fewer cells than the table is wide; the cells they lack keep this default and
    // read as blank.
    bits_.assign(static_cast<size_t>(rows_) * static_cast<size_t>(width_), Blank | Value);
    labelRows_.assign(static_cast<size_t>(rows_), 0);
    // One entry more than there are rows, so row r's values always run from entry r up to entry r
    // + 1, the last row included.
    storedStart_.assign(static_cast<size_t>(rows_) + 1, 0);
    size_t stored = 0;
    for (const auto& row : grid) {
        stored += row.storedSize();
    }
    values_.resize(stored);
    size_t next = 0;
    for (int r = 0; r < rows_; ++r) {
        const auto& row = grid[static_cast<size_t>(r)];
        storedStart_[static_cast<size_t>(r)] = next;
        for (int c = 0; c < static_cast<int>(row.storedSize()); ++c) {
            const Classified cell = classify(text::trimView(row[static_cast<size_t>(c)]));
            bits_[at(r, c)] = cell.bits;
            values_[next++] = cell.value;
            numericCells_ += (cell.bits & Numeric) != 0;
            labelRows_[static_cast<size_t>(r)] |= cell.bits & Label;
        }
    }
    storedStart_[static_cast<size_t>(rows_)] = next;
}

std::string_view CellGrid::trimmed(long long r, long long c) const
{
    return text::trimView(text(r, c));
}

// Value is not tested because blanks, numbers and flag words share it; the bits tested here
// exclude one another.
CellKind CellGrid::kind(int r, int c) const
{
    const uint8_t b = bits(r, c);
    if (b & Blank) return CellKind::Blank;
    if (b & Numeric) return CellKind::Number;
    if (b & Flag) return CellKind::FlagWord;
    if (b & ReaderWordBit) return CellKind::ReaderWord;
    if (b & Label) return CellKind::WellLabel;
    if (b & Time) return CellKind::TimeLabel;
    return CellKind::Text;
}

// The row must lie inside the table. Callers test the cell's bits first, and a position outside
// has only the blank and value bits, so it never gets here. If a row's values start at 10 and it
// stores 3, column 4 gives place 14, past the end at 13, hence NaN.
double CellGrid::valueAt(int r, int c) const
{
    const size_t start = storedStart_[static_cast<size_t>(r)];
    const size_t place = start + static_cast<size_t>(c);
    return place < storedStart_[static_cast<size_t>(r) + 1] ? values_[place] : std::numeric_limits<double>::quiet_NaN();
}

std::optional<double> CellGrid::number(int r, int c) const
{
    return isNumber(r, c) ? std::optional<double>(valueAt(r, c)) : std::nullopt;
}

std::optional<double> CellGrid::seconds(int r, int c) const
{
    return (bits(r, c) & Time) ? std::optional<double>(valueAt(r, c)) : std::nullopt;
}

std::optional<WellLabelParts> CellGrid::wellLabel(int r, int c) const
{
    if (!isWellLabel(r, c)) {
        return std::nullopt;
    }
    // Undoes the packing done in classify: 105 / 100 is row 1 and 105 % 100 is column 5.
    const int code = static_cast<int>(valueAt(r, c));
    return WellLabelParts{code / 100, code % 100};
}

ParsedCell CellGrid::reading(int r, int c, bool decimalComma) const
{
    if (decimalComma) {
        // The stored number was parsed under the decimal point, so a comma block has to go back to
        // the text.
        return parseCellValue(text(r, c), {true});
    }
    const uint8_t b = bits(r, c);
    if (b & Numeric) {
        return {valueAt(r, c), std::nullopt};
    }
    if (b & Flag) {
        return {std::nullopt, std::string(flagName(valueAt(r, c)))};
    }
    return {std::nullopt, std::string("nonNumeric")}; // blank, or text that is no number
}

void CellGrid::prepareCounts() const
{
    if (!tablesBuilt_) {
        // When the numeric table is left out, numericIn returns 0 for any rectangle.
        tables_ = buildTables(rows_ <= islandRowLimit);
        tablesBuilt_ = true;
    }
}

// Cells beyond the edge count as values, as bits() treats them. In a table 10 wide, columns 8 to
// 11 of one row have area 4 and 2 cells inside, so 2 are added to the sum.
long long CellGrid::valueIn(int r0, int r1, int c0, int c1) const
{
    long long area = static_cast<long long>(r1 - r0 + 1) * (c1 - c0 + 1);
    long long inside = clippedArea(r0, r1, c0, c1);
    return sum(tables_.value, r0, r1, c0, c1) + (area - inside);
}

// The three tables in one pass over the cells; the counts are taken from the
// bits without branching.
CellGrid::Tables CellGrid::buildTables(bool withNumeric) const
{
    static_assert(Blank == 1 && Value == 2 && Numeric == 4, "the shifts below read these bits");
    // Row 0 and column 0 of each table stay zero, so cell (r, c) is counted in entry (r + 1, c +
    // 1).
    const size_t w = static_cast<size_t>(width_) + 1;
    const size_t size = (static_cast<size_t>(rows_) + 1) * w;
    Tables t;
    t.nonBlank.assign(size, 0);
    t.value.assign(size, 0);
    if (withNumeric) {
        t.numeric.assign(size, 0);
    }
    for (int r = 0; r < rows_; ++r) {
        int32_t nonBlank = 0;
        int32_t value = 0;
        int32_t numeric = 0;
        // Both offsets start at table column 1, past the zero border; "here" lies one table row
        // below "above".
        const size_t above = static_cast<size_t>(r) * w + 1;
        const size_t here = above + w;
        for (int c = 0; c < width_; ++c) {
            const uint8_t b = bits_[at(r, c)];
            nonBlank += 1 - (b & Blank);
            value += (b & Value) >> 1;
            numeric += (b & Numeric) >> 2;
            const size_t k = static_cast<size_t>(c);
            // The entry above covers the earlier rows up to this column, and the running count
            // adds this row's part.
            t.nonBlank[here + k] = t.nonBlank[above + k] + nonBlank;
            t.value[here + k] = t.value[above + k] + value;
            if (withNumeric) {
                t.numeric[here + k] = t.numeric[above + k] + numeric;
            }
        }
    }
    return t;
}

long long CellGrid::clippedArea(int r0, int r1, int c0, int c1) const
{
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, rows_ - 1);
    c1 = std::min(c1, width_ - 1);
    // Needed before multiplying: with both spans negative, the product would come out as a
    // positive area.
    if (r0 > r1 || c0 > c1) {
        return 0;
    }
    return static_cast<long long>(r1 - r0 + 1) * (c1 - c0 + 1);
}

long long CellGrid::sum(const std::vector<int32_t>& table, int r0, int r1, int c0, int c1) const
{
    r0 = std::max(r0, 0);
    c0 = std::max(c0, 0);
    r1 = std::min(r1, rows_ - 1);
    c1 = std::min(c1, width_ - 1);
    // An empty table, not built or left out, counts as 0 instead of being indexed.
    if (r0 > r1 || c0 > c1 || table.empty()) {
        return 0;
    }
    const size_t w = static_cast<size_t>(width_) + 1;
    auto t = [&](int r, int c) {
        return static_cast<long long>(table[static_cast<size_t>(r) * w + static_cast<size_t>(c)]);
    };
    // Takes the strips above and to the left off the full corner sum, then adds back their
    // overlap, which was taken off twice. Rows 2 to 4 and columns 1 to 3 give t(5,4) - t(2,4) -
    // t(5,1) + t(2,1).
    return t(r1 + 1, c1 + 1) - t(r0, c1 + 1) - t(r1 + 1, c0) + t(r0, c0);
}

} // namespace detect
} // namespace kestrine
