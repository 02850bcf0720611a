/*
 * Checks how plates are found in a grid of text cells, and what each block reports: format, shape,
 * region, values, flags, notes and confidence. detectBlocks is fed labelled matrices, long lists,
 * rows under well labels and bare numeric islands, while blockFromRegion covers a region chosen by
 * hand. A Region is first row, last row, first column, last column, counted from zero with both
 * ends included. Values and flags number the wells row by row, so a well's index is its row times
 * the plate's columns plus its column. The grids come mostly from matrixText, whose numbers show
 * their well: A1 is 0.11 and H12 is 0.812.
 */
#include "import/GridDetection.h"

#include "ImportTestGrids.h"
#include "support/TestSupport.h"
#include "import/CellValue.h"
#include "util/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kestrine {
namespace {

using test::gridOf;
using test::matrixText;

TEST(GridDetection, CompleteMatrixIsOneBlockOfConfidence085)
{
    RawGrid grid = gridOf("Title\n\n" + matrixText(12, "ABCDEFGH"));
    auto blocks = detectBlocks(grid);
    ASSERT_EQ(blocks.size(), 1u);
    const auto& b = blocks[0];
    EXPECT_EQ(b.format, 96);
    EXPECT_EQ(b.shape, "matrix");
    // The region takes in the header in row 2 and the label column 0, not just the readings: rows
    // 3 to 10 and columns 1 to 12 hold the 96 wells.
    EXPECT_EQ(b.region, (Region{2, 10, 0, 12}));
    EXPECT_DOUBLE_EQ(b.confidence, 0.85);
    EXPECT_EQ(b.values[0], 0.11);
    EXPECT_EQ(b.values[95], 0.812);
    EXPECT_TRUE(b.notes.empty());
    EXPECT_TRUE(b.flags.empty());
}

TEST(GridDetection, AnUnreadableCellInALabelledPlateStaysAFlaggedWell)
{
    // D7 of a labelled 96-well grid: row D is raw row 4 (after the header), column 7.
    struct Case {
        std::string cell;
        std::string shown; // in the note
    } cases[] = {
        {"abc", "abc"},
        {"#SAT", "#SAT"},
        {"0.6O", "0.6O"},
        {std::string("0.5\0", 4), "0.5\xEF\xBF\xBD"},
        {std::string("\x01"), "\xEF\xBF\xBD"},
        {std::string(40, 'x'), std::string(24, 'x') + "\xE2\x80\xA6"},
    };
    // Row D has index 3 and column 7 has index 6, so the well index is 42.
    const int d7 = 3 * 12 + 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RawGrid grid = gridOf("Title\n\n" + matrixText(12, "ABCDEFGH"));
        // The header is in row 2 after the title and the empty line, so row D is row 6; column 0
        // holds the row label, so plate column 7 is also grid column 7.
        grid[2 + 4][7] = c.cell;
        // Both entry points must treat the odd cell alike. Control characters appear in the note
        // as U+FFFD, and a long cell is cut to 24 characters plus an ellipsis, so the note stays
        // readable whatever the cell holds.
        for (const auto& blocks : {detectBlocks(grid), detectBlocksForImport(grid)}) {
            ASSERT_EQ(blocks.size(), 1u);
            const DetectedBlock& b = blocks[0];
            EXPECT_EQ(b.format, 96);
            EXPECT_EQ(b.region, (Region{2, 10, 0, 12}));
            EXPECT_EQ(b.values[d7], std::nullopt);
            EXPECT_EQ(b.values[95], 0.812);
            EXPECT_EQ(std::count_if(b.values.begin(), b.values.end(), [](const auto& v) { return v.has_value(); }), 95);
            ASSERT_EQ(b.flags.size(), 1u);
            EXPECT_EQ(b.flags[0].well, d7);
            EXPECT_EQ(b.flags[0].kind, "nonNumeric");
            EXPECT_EQ(b.notes, std::vector<std::string>{"Well D7 holds \"" + c.shown
                                                        + "\", which is not a reading; it "
                                                          "is kept as a well without a reading (non-numeric)."});
            // The filled share is worth 0.2 of the confidence, and 95 of 96 wells hold a value, so
            // one lost reading costs 0.2 / 96.
            EXPECT_NEAR(b.confidence, 0.85 - 0.2 / 96, 1e-12);
        }
    }
    // "OVER" is a reader's flag: a saturated well, with no note.
    RawGrid over = gridOf(matrixText(12, "ABCDEFGH"));
    // There is no title here, so the header is row 0 and row D is row 4: this is well D7 again.
    over[4][7] = "OVER";
    const auto blocks = detectBlocks(over);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].format, 96);
    EXPECT_EQ(blocks[0].flags.at(0).kind, "saturated");
    EXPECT_TRUE(blocks[0].notes.empty());

    // Two odd cells still read as a plate; a row of text cuts it as before.
    RawGrid two = gridOf(matrixText(12, "ABCDEFGH"));
    // These are wells B3 and G12; each gets its own flag.
    two[2][3] = "abc";
    two[7][12] = "n/r";
    EXPECT_EQ(detectBlocks(two).at(0).format, 96);
    EXPECT_EQ(detectBlocks(two).at(0).flags.size(), 2u);
    RawGrid names = gridOf(matrixText(12, "ABCDEFGH"));
    // Row 5 is row E. With all twelve cells turned into names it no longer counts as a plate row,
    // so the matrix ends after A to D.
    for (int c = 1; c <= 12; ++c) {
        names[5][c] = "S" + std::to_string(c);
    }
    EXPECT_EQ(detectBlocks(names).at(0).notes.front(), "Partial match: found 4 of 8 rows.");
}

