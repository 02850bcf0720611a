/*
 * Checks how the autosave scheduler waits, replaces, retries, flushes and drops writes, with a
 * delay of 400 ms kept apart for each workbook id. In the fixture tests time stands still until a
 * test advances the manual timers; a due timer then runs the writer, and its log shows which copy
 * was written and at what time. The last test puts a real library database behind the scheduler,
 * to check that deleting an entry also drops its waiting write.
 */
#include "persistence/Autosave.h"

#include "persistence/LibraryDatabase.h"
#include "persistence/SampleWorkbook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::sampleWorkbook;

struct Written {
    int64_t at;
    Workbook workbook;
};

/// A scheduler over manual timers whose writer records each write (or fails
/// while `failing` is set).
struct AutosaveFixture : ::testing::Test {
    // The scheduler is built on these timers and its writer uses the log, so both come before it:
    // members are destroyed in reverse order, and the scheduler goes first.
    ManualTimers timers;
    std::vector<Written> written;
    bool failing = false;
    AutosaveScheduler autosave{timers, [this](const Workbook& wb) {
                                   // Fails before the log is touched, so `written` holds
                                   // successful writes alone.
                                   if (failing) {
                                       fail("disk full");
                                   }
                                   written.push_back({timers.now(), wb});
                               }};
};

Workbook withName(Workbook wb, const std::string& name)
{
    wb.name = name;
    return wb;
}

TEST_F(AutosaveFixture, TenQuickEditsGiveOneWriteOfTheLastCopy)
{
    for (int i = 0; i < 10; ++i) {
        autosave.scheduleAutosave(withName(sampleWorkbook("a"), "edit " + std::to_string(i)));
        // Each gap is one millisecond short of the delay, so every edit restarts the wait. The
        // edits fall at 0, 399 and so on up to 3591, which makes the single write due at 3991.
        timers.advance(i < 9 ? 399 : 0);
    }
    const int64_t lastEdit = timers.now();
    timers.advance(399);
    EXPECT_TRUE(written.empty());
    timers.advance(1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].at, lastEdit + 400);
    EXPECT_EQ(written[0].workbook.name, "edit 9");
    // A long idle stretch shows that none of the nine replaced timers still fires.
    timers.advance(5000);
    EXPECT_EQ(written.size(), 1u);
    EXPECT_FALSE(autosave.isPending("a"));
}

TEST_F(AutosaveFixture, AnotherWorkbookNeverCancelsAPendingWrite)
{
    autosave.scheduleAutosave(sampleWorkbook("a"));
    // The second workbook starts its own wait at 100, so the writes are due at 400 and 500.
    timers.advance(100);
    autosave.scheduleAutosave(sampleWorkbook("b"));
    timers.advance(1000);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].workbook.id, "a");
    EXPECT_EQ(written[0].at, 400);
    EXPECT_EQ(written[1].workbook.id, "b");
    EXPECT_EQ(written[1].at, 500);
}

TEST_F(AutosaveFixture, FailedWriteStaysPendingUntilAWriteSucceeds)
{
    failing = true;
    autosave.scheduleAutosave(withName(sampleWorkbook("a"), "first"));
    timers.advance(400);
    EXPECT_TRUE(autosave.isPending("a"));
    // No timer is left after a failure: the copy waits for a flush or the next change and is not
    // retried by the clock.
    EXPECT_EQ(timers.activeCount(), 0);

    // Flushing retries it.
    EXPECT_FALSE(autosave.flushPendingWrites());
    failing = false;
    EXPECT_TRUE(autosave.flushPendingWrites());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].workbook.name, "first");

    // So does the next change, with the then current copy.
    failing = true;
    // This copy fails and stays pending until "third" replaces it, so it does not reach the log.
    autosave.scheduleAutosave(withName(sampleWorkbook("a"), "second"));
    timers.advance(400);
    failing = false;
    autosave.scheduleAutosave(withName(sampleWorkbook("a"), "third"));
    timers.advance(400);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1].workbook.name, "third");
}

TEST_F(AutosaveFixture, FlushWritesEverythingPendingAtOnceAndCancelDrops)
{
    autosave.scheduleAutosave(sampleWorkbook("a"));
    autosave.scheduleAutosave(sampleWorkbook("b"));
    autosave.scheduleAutosave(sampleWorkbook("c"));
    autosave.cancel("b");
    EXPECT_EQ(autosave.pendingIds(), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(autosave.flushPendingWrites());
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].at, 0);
    EXPECT_TRUE(autosave.pendingIds().empty());
    // The flush wrote at time 0; passing the old due time shows that it also ended the timers, or
    // both workbooks would be written twice.
    timers.advance(1000);
    EXPECT_EQ(written.size(), 2u);
}

TEST(Autosave, DeletingAnEntryCancelsItsPendingWrite)
{
    ManualTimers timers;
    LibraryDatabase library(test::makeTempDir("autosave") / "kestrine.db");
    AutosaveScheduler autosave(timers, libraryWriter(library));
    autosave.scheduleAutosave(sampleWorkbook("a"));
    timers.advance(400);
    ASSERT_EQ(library.listWorkbookRecords().size(), 1u);

    // An edit is waiting when the entry is deleted. If its timer survived, it would put the row
    // back 400 ms later.
    autosave.scheduleAutosave(withName(sampleWorkbook("a"), "edited"));
    deleteWorkbookFromLibrary(library, autosave, "a");
    timers.advance(1000);
    EXPECT_TRUE(library.listWorkbookRecords().empty());

    // A later change writes it back.
    autosave.scheduleAutosave(withName(sampleWorkbook("a"), "edited again"));
    timers.advance(400);
    ASSERT_EQ(library.listWorkbookRecords().size(), 1u);
    EXPECT_EQ(library.listWorkbookRecords()[0].name, "edited again");
}

} // namespace
} // namespace kestrine
