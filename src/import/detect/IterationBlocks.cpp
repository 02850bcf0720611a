// SkanIt writes each read as a bare matrix directly under an "Iteration: N"
// line, which the island rule refuses because that line is not blank.

#include "import/detect/Rules.h"
#include "import/GridDetection.h"
#include "util/Text.h"

#include <algorithm>

namespace kestrine::detect {

// Finds plates of bare readings right under a line whose only filled cell starts with "iteration",
// and appends each as a matrix block. One pass down the table carries the latest wavelength
// heading along for the titles below it. At each title the plate formats are tried from largest to
// smallest; the first that is filled enough and ends at blank cells is taken, unless it overlaps a
// block already in the list.
void extendIterationBlocks(const CellGrid& cells, std::vector<DetectedBlock>& blocks)
{
    const int rows = cells.rows();
    std::optional<WavelengthFind> section; // the "Wavelength:" heading of the current section
    for (int r = 0; r + 1 < rows; ++r) {
        const auto& row = cells.grid()[static_cast<size_t>(r)];
        const auto stored = row.stored();
        if (std::any_of(stored.begin(), stored.end(),
                        [](const std::string& c) { return text::containsIgnoreCase(c, "wavelength"); })) {
            // Replaces what the previous heading gave, so a wavelength is not carried past the
            // next line that mentions one.
            section = wavelengthInRow(text::trim(row.joined(" ")));
        }
        int titleColumn = -1;
        int nonBlank = 0;
        for (int c = 0; c < static_cast<int>(stored.size()); ++c) {
            std::string_view cell = cells.trimmed(r, c);
            if (cell.empty()) {
                continue;
            }
            ++nonBlank;
            if (cell.size() >= 9 && text::equalsIgnoreCase(cell.substr(0, 9), "iteration")) {
                titleColumn = c;
            }
        }
        // The title must stand alone: a second filled cell makes the line an ordinary table row.
        if (titleColumn < 0 || nonBlank != 1) {
            continue;
        }
        for (PlateFormat format : {1536, 384, 96, 48, 24, 12, 6}) {
            const PlateDimensions d = plateDimensions(format);
            // With the title at row 10, column 0, format 96 covers rows 11 to 18 and columns 0 to
            // 11.
            const Region region{r + 1, r + d.rows, titleColumn, titleColumn + d.cols - 1};
            if (region.r1 >= rows) {
                continue;
            }
            bool values = true;
            long long numbers = 0;
            for (int p = region.r0; p <= region.r1 && values; ++p) {
                for (int q = region.c0; q <= region.c1 && values; ++q) {
                    values = cells.isReading(p, q);
                    numbers += cells.isNumber(p, q) ? 1 : 0;
                }
            }
            // The first row must be mostly readings, starting at the corner,
            // and nothing may continue to the right or below.
            int firstRowNumbers = 0;
            for (int q = region.c0; q <= region.c1; ++q) {
                firstRowNumbers += cells.isNumber(region.r0, q) ? 1 : 0;
            }
            // More than half of the first row must be numbers: 7 of 12 pass, 6 do not.
            const bool firstFull = values && cells.isNumber(region.r0, region.c0) && firstRowNumbers * 2 > d.cols;
            bool bordered = firstFull && lineBlankAcross(cells, region.r1 + 1, region.c0, region.c1);
            for (int p = region.r0; p <= region.r1 && bordered; ++p) {
                bordered = cells.isBlank(p, region.c1 + 1);
            }
            // Over the whole plate exactly half is enough, 48 numbers of 96.
            if (!bordered || numbers * 2 < static_cast<long long>(d.rows) * d.cols) {
                continue;
            }
            // The title line counts as part of the block here, and an overlap ends the search for
            // this title without trying smaller plates.
            if (overlapsAny(blocks, Region{r, region.r1, region.c0, region.c1})) {
                break;
            }
            const MatrixHeader h{r, titleColumn, d.cols, d.cols};
            std::vector<int> lines;
            std::vector<int> plateRows;
            for (int p = 0; p < d.rows; ++p) {
                lines.push_back(region.r0 + p);
                plateRows.push_back(p);
            }
            BlockBuilder builder = matrixOfLines(cells, h, lines, plateRows);
            builder.note("Matrix under an \"Iteration\" line: a bare block of readings titled by the line above it.");
            DetectedBlock block = builder.build({Anchor::Title});
            block.region = {r, region.r1, region.c0, region.c1};
            block.label = std::string(cells.trimmed(r, titleColumn));
            findLabelAbove(block, cells.grid());
            // The section's heading is only a fallback for a block that has no wavelength by now.
            if (!block.wavelengthNm && section) {
                block.wavelengthNm = section->nm;
                block.notes.push_back("Wavelength read from \"" + section->text + "\", the heading of this section.");
            }
            blocks.push_back(std::move(block));
            break;
        }
    }
}

} // namespace kestrine::detect