TEST(GridDetection, MatrixVariants)
{
    struct Case {
        std::string name;
        std::string text;
        size_t blocks;
        PlateFormat format;
        double confidence;
        std::vector<std::string> notes;
        Region region;
    };
    // Row A of a 384-well plate with text in column 15 and 1 in the other columns.
    std::string row384A = "A";
    for (int c = 1; c <= 24; ++c) {
        row384A += c == 15 ? ",text" : ",1";
    }
    std::string m384 = matrixText(24, "ABCDEFGHIJKLMNOP");
    std::string broken384 = m384;
    // Swaps the whole line of row A for the new one. The search for a line end followed by "A,"
    // skips the header, the + 1 keeps that line end, and the length stops before the next one.
    broken384.replace(broken384.find("\nA,") + 1,
                      broken384.find('\n', broken384.find("\nA,") + 1) - broken384.find("\nA,") - 1, row384A);
    // matrixText with no row letters gives the header alone, so cutting off its length leaves bare
    // rows such as F to H. A tolerated blank row counts as a found row and scales the first term
    // by 0.85, yet it does not extend the region when it comes last. For the blank spacer before E
    // this gives 0.4 * 0.85 * 5/8 + 0.25 * 5/8 + 0.2 * 48/96 = 0.46875, with the region ending at
    // row 4. The matrix stops there because the next label is E where F is due.
    const Case cases[] = {
        {"partial A-D then title",
         matrixText(12, "ABCD") + "Notes\n",
         1,
         96,
         0.425,
         {"Partial match: found 4 of 8 rows."},
         {0, 4, 0, 12}},
        {"blank row stands for E",
         matrixText(12, "ABCD") + ",,,,,,,,,,,,\n" + matrixText(12, "FGH").substr(matrixText(12, "").size()),
         1,
         96,
         0.4 * 0.85 + 0.25 + 0.2 * 84.0 / 96,
         {"One blank row inside the matrix was tolerated as an interruption."},
         {0, 8, 0, 12}},
        {"blank spacer before E ends at E",
         matrixText(12, "ABCD") + "\n" + matrixText(12, "EFGH").substr(matrixText(12, "").size()),
         1,
         96,
         0.46875,
         {"Partial match: found 5 of 8 rows.", "One blank row inside the matrix was tolerated as an interruption."},
         {0, 4, 0, 12}},
        {"header then blank line",
         matrixText(12, "") + "\n",
         1,
         96,
         0.07375,
         {"Partial match: found 1 of 8 rows.", "One blank row inside the matrix was tolerated as an interruption."},
         {0, 0, 0, 12}},
        {"384 plate", m384, 1, 384, 0.85, {}, {0, 16, 0, 24}},
        // The labels name every well: one unreadable cell stays a flagged well.
        {"384 with text in row A keeps its 384 wells",
         broken384,
         1,
         384,
         0.4 + 0.25 + 0.2 * 383.0 / 384,
         {"Well A15 holds \"text\", which is not a reading; it is kept as a well without a reading (non-numeric)."},
         {0, 16, 0, 24}},
        {"header cells 01 02 are no header",
         ",01,02,03,04,05,06,07,08,09,10,11,12\nA,1,2,3,4,5,6,7,8,9,10,11,12\n",
         0,
         0,
         0,
         {},
         {}},
        {"header cells 1.0 are no header", ",1.0,2.0,3.0,4.0,5.0,6.0\nA,1,2,3,4,5,6\n", 0, 0, 0, {}, {}},
        {"header in column 0 gives nothing", "1,2,3,4,5,6,7,8,9,10,11,12\n1,1,1,1,1,1,1,1,1,1,1,1\n", 0, 0, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto blocks = detectBlocks(gridOf(c.text));
        ASSERT_EQ(blocks.size(), c.blocks);
        // Without a block the remaining fields have nothing to be compared with, and blocks[0]
        // would not exist.
        if (c.blocks == 0) {
            continue;
        }
        EXPECT_EQ(blocks[0].format, c.format);
        // The expected values are sums of fractions, which may round differently in the last bits,
        // hence the small tolerance.
        EXPECT_NEAR(blocks[0].confidence, c.confidence, 1e-12);
        EXPECT_EQ(blocks[0].notes, c.notes);
        EXPECT_EQ(blocks[0].region, c.region);
    }
}

TEST(GridDetection, BlankRowEntryLeavesItsRowEmptyAndASecondBlankStops)
{
    // The empty line takes the place of row E, so the following label F is the one expected next.
    std::string text = matrixText(12, "ABCD") + "\n" + matrixText(12, "FGH").substr(matrixText(12, "").size());
    auto one = detectBlocks(gridOf(text));
    ASSERT_EQ(one.size(), 1u);
    // Row E keeps its twelve wells, without values, so F1 stays at index 60 and does not move up
    // to 48.
    EXPECT_FALSE(one[0].values[4 * 12].has_value()); // row E
    EXPECT_EQ(one[0].values[5 * 12], 0.61);          // row F
    std::string twoBlanks = matrixText(12, "ABCD") + "\n\n" + matrixText(12, "FGH").substr(matrixText(12, "").size());
    auto two = detectBlocks(gridOf(twoBlanks));
    ASSERT_FALSE(two.empty());
    // The first blank row stands for E and the second ends the matrix. The count is therefore 5 of
    // 8 rows, although the region closes at row 4, the last row with readings.
    EXPECT_EQ(two[0].region, (Region{0, 4, 0, 12}));
    EXPECT_EQ(two[0].notes.front(), "Partial match: found 5 of 8 rows.");
}

TEST(GridDetection, FlagsAndDecimalCommaInsideAMatrix)
{
    // A semicolon table, so that commas stay inside cells.
    RawGrid grid = gridOf(";1;2;3;4;5;6\nA;0,5;1,25;2,125;OVER;;<0.01\nB;1;2;3;4;5;6\nC;1;2;3;4;5;6\nD;1;2;3;4;5;6\n",
                          ';');
    auto blocks = detectBlocks(grid);
    ASSERT_EQ(blocks.size(), 1u);
    const auto& b = blocks[0];
    EXPECT_EQ(b.format, 24);
    EXPECT_EQ(b.notes, std::vector<std::string>{"Decimal comma detected in this block."});
    EXPECT_EQ(b.values[0], 0.5);
    EXPECT_EQ(b.values[2], 2.125);
    // The indexes 3 to 5 are wells A4 to A6. An empty cell inside the plate is flagged too, with
    // empty text, but none of these three flags adds a note.
    const std::vector<CellFlag> flags{{3, "saturated", "OVER"}, {4, "nonNumeric", ""}, {5, "underflow", "<0.01"}};
    EXPECT_EQ(b.flags, flags);
}

TEST(GridDetection, KineticSeriesNeedsATimeAboveEveryMatrix)
{
    std::string frames;
    for (const char* t : {"0:30", "1:00", "1:30"}) {
        // The time stands in the row directly above each matrix header, and empty lines keep the
        // frames apart.
        frames += std::string("\n\n\nTime,") + t + "\n" + matrixText(12, "ABCDEFGH") + "\n";
    }
    auto blocks = detectBlocks(gridOf(frames));
    ASSERT_EQ(blocks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks[i].shape, "kinetic");
        EXPECT_EQ(blocks[i].timeSeconds, 30.0 * static_cast<double>(i + 1));
        EXPECT_DOUBLE_EQ(blocks[i].confidence, 0.85);
    }
    std::string missing = frames;
    // Both texts are nine characters long. Taking the time from the middle frame alone makes all
    // three blocks plain matrices, and the outer two lose their times as well: a series is
    // accepted as a whole or not at all.
    missing.replace(missing.find("Time,1:00"), 9, "Plate two");
    auto plain = detectBlocks(gridOf(missing));
    ASSERT_EQ(plain.size(), 3u);
    for (const auto& b : plain) {
        EXPECT_EQ(b.shape, "matrix");
        EXPECT_FALSE(b.timeSeconds.has_value());
    }
}

