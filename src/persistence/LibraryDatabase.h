#pragma once
// The local library: every workbook the user has opened, imported into or
// edited, kept in the SQLite database file "kestrine.db" of the data folder
// (user_version 1, table "workbooks" keyed by the workbook id, each row the
// whole workbook as JSON text). Operations complete before they return and
// fail with Error carrying a sentence; the library's health (the last open or
// write failure) is an observable state the window shows.

#include "model/Workbook.h"
#include "persistence/Sqlite.h"
#include "util/Observable.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

inline constexpr int kLibraryVersion = 1;
inline constexpr const char* kLibraryFileName = "kestrine.db";
/// After an open that found the library held by another program, how long
/// operations fail at once before the next try.
inline constexpr int kBusyRetryPauseMs = 10000;

/// The reason in a library failure's sentence: a full disk, a folder that
/// cannot be written or another program holding the file named as such,
/// else SQLite's own words.
std::string libraryFailureReason(const std::filesystem::path& file, const std::exception& error);

/// What the window shows about the library.
struct LibraryHealth {
    /// The last open or write failure, as a sentence; cleared by the next
    /// successful write.
    std::optional<std::string> failure;
    /// A one-time notice for this run, e.g. that an unreadable library file
    /// was set aside; stays until dismissed.
    std::optional<std::string> notice;
    /// An unreadable library file set aside (kept beside the new one), this
    /// run or an earlier one, until it is dismissed or read back.
    std::optional<std::filesystem::path> keptFile;
    /// Counts completed writes and deletes, so a listing can refresh.
    long long changes = 0;
    bool operator==(const LibraryHealth&) const = default;
};

class LibraryDatabase {
public:
    /// The library file; nothing is opened until the first operation. An
    /// open that found the file held by another program is tried again after
    /// `busyRetryPause`; every other failed open stands for the run.
    explicit LibraryDatabase(std::filesystem::path file,
                             std::chrono::milliseconds busyRetryPause = std::chrono::milliseconds(kBusyRetryPauseMs));
    ~LibraryDatabase();

    /// Stores the workbook, replacing the record with the same id.
    void putWorkbookRecord(const Workbook& workbook);
    /// Every stored workbook that passes the record check, in ascending
    /// order of id (compared as UTF-16 code units). Rows that fail the check
    /// are left out and left in place.
    std::vector<Workbook> listWorkbookRecords();
    /// The stored record with this id when it passes the record check.
    std::optional<Workbook> findWorkbookRecord(const std::string& id);
    /// Removes the record; an id that is not stored is no error.
    void deleteWorkbookRecord(const std::string& id);

    /// Rows left out of the last listing because they failed the check.
    int skippedRowsInLastListing() const { return m_skippedRows; }

    const LibraryHealth& health() const { return m_health.get(); }
    [[nodiscard]] Subscription subscribeHealth(Listeners<LibraryHealth>::Fn fn)
    {
        return m_listeners.add(std::move(fn));
    }
    /// Dismisses the notice and the kept file: the file stays, beside a
    /// marker "NAME.handled" so that later runs do not offer it again.
    void dismissNotice();
    /// Marks the kept file as read back (later runs do not offer it again);
    /// the notice stays until dismissed.
    void markKeptFileHandled();
    /// Opens the library now when it is not open yet (a set-aside file is
    /// then known); never fails.
    void open() noexcept;

    const std::filesystem::path& file() const { return m_file; }

private:
    SqliteConnection& connection();
    /// After SQLite refused to open the file for writing: opens it for
    /// reading only when it is there and readable; false otherwise.
    bool openForReadingOnly(const SqliteError& refusal);
    /// After SQLite found the open file damaged: sets it aside once per run
    /// and starts a new library; false when that was done already or failed.
    bool setAsideDamagedFile();
    void noteSetAside(const std::string& asideName);
    /// A kept file of an earlier run that was neither dismissed nor read back.
    void findEarlierKeptFile();
    void setHealth(LibraryHealth next);
    void setFailure(const std::string& message);
    /// Counts a completed write or delete; a write also clears the failure.
    void markChanged(bool clearsFailure);

    std::filesystem::path m_file;
    std::unique_ptr<SqliteConnection> m_connection;
    std::optional<std::string> m_openFailure; // remembered for the run
    std::optional<std::string> m_busyFailure; // another program held the file
    std::chrono::milliseconds m_busyRetryPause;
    std::chrono::steady_clock::time_point m_busyRetryAt;
    int m_skippedRows = 0;
    bool m_setAside = false; // at most once a run
    StateCell<LibraryHealth> m_health;
    Listeners<LibraryHealth> m_listeners;
};

/// The library of this process, in the data folder, opened on first use.
LibraryDatabase& localLibrary();

/// Compares two UTF-8 texts by their UTF-16 code units (the library's key order).
bool lessByUtf16(const std::string& a, const std::string& b);

} // namespace kestrine
