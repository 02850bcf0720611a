// Crash safety of the library, with real processes: this test binary
// re-executes itself as a writer when KESTRINE_LIBRARY_WRITER is set.

#include "persistence/LibraryDatabase.h"

#include "persistence/SampleWorkbook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWriterVariable = "KESTRINE_LIBRARY_WRITER";

// Writer modes, given as "{mode}|{prefix}|{library file}":
//   loop: writes workbooks of 16 ids with varying sizes until killed;
//   once: writes 40 workbooks with ids "{prefix}-{n}" and exits 0.
[[noreturn]] void runWriter(const std::string& spec)
{
    // Only the first two bars separate, so the library path may contain further ones, but the mode
    // and the prefix may not.
    const size_t a = spec.find('|');
    const size_t b = spec.find('|', a + 1);
    const std::string mode = spec.substr(0, a);
    const std::string prefix = spec.substr(a + 1, b - a - 1);
    LibraryDatabase library(spec.substr(b + 1));
    // Seeded with the process id, so that writers started one after another do not repeat the same
    // ids and sizes.
    std::mt19937 random(static_cast<unsigned>(getpid()));
    try {
        if (mode == "loop") {
            for (long n = 0;; ++n) {
                // The ids run from 0 to 15 after the prefix, so writes soon replace existing
                // records as well as add new ones.
                Workbook wb = test::sampleWorkbook(prefix + std::to_string(random() % 16), 384,
                                                   1 + static_cast<int>(random() % 12));
                wb.name = "write " + std::to_string(n);
                library.putWorkbookRecord(wb);
            }
        }
        for (int n = 0; n < 40; ++n) {
            library.putWorkbookRecord(test::sampleWorkbook(prefix + "-" + std::to_string(n), 96, 2));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer failed: %s\n", e.what());
        // _exit ends the process without running static destructors or exit handlers, which belong
        // to a test program whose main() has not started.
        _exit(1);
    }
    _exit(0);
}

// Runs before main() in the re-executed copy, so the writer never starts the tests.
const bool isWriterProcess = [] {
    if (const char* spec = std::getenv(kWriterVariable)) {
        runWriter(spec);
    }
    return false;
}();

pid_t startWriter(const std::string& mode, const std::string& prefix, const fs::path& library)
{
    const std::string spec = mode + "|" + prefix + "|" + library.string();
    pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so only the child carries the variable; the test process itself
        // never turns into a writer.
        setenv(kWriterVariable, spec.c_str(), 1);
        execl("/proc/self/exe", "kestrine_tests_persistence", static_cast<char*>(nullptr));
        // Reached only when execl fails; the child must not return into the test code.
        _exit(127);
    }
    return pid;
}

// Returns the raw wait status, to be taken apart with the WIF macros.
int waitFor(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Uses a plain SQLite connection, so the answer does not depend on LibraryDatabase. The text is
// copied into the string before the statement that owns it is finalized. A sound file answers
// "ok".
std::string integrityCheck(const fs::path& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    std::string result = sqlite3_step(statement) == SQLITE_ROW
                             ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                             : "no answer";
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

TEST(LibraryCrash, WriterKilledAtRandomMomentsLeavesAReadableLibrary)
{
    (void)isWriterProcess;
    const fs::path file = test::makeTempDir("crash") / "kestrine.db";
    // The fixed seed gives the same series of delays, 15 to 74 ms before scaling, on each run;
    // where in a write the kill lands still varies.
    std::mt19937 random(12345);
    for (int round = 0; round < 50; ++round) {
        pid_t pid = startWriter("loop", "w", file);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + random() % 60) * test::timeFactor);
        kill(pid, SIGKILL);
        int status = waitFor(pid);
        // A writer that ended by itself had an error, and the round would have tested no kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;
    }
    // Checked before LibraryDatabase opens the file, which could set an unreadable one aside and
    // start afresh. The absent notice below confirms that this did not happen.
    EXPECT_EQ(integrityCheck(file), "ok");
    LibraryDatabase library(file);
    std::vector<Workbook> listed = library.listWorkbookRecords();
    EXPECT_GT(listed.size(), 0u);
    EXPECT_EQ(library.skippedRowsInLastListing(), 0);
    EXPECT_FALSE(library.health().notice);
    // Still writable afterwards.
    EXPECT_NO_THROW(library.putWorkbookRecord(test::sampleWorkbook("after")));
}

TEST(LibraryCrash, TwoProgramsWritingAtOnceLoseNothing)
{
    const fs::path file = test::makeTempDir("two") / "kestrine.db";
    pid_t first = startWriter("once", "A", file);
    pid_t second = startWriter("once", "B", file);
    int firstStatus = waitFor(first);
    int secondStatus = waitFor(second);
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
    LibraryDatabase library(file);
    // Two writers with 40 ids each, kept apart by the prefixes A and B, so no write replaces
    // another and a lost one lowers the count.
    EXPECT_EQ(library.listWorkbookRecords().size(), 80u);
    EXPECT_EQ(library.skippedRowsInLastListing(), 0);
}

} // namespace
} // namespace kestrine