std::string longList(const std::string& header, bool include384Label)
{
    // Writes one line per well, A to H by 1 to 12. Row A alone pads its single-digit columns (A01
    // to A09) while the other rows do not, so both spellings meet in one list. The third column
    // runs from 20.5 to 115.5.
    std::string out = header + "\n";
    int i = 0;
    for (char r = 'A'; r <= 'H'; ++r) {
        for (int c = 1; c <= 12; ++c, ++i) {
            out += std::string(1, r) + (c < 10 && r == 'A' ? "0" : "") + std::to_string(c) + ",GAPDH,"
                   + std::to_string(20 + i) + ".5,S" + std::to_string(i) + "\n";
        }
    }
    if (include384Label) {
        out += "I1,GAPDH,99,S99\n";
    }
    return out;
}

TEST(GridDetection, LongListsGiveOneBlockPerNumericColumn)
{
    auto blocks = detectBlocks(gridOf(longList("Well,Target,Cq,Sample", false)));
    // Of the columns beside the labels only Cq holds numbers, hence a single block. Its region
    // runs from the label column 0 to column 2 and includes the header row.
    ASSERT_EQ(blocks.size(), 1u);
    const auto& b = blocks[0];
    EXPECT_EQ(b.shape, "long");
    EXPECT_EQ(b.format, 96);
    EXPECT_EQ(b.label, "Cq");
    EXPECT_EQ(b.region, (Region{0, 96, 0, 2}));
    EXPECT_DOUBLE_EQ(b.confidence, 0.85);
    EXPECT_EQ(b.values[0], 20.5); // A01 read as A1
    EXPECT_EQ(b.values[95], 115.5);

    auto wide = detectBlocks(gridOf(longList("Well,Target,Cq,Sample", true)));
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].format, 384);
    // I1 is row 8, column 0 on a plate with 24 columns, so its index is 192.
    EXPECT_EQ(wide[0].values[8 * 24], 99);
    // The label term stays whole at 0.4, while the other two shrink with the 97 of 384 wells that
    // are listed.
    EXPECT_NEAR(wide[0].confidence, 0.4 + 0.25 * 97.0 / 384 + 0.2 * 97.0 / 384, 1e-12);
}

