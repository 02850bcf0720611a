/*
 * Runs LibraryDatabase against real SQLite files, each test in a temporary folder of its own.
 * rawExec and rawScalar reach the same file through separate connections, to prepare a state the
 * class would not produce or to see what it really stored. The file is opened by the first
 * operation rather than the constructor, so failures to open appear as an Error from that
 * operation and as the failure in health(). The tests tell apart failures that last for the run,
 * those that are tried again, and files that are set aside.
 */
#include "persistence/LibraryDatabase.h"

#include "persistence/SampleWorkbook.h"
#include "persistence/WorkbookFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace kestrine {
namespace {

using test::sampleWorkbook;
namespace fs = std::filesystem;

/// Runs SQL on the file with a connection of its own.
void rawExec(const fs::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from the function on failure, which is why this helper returns void.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocates the error text and the caller frees it; freeing null, as after a success,
    // does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Returns the first column of the first row, or -1 when there is none. SQL that cannot be prepared
// leaves the statement null, and stepping that yields no row, so it gives -1 as well.
long long rawScalar(const fs::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    long long value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

// Keeps the order of the listing, so comparing ids also checks the sorting.
std::vector<std::string> ids(const std::vector<Workbook>& workbooks)
{
    std::vector<std::string> out;
    for (const auto& wb : workbooks) {
        out.push_back(wb.id);
    }
    return out;
}

TEST(LibraryDatabase, PutListDelete)
{
    const fs::path file = test::makeTempDir("lib") / "kestrine.db";
    LibraryDatabase library(file);
    EXPECT_TRUE(library.listWorkbookRecords().empty());
    // The listing above was the first operation; it created the file and marked it as version 1.
    EXPECT_EQ(rawScalar(file, "PRAGMA user_version"), 1);

    // Keys in UTF-16 order: U+FF5E sorts after the surrogates of U+1F600,
    // although its UTF-8 bytes sort first.
    const std::string fullwidth = "\xEF\xBD\x9E";
    const std::string emoji = "\xF0\x9F\x98\x80";
    for (const std::string& id : {std::string("b"), fullwidth, emoji, std::string("a")}) {
        library.putWorkbookRecord(sampleWorkbook(id));
    }
    // In UTF-16 the emoji starts with the unit D83D, which is below FF5E; in UTF-8 it starts with
    // the byte F0, which is above EF. Plain byte order would swap the last two.
    EXPECT_EQ(ids(library.listWorkbookRecords()), (std::vector<std::string>{"a", "b", emoji, fullwidth}));

    Workbook replaced = sampleWorkbook("a");
    replaced.name = "Replaced";
    // Storing under an existing id replaces the record, so the count stays at 4.
    library.putWorkbookRecord(replaced);
    auto listed = library.listWorkbookRecords();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0], replaced);

    library.deleteWorkbookRecord("b");
    EXPECT_NO_THROW(library.deleteWorkbookRecord("never stored"));
    EXPECT_EQ(ids(library.listWorkbookRecords()), (std::vector<std::string>{"a", emoji, fullwidth}));

    // Ids from files are values, never SQL.
    Workbook hostile = sampleWorkbook("x'); DROP TABLE workbooks; --");
    library.putWorkbookRecord(hostile);
    // Three workbooks were left after the deletion; the fourth is the one whose id looks like SQL,
    // and the table is still there.
    EXPECT_EQ(library.listWorkbookRecords().size(), 4u);
}

TEST(LibraryDatabase, DamagedRowsAreLeftOutAndLeftInPlace)
{
    const fs::path file = test::makeTempDir("lib") / "kestrine.db";
    LibraryDatabase library(file);
    library.putWorkbookRecord(sampleWorkbook("good"));
    // The first record breaks off inside its JSON, the second is valid JSON without a name. Both
    // are skipped and counted, and neither keeps the good one from being listed.
    rawExec(file, "INSERT INTO workbooks(id, record) VALUES('truncated', '{\"id\": \"truncated\", \"na'),"
                  "('no-name', '{\"id\": \"no-name\", \"updatedAt\": \"t\", \"plates\": [], \"analyses\": []}')");
    EXPECT_EQ(ids(library.listWorkbookRecords()), std::vector<std::string>{"good"});
    EXPECT_EQ(library.skippedRowsInLastListing(), 2);
    // Counted in the table itself: the skipped rows are still stored, so nothing is lost by
    // listing.
    EXPECT_EQ(rawScalar(file, "SELECT count(*) FROM workbooks"), 3);
}

TEST(LibraryDatabase, MissingTableIsCreatedAndOtherTablesKept)
{
    const fs::path file = test::makeTempDir("lib") / "kestrine.db";
    // The version already says 1 although there is no workbooks table, so the version alone cannot
    // decide whether the table has to be created.
    rawExec(file, "PRAGMA user_version = 1; CREATE TABLE notes(x TEXT); INSERT INTO notes VALUES('keep me');");
    LibraryDatabase library(file);
    library.putWorkbookRecord(sampleWorkbook());
    EXPECT_EQ(library.listWorkbookRecords().size(), 1u);
    EXPECT_EQ(rawScalar(file, "SELECT count(*) FROM notes"), 1);
}

TEST(LibraryDatabase, NewerVersionIsAFailedOpenRememberedForTheRun)
{
    const fs::path file = test::makeTempDir("lib") / "kestrine.db";
    rawExec(file, "CREATE TABLE workbooks(id TEXT PRIMARY KEY, record TEXT); PRAGMA user_version = 2;");
    // The bytes are kept to show that even the attempt to open leaves the file alone; reading the
    // version must not write anything.
    const std::string before = test::readFileBytes(file);
    LibraryDatabase library(file);
    int notifications = 0;
    auto subscription = library.subscribeHealth([&](const LibraryHealth&, const LibraryHealth&) { ++notifications; });
    const std::string message = "The library was written by a newer version of Kestrine and is left untouched; your "
                                "work stays in the open window but is not being saved to the library.";
    EXPECT_THROW_MSG(library.listWorkbookRecords(), message);
    EXPECT_THROW_MSG(library.putWorkbookRecord(sampleWorkbook()), message);
    EXPECT_THROW_MSG(library.deleteWorkbookRecord("x"), message);
    EXPECT_EQ(library.health().failure, message);
    // Three operations fail with the same message, but the health changes only once, with the
    // first.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(test::readFileBytes(file), before);
    EXPECT_EQ(rawScalar(file, "PRAGMA user_version"), 2);
}

TEST(LibraryDatabase, FailedOpenIsNotRetried)
{
    const fs::path dir = test::makeTempDir("lib");
    // Constructing the object does not fail although the folder is missing; the first operation
    // does.
    LibraryDatabase library(dir / "later" / "kestrine.db");
    EXPECT_THROW_MSG(library.listWorkbookRecords(), "The library could not be opened (the folder "
                                                        + (dir / "later").string()
                                                        + " does not exist); your work stays in the open window but is "
                                                          "not being saved to the library.");
    // The cause is gone now, yet the failure still holds and no file appears: this kind of failure
    // lasts as long as the object, unlike a locked library.
    fs::create_directories(dir / "later");
    EXPECT_THROW(library.putWorkbookRecord(sampleWorkbook()), Error);
    EXPECT_FALSE(fs::exists(dir / "later" / "kestrine.db"));
}

// A library another program holds locked is not given up for the run: the
// failure names the cause, operations fail at once for a pause, and the
// first one after it opens the library and writes.
TEST(LibraryDatabase, ALockedLibraryIsTriedAgainAfterAPause)
{
    const fs::path file = test::makeTempDir("lib") / "kestrine.db";
    // The temporary object is destroyed at the end of this statement, so its connection is closed
    // before the holder takes the lock.
    LibraryDatabase(file).putWorkbookRecord(sampleWorkbook("before"));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // The second argument is the pause between attempts. It is long enough for the immediate
    // failure below to fall well inside it, and the sleep of 1600 ms then ends just after it.
    LibraryDatabase library(file, std::chrono::milliseconds(1500));
    const std::string message = "The library could not be opened (another program is using it); your work stays in "
                                "the open window and goes into the library with a later change once it is free.";
    EXPECT_THROW_MSG(library.putWorkbookRecord(sampleWorkbook("during")), message);
    EXPECT_EQ(library.health().failure, message);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW_MSG(library.listWorkbookRecords(), message);
    // Failing within 500 ms shows that the operation did not wait for the lock again but answered
    // with the remembered failure.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)); // no second wait

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    library.putWorkbookRecord(sampleWorkbook("after"));
    EXPECT_FALSE(library.health().failure);
    // The workbook "during" is missing: a record whose write failed is not queued, and reaches the
    // library only when it is stored again.
    EXPECT_EQ(ids(library.listWorkbookRecords()), (std::vector<std::string>{"after", "before"}));
}

// The reason in the sentence: what SQLite says, unless the cause is plain.
TEST(LibraryDatabase, FailureReasonNamesAFullDiskOrAFolderThatCannotBeWrittenOrIsNone)
{
    const fs::path file = fs::path("/proc/kestrine.db"); // a folder with no free space, which refuses writes
    EXPECT_EQ(libraryFailureReason(file, SqliteError(SQLITE_FULL, "database or disk is full")),
              "the disk holding the folder /proc is full");
    // A general I/O error counts as a full disk when the folder has no space left; the same error
    // in the roomy folder below keeps SQLite's words.
    EXPECT_EQ(libraryFailureReason(file, SqliteError(SQLITE_IOERR, "disk I/O error")),
              "the disk holding the folder /proc is full");
    // A busy library is named as such even where the disk has no space, so the lock takes
    // precedence.
    EXPECT_EQ(libraryFailureReason(file, SqliteError(SQLITE_BUSY, "database is locked")),
              "another program is using it");
    const fs::path roomy = test::makeTempDir("lib") / "kestrine.db";
    // An ordinary file stands where the path needs a folder, which explains the failure better
    // than SQLite's own text.
    test::writeFileBytes(roomy.parent_path() / "file", "x");
    EXPECT_EQ(libraryFailureReason(roomy.parent_path() / "file" / "kestrine.db",
                                   SqliteError(SQLITE_CANTOPEN, "unable to open database file")),
              "the folder " + (roomy.parent_path() / "file").string() + " is not a folder");
    // The final period is removed, because the reason is placed in brackets inside a longer
    // sentence.
    EXPECT_EQ(libraryFailureReason(roomy, SqliteError(SQLITE_IOERR, "disk I/O error.")), "disk I/O error");
    // The result code decides, not the wording: a constraint error whose text speaks of a full
    // disk is passed on as it is, without naming a folder.
    EXPECT_EQ(libraryFailureReason(roomy, SqliteError(SQLITE_CONSTRAINT, "database or disk is full")),
              "database or disk is full");
    EXPECT_EQ(libraryFailureReason(roomy, Error("odd.")), "odd");
}

// In a folder that cannot be written, the library is read as it is: its
// workbooks are listed and found, each write fails and says why, and the
// file is unchanged. Run as an ordinary user (as root, in a child that
// becomes one), for whom the folder's permissions hold.
TEST(LibraryDatabase, AFolderThatCannotBeWrittenLeavesTheLibraryReadable)
{
    const fs::path dir = test::makeTempDir("lib-read-only");
    const fs::path file = dir / "kestrine.db";
    {
        // The block closes the writer before the bytes are taken and the permissions change, so
        // the comparison at the end starts from a finished file.
        LibraryDatabase writer(file);
        writer.putWorkbookRecord(sampleWorkbook("a"));
        writer.putWorkbookRecord(sampleWorkbook("b"));
    }
    const std::string before = test::readFileBytes(file);
    const bool root = ::geteuid() == 0;
    if (root) {
        // The child gives up root for id 65534 and must own both the folder and the file, since
        // the permissions set below are granted to the owner only.
        ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    fs::permissions(file, fs::perms::owner_read);
    // Reading and entering stay allowed, but no file can be created, so SQLite cannot put a
    // journal beside the database.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // 0 when every check holds, else the number of the first that failed.
    const auto checks = [&]() -> int {
        // The checks return a number instead of using test macros, because a failure recorded in
        // the forked child would not reach the parent; the exit status does.
        LibraryDatabase library(file);
        std::vector<Workbook> listed;
        try {
            listed = library.listWorkbookRecords();
        } catch (const std::exception&) {
            return 1;
        }
        if (ids(listed) != std::vector<std::string>{"a", "b"} || !library.findWorkbookRecord("b")) {
            return 2;
        }
        const std::string reading = "The library can only be read (the folder " + dir.string()
                                    + " cannot be written); its workbooks can be opened, but your work stays in "
                                      "the open window and is not being saved to the library.";
        // Listing worked, yet the health already reports a failure, so the state is known before
        // any write is tried.
        if (library.health().failure != reading) {
            return 3;
        }
        try {
            library.putWorkbookRecord(sampleWorkbook("c"));
            // Reached only if the write went through, which the folder's permissions should have
            // prevented.
            return 4;
        } catch (const Error& e) {
            const std::string writing = "The library could not be written (the folder " + dir.string()
                                        + " cannot be written); your work is only in the open window: save it as "
                                          "a .kestrine file to keep it.";
            // The failed write replaces the reading message in the health with one about writing,
            // the same text the exception carries.
            if (e.what() != writing || library.health().failure != writing) {
                return 5;
            }
        }
        return 0;
    };
    if (!root) {
        EXPECT_EQ(checks(), 0);
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user id is given up, the process may no longer change
            // its group. A failure here exits with 99, which no check returns.
            const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped ? checks() : 99);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // Without write permission on the folder, an ordinary user could not remove the file in it
    // afterwards.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(test::readFileBytes(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1); // no lock files left
}

TEST(LibraryDatabase, UnreadableFileIsSetAsideNeverDeleted)
{
    const fs::path dir = test::makeTempDir("lib");
    const std::string junk = "this is not a database, but somebody's data\n";
    test::writeFileBytes(dir / "kestrine.db", junk);
    LibraryDatabase library(dir / "kestrine.db");
    // The write succeeds because a new library takes the place of the unreadable file under the
    // same name.
    library.putWorkbookRecord(sampleWorkbook());
    EXPECT_EQ(library.listWorkbookRecords().size(), 1u);
    ASSERT_TRUE(library.health().notice);
    // rfind with position 0 tests only whether the notice starts with this text; what follows
    // "unreadable-" is left open.
    EXPECT_EQ(library.health().notice->rfind("The library file could not be read and was set aside as kestrine.db."
                                             "unreadable-",
                                             0),
              0u);
    int asideFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".unreadable-") != std::string::npos) {
            ++asideFiles;
            // The set-aside file must hold the old bytes unchanged, since it may be somebody's
            // only copy.
            EXPECT_EQ(test::readFileBytes(entry.path()), junk);
        }
    }
    EXPECT_EQ(asideFiles, 1);
    library.dismissNotice();
    EXPECT_FALSE(library.health().notice);

    // A file with the SQLite header but garbage after it is set aside too.
    const fs::path dir2 = test::makeTempDir("lib");
    // The length is given because the header's 16th byte is a zero; built from the literal alone,
    // the string would stop before it. A check of the header only would accept this file.
    test::writeFileBytes(dir2 / "kestrine.db", std::string("SQLite format 3\0", 16) + std::string(4096, '\x7f'));
    LibraryDatabase library2(dir2 / "kestrine.db");
    EXPECT_NO_THROW(library2.putWorkbookRecord(sampleWorkbook()));
    EXPECT_TRUE(library2.health().notice);
}

