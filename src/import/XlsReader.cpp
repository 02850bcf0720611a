#include "import/NumberFormatRenderer.h"
#include "import/DelimitedText.h"
#include "import/Spreadsheet.h"

#include "util/Error.h"

#include <freexl.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

// ---- The reply ---------------------------------------------------------------
// The child sends the workbook as "K", the sheet count, then per sheet its
// name, its row and column counts and its rows. A row is the number of its
// cells up to the last written one, then those cells (the blank cells after
// them are not sent); a run of blank rows is a 0 and the run's length. Every
// text is a 32-bit length and its bytes. A failure is sent as "E" and its
// sentence.

void putU32(std::string& out, uint32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    out.append(b, 4);
}

void putText(std::string& out, std::string_view text)
{
    putU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

// The active sheet's rows, written to `out` straight from FreeXL and taken
// from the workbook's budget.
void writeActiveSheet(const void* handle, WorkbookBudget& budget, std::string& out)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        fail(kUnreadable);
    }
    // Blank rows and cells are kept: the grid is the sheet's declared used
    // range. A sheet of no columns still counts its rows against the limit
    // (a damaged one declared 130 million).
    budget.takeCells(static_cast<long long>(rows) * std::max<long long>(columns, 1));
    putU32(out, rows);
    putU32(out, columns);
    std::string text;
    size_t blankRunAt = std::string::npos; // the length of the run of blank rows being sent
    for (unsigned int r = 0; r < rows; ++r) {
        const size_t rowAt = out.size();
        putU32(out, 0);
        uint32_t sent = 0;
        for (unsigned short c = 0; c < columns; ++c) {
            text.clear();
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK) {
                switch (cell.type) {
                case FREEXL_CELL_INT: text = std::to_string(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: text = formatGeneral(cell.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (cell.value.text_value) {
                        text = cell.value.text_value;
                    }
                    break;
                default: break; // empty cells, and formula cells, which FreeXL leaves empty
                }
            }
            if (text.empty()) {
                continue; // sent as an empty text only if a written cell follows
            }
            budget.takeText(text.size());
            for (; sent < c; ++sent) {
                putText(out, {});
            }
            putText(out, text);
            sent = static_cast<uint32_t>(c) + 1;
        }
        if (sent > 0) {
            std::memcpy(out.data() + rowAt, &sent, 4);
            blankRunAt = std::string::npos;
        } else if (blankRunAt != std::string::npos) {
            out.resize(rowAt);
            uint32_t run = 0;
            std::memcpy(&run, out.data() + blankRunAt, 4);
            ++run;
            std::memcpy(out.data() + blankRunAt, &run, 4);
        } else {
            blankRunAt = out.size(); // after the row's 0
            putU32(out, 1);
        }
    }
}

// FreeXL gives raw values without their number formats, and leaves formula
// cells empty (it does not read their cached results): numbers appear as
// General, dates and times as ISO texts ("2026-01-02 03:04:05").
std::string readXlsInProcess(std::string_view bytes, bool allGrids)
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
    count = std::min(count, 65535u);
    std::string out = "K";
    putU32(out, count);
    WorkbookBudget budget;
    for (unsigned int i = 0; i < count; ++i) {
        const size_t sheetStart = out.size();
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h.handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) {
            name = "";
        }
        putText(out, name);
        if (i == 0 || allGrids) {
            if (freexl_select_active_worksheet(h.handle, static_cast<unsigned short>(i)) != FREEXL_OK) {
                fail(kUnreadable);
            }
            try {
                writeActiveSheet(h.handle, budget, out);
            } catch (const Error&) {
                if (i == 0 || !budget.spent()) {
                    throw;
                }
                // The list ends before a later sheet past the workbook's limits.
                out.resize(sheetStart);
                std::memcpy(out.data() + 1, &i, 4);
                break;
            }
        } else {
            putU32(out, 0); // rows
            putU32(out, 0); // columns
        }
    }
    return out;
}

// ---- FreeXL in a child process ---------------------------------------------
// FreeXL reads past its buffers on some damaged files (found by fuzzing) and
// can take the whole program down. The workbook is therefore parsed in a
// forked child that sends the sheets back through a pipe; a child that
// crashes, hangs or sends something malformed makes the file unreadable,
// never the program.

constexpr size_t kMaxXlsReply = size_t{512} * 1024 * 1024;
constexpr uint32_t kMaxColumns = 65535; // FreeXL counts columns in 16 bits
constexpr int kXlsTimeoutMs = 30000;