TEST(GridDetection, RowSeriesUnderAHeaderOfWellLabels)
{
    std::string header = "Time,Temp";
    for (int c = 1; c <= 12; ++c) {
        header += ",A" + std::to_string(c);
    }
    auto frameRow = [](const std::string& lead) {
        std::string row = lead + ",25";
        for (int c = 1; c <= 12; ++c) {
            row += ",0." + std::to_string(c);
        }
        return row + "\n";
    };
    // The lead column is the one just left of the labels: here "Temp" holds
    // numbers, so these frames read as spectra at 25 "nm"; with times right
    // beside the labels they read as kinetic frames.
    std::string kineticHeader = "Temp,Time";
    for (int c = 1; c <= 12; ++c) {
        kineticHeader += ",A" + std::to_string(c);
    }
    auto kineticRow = [](const std::string& time) {
        std::string row = "25," + time;
        for (int c = 1; c <= 12; ++c) {
            row += ",0." + std::to_string(c);
        }
        return row + "\n";
    };
    // The empty line between the second and third data rows does not end the series: all three
    // rows become frames.
    auto kinetic = detectBlocks(
        gridOf(kineticHeader + "\n" + kineticRow("0:00") + kineticRow("0:30") + "\n" + kineticRow("1:00")));
    ASSERT_EQ(kinetic.size(), 3u);
    EXPECT_EQ(kinetic[1].shape, "kinetic");
    EXPECT_EQ(kinetic[1].timeSeconds, 30);
    // A frame's region is its own data row, from the lead column 1 to the last label in column 13.
    // The header row and the Temp column stay outside.
    EXPECT_EQ(kinetic[1].region, (Region{2, 2, 1, 13}));
    EXPECT_EQ(kinetic[1].values[11], 0.12);
    // A1 to A12 are 12 of 96 wells, which gives 0.4 + 0.03125 + 0.025 = 0.45625.
    EXPECT_NEAR(kinetic[1].confidence, 0.4 + 0.25 * 12 / 96 + 0.2 * 12 / 96, 1e-12);

    std::string spectrumHeader = "x,nm";
    for (int c = 1; c <= 12; ++c) {
        spectrumHeader += ",A" + std::to_string(c);
    }
    // The first four characters of the row, "a,25", are replaced, so that 400 and 410 land in the
    // column under "nm", just left of the well labels.
    auto spectra = detectBlocks(
        gridOf(spectrumHeader + "\n" + frameRow("a").replace(0, 4, "a,400") + frameRow("a").replace(0, 4, "a,410")));
    ASSERT_EQ(spectra.size(), 2u);
    EXPECT_EQ(spectra[0].shape, "spectrum");
    EXPECT_EQ(spectra[0].wavelengthNm, 400);
    EXPECT_EQ(spectra[1].wavelengthNm, 410);

    // One data row alone is not taken as a series, so no block results.
    auto single = detectBlocks(gridOf(kineticHeader + "\n" + kineticRow("0:00")));
    EXPECT_TRUE(single.empty());
    (void)header;
}

