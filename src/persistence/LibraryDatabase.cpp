/*
 * Keeps workbooks as JSON rows in one SQLite file and turns what goes wrong into sentences for the
 * window. Operations on rows start at connection(), which opens the file on first use and
 * afterwards returns the same connection or fails again with the remembered sentence. When a
 * listing or a write meets a damaged file, setAsideDamagedFile() has it set aside and starts a new
 * library in its place. Failure, notice, kept file and change count live in one LibraryHealth
 * value, and updates go through setHealth(), which tells the listeners.
 */
#include "persistence/LibraryDatabase.h"

#include "persistence/DataFolder.h"
#include "persistence/WorkbookFile.h"
#include "util/Text.h"

#include <algorithm>
#include <cerrno>
#include <fstream>

#include <sys/statvfs.h>
#include <unistd.h>

namespace kestrine {

namespace {

// SQLite lets a text primary key hold NULL unless NOT NULL forbids it. LibraryRecovery.cpp repeats
// this table and relies on the index SQLite makes for the key, so the two must change together.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS workbooks(id TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL)";

const char* const kKeptInWindow = "; your work stays in the open window but is not being saved to the library.";
const char* const kTriedAgain =
    "; your work stays in the open window and goes into the library with a later change once it is free.";

// The reason is placed inside brackets by the callers here, so "disk I/O error. " is cut to "disk
// I/O error".
std::string withoutFinalPeriod(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::u16string utf16(const std::string& s)
{
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto cp = text::decodeUtf8At(s, i);
        i += cp.length;
        if (cp.value >= 0x10000) {
            // Characters from U+10000 up become two units. For U+1F600, v is 0xF600: its upper
            // bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
            char32_t v = cp.value - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp.value));
        }
    }
    return out;
}

// Below this much free space a failed write is taken for a full disk.
constexpr unsigned long long kNearlyFullBytes = 1024ULL * 1024;

// With blocks of 4096 bytes, 255 free ones (1,044,480 bytes) count as nearly full and 256, exactly
// the limit, do not. A failed query counts as not full, so the caller goes on to other reasons.
bool diskNearlyFull(const std::filesystem::path& folder)
{
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0
           && static_cast<unsigned long long>(info.f_bavail) * info.f_frsize < kNearlyFullBytes;
}

bool folderRefusesWrites(const std::filesystem::path& folder)
{
    return ::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

bool isAscii(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::string libraryFailureReason(const std::filesystem::path& file, const std::exception& error)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error)) {
        const SqliteTrouble trouble = troubleOf(*sqlite);
        if (trouble == SqliteTrouble::Busy) {
            return "another program is using it";
        }
        if ((trouble == SqliteTrouble::Full || trouble == SqliteTrouble::Io) && diskNearlyFull(folder)) {
            return "the disk holding the folder " + folder.string() + " is full";
        }
        std::error_code ec;
        // This comes before the permission check so that a missing folder is named as missing;
        // exists() then tells something else in the folder's place from nothing at all.
        if (trouble == SqliteTrouble::ReadOnly && !std::filesystem::is_directory(folder, ec)) {
            return "the folder " + folder.string()
                   + (std::filesystem::exists(folder, ec) ? " is not a folder" : " does not exist");
        }
        if ((trouble == SqliteTrouble::ReadOnly || trouble == SqliteTrouble::Io) && folderRefusesWrites(folder)) {
            return "the folder " + folder.string() + " cannot be written";
        }
    }
    return withoutFinalPeriod(error.what());
}

bool lessByUtf16(const std::string& a, const std::string& b)
{
    // For ASCII, byte order and UTF-16 order agree, which saves the conversion. Beyond it they can
    // differ: U+1F600 starts with unit 0xD83D and sorts before U+FF5E, though its first UTF-8 byte
    // 0xF0 is above 0xEF.
    if (isAscii(a) && isAscii(b)) {
        return a < b;
    }
    return utf16(a) < utf16(b);
}

