/*
 * Converts between well indices, row and column pairs, and labels for the supported plate sizes.
 * The conversions take their bounds from plateDimensions, so an unsupported format fails there
 * before any index arithmetic. Labels are parsed in two stages: labelToIndex splits the text, then
 * rowLettersToIndex and rowColToIndex do the arithmetic and the range check. Nothing is stored
 * between calls, and the checks rely on fail not returning.
 */
#include "plate/PlateFormat.h"

#include "util/Error.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

// The comparison is done in long long, so a large value is not narrowed into matching a format by
// accident.
bool isPlateFormat(long long value)
{
    return std::find(plateFormats.begin(), plateFormats.end(), value) != plateFormats.end();
}

PlateDimensions plateDimensions(PlateFormat format)
{
    switch (format) {
    case 6: return {2, 3};
    case 12: return {3, 4};
    case 24: return {4, 6};
    case 48: return {6, 8};
    case 96: return {8, 12};
    case 384: return {16, 24};
    case 1536: return {32, 48};
    default: fail("plateDimensions: " + std::to_string(format) + " is not a plate format.");
    }
}

int wellCount(PlateFormat format)
{
    auto d = plateDimensions(format);
    return d.rows * d.cols;
}

std::string rowLetters(double rowIndex)
{
    // The negated comparison also catches NaN, and infinity needs its own test because it equals
    // its own floor.
    if (!(rowIndex >= 0) || std::floor(rowIndex) != rowIndex || std::isinf(rowIndex)) {
        fail("rowLetters: rowIndex must be a non-negative integer (got " + plainNumber(rowIndex) + ").");
    }
    std::string out;
    double t = rowIndex;
    while (t >= 0) {
        out.insert(out.begin(), static_cast<char>('A' + static_cast<int>(std::fmod(t, 26))));
        // The minus one is there because no letter stands for zero: 31 gives F, then floor(31/26)
        // - 1 = 0 gives A, then -1 ends the loop, for "AF".
        t = std::floor(t / 26) - 1;
    }
    return out;
}

double rowLettersToIndex(std::string_view letters)
{
    bool ok = !letters.empty();
    for (char c : letters) {
        ok = ok && text::isAsciiLetter(c);
    }
    if (!ok) {
        fail("rowLettersToIndex: \"" + std::string(letters) + "\" is not a run of letters.");
    }
    // Letters count from 1 here, so "AF" is 1 * 26 + 6 = 32, and the final minus one gives row 31.
    double n = 0;
    for (char c : letters) {
        n = n * 26 + (text::toUpper(c) - 'A' + 1);
    }
    return n - 1;
}

RowCol indexToRowCol(double index, PlateFormat format)
{
    auto d = plateDimensions(format);
    const int count = d.rows * d.cols;
    if (!(index >= 0) || index >= count || std::floor(index) != index) {
        fail("indexToRowCol: index " + plainNumber(index) + " out of range for a " + std::to_string(format)
             + "-well plate (0.." + std::to_string(count - 1) + ").");
    }
    // The cast comes after the range check, so the value fits an int. On a 96-well plate, index 14
    // becomes row 1, column 2.
    int i = static_cast<int>(index);
    return {i / d.cols, i % d.cols};
}

int rowColToIndex(double row, double col, PlateFormat format)
{
    // Bounds are tested on the doubles, because converting a huge value to int first would be
    // undefined. Row 7, column 11 of 96 wells gives 7 * 12 + 11 = 95.
    auto d = plateDimensions(format);
    if (!(row >= 0) || row >= d.rows || !(col >= 0) || col >= d.cols) {
        fail("rowColToIndex: (" + plainNumber(row) + ", " + plainNumber(col) + ") out of range for a "
             + std::to_string(format) + "-well plate.");
    }
    return static_cast<int>(row) * d.cols + static_cast<int>(col);
}

std::string indexToLabel(double index, PlateFormat format)
{
    auto rc = indexToRowCol(index, format);
    return rowLetters(rc.row) + std::to_string(rc.col + 1);
}

std::vector<std::string> wellLabels(const std::vector<int>& wells, PlateFormat format)
{
    std::vector<std::string> labels;
    labels.reserve(wells.size());
    for (int well : wells) {
        labels.push_back(indexToLabel(well, format));
    }
    return labels;
}

// Accepts letters, optional spaces and digits with nothing after them; outer whitespace is trimmed
// first. For 96 wells, "b 03" is row 1, column 2, so index 14.
int labelToIndex(std::string_view label, PlateFormat format)
{
    auto bad = [&]() { fail("labelToIndex: \"" + std::string(label) + "\" is not a well label."); };
    std::string_view s = text::trimView(label);
    size_t pos = 0;
    while (pos < s.size() && text::isAsciiLetter(s[pos])) {
        ++pos;
    }
    if (pos == 0) {
        bad();
    }
    std::string_view letters = s.substr(0, pos);
    while (size_t n = text::spaceLengthAt(s, pos)) {
        pos += n;
    }
    size_t digitsStart = pos;
    while (pos < s.size() && text::isDigit(s[pos])) {
        ++pos;
    }
    if (pos == digitsStart || pos != s.size()) {
        bad();
    }
    // Read as a double, as a script host would: an absurdly long number stays
    // a (large) number and fails the range check below instead of wrapping.
    double number = 0;
    for (size_t i = digitsStart; i < pos; ++i) {
        number = number * 10 + (s[i] - '0');
    }
    double row = rowLettersToIndex(letters);
    // Column number 0 becomes -1 here and is refused by rowColToIndex.
    return rowColToIndex(row, number - 1, format);
}

std::vector<WellPosition> iterateWells(PlateFormat format)
{
    auto d = plateDimensions(format);
    std::vector<WellPosition> out;
    out.reserve(static_cast<size_t>(d.rows) * static_cast<size_t>(d.cols));
    // Row-major order makes each entry's position in the vector equal to its index.
    for (int r = 0; r < d.rows; ++r) {
        std::string letters = rowLetters(r);
        for (int c = 0; c < d.cols; ++c) {
            out.push_back({r * d.cols + c, r, c, letters + std::to_string(c + 1)});
        }
    }
    return out;
}

std::vector<int> wellsInRectangle(int cornerA, int cornerB, PlateFormat format)
{
    auto a = indexToRowCol(cornerA, format);
    auto b = indexToRowCol(cornerB, format);
    auto d = plateDimensions(format);
    std::vector<int> out;
    // Taking the minimum and maximum per axis lets the corners come in either order. On 96 wells,
    // corners 14 and 1 give 1, 2, 13, 14.
    for (int r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r) {
        for (int c = std::min(a.col, b.col); c <= std::max(a.col, b.col); ++c) {
            out.push_back(r * d.cols + c);
        }
    }
    return out;
}

} // namespace kestrine
