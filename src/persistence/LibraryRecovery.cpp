#include "persistence/LibraryRecovery.h"

#include "persistence/LibraryDatabase.h"
#include "persistence/WorkbookFile.h"
#include "util/Json.h"

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <unistd.h>

namespace kestrine {

namespace {

/// Steps through `sql` (id, record) until the end or the first failure;
/// true when it reached the end.
bool scan(sqlite3* db, const char* sql, std::map<std::string, std::string>& into)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto* record = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (id && record) {
            into.emplace(std::string(id, static_cast<size_t>(sqlite3_column_bytes(statement, 0))),
                         std::string(record, static_cast<size_t>(sqlite3_column_bytes(statement, 1))));
        }
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

std::string count(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

namespace {

/// Reads what the scans reach into `found`; true when the table read whole.
bool readInto(const std::filesystem::path& file, std::map<std::string, std::string>& found)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // Rowid order, then the other way from the end: a damaged page stops a
    // scan, and the second one reaches the records beyond it.
    const bool complete = scan(db, "SELECT id, record FROM workbooks", found);
    if (!complete) {
        scan(db, "SELECT id, record FROM workbooks ORDER BY rowid DESC", found);
        // The primary key's index holds every id too: records the table
        // scans could not pass are looked up one by one.
        std::set<std::string> ids;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id FROM workbooks INDEXED BY sqlite_autoindex_workbooks_1", -1, &statement,
                               nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                if (const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) {
                    ids.emplace(id, static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
                }
            }
        }
        sqlite3_finalize(statement);
        statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT id, record FROM workbooks WHERE id = ?1", -1, &statement, nullptr)
            == SQLITE_OK) {
            for (const std::string& id : ids) {
                if (found.count(id)) {
                    continue;
                }
                sqlite3_bind_text64(statement, 1, id.data(), id.size(), SQLITE_STATIC, SQLITE_UTF8);
                if (sqlite3_step(statement) == SQLITE_ROW) {
                    if (const auto* record = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))) {
                        found.emplace(id, std::string(record, static_cast<size_t>(sqlite3_column_bytes(statement, 1))));
                    }
                }
                sqlite3_reset(statement);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return complete;
}

uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16)
           | (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

void putBigEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    }
}

/// The first page of a new library of this page size (its table's pages
/// are always 2 and 3), or empty.
std::string freshFirstPage(const std::filesystem::path& scratch, int pageSize)
{
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        const std::string sql =
            "PRAGMA page_size=" + std::to_string(pageSize)
            + "; CREATE TABLE workbooks(id TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL); PRAGMA user_version=1;";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    std::ifstream in(scratch, std::ios::binary);
    std::string page(static_cast<size_t>(pageSize), '\0');
    in.read(page.data(), pageSize);
    std::filesystem::remove(scratch, ec);
    return in.gcount() == pageSize ? page : std::string();
}

/// A copy of the damaged file SQLite can start reading: the page count in
/// the header is the file's own, and a first page that is no SQLite page is
/// that of a new library. Empty when the file cannot be read.
bool writeRepairedCopy(const std::filesystem::path& file, const std::filesystem::path& copy)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 1024) {
        return false;
    }
    const bool header = bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0;
    int pageSize = header ? (uint8_t(bytes[16]) << 8) | uint8_t(bytes[17]) : 0;
    if (pageSize == 1) {
        pageSize = 65536;
    }
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        pageSize = 4096; // the library's own
    }
    if (!header || bytes.size() < static_cast<size_t>(pageSize)) {
        std::filesystem::path scratch = copy;
        scratch += ".first";
        const std::string first = freshFirstPage(scratch, pageSize);
        if (first.empty() || bytes.size() < first.size()) {
            return false;
        }
        bytes.replace(0, first.size(), first);
    }
    // Pages past the end read as zeros (a damaged page, which stops only
    // the records on it), and a page count the file cannot hold is its own.
    const size_t page = static_cast<size_t>(pageSize);
    uint32_t pages = static_cast<uint32_t>((bytes.size() + page - 1) / page);
    const uint32_t stated = header ? bigEndian32(bytes, 28) : 0;
    if (stated > pages && stated <= pages * 2 + 16) {
        pages = stated;
    }
    bytes.resize(static_cast<size_t>(pages) * page, '\0');
    putBigEndian32(bytes, 28, pages);
    putBigEndian32(bytes, 92, bigEndian32(bytes, 24)); // the page count is valid for this change
    bytes[18] = bytes[19] = 1;                         // a rollback journal: the copy has no WAL of its own
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

ReadableRecords readableRecords(const std::filesystem::path& file)
{
    ReadableRecords out;
    std::map<std::string, std::string> found;
    if (!readInto(file, found)) {
        // Damage SQLite stops at before the first row: read a repaired copy.
        std::error_code ec;
        const std::filesystem::path copy = std::filesystem::temp_directory_path(ec)
                                           / ("kestrine-recovery-" + std::to_string(::getpid()) + ".db");
        if (!ec && writeRepairedCopy(file, copy)) {
            readInto(copy, found);
        }
        std::filesystem::remove(copy, ec);
    }
    out.opened = !found.empty();
    out.records.assign(found.begin(), found.end());
    return out;
}

LibraryRecovery recoverWorkbooks(LibraryDatabase& library, const std::filesystem::path& keptFile)
{
    LibraryRecovery outcome;
    const std::string name = keptFile.filename().string();
    const ReadableRecords readable = readableRecords(keptFile);
    if (readable.records.empty()) {
        outcome.sentence = "No workbook could be read from " + name + "; the file is kept as it is.";
        return outcome;
    }
    std::map<std::string, std::string> stored; // id → updatedAt
    for (const Workbook& workbook : library.listWorkbookRecords()) {
        stored[workbook.id] = workbook.updatedAt;
    }
    for (const auto& [id, text] : readable.records) {
        Workbook workbook;
        try {
            workbook = checkedWorkbookRecord(parseJson(text, kMaxWorkbookFileDepth));
        } catch (const std::exception&) {
            ++outcome.unreadable;
            continue;
        }
        auto there = stored.find(workbook.id);
        if (there != stored.end() && there->second >= workbook.updatedAt) {
            ++outcome.alreadyThere;
            continue;
        }
        library.putWorkbookRecord(workbook);
        ++outcome.readBack;
    }
    if (outcome.readBack > 0) {
        outcome.sentence = count(outcome.readBack, "workbook was", "workbooks were") + " read back from " + name
                           + " into the library.";
    } else if (outcome.alreadyThere > 0) {
        outcome.sentence = "Every workbook that could be read from " + name + " is already in the library.";
    } else {
        outcome.sentence = "No workbook could be read from " + name + "; the file is kept as it is.";
    }
    if (outcome.readBack > 0 && outcome.alreadyThere > 0) {
        outcome.sentence += " " + count(outcome.alreadyThere, "was", "were")
                            + " already there in the same or a newer state.";
    }
    if (outcome.unreadable > 0) {
        outcome.sentence += " " + count(outcome.unreadable, "record", "records") + " in it could not be read.";
    }
    return outcome;
}

} // namespace kestrine