std::string islandText(int rows, int cols, int offsetCols, int offsetRows)
{
    // Numbers the cells from 1 upwards, row by row. offsetRows puts empty lines above the island,
    // and offsetCols puts that many empty cells at its left.
    std::string out;
    for (int r = 0; r < offsetRows; ++r) {
        out += "\n";
    }
    for (int r = 0; r < rows; ++r) {
        out += std::string(static_cast<size_t>(offsetCols), ',');
        for (int c = 0; c < cols; ++c) {
            out += (c ? "," : "") + std::to_string(r * cols + c + 1);
        }
        out += "\n";
    }
    return out;
}

TEST(GridDetection, BareIslandsNeedBlankNeighbourLines)
{
    // With an offset of 1 in both directions the island fills rows 1 to 8 and columns 1 to 12,
    // leaving row 0 and column 0 free for the neighbours tested below.
    auto blocks = detectBlocks(gridOf(islandText(8, 12, 1, 1)));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].format, 96);
    EXPECT_EQ(blocks[0].region, (Region{1, 8, 1, 12}));
    EXPECT_DOUBLE_EQ(blocks[0].confidence, 0.5);
    EXPECT_EQ(
        blocks[0].notes,
        std::vector<std::string>{
            "Detected as a bare numeric island: no row/column labels were found, so this is a lower-confidence guess."});

    struct Case {
        std::string name;
        int row;
        int col;
        size_t blocks;
    };
    // Row 0, row 9, column 0 and column 13 are the lines that touch the island, and one word there
    // rules it out. The cells (0,0) and (9,13) meet it only at a corner, which does not count.
    const Case cases[] = {{"text above", 0, 5, 0},  {"text below", 9, 5, 0},    {"text left", 4, 0, 0},
                          {"text right", 4, 13, 0}, {"diagonal only", 0, 0, 1}, {"diagonal far corner", 9, 13, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawGrid grid = gridOf(islandText(8, 12, 1, 1));
        // Adds row 9 below the island. Rows may be shorter than the column under test, so the row
        // is widened before the word is written.
        grid.resize(10);
        auto& row = grid[static_cast<size_t>(c.row)];
        if (row.size() <= static_cast<size_t>(c.col)) {
            row.resize(static_cast<size_t>(c.col) + 1);
        }
        row[static_cast<size_t>(c.col)] = "Plate";
        auto found = detectBlocks(grid);
        size_t islands = 0;
        for (const auto& b : found) {
            // Counts only 96-well blocks, so a block of another format would not change the
            // result.
            islands += b.format == 96 ? 1 : 0;
        }
        EXPECT_EQ(islands, c.blocks);
    }
}

