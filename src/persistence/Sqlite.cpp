#include "persistence/Sqlite.h"

#include "util/Identity.h"

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace kestrine {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throwSqlite(sqlite3* db, int code)
{
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw SqliteError(code, message);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql)
    : m_db(db)
{
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        throwSqlite(db, rc);
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int index, std::string_view text)
{
    // Not copied: the text must stay alive until the statement is reset.
    int rc = sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) {
        throwSqlite(m_db, rc);
    }
}

bool SqliteStatement::step()
{
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    sqlite3_reset(m_statement);
    throwSqlite(m_db, rc);
}

void SqliteStatement::run()
{
    while (step()) {
    }
}

std::string_view SqliteStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    int size = sqlite3_column_bytes(m_statement, column);
    return text ? std::string_view(text, static_cast<size_t>(size)) : std::string_view();
}

long long SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

namespace {

// Opens `name` with `flags`, or throws with SQLite's sentence; every
// connection reports plain result codes and waits for a busy lock a while.
sqlite3* openDatabase(const char* name, int flags)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name, &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw SqliteError(rc, message);
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

// A file name as an SQLite URI path: the characters a URI gives a meaning.
std::string uriPath(const fs::path& file)
{
    std::string out = "file:";
    for (const char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* const hex = "0123456789ABCDEF";
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

SqliteConnection::SqliteConnection(const fs::path& file)
    : m_db(openDatabase(file.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
{
}

SqliteConnection::SqliteConnection(const fs::path& file, ReadOnly mode)
    : m_db(openDatabase((uriPath(file) + (mode.immutable ? "?mode=ro&immutable=1" : "?mode=ro")).c_str(),
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI))
{
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(m_db);
}

void SqliteConnection::exec(const char* sql)
{
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throwSqlite(m_db, rc);
    }
}

long long SqliteConnection::userVersion()
{
    SqliteStatement statement(m_db, "PRAGMA user_version");
    return statement.step() ? statement.columnInt(0) : 0;
}

namespace {

// A file of zero bytes is a new database to SQLite; anything else must start
// with the SQLite header.
bool looksLikeSqlite(const fs::path& file)
{
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        return true;
    }
    if (fs::file_size(file, ec) == 0 && !ec) {
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return true; // unreadable for another reason: SQLite reports it
    }
    char header[16] = {};
    in.read(header, sizeof header);
    return in.gcount() == sizeof header
           && std::string_view(header, sizeof header) == std::string_view("SQLite format 3\0", 16);
}

std::string setAside(const fs::path& file)
{
    std::string stamp = isoTimestamp(nowMilliseconds());
    for (char& c : stamp) {
        if (c == ':') {
            c = '-';
        }
    }
    fs::path aside = file;
    aside += ".unreadable-" + stamp;
    for (int n = 2; fs::exists(aside); ++n) {
        aside = file;
        aside += ".unreadable-" + stamp + "-" + std::to_string(n);
    }
    fs::rename(file, aside);
    // The journal files belong to the set-aside file, not to the new one.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = file;
        from += suffix;
        fs::path to = aside;
        to += suffix;
        std::error_code ec;
        if (fs::exists(from, ec)) {
            fs::rename(from, to, ec);
        }
    }
    return aside.filename().string();
}

bool isUnreadableFile(const SqliteError& e)
{
    return isUnreadableDatabase(e);
}

std::unique_ptr<SqliteConnection> openAndPrepare(const fs::path& file, const char* createTableSql, int version)
{
    auto connection = std::make_unique<SqliteConnection>(file);
    // Reading the version reads the header and the schema: a damaged file
    // fails here, before anything is written.
    if (connection->userVersion() > version) {
        throw NewerDatabaseVersion("newer version");
    }
    connection->exec("PRAGMA journal_mode=WAL");
    connection->exec("PRAGMA synchronous=FULL");
    connection->exec("BEGIN IMMEDIATE");
    try {
        // Checked again under the write lock: another copy may have stamped
        // the file in the meantime.
        long long stored = connection->userVersion();
        if (stored > version) {
            throw NewerDatabaseVersion("newer version");
        }
        connection->exec(createTableSql);
        if (stored < version) {
            // The version is a constant of this program, not outside text.
            connection->exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
        }
        connection->exec("COMMIT");
    } catch (...) {
        sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return connection;
}

// SQLite answers "database is locked" at once, without waiting, where
// waiting could deadlock: two programs opening one library at the same
// moment, each switching it to WAL or taking the write lock while the other
// reads. Preparing is idempotent, so it is tried again until the busy
// timeout has passed.
std::unique_ptr<SqliteConnection> openAndPrepareWaiting(const fs::path& file, const char* createTableSql, int version)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        try {
            return openAndPrepare(file, createTableSql, version);
        } catch (const SqliteError& e) {
            const bool busy = e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED;
            if (!busy || std::chrono::steady_clock::now() >= deadline) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryMs));
    }
}

} // namespace

std::unique_ptr<SqliteConnection> openDatabaseForReading(const fs::path& file, int version)
{
    fs::path journal = file;
    journal += "-wal";
    std::error_code ec;
    const bool journalLeft = fs::exists(journal, ec) && fs::file_size(journal, ec) > 0;
    std::unique_ptr<SqliteConnection> connection;
    try {
        connection = std::make_unique<SqliteConnection>(file, SqliteConnection::ReadOnly{});
        if (connection->userVersion() > version) {
            throw NewerDatabaseVersion("newer version");
        }
    } catch (const SqliteError&) {
        if (journalLeft) {
            throw; // reading the file alone would miss what the journal holds
        }
        connection = std::make_unique<SqliteConnection>(file, SqliteConnection::ReadOnly{true});
        if (connection->userVersion() > version) {
            throw NewerDatabaseVersion("newer version");
        }
    }
    return connection;
}

bool isUnreadableDatabase(const SqliteError& error)
{
    return error.code() == SQLITE_NOTADB || error.code() == SQLITE_CORRUPT;
}

SqliteTrouble troubleOf(const SqliteError& error)
{
    switch (error.code() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return SqliteTrouble::Busy;
    case SQLITE_FULL: return SqliteTrouble::Full;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return SqliteTrouble::ReadOnly;
    case SQLITE_IOERR: return SqliteTrouble::Io;
    default: return SqliteTrouble::Other;
    }
}

std::string setAsideUnreadableFile(const fs::path& file)
{
    return setAside(file);
}

OpenedDatabase openVersionedDatabase(const fs::path& file, const char* createTableSql, int version)
{
    OpenedDatabase opened;
    if (!looksLikeSqlite(file)) {
        opened.setAsideAs = setAside(file);
    }
    try {
        opened.connection = openAndPrepareWaiting(file, createTableSql, version);
    } catch (const SqliteError& e) {
        if (!isUnreadableFile(e) || opened.setAsideAs) {
            throw;
        }
        opened.setAsideAs = setAside(file);
        opened.connection = openAndPrepareWaiting(file, createTableSql, version);
    }
    return opened;
}

} // namespace kestrine