LibraryDatabase::LibraryDatabase(std::filesystem::path file, std::chrono::milliseconds busyRetryPause)
    : m_file(std::move(file))
    , m_busyRetryPause(busyRetryPause)
{
}

LibraryDatabase::~LibraryDatabase() = default;

// Returns an open connection or throws. A standing failure is repeated without touching the file;
// a busy one is repeated until m_busyRetryAt, then the open is tried anew. With the default pause
// of 10000 ms, a change 4 seconds after a busy open fails at once and one after 12 seconds tries
// again.
SqliteConnection& LibraryDatabase::connection()
{
    if (m_connection) {
        return *m_connection;
    }
    if (m_openFailure) {
        fail(*m_openFailure);
    }
    if (m_busyFailure && std::chrono::steady_clock::now() < m_busyRetryAt) {
        fail(*m_busyFailure);
    }
    try {
        OpenedDatabase opened = openVersionedDatabase(m_file, kCreateTable, kLibraryVersion);
        m_connection = std::move(opened.connection);
        if (opened.setAsideAs) {
            noteSetAside(*opened.setAsideAs);
        } else {
            findEarlierKeptFile();
        }
        m_busyFailure.reset();
        return *m_connection;
    } catch (const NewerDatabaseVersion&) {
        m_openFailure = std::string("The library was written by a newer version of Kestrine and is left untouched")
                        + kKeptInWindow;
    } catch (const SqliteError& e) {
        const std::string message = "The library could not be opened (" + libraryFailureReason(m_file, e) + ")";
        // A file that refuses writing may still allow reading, so this is tried before the failure
        // is made to stand. On success the connection stays in place for later calls.
        if (troubleOf(e) == SqliteTrouble::ReadOnly && openForReadingOnly(e)) {
            return *m_connection;
        }
        if (troubleOf(e) != SqliteTrouble::Busy) {
            m_openFailure = message + kKeptInWindow;
        } else {
            // Another program holds the library: it is tried again later
            // rather than given up for the run, and not at every change
            // meanwhile, as each try waits for the lock.
            m_busyFailure = message + kTriedAgain;
            m_busyRetryAt = std::chrono::steady_clock::now() + m_busyRetryPause;
            setFailure(*m_busyFailure);
            fail(*m_busyFailure);
        }
    } catch (const std::exception& e) {
        m_openFailure = "The library could not be opened (" + libraryFailureReason(m_file, e) + ")" + kKeptInWindow;
    }
    setFailure(*m_openFailure);
    fail(*m_openFailure);
}

bool LibraryDatabase::openForReadingOnly(const SqliteError& refusal)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_file, ec)) {
        return false;
    }
    try {
        m_connection = openDatabaseForReading(m_file, kLibraryVersion);
        // SQLite can open a file without reading its content, so a query on the table is what
        // shows whether reading works. If it does not, the connection is dropped and the caller
        // reports the failed open.
        SqliteStatement probe(m_connection->handle(), "SELECT count(*) FROM workbooks");
        probe.step();
    } catch (const std::exception&) {
        m_connection.reset();
        return false;
    }
    // Its workbooks can still be listed and opened; every write fails and
    // says why.
    m_openFailure.reset();
    setFailure("The library can only be read (" + libraryFailureReason(m_file, refusal)
               + "); its workbooks can be opened, but your work stays in the open window and is not being saved "
                 "to the library.");
    return true;
}

void LibraryDatabase::noteSetAside(const std::string& asideName)
{
    // Setting the flag here also covers a file set aside while opening, so setAsideDamagedFile()
    // will not do it a second time in the same run.
    m_setAside = true;
    LibraryHealth next = health();
    next.notice = "The library file could not be read and was set aside as " + asideName
                  + "; a new, empty library was started.";
    next.keptFile = m_file.parent_path() / asideName;
    setHealth(std::move(next));
}

