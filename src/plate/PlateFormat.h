#pragma once
// Plate formats and well addressing. Wells are numbered row by row from 0;
// labels are row letters (bijective base 26: A…Z, AA…) and a column number
// from 1, such as A1, H12 or AF48.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

/// A plate's well count: one of 6, 12, 24, 48, 96, 384, 1536.
using PlateFormat = int;

inline constexpr std::array<PlateFormat, 7> plateFormats{6, 12, 24, 48, 96, 384, 1536};

struct PlateDimensions {
    int rows = 0;
    int cols = 0;
};

struct RowCol {
    int row = 0;
    int col = 0;
    bool operator==(const RowCol&) const = default;
};

/// One enumerated well.
struct WellPosition {
    int index = 0;
    int row = 0;
    int col = 0;
    std::string label;
};

bool isPlateFormat(long long value);
/// Rows and columns of one of the seven formats.
PlateDimensions plateDimensions(PlateFormat format);
int wellCount(PlateFormat format);

/// Row letters of a row index (0 → A, 26 → AA). Fails for negative or
/// fractional indices.
std::string rowLetters(double rowIndex);
/// Row index of a run of letters (case-insensitive), unchecked against any
/// format; a double so that a very long run cannot overflow.
double rowLettersToIndex(std::string_view letters);

RowCol indexToRowCol(double index, PlateFormat format);
int rowColToIndex(double row, double col, PlateFormat format);
std::string indexToLabel(double index, PlateFormat format);
/// The label of each well, in the order given.
std::vector<std::string> wellLabels(const std::vector<int>& wells, PlateFormat format);
int labelToIndex(std::string_view label, PlateFormat format);

std::vector<WellPosition> iterateWells(PlateFormat format);
/// Indices of the rectangle spanned by two corner wells, row by row.
std::vector<int> wellsInRectangle(int cornerA, int cornerB, PlateFormat format);

} // namespace kestrine
