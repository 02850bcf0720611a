#pragma once
// Reading the tables an export writes beside its readings (layouts, group
// tables, result lists): cells trimmed, columns found by their headings,
// numbers with or without thousands separators, the decimals a number was
// written with, well positions. Shared by the embedded-layout and
// instrument-result readers.

#include "model/ImportRecords.h"
#include "plate/PlateFormat.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine::exporttable {

/// The region clipped to the table; empty (r0 > r1) when nothing is left.
Region clip(const RawGrid& grid, const Region& region);

/// The trimmed text of a cell, "" outside the table.
std::string_view cell(const RawGrid& grid, int row, int col);

/// Whether every cell of the row between c0 and c1 is blank.
bool rowIsBlank(const RawGrid& grid, int row, int c0, int c1);

/// A number as an export writes it: plain, with an exponent, or with commas
/// grouping thousands ("100,000,000.000"); none for anything else.
std::optional<double> number(std::string_view trimmed);

/// Digits after the decimal point of a number's text (0 without a point).
int decimalsOf(std::string_view trimmed);

/// The well index of a label ("A1", "a01", "P24") on the plate, or none.
std::optional<int> wellIndex(std::string_view trimmed, PlateFormat format);

/// Whether the text has the shape of a well label (one or two letters, then
/// one to three digits), on whatever plate.
bool looksLikeWellLabel(std::string_view trimmed);

/// A heading row: the column of each heading, by its text.
struct Headings {
    int row = -1;
    std::vector<std::pair<int, std::string>> columns; // column, trimmed heading text

    /// The column whose heading equals one of the names (any case), or one
    /// that starts with a name when `prefix` is set.
    std::optional<int> find(std::initializer_list<std::string_view> names, bool prefix = false) const;
    /// The heading text of a column, "" when it has none.
    std::string_view text(int column) const;
};

/// The first row of the region whose headings include one of each set of
/// names (any case, whole cell), or none.
std::optional<Headings> findHeadings(const RawGrid& grid, const Region& region,
                                     std::initializer_list<std::initializer_list<std::string_view>> required);

/// Where a plate matrix's column numbers stand: the cell holding "1" of a row
/// "1 2 3 …" and how many columns follow in order.
struct ColumnNumbers {
    int row = -1;
    int firstCol = 0;
    int count = 0;
};
std::optional<ColumnNumbers> findColumnNumbers(const RawGrid& grid, const Region& region);

/// Where a plate matrix of the region stands: the row to start reading at,
/// the column of its first well column and how many columns it has. From
/// the column numbers when the region holds them; else right of the first
/// row letter found at or just left of the region's first column; else
/// right of the region's first column, as wide as the plate.
struct MatrixFrame {
    int startRow = 0;
    int firstCol = 0;
    int cols = 0;
    bool numbered = false;
};
MatrixFrame matrixFrame(const RawGrid& grid, const Region& region, PlateFormat format);

/// The row index of a lone row-letter cell ("A", "h", "AF"), or none.
std::optional<int> rowLetterIndex(std::string_view trimmed, PlateFormat format);

/// "Well A1", for sentences.
std::string wellName(int well, PlateFormat format);

/// Whether row `row` belongs to another plate than the one its table is read
/// for: the plate column names a plate, and it is not `plate`. The first
/// named plate becomes `plate` when none was asked for.
bool rowOfAnotherPlate(const RawGrid& grid, int row, int plateCol, std::optional<std::string>& plate);

} // namespace kestrine::exporttable