// The plain reading of the island rules, cell by cell, for comparison.
std::vector<Region> naiveIslands(const RawGrid& grid)
{
    std::vector<Region> found;
    const int rows = static_cast<int>(grid.size());
    const int width = static_cast<int>(widestRow(grid));
    auto blank = [&](int r, int c) { return text::trimView(cellAt(grid, r, c)).empty(); };
    // Larger plates come first and block smaller ones that overlap them. Within a format the
    // search goes row by row, then column by column, and the order of the result matters because
    // the caller compares whole vectors.
    for (PlateFormat f : {1536, 384, 96, 48, 24, 12, 6}) {
        auto d = plateDimensions(f);
        for (int r = 0; r + d.rows <= rows; ++r) {
            for (int c = 0; c + d.cols <= width; ++c) {
                Region rect{r, r + d.rows - 1, c, c + d.cols - 1};
                bool overlaps = false;
                for (const auto& t : found) {
                    overlaps = overlaps || regionsOverlap(t, rect);
                }
                if (overlaps) {
                    continue;
                }
                bool ok = true;
                int numeric = 0;
                for (int i = r; i <= rect.r1; ++i) {
                    for (int j = c; j <= rect.c1; ++j) {
                        ok = ok && isValueCell(cellAt(grid, i, j));
                        numeric += parseCellValue(cellAt(grid, i, j)).value ? 1 : 0;
                    }
                }
                // At least nine tenths of the cells must be numbers: 87 of 96, but all 6 of a
                // 6-well plate, since 5 is below 5.4. The other cells may be blank or flags, as
                // long as isValueCell accepts them.
                ok = ok && numeric >= 0.9 * d.rows * d.cols;
                // Only the lines right beside the rectangle are checked, not the four corners. At
                // the edge of the table this asks for row -1 or a row past the end, and so relies
                // on cellAt giving an empty text there.
                for (int j = c; j <= rect.c1; ++j) {
                    ok = ok && blank(r - 1, j) && blank(rect.r1 + 1, j);
                }
                for (int i = r; i <= rect.r1; ++i) {
                    ok = ok && blank(i, c - 1) && blank(i, rect.c1 + 1);
                }
                if (ok) {
                    found.push_back(rect);
                }
            }
        }
    }
    return found;
}

TEST(GridDetection, IslandSearchMatchesThePlainReadingOnRandomTables)
{
    // A fixed seed gives the same tables on each run, so a failing trial number can be reproduced.
    std::mt19937 rng(7);
    const char* pool[] = {"1", "2.5", "", "", "x", "OVER", "3", "4", "5", "-"};
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        // Tables have 3 to 16 rows, each 0 to 17 cells long, so uneven rows occur. A 384-well
        // plate needs 24 columns and cannot fit; 96 wells is the largest format these tables can
        // reach.
        int rows = 3 + static_cast<int>(rng() % 14);
        RawGrid grid(static_cast<size_t>(rows));
        for (auto& row : grid) {
            int len = static_cast<int>(rng() % 18);
            for (int c = 0; c < len; ++c) {
                // Mostly numbers in blobs so that islands do occur.
                row.push_back(rng() % 10 < 7 ? std::to_string(rng() % 9 + 1) : pool[rng() % 10]);
            }
        }
        std::vector<Region> expected = naiveIslands(grid);
        std::vector<Region> actual;
        // The island search is called directly, so labelled layouts cannot add blocks to the
        // comparison.
        for (const auto& b : detectBareIslands(grid, {})) {
            actual.push_back(b.region);
        }
        EXPECT_EQ(actual, expected);
    }
}