class ReplyReader {
public:
    explicit ReplyReader(std::string_view data)
        : m_data(data)
    {
    }
    uint32_t u32()
    {
        need(4);
        uint32_t v = 0;
        std::memcpy(&v, m_data.data() + m_pos, 4);
        m_pos += 4;
        return v;
    }
    std::string text()
    {
        std::string t;
        text(t);
        return t;
    }
    void text(std::string& into)
    {
        uint32_t n = u32();
        need(n);
        if (n > 0) {
            into.assign(m_data.substr(m_pos, n));
        }
        m_pos += n;
    }
    /// A count of items that each take at least `minBytes`, checked against
    /// what is left so a damaged reply cannot ask for a huge allocation.
    uint32_t count(size_t minBytes)
    {
        uint32_t n = u32();
        if (static_cast<uint64_t>(n) * minBytes > m_data.size() - m_pos) {
            fail(kUnreadable);
        }
        return n;
    }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    void need(size_t n)
    {
        if (n > m_data.size() - m_pos) {
            fail(kUnreadable);
        }
    }
    std::string_view m_data;
    size_t m_pos = 1; // after the status byte
};

SpreadsheetContents decodeContents(std::string_view reply)
{
    ReplyReader in(reply);
    SpreadsheetContents contents;
    uint32_t sheets = in.count(12);
    long long rowsLeft = maxWorkbookCells; // every row takes at least a cell of the workbook's budget
    for (uint32_t i = 0; i < sheets; ++i) {
        Sheet sheet;
        sheet.name = in.text();
        const uint32_t rows = in.u32();
        const uint32_t columns = in.u32();
        rowsLeft -= rows;
        if (columns > kMaxColumns || rowsLeft < 0) {
            fail(kUnreadable);
        }
        sheet.grid.resize(rows);
        for (uint32_t r = 0; r < rows;) {
            const uint32_t sent = in.count(4);
            if (sent > columns) {
                fail(kUnreadable);
            }
            if (sent == 0) {
                const uint32_t run = in.u32();
                if (run == 0 || run > rows - r) {
                    fail(kUnreadable);
                }
                for (uint32_t k = 0; k < run; ++k) {
                    sheet.grid[r++].resize(columns);
                }
                continue;
            }
            RawRow& row = sheet.grid[r++];
            row.reserve(sent);
            for (uint32_t c = 0; c < sent; ++c) {
                in.text(row[c]);
            }
            row.resize(columns);
        }
        contents.sheets.push_back(std::move(sheet));
    }
    if (!in.atEnd()) {
        fail(kUnreadable);
    }
    return contents;
}

void writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// FreeXL lays out every sheet's declared range when it opens a workbook,
// before the limits above can look at it: a 10 KB file declaring a dozen
// sheets of 5 million cells took it a gigabyte. The child's private memory
// (what RLIMIT_DATA counts) may grow by this much beyond what it had at the
// fork; past it FreeXL's allocations fail and the file is unreadable. A
// sound sheet at the cell limit needs about 400 MB. Sanitizer builds keep
// their own books beside the program's, so they go without the limit.
constexpr unsigned long long kXlsChildMemory = 768ull << 20;

void limitChildMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    return;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return;
#endif
#endif
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return;
    }
    char line[256];
    unsigned long long dataKb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) {
        found = std::sscanf(line, "VmData: %llu kB", &dataKb) == 1;
    }
    std::fclose(status);
    if (found) {
        const rlimit limit{dataKb * 1024 + kXlsChildMemory, dataKb * 1024 + kXlsChildMemory};
        ::setrlimit(RLIMIT_DATA, &limit);
    }
}

[[noreturn]] void runChild(int fd, std::string_view bytes, bool allGrids)
{
    limitChildMemory();
    std::string reply;
    try {
        reply = readXlsInProcess(bytes, allGrids);
    } catch (const Error& e) {
        reply = std::string("E") + e.what();
    } catch (...) {
        reply = std::string("E") + kUnreadable;
    }
    writeAll(fd, reply);
    ::close(fd);
    _exit(0);
}

// Reads the child's whole reply, bounded in size and time; false when the
// child took too long or sent too much.
bool readReply(int fd, std::string& reply)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kXlsTimeoutMs);
    char buf[65536];
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return true; // end of the reply
        }
        if (reply.size() + static_cast<size_t>(n) > kMaxXlsReply) {
            return false;
        }
        reply.append(buf, static_cast<size_t>(n));
    }
}

} // namespace

SpreadsheetContents readXls(std::string_view bytes, bool allGrids)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        fail(kUnreadable);
    }
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        fail(kUnreadable);
    }
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], bytes, allGrids);
    }
    ::close(fds[1]);
    std::string reply;
    bool complete = readReply(fds[0], reply);
    ::close(fds[0]);
    if (!complete) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.empty()) {
        fail(kUnreadable);
    }
    if (reply[0] == 'E') {
        fail(reply.substr(1));
    }
    if (reply[0] != 'K') {
        fail(kUnreadable);
    }
    return decodeContents(reply);
}

} // namespace kestrine
