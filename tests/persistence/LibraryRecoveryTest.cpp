// A damaged library: the file is set aside and kept unchanged, and every
// record SQLite can still read goes back into the new library.

#include "persistence/LibraryRecovery.h"

#include "persistence/LibraryDatabase.h"
#include "persistence/SampleWorkbook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace kestrine {
namespace {

namespace fs = std::filesystem;
using test::sampleWorkbook;

// The expected ranges in the damage table are derived from this number, so changing it shifts them
// too.
constexpr int kStored = 32;

// Writes to a library file directly through SQLite, past LibraryDatabase, to plant a record its
// callers would not write. A failed ASSERT leaves only this helper; the calling test goes on.
void rawSql(const fs::path& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

/// A closed library of 32 workbooks (each record several pages long).
fs::path fullLibrary(const fs::path& dir)
{
    // The database object is destroyed on return, which closes the file before a caller reads or
    // overwrites its bytes.
    const fs::path file = dir / "kestrine.db";
    LibraryDatabase library(file);
    for (int i = 0; i < kStored; ++i) {
        // Ids run from wb-100 to wb-131, all of one length, so their text order is also their
        // number order.
        library.putWorkbookRecord(sampleWorkbook("wb-" + std::to_string(100 + i), 384));
    }
    return file;
}

// Finds the set-aside file by its name mark instead of asking the library, which gives the tests a
// second source to compare health() with. SQLite's -wal and -shm side files can carry the same
// mark and are passed over. An empty path means that no such file exists.
fs::path keptFileIn(const fs::path& dir)
{
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".unreadable-") != std::string::npos && name.find("-wal") == std::string::npos
            && name.find("-shm") == std::string::npos) {
            return entry.path();
        }
    }
    return {};
}

// One way to ruin a library: apply gets the bytes of the whole file and returns what is to stand
// in its place. The two limits are inclusive, as the number of records that survive a cut depends
// on where SQLite put their pages.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;
    int atLeast; // workbooks read back at least
    int atMost;
};

TEST(LibraryRecovery, ADamagedLibraryIsSetAsideAndItsReadableWorkbooksComeBack)
{
    // With 32 stored, the half file must give 1 to 31 workbooks and the three-quarter file 16 to
    // 31. Overwriting only the first 4096 bytes leaves the records themselves whole, so exactly 32
    // must come back. Plain text holds no records and gives 0.
    const std::vector<Damage> damages = {
        {"cut to half its size", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }, 1,
         kStored - 1},
        {"cut to three quarters of its size",
         [](const std::string& bytes) { return bytes.substr(0, bytes.size() * 3 / 4); }, kStored / 2, kStored - 1},
        {"the header page overwritten",
         [](const std::string& bytes) { return std::string(4096, '\x7f') + bytes.substr(4096); }, kStored, kStored},
        {"replaced by text", [](const std::string&) { return std::string("not a library at all\n"); }, 0, 0},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const fs::path dir = test::makeTempDir("recover");
        const fs::path file = fullLibrary(dir);
        test::writeFileBytes(file, damage.apply(test::readFileBytes(file)));
        // Read back before the library opens the path, as the reference for the byte comparison at
        // the end of the loop.
        const std::string damaged = test::readFileBytes(file);

        // Found damaged on opening or on the first listing, whichever meets
        // the damage first.
        LibraryDatabase library(file);
        library.open();
        EXPECT_TRUE(library.listWorkbookRecords().empty());
        // Must stop the test here on failure, since the next line dereferences the optional.
        ASSERT_TRUE(library.health().keptFile);
        const fs::path kept = *library.health().keptFile;
        EXPECT_EQ(kept, keptFileIn(dir));
        ASSERT_TRUE(library.health().notice);

        // The new library was listed as empty above, so after this call its size has to equal
        // readBack; a difference would mean records were counted but not stored, or the reverse.
        const LibraryRecovery outcome = recoverWorkbooks(library, kept);
        EXPECT_GE(outcome.readBack, damage.atLeast);
        EXPECT_LE(outcome.readBack, damage.atMost);
        EXPECT_EQ(static_cast<int>(library.listWorkbookRecords().size()), outcome.readBack);
        if (outcome.readBack == 0) {
            EXPECT_EQ(outcome.sentence,
                      "No workbook could be read from " + kept.filename().string() + "; the file is kept as it is.");
        } else {
            // rfind with start 0 matches only at the beginning, so this is a prefix test. The
            // sentence may go on after it, for instance with a count of records that could not be
            // read.
            EXPECT_EQ(outcome.sentence.rfind(std::to_string(outcome.readBack) + " workbooks were read back from "
                                                 + kept.filename().string() + " into the library.",
                                             0),
                      0u)
                << outcome.sentence;
        }
        // The kept file is evidence: reading it changes nothing.
        EXPECT_EQ(test::readFileBytes(kept), damaged);
    }
}

