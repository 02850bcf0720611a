#pragma once
// A thin layer over libsqlite3: a connection, prepared statements with bound
// values only (never SQL built from data), and the opening sequence shared by
// the library and the key-value storage.

#include "util/Error.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrine {

/// A SQLite failure; what() is SQLite's own text, code() its result code.
class SqliteError : public Error {
public:
    SqliteError(int code, const std::string& message)
        : Error(message)
        , m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    /// Binds text without copying it: it must outlive the statement's run.
    void bind(int index, std::string_view text);
    /// Steps once; true while a row is available.
    bool step();
    /// Runs to completion.
    void run();
    std::string_view columnText(int column) const;
    long long columnInt(int column) const;
    void reset();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

class SqliteConnection {
public:
    /// Opens (creating when missing) the file read-write.
    explicit SqliteConnection(const std::filesystem::path& file);
    /// Opens an existing file for reading only; `immutable`: the file is
    /// read as it is, without the lock files (which a folder that cannot be
    /// written cannot hold).
    struct ReadOnly {
        bool immutable = false;
    };
    SqliteConnection(const std::filesystem::path& file, ReadOnly mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    /// Runs constant SQL text (no values from outside).
    void exec(const char* sql);
    long long userVersion();

private:
    sqlite3* m_db = nullptr;
};

/// How a versioned database file was opened.
struct OpenedDatabase {
    std::unique_ptr<SqliteConnection> connection;
    /// The name a file that was not a readable SQLite database was renamed to.
    std::optional<std::string> setAsideAs;
};

/// Thrown by openVersionedDatabase when the file carries a newer version.
class NewerDatabaseVersion : public Error {
public:
    using Error::Error;
};

/// Opens the database file at `version`: WAL journal with full sync and a busy
/// timeout, so several running copies of the program share it safely; the
/// table made by `createTableSql` is created when missing and a fresh file is
/// stamped with `version`. A file that is not a readable SQLite database is
/// renamed aside (never deleted) and a new one created. A file of a newer
/// version fails with NewerDatabaseVersion and is left untouched.
OpenedDatabase openVersionedDatabase(const std::filesystem::path& file, const char* createTableSql, int version);

/// The database file opened for reading only, for a folder that cannot be
/// written: through its lock files when they are there, else, when no
/// journal is left to read, as it is. Fails with SqliteError, or with
/// NewerDatabaseVersion for a file of a newer version.
std::unique_ptr<SqliteConnection> openDatabaseForReading(const std::filesystem::path& file, int version);

/// True when SQLite found the file is no database or a damaged one.
bool isUnreadableDatabase(const SqliteError& error);

/// What kind of trouble a SQLite failure is, for the sentence that names it.
enum class SqliteTrouble {
    Busy,     ///< another connection holds the lock
    Full,     ///< the disk or the database is full
    ReadOnly, ///< the file or its folder cannot be written
    Io,       ///< reading or writing the file failed
    Other,
};
SqliteTrouble troubleOf(const SqliteError& error);
/// Renames an unreadable database file (and its journal files) aside as
/// "NAME.unreadable-TIME" and returns the new file name; never deletes.
std::string setAsideUnreadableFile(const std::filesystem::path& file);

/// Milliseconds a writer waits for another program's write to finish.
inline constexpr int kBusyTimeoutMs = 5000;
/// The pause between two tries of an open that SQLite refused without waiting.
inline constexpr int kBusyRetryMs = 10;

} // namespace kestrine
