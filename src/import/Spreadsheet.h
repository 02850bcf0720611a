#pragma once
// Spreadsheet workbooks (.xlsx and .xls) as rows of displayed cell texts.
// Blank cells and blank rows keep their positions.

#include "import/DelimitedText.h"
#include "model/ImportRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

struct Sheet {
    std::string name;
    RawGrid grid;
};

struct SpreadsheetContents {
    std::vector<Sheet> sheets; // in workbook order

    /// The first sheet's grid; empty without sheets.
    const RawGrid& firstGrid() const
    {
        static const RawGrid none;
        return sheets.empty() ? none : sheets.front().grid;
    }
};

/// Reading bounds: what an archive may unpack to, the compression ratio
/// beyond which an entry counts as a bomb, and the spreadsheet limits.
inline constexpr size_t maxUnpackedBytes = 256u << 20;
inline constexpr double maxCompressionRatio = 1000;
inline constexpr long long maxSheetRows = 1'048'576;
inline constexpr long long maxSheetColumns = 16'384;
/// What the grids of one workbook may hold together: cells (each sheet's
/// rows times its widest row) and bytes of cell text. A few kilobytes of
/// sparse sheets, or of cells that all show one long shared string, would
/// otherwise claim gigabytes. A first sheet past either limit fails the
/// read; a later one ends the list of sheets before it (the import table
/// leaves such sheets out in any case).
inline constexpr long long maxWorkbookCells = maxGridCells;
inline constexpr size_t maxWorkbookTextBytes = 64u << 20;
extern const char* const workbookTextTooLargeMessage;

/// The readers' account of the limits above, kept across the sheets read.
class WorkbookBudget {
public:
    /// Fails with tableTooLargeMessage when `cells` are more than are left.
    void checkCells(long long cells);
    /// checkCells, then they are no longer left.
    void takeCells(long long cells);
    /// Fails with workbookTextTooLargeMessage past the text limit.
    void takeText(size_t bytes);
    /// Whether a take has failed.
    bool spent() const { return m_spent; }

private:
    long long m_cellsLeft = maxWorkbookCells;
    size_t m_textLeft = maxWorkbookTextBytes;
    bool m_spent = false;
};

/// An .xlsx workbook read from memory. With allGrids false only the first
/// sheet's grid is read; the other sheets are listed with empty grids.
SpreadsheetContents readXlsx(std::string_view bytes, bool allGrids = true);
/// A BIFF .xls workbook. Numbers come as General (the reader exposes no
/// number formats), dates and times as ISO text, formula cells blank.
SpreadsheetContents readXls(std::string_view bytes, bool allGrids = true);
/// Either reader, chosen by the bytes' signature (zip or OLE container).
SpreadsheetContents readSpreadsheetBytes(std::string_view bytes, bool allGrids = true);

/// One table from every sheet of a workbook: the first sheet's rows as they
/// are, then for each later sheet a blank row, a row naming the sheet and its
/// rows. Later sheets that would take the table past the cell cap are left
/// out. Taken by value: the first sheet's rows are moved, not copied.
RawGrid workbookGrid(SpreadsheetContents contents);
inline constexpr const char* sheetRowTitle = "Sheet";

} // namespace kestrine