// Here the first call on the damaged file is a write, with no open or listing before it. That call
// has to notice the damage, set the file aside and still store its record.
TEST(LibraryRecovery, AWriteThatMeetsTheDamageFirstGoesIntoTheNewLibrary)
{
    const fs::path dir = test::makeTempDir("recover");
    const fs::path file = fullLibrary(dir);
    const std::string bytes = test::readFileBytes(file);
    test::writeFileBytes(file, bytes.substr(0, bytes.size() / 2));
    LibraryDatabase library(file);
    EXPECT_NO_THROW(library.putWorkbookRecord(sampleWorkbook("after-the-damage")));
    ASSERT_TRUE(library.health().keptFile);
    // Damage that was dealt with by setting the file aside is reported through keptFile and does
    // not count as a failure of the library.
    EXPECT_FALSE(library.health().failure);
    const std::vector<Workbook> listed = library.listWorkbookRecords();
    // Old records do not come back by themselves: until recoverWorkbooks runs, the new library
    // holds just the record written after the damage.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().id, "after-the-damage");
    EXPECT_GT(recoverWorkbooks(library, *library.health().keptFile).readBack, 0);
}

// The offer has to outlast the LibraryDatabase object, so the test opens the same path again and
// again with new objects.
TEST(LibraryRecovery, AKeptFileIsOfferedAgainOnLaterRunsUntilDismissedOrReadBack)
{
    const fs::path dir = test::makeTempDir("recover");
    const fs::path file = fullLibrary(dir);
    test::writeFileBytes(file, "not a library\n");
    fs::path kept;
    {
        // The inner scope closes this library before the next one opens the same file, as a
        // restart of the app would.
        LibraryDatabase first(file);
        first.open();
        ASSERT_TRUE(first.health().keptFile);
        kept = *first.health().keptFile;
    }
    // Run 0 only opens the library, and run 1 must still get the offer, so opening alone does not
    // use it up. Run 1 then dismisses it.
    for (int run = 0; run < 2; ++run) {
        LibraryDatabase later(file);
        later.open();
        ASSERT_TRUE(later.health().keptFile) << run;
        EXPECT_EQ(*later.health().keptFile, kept);
        EXPECT_FALSE(later.health().notice); // the set-aside sentence was this first run's
        if (run == 1) {
            later.dismissNotice();
        }
    }
    LibraryDatabase afterDismiss(file);
    afterDismiss.open();
    // Dismissing ends the offer but leaves the file on disk with its bytes unchanged, as the next
    // check shows.
    EXPECT_FALSE(afterDismiss.health().keptFile);
    EXPECT_EQ(test::readFileBytes(kept), "not a library\n");

    // Read back, a kept file is not offered again either.
    const fs::path dir2 = test::makeTempDir("recover");
    const fs::path file2 = fullLibrary(dir2);
    const std::string bytes = test::readFileBytes(file2);
    test::writeFileBytes(file2, bytes.substr(0, bytes.size() / 2));
    {
        LibraryDatabase first(file2);
        // No open() before this: the listing itself must find the cut file and set it aside.
        first.listWorkbookRecords();
        ASSERT_TRUE(first.health().keptFile);
        // Reading back and marking as handled are two calls, made in this order while the library
        // is still open, so that the mark is stored before the next object opens the file.
        recoverWorkbooks(first, *first.health().keptFile);
        first.markKeptFileHandled();
    }
    LibraryDatabase next(file2);
    next.open();
    EXPECT_FALSE(next.health().keptFile);
}

// Uses an undamaged database as the kept file, so the outcome counts can be exact where the tests
// above could give only ranges.
TEST(LibraryRecovery, ANewerWorkbookInTheLibraryIsKeptAndBrokenRecordsAreCounted)
{
    const fs::path dir = test::makeTempDir("recover");
    const fs::path keptFile = dir / "old.db";
    {
        LibraryDatabase old(keptFile);
        old.putWorkbookRecord(sampleWorkbook("same"));
        old.putWorkbookRecord(sampleWorkbook("only-old"));
    }
    {
        // A record that reads as SQLite text but fails the record check.
        LibraryDatabase old(keptFile);
        old.open();
    }
    // This is valid JSON whose id is a number where text is expected. It must be counted as
    // unreadable without stopping the recovery of the others.
    rawSql(keptFile, "INSERT INTO workbooks(id, record) VALUES('broken', '{\"id\": 3}')");

    LibraryDatabase library(dir / "kestrine.db");
    Workbook newer = sampleWorkbook("same");
    // Later than the sample's 2026-01-02, so the library's own copy of "same" is the newer one and
    // must win.
    newer.updatedAt = "2027-01-01T00:00:00.000Z";
    newer.name = "Edited since";
    library.putWorkbookRecord(newer);

    const LibraryRecovery outcome = recoverWorkbooks(library, keptFile);
    // The old file holds three records, and each ends in one count: only-old is read back, same is
    // already there, broken is unreadable.
    EXPECT_EQ(outcome.readBack, 1);
    EXPECT_EQ(outcome.alreadyThere, 1);
    EXPECT_EQ(outcome.unreadable, 1);
    EXPECT_EQ(outcome.sentence, "1 workbook was read back from old.db into the library. 1 was already there in the "
                                "same or a newer state. 1 record in it could not be read.");
    // The edited name shows that the older copy did not overwrite the newer one, which the counts
    // alone would not prove.
    EXPECT_EQ(library.findWorkbookRecord("same")->name, "Edited since");
    EXPECT_TRUE(library.findWorkbookRecord("only-old"));
}

} // namespace
} // namespace kestrine