TEST(LibraryDatabase, HealthShowsTheLastWriteFailureUntilAWriteSucceeds)
{
    const fs::path file = test::makeTempDir("lib") / "kestrine.db";
    LibraryDatabase library(file);
    library.putWorkbookRecord(sampleWorkbook("ok"));
    // The trigger refuses just one id, so a write can be made to fail at will while others on the
    // same connection succeed. It is added after the first write, when the table exists.
    rawExec(file, "CREATE TRIGGER refuse BEFORE INSERT ON workbooks WHEN NEW.id = 'refused' "
                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    std::vector<LibraryHealth> seen;
    // Subscribed after the first successful write, so the list holds only what the failure and the
    // recovery report.
    auto subscription =
        library.subscribeHealth([&](const LibraryHealth& now, const LibraryHealth&) { seen.push_back(now); });

    const std::string message = "The library could not be written (database or disk is full); your work is only in the "
                                "open window: save it as a .kestrine file to keep it.";
    EXPECT_THROW_MSG(library.putWorkbookRecord(sampleWorkbook("refused")), message);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back().failure, message);

    // The next successful write clears the failure, and subscribers are told of it.
    library.putWorkbookRecord(sampleWorkbook("ok"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen.back().failure);
    // The counter moved by exactly one between the two reports, so no change of health went by
    // unreported.
    EXPECT_EQ(seen.back().changes, seen.front().changes + 1);
}

} // namespace
} // namespace kestrine
