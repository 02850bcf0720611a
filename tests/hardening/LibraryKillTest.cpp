// kill -9 of a process writing the library, many times over: after every
// kill the library file passes SQLite's integrity check, every row passes
// the record check, and every write the writer had seen complete is there
// whole. The writer is this test binary run again with
// KESTRINE_KILL_WRITER set; it reports each completed write on a pipe.
// KESTRINE_SOAK_KILLS sets the number of kills (20 here, 1,000 under
// `make soak`).

#include "SoakSettings.h"

#include "model/DemoWorkbooks.h"
#include "persistence/LibraryDatabase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWriterVariable = "KESTRINE_KILL_WRITER";
constexpr long kSlots = 8;

/// The workbook of write number n: slot n mod 8, its values and name
/// derived from n, so a torn or stale record shows.
Workbook writeNumber(const Workbook& base, long n)
{
    Workbook workbook = base;
    workbook.id = "slot-" + std::to_string(n % kSlots);
    workbook.name = "write " + std::to_string(n);
    for (Read& read : workbook.plates.front().reads) {
        for (size_t w = 0; w < read.values.size(); ++w) {
            read.values[w] = static_cast<double>(n) + static_cast<double>(w) / 1024;
        }
    }
    workbook.plates.front().source.rawText += std::string(static_cast<size_t>(n % 97) * 40, 'x');
    return workbook;
}

// "{first write number}|{ack fd}|{library file}": writes until killed.
[[noreturn]] void runWriter(const std::string& spec)
{
    const size_t a = spec.find('|');
    const size_t b = spec.find('|', a + 1);
    long n = std::stol(spec.substr(0, a));
    const int ack = std::stoi(spec.substr(a + 1, b - a - 1));
    const Workbook base = buildDemoWorkbooks().bca;
    try {
        LibraryDatabase library(spec.substr(b + 1));
        for (;; ++n) {
            library.putWorkbookRecord(writeNumber(base, n));
            const std::string line = std::to_string(n) + "\n";
            if (write(ack, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                _exit(3);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer failed: %s\n", e.what());
        _exit(1);
    }
}

const bool isWriterProcess = [] {
    if (const char* spec = std::getenv(kWriterVariable)) {
        runWriter(spec);
    }
    return false;
}();

std::string integrityCheck(const fs::path& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    std::string result = sqlite3_step(statement) == SQLITE_ROW
                             ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                             : "no answer";
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

/// Appends what the writer has acknowledged so far; waits up to
/// `timeoutMs` for the first bytes when `wait` is set.
void readAcks(int fd, std::string& text, bool wait, int timeoutMs = 10000)
{
    pollfd p{fd, POLLIN, 0};
    if (wait && poll(&p, 1, timeoutMs) <= 0) {
        return;
    }
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
        if (wait) {
            return;
        }
    }
}

/// The write numbers in the acknowledgement text, in order.
std::vector<long> ackedWrites(const std::string& text)
{
    std::vector<long> acks;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        acks.push_back(std::stol(text.substr(start, end - start)));
    }
    return acks;
}

TEST(LibraryKill, EveryCompletedWriteSurvivesKillNine)
{
    (void)isWriterProcess;
    const long kills = test::soakSetting("KESTRINE_SOAK_KILLS", 20);
    const fs::path file = test::makeTempDir("kill") / "kestrine.db";
    const Workbook base = buildDemoWorkbooks().bca;
    std::mt19937 random(4242);
    std::map<long, long> lastAckedBySlot;
    long next = 0;
    long completedWrites = 0;
    for (long round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1) + " of " + std::to_string(kills));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string spec = std::to_string(next) + "|" + std::to_string(fds[1]) + "|" + file.string();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            setenv(kWriterVariable, spec.c_str(), 1);
            execl("/proc/self/exe", "kestrine_tests_hardening", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        close(fds[1]);
        // Most rounds wait for the writer's first completed write, so the
        // kill lands among its writes however slowly it starts; every
        // eighth round kills it at a random moment of its start instead.
        std::string ackText;
        if (round % 8 != 7) {
            readAcks(fds[0], ackText, true);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself (status " << status << ")";
        readAcks(fds[0], ackText, false);
        close(fds[0]);
        const std::vector<long> acks = ackedWrites(ackText);
        for (long n : acks) {
            lastAckedBySlot[n % kSlots] = n;
        }
        completedWrites += static_cast<long>(acks.size());
        // The write in flight may or may not have landed; start past it.
        next = (acks.empty() ? next : acks.back() + 1) + 1;

        if (!fs::exists(file)) {
            // Killed before it created the library.
            ASSERT_TRUE(acks.empty());
            continue;
        }
        ASSERT_EQ(integrityCheck(file), "ok");
        LibraryDatabase library(file);
        const std::vector<Workbook> stored = library.listWorkbookRecords();
        ASSERT_EQ(library.skippedRowsInLastListing(), 0);
        for (const Workbook& workbook : stored) {
            const long n = std::stol(workbook.name.substr(6));
            ASSERT_EQ(workbook, writeNumber(base, n)) << "record " << workbook.id << " is not a whole write";
            const auto acked = lastAckedBySlot.find(n % kSlots);
            ASSERT_TRUE(acked == lastAckedBySlot.end() || n >= acked->second)
                << workbook.id << " went back from write " << acked->second << " to write " << n;
        }
        for (const auto& [slot, n] : lastAckedBySlot) {
            const std::string id = "slot-" + std::to_string(slot);
            const bool found = std::any_of(stored.begin(), stored.end(), [&](const Workbook& w) { return w.id == id; });
            ASSERT_TRUE(found) << "completed write " << n << " is missing";
        }
    }
    // The writers got far enough, on the whole, for the kills to land among writes.
    EXPECT_GT(completedWrites, kills / 2);
    LibraryDatabase library(file);
    EXPECT_NO_THROW(library.putWorkbookRecord(base));
}

} // namespace
} // namespace kestrine
