/*
 * Pins down how plate sizes, row letters, well labels and linear indices convert into each other.
 * Indices start at 0 and run along each row before moving to the next, so most expected values
 * follow from row * columns + column. Failure cases compare the whole message, including which
 * function raised it, so rewording an error or moving a check between functions breaks these
 * tests.
 */
#include "plate/PlateFormat.h"
#include "support/TestSupport.h"

namespace kestrine {
namespace {

TEST(PlateFormat, DimensionsOfTheSevenFormats)
{
    const std::pair<int, PlateDimensions> cases[] = {{6, {2, 3}},   {12, {3, 4}},    {24, {4, 6}},    {48, {6, 8}},
                                                     {96, {8, 12}}, {384, {16, 24}}, {1536, {32, 48}}};
    for (auto [format, dims] : cases) {
        SCOPED_TRACE(format);
        EXPECT_EQ(plateDimensions(format).rows, dims.rows);
        EXPECT_EQ(plateDimensions(format).cols, dims.cols);
        EXPECT_EQ(wellCount(format), dims.rows * dims.cols);
    }
}

TEST(PlateFormat, RowLetters)
{
    // Row letters have no zero digit, so the letter after Z is AA and not BA. For AF, A counts as
    // 1 and F as 5: 1 * 26 + 5 = 31. Each pair is checked in both directions.
    const std::pair<int, const char*> cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {31, "AF"}};
    for (auto [row, letters] : cases) {
        EXPECT_EQ(rowLetters(row), letters);
        EXPECT_EQ(rowLettersToIndex(letters), row);
    }
    EXPECT_EQ(rowLettersToIndex("a"), 0);
    EXPECT_EQ(rowLettersToIndex("af"), 31);
    EXPECT_THROW_MSG(rowLetters(-1), "rowLetters: rowIndex must be a non-negative integer (got -1).");
    // A fractional row must be refused with its value shown, not silently cut down to 1.
    EXPECT_THROW_MSG(rowLetters(1.5), "rowLetters: rowIndex must be a non-negative integer (got 1.5).");
    EXPECT_THROW_MSG(rowLettersToIndex("A1"), "rowLettersToIndex: \"A1\" is not a run of letters.");
    EXPECT_THROW_MSG(rowLettersToIndex(""), "rowLettersToIndex: \"\" is not a run of letters.");
    EXPECT_THROW_MSG(rowLettersToIndex("Ä"), "rowLettersToIndex: \"Ä\" is not a run of letters.");
}

TEST(PlateFormat, LabelToIndex)
{
    // Case, surrounding or inner spaces and leading zeros don't matter: b01 is row 1, column 0, so
    // 12. The last label starts with a UTF-8 no-break space; its literal is split because C3 would
    // otherwise be read as more hex digits of the escape.
    const std::pair<const char*, int> good[] = {{"A1", 0},
                                                {" a 1 ", 0},
                                                {"H12", 95},
                                                {"b01", 12},
                                                {"\xC2\xA0"
                                                 "C3",
                                                 26}};
    for (auto [label, index] : good) {
        SCOPED_TRACE(label);
        EXPECT_EQ(labelToIndex(label, 96), index);
    }
    for (const char* label : {"A-1", "1A", "A1B", "A 1 2", "", "A", "12"}) {
        SCOPED_TRACE(label);
        EXPECT_THROW_MSG(labelToIndex(label, 96), std::string("labelToIndex: \"") + label + "\" is not a well label.");
    }
    // These labels are well formed, so the error comes from rowColToIndex and shows the parsed
    // zero-based pair: M is row 12, and column 0 in A0 becomes -1.
    EXPECT_THROW_MSG(labelToIndex("M1", 96), "rowColToIndex: (12, 0) out of range for a 96-well plate.");
    EXPECT_THROW_MSG(labelToIndex("I1", 96), "rowColToIndex: (8, 0) out of range for a 96-well plate.");
    EXPECT_THROW_MSG(labelToIndex("A0", 96), "rowColToIndex: (0, -1) out of range for a 96-well plate.");
    // The last well of the largest format: 31 * 48 + 47 = 1535.
    EXPECT_EQ(labelToIndex("AF48", 1536), 1535);
    // Numbers that would overflow an int fail with the range message instead.
    EXPECT_THROW_MSG(labelToIndex("A99999999999", 96),
                     "rowColToIndex: (0, 99999999998) out of range for a 96-well plate.");
    // Forty letters give a row number far beyond 64 bits, so only the error type is checked, not
    // the text.
    EXPECT_THROW(labelToIndex(std::string(40, 'Z') + "1", 96), Error);
}

TEST(PlateFormat, IndexConversions)
{
    EXPECT_THROW_MSG(indexToRowCol(96, 96), "indexToRowCol: index 96 out of range for a 96-well plate (0..95).");
    EXPECT_THROW_MSG(indexToRowCol(-1, 6), "indexToRowCol: index -1 out of range for a 6-well plate (0..5).");
    EXPECT_THROW_MSG(indexToRowCol(2.5, 6), "indexToRowCol: index 2.5 out of range for a 6-well plate (0..5).");
    // 383 = 15 * 24 + 23, which is row P and the 24th column.
    EXPECT_EQ(indexToLabel(383, 384), "P24");
    EXPECT_EQ(indexToLabel(5, 6), "B3");
    EXPECT_EQ(indexToLabel(12, 96), "B1");
    EXPECT_EQ(rowColToIndex(7, 11, 96), 95);
    EXPECT_EQ(indexToRowCol(1535, 1536), (RowCol{31, 47}));
}

TEST(PlateFormat, WellsInRectangleAndIteration)
{
    // The corners are passed lower right first, to show that their order doesn't matter. B3 is 14
    // and A2 is 1, so rows 0 to 1 and columns 1 to 2 give 1, 2, 13, 14.
    int b3 = labelToIndex("B3", 96), a2 = labelToIndex("A2", 96);
    EXPECT_EQ(wellsInRectangle(b3, a2, 96), (std::vector<int>{1, 2, 13, 14}));
    EXPECT_EQ(wellsInRectangle(5, 5, 96), (std::vector<int>{5}));
    auto wells = iterateWells(6);
    // This must stop the test on a mismatch, because the loop below indexes six elements.
    ASSERT_EQ(wells.size(), 6u);
    const char* labels[] = {"A1", "A2", "A3", "B1", "B2", "B3"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(wells[i].index, i);
        EXPECT_EQ(wells[i].label, labels[i]);
    }
    EXPECT_EQ(iterateWells(1536).back().label, "AF48");
}

} // namespace
} // namespace kestrine
