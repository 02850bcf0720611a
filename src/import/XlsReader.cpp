#include "import/NumberFormatRenderer.h"
#include "import/DelimitedText.h"
#include "import/Spreadsheet.h"

#include "util/Error.h"

#include <freexl.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace kestrine {

namespace {

// FreeXL reads from a path only: the bytes go to a private temporary file
// that is removed again whatever happens.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string_view bytes)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrine-xls-XXXXXX").string();
        int fd = mkstemp(pattern.data());
        if (fd < 0) {
            fail("This .xls workbook could not be read: no temporary file could be created.");
        }
        path_ = pattern;
        size_t written = 0;
        while (written < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n <= 0) {
                ::close(fd);
                std::remove(path_.c_str());
                fail("This .xls workbook could not be read: no temporary file could be written.");
            }
            written += static_cast<size_t>(n);
        }
        ::close(fd);
    }
    ~TemporaryFile() { std::remove(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class Handle {
public:
    ~Handle()
    {
        if (handle) {
            freexl_close(handle);
        }
    }
    const void* handle = nullptr;
};

const char* const kUnreadable = "This file is not a readable .xls workbook.";

RawGrid readActiveSheet(const void* handle)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        fail(kUnreadable);
    }
    if (static_cast<long long>(rows) * columns > maxGridCells) {
        fail(tableTooLargeMessage);
    }
    RawGrid grid(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        auto& cells = grid[r];
        cells.resize(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                continue;
            }
            switch (cell.type) {
            case FREEXL_CELL_INT: cells[c] = std::to_string(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: cells[c] = formatGeneral(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (cell.value.text_value) {
                    cells[c] = cell.value.text_value;
                }
                break;
            default: break; // empty cells, and formula cells, which FreeXL leaves empty
            }
        }
        // Trailing cells past the last written one stay, as blanks.
    }
    return grid;
}

} // namespace

// FreeXL gives raw values without their number formats, and leaves formula
// cells empty (it does not read their cached results): numbers appear as
// General, dates and times as ISO texts ("2026-01-02 03:04:05").
SpreadsheetContents readXls(std::string_view bytes, bool allGrids)
{
    TemporaryFile file(bytes);
    Handle h;
    if (freexl_open(file.path().c_str(), &h.handle) != FREEXL_OK) {
        fail(kUnreadable);
    }
    unsigned int count = 0;
    if (freexl_get_info(h.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        fail(kUnreadable);
    }
    SpreadsheetContents contents;
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        Sheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h.handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name) {
            sheet.name = name;
        }
        if (i == 0 || allGrids) {
            if (freexl_select_active_worksheet(h.handle, static_cast<unsigned short>(i)) != FREEXL_OK) {
                fail(kUnreadable);
            }
            sheet.grid = readActiveSheet(h.handle);
            if (i == 0) {
                contents.firstGrid = sheet.grid;
            }
        }
        contents.sheets.push_back(std::move(sheet));
    }
    return contents;
}

SpreadsheetContents readSpreadsheetBytes(std::string_view bytes, bool allGrids)
{
    if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) || bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4)) {
        return readXlsx(bytes, allGrids);
    }
    if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        return readXls(bytes, allGrids);
    }
    fail("This file is not a readable spreadsheet: it is neither an .xlsx nor an .xls workbook.");
}

} // namespace kestrine
