// What the two spreadsheet readers share: the choice between them and the
// account of what one workbook's grids may hold.

#include "import/Spreadsheet.h"

#include "util/Error.h"

namespace kestrine {

// The figure in the text repeats maxWorkbookTextBytes and must change with it.
const char* const workbookTextTooLargeMessage =
    "This workbook is too large to import: its cells hold more than 64 MiB of text.";

// Asking for exactly what is left passes. The flag is set before failing, so a caller that catches
// the error can tell from spent() that the budget was the cause.
void WorkbookBudget::checkCells(long long cells)
{
    if (cells > m_cellsLeft) {
        m_spent = true;
        fail(tableTooLargeMessage);
    }
}

void WorkbookBudget::takeCells(long long cells)
{
    checkCells(cells);
    m_cellsLeft -= cells;
}

void WorkbookBudget::takeText(size_t bytes)
{
    // Compared before subtracting, as m_textLeft is unsigned and would wrap to a huge allowance.
    if (bytes > m_textLeft) {
        m_spent = true;
        fail(workbookTextTooLargeMessage);
    }
    m_textLeft -= bytes;
}

SpreadsheetContents readSpreadsheetBytes(std::string_view bytes, bool allGrids)
{
    // substr shortens itself to the bytes there are, so a file of fewer than four bytes simply
    // matches no signature. The second zip signature is that of an archive without entries.
    if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)
        || bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4)) {
        return readXlsx(bytes, allGrids);
    }
    if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        return readXls(bytes, allGrids);
    }
    fail("This file is not a readable spreadsheet: it is neither an .xlsx nor an .xls workbook.");
}

RawGrid workbookGrid(SpreadsheetContents contents)
{
    RawGrid grid = contents.sheets.empty() ? RawGrid() : std::move(contents.sheets.front().grid);
    long long widest = static_cast<long long>(widestRow(grid));
    for (size_t s = 1; s < contents.sheets.size(); ++s) {
        Sheet& sheet = contents.sheets[s];
        // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): two grids' rows, bounded by the readers' cell budget
        const long long rows = static_cast<long long>(grid.size() + 2 + sheet.grid.size());
        // At least 2, for the title row's two cells. A first sheet of 100 rows by 5 and a second
        // of 50 by 8 count as 152 × 8 = 1216 cells.
        const long long width = std::max({widest, static_cast<long long>(widestRow(sheet.grid)), 2LL});
        if (rows * width > maxGridCells) {
            // Ends the list here: smaller sheets after this one are left out too.
            break;
        }
        widest = width;
        grid.emplace_back();
        grid.push_back({sheetRowTitle, sheet.name});
        grid.insert(grid.end(), std::make_move_iterator(sheet.grid.begin()), std::make_move_iterator(sheet.grid.end()));
    }
    return grid;
}

} // namespace kestrine