bool LibraryDatabase::setAsideDamagedFile()
{
    if (m_setAside || !m_connection) {
        return false;
    }
    // The connection is closed before its file is set aside. References from an earlier
    // connection() call are invalid from here on, so callers must fetch the connection again.
    m_connection.reset();
    try {
        const std::string aside = setAsideUnreadableFile(m_file);
        noteSetAside(aside);
        connection();
        return true;
    } catch (const std::exception&) {
        m_setAside = true;
        return false; // the next operation reports the failed open
    }
}

void LibraryDatabase::setHealth(LibraryHealth next)
{
    // An unchanged value stays silent. As the change count is part of the comparison, two writes
    // in a row still notify twice.
    if (next == health()) {
        return;
    }
    auto before = m_health.replace(std::move(next));
    m_listeners.notify(health(), *before);
}

namespace {

std::filesystem::path handledMarker(const std::filesystem::path& kept)
{
    std::filesystem::path marker = kept;
    marker += ".handled";
    return marker;
}

} // namespace

void LibraryDatabase::findEarlierKeptFile()
{
    const std::string prefix = m_file.filename().string() + ".unreadable-";
    std::error_code ec;
    std::optional<std::filesystem::path> newest;
    for (auto it = std::filesystem::directory_iterator(m_file.parent_path(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto endsWith = [&](const char* tail) {
            const std::string t(tail);
            return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
        };
        if (name.rfind(prefix, 0) != 0 || endsWith("-wal") || endsWith("-shm") || endsWith(".handled")) {
            continue;
        }
        std::error_code exists;
        if (std::filesystem::exists(handledMarker(it->path()), exists)) {
            continue;
        }
        if (!newest || name > newest->filename().string()) { // the stamp sorts by time
            newest = it->path();
        }
    }
    if (newest) {
        LibraryHealth next = health();
        next.keptFile = *newest;
        setHealth(std::move(next));
    }
}

void LibraryDatabase::markKeptFileHandled()
{
    if (health().keptFile) {
        // Opening the stream creates the empty marker; its mere existence is what
        // findEarlierKeptFile() looks for. If it cannot be created, nothing is reported and a
        // later run offers the file again.
        std::ofstream marker(handledMarker(*health().keptFile));
    }
}

void LibraryDatabase::dismissNotice()
{
    // The marker comes first, since its name is taken from keptFile, which the next step clears.
    // The failure and the change count are carried over, and the values are given in the struct's
    // field order.
    markKeptFileHandled();
    if (health().notice || health().keptFile) {
        setHealth(LibraryHealth{health().failure, std::nullopt, std::nullopt, health().changes});
    }
}

void LibraryDatabase::open() noexcept
{
    try {
        connection();
    } catch (...) {
        // Remembered and shown as the library's failure.
    }
}

std::optional<Workbook> LibraryDatabase::findWorkbookRecord(const std::string& id)
{
    SqliteConnection& db = connection();
    std::string text;
    try {
        SqliteStatement find(db.handle(), "SELECT record FROM workbooks WHERE id = ?1");
        find.bind(1, id);
        if (!find.step()) {
            return std::nullopt;
        }
        text = std::string(find.columnText(0));
    } catch (const std::exception& e) {
        fail("The library could not be read (" + libraryFailureReason(m_file, e) + ").");
    }
    try {
        return checkedWorkbookRecord(parseJson(text, kMaxWorkbookFileDepth));
    } catch (const std::exception&) {
        return std::nullopt; // a damaged row is as good as none
    }
}

// The record's text is built once, before any write, so a second try stores the same text. Invalid
// UTF-8 in it is replaced instead of making dump() throw. A failed open passes through with its
// own sentence, outside the handlers below.
void LibraryDatabase::putWorkbookRecord(const Workbook& workbook)
{
    SqliteConnection& db = connection();
    // Compact JSON in field order (well keys ascending). Numbers take the
    // library's fast shortest round-trip form, which reads back to the same
    // doubles; the file form's number text is not needed here.
    const std::string text = toJson(workbook).dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string failure;
    const auto put = [&](SqliteConnection& into) {
        // One statement is one transaction of its own.
        SqliteStatement statement(into.handle(), "INSERT OR REPLACE INTO workbooks(id, record) VALUES(?1, ?2)");
        statement.bind(1, workbook.id);
        statement.bind(2, text);
        statement.run();
    };
    try {
        try {
            put(db);
        } catch (const SqliteError& e) {
            // A damaged file is set aside (its records can be read back)
            // and the workbook goes into the new library.
            if (!isUnreadableDatabase(e) || !setAsideDamagedFile()) {
                throw;
            }
            // db refers to the connection that was closed with the old file, so the new one is
            // fetched. A failure here is not tried again: it goes to the outer handler.
            put(connection());
        }
    } catch (const std::exception& e) {
        failure = "The library could not be written (" + libraryFailureReason(m_file, e)
                  + "); your work is only in the open window: save it as a .kestrine file to keep it.";
    }
    if (!failure.empty()) {
        setFailure(failure);
        fail(failure);
    }
    markChanged(true);
}

void LibraryDatabase::setFailure(const std::string& message)
{
    LibraryHealth next = health();
    next.failure = message;
    setHealth(std::move(next));
}

void LibraryDatabase::markChanged(bool clearsFailure)
{
    LibraryHealth next = health();
    if (clearsFailure) {
        next.failure.reset();
    }
    ++next.changes;
    setHealth(std::move(next));
}

std::vector<Workbook> LibraryDatabase::listWorkbookRecords()
{
    SqliteConnection& db = connection();
    std::vector<Workbook> workbooks;
    int skipped = 0;
    try {
        SqliteStatement list(db.handle(), "SELECT record FROM workbooks");
        // A row that does not parse or pass the check is counted and the scan goes on, while an
        // error from step() leaves the loop for the handlers below.
        while (list.step()) {
            try {
                workbooks.push_back(checkedWorkbookRecord(parseJson(list.columnText(0), kMaxWorkbookFileDepth)));
            } catch (const Error&) {
                ++skipped; // left in place: a later version may read it
            } catch (const std::exception&) {
                ++skipped;
            }
        }
    } catch (const SqliteError& e) {
        // A damaged file is set aside: the new library is empty, and the
        // Library offers to read the old one's records back.
        if (!isUnreadableDatabase(e) || !setAsideDamagedFile()) {
            fail("The library could not be read (" + libraryFailureReason(m_file, e) + ").");
        }
        // Rows read before the damage was met belong to the old file and are not in the new
        // library.
        workbooks.clear();
        skipped = 0;
    } catch (const std::exception& e) {
        fail("The library could not be read (" + libraryFailureReason(m_file, e) + ").");
    }
    std::sort(workbooks.begin(), workbooks.end(),
              [](const Workbook& a, const Workbook& b) { return lessByUtf16(a.id, b.id); });
    m_skippedRows = skipped;
    return workbooks;
}

void LibraryDatabase::deleteWorkbookRecord(const std::string& id)
{
    SqliteConnection& db = connection();
    try {
        SqliteStatement remove(db.handle(), "DELETE FROM workbooks WHERE id = ?1");
        remove.bind(1, id);
        remove.run();
    } catch (const std::exception& e) {
        fail("The library entry could not be deleted (" + libraryFailureReason(m_file, e) + ").");
    }
    // An id that matched no row counts as a change as well. The failure is kept, because removing
    // a record does not store the work that an earlier write could not.
    markChanged(false);
}

LibraryDatabase& localLibrary()
{
    // Built once, on the first call, even when several threads call. The database file is opened
    // later, by the first operation or open().
    static LibraryDatabase library = [] {
        std::filesystem::path folder;
        try {
            folder = ensureDataFolder();
        } catch (const Error&) {
            folder = dataFolderPath(); // the open then fails and is reported
        }
        return LibraryDatabase(folder / kLibraryFileName);
    }();
    return library;
}

} // namespace kestrine