TEST(GridDetection, LabelAndWavelengthAbove)
{
    struct Case {
        std::string above;
        std::optional<std::string> label;
        std::optional<double> nm;
    };
    // Label and wavelength are found independently: "Read 1:450" gives both, "OD450" only a label,
    // "Filter 535 nm" only a wavelength. The label may be just a part of the cell, as with
    // "abs.562", or come from a later cell of the row.
    const Case cases[] = {
        {"Read 1:450", "Read 1:450", 450},
        {"Plate 1,OD450", "OD450", std::nullopt},
        {"abs.562 measured", "abs.562", std::nullopt},
        {"Absorbance @ 450 nm", "Absorbance @ 450 nm", 450},
        {"Filter 535 nm", std::nullopt, 535},
        {"Wavelength: 600", std::nullopt, 600},
        {"nothing here", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.above);
        auto blocks = detectBlocks(gridOf(c.above + "\n\n" + matrixText(12, "ABCDEFGH")));
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].label, c.label);
        EXPECT_EQ(blocks[0].wavelengthNm, c.nm);
        std::vector<std::string> notes;
        // The label note comes before the wavelength note, and the order counts in the comparison
        // below.
        if (c.label) notes.push_back("Label found above the block: \"" + *c.label + "\".");
        if (c.nm)
            notes.push_back("Wavelength found above the block: " + std::to_string(static_cast<int>(*c.nm)) + " nm.");
        EXPECT_EQ(blocks[0].notes, notes);
    }
    // Beyond twelve rows nothing is found.
    auto far = detectBlocks(gridOf("Read 1:450\n"
                                   + std::string(12, '\n').replace(0, 12, "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n")
                                   + matrixText(12, "ABCDEFGH")));
    ASSERT_EQ(far.size(), 1u);
    EXPECT_FALSE(far[0].label.has_value());
}

TEST(GridDetection, ManualRegions)
{
    RawGrid grid = gridOf("0.5,1\n2,3\n");
    // The smallest plate that holds the selection in both directions is chosen, here 6 wells with
    // two rows of three.
    DetectedBlock one = blockFromRegion(grid, {0, 0, 0, 0});
    EXPECT_EQ(one.format, 6);
    EXPECT_EQ(one.values[0], 0.5);
    EXPECT_DOUBLE_EQ(one.confidence, 1);
    EXPECT_EQ(one.notes, (std::vector<std::string>{
                             "Manually selected region — the automatic detector was overridden.",
                             "Selection (1x1) is smaller than the 6-well plate; unfilled wells are blank."}));
    DetectedBlock twoByTwo = blockFromRegion(grid, {0, 1, 0, 1});
    // A 2x2 selection leaves the third column of the plate empty, so the gaps are at indexes 2 and
    // 5, not at the end.
    EXPECT_EQ(twoByTwo.values, (std::vector<std::optional<double>>{0.5, 1, std::nullopt, 2, 3, std::nullopt}));
    // Nine rows are one too many for a 96-well plate, although twelve columns would fit.
    EXPECT_EQ(blockFromRegion(grid, {0, 8, 0, 11}).format, 384);
    EXPECT_EQ(blockFromRegion(grid, {0, 31, 0, 47}).format, 1536);
    DetectedBlock full = blockFromRegion(grid, {0, 7, 0, 11});
    EXPECT_EQ(full.notes.size(), 1u);
    // The grid fills 4 of the 96 wells and the other 92 are flagged. The selection has the full
    // 8x12 size, so the note about a smaller selection is absent.
    EXPECT_EQ(full.flags.size(), 92u); // cells past the grid are blank wells
    // Rows 0 to 32 are 33 rows, one above the limit; the next case goes one above it in columns.
    EXPECT_THROW_MSG(blockFromRegion(grid, {0, 32, 0, 11}),
                     "blockFromRegion: the selection (33x12) is larger than the largest plate (32 rows by 48 columns); "
                     "select at most 32 rows and 48 columns.");
    EXPECT_THROW_MSG(blockFromRegion(grid, {0, 7, 0, 48}),
                     "blockFromRegion: the selection (8x49) is larger than the largest plate (32 rows by 48 columns); "
                     "select at most 32 rows and 48 columns.");
}

TEST(GridDetection, BlocksAreSortedByRowThenColumn)
{
    // An island at the top right and a matrix lower down.
    std::string text = ",,,,,,,,1,2,3\n,,,,,,,,4,5,6\n\n" + matrixText(12, "ABCDEFGH");
    auto blocks = detectBlocks(gridOf(text));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].format, 6);
    EXPECT_EQ(blocks[1].format, 96);
}

} // namespace
} // namespace kestrine
