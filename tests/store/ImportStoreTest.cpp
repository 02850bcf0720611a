/*
 * Drives an ImportStore through its states, from idle through parsing to a proposal and on to
 * imported or error, against a target that records what it is handed instead of filling a
 * workbook. A test either begins and finishes a parse itself, tied by a ticket, or uses a start
 * call that does both. It then changes the selection by ticking blocks or adding regions, and
 * confirms, which hands the file, the selection and the plate name to the target. A refused or
 * failed step must leave the state usable, so most checks read the published state again after
 * each call.
 */
#include "store/ImportStore.h"

#include "import/ImportTestGrids.h"
#include "support/TestSupport.h"
#include "util/Error.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::matrixText;

// Records every handover; builds a plate of the selected blocks.
class FakeTarget : public PlateImportTarget {
public:
    // Held by value, so a test can still compare a handover after the store has gone on to another
    // state.
    struct Call {
        ImportedFile file;
        std::vector<int> selection;
        std::string plateName;
        bool userCorrected;
    };
    std::vector<Call> calls;
    // Tested before anything is recorded, so calls holds only the handovers that succeeded.
    std::optional<std::string> failWith;
    bool outOfMemory = false;

    Plate importPlate(const ImportedFile& file, const ImportProposal& proposal, const std::vector<int>& selected,
                      const std::string& plateName, bool userCorrected) override
    {
        if (failWith) {
            fail(*failWith);
        }
        // Stands for an exception that does not come from the program's own fail(); the store has
        // to turn it into a message too.
        if (outOfMemory) {
            throw std::bad_alloc();
        }
        calls.push_back({file, selected, plateName, userCorrected});
        Plate plate;
        plate.name = plateName;
        // Needs at least one selected block, since front() of an empty vector is undefined;
        // confirm() refuses an empty selection before it gets here. One block is enough to tell
        // the format because a selection never mixes formats.
        plate.format = proposal.blocks.at(static_cast<size_t>(selected.front())).format;
        // The reads stay blank; only their number matters, as it comes back as importedReadCount.
        plate.reads.resize(selected.size());
        return plate;
    }
};

// Compares states by name, so a failed check prints a word instead of an enum number.
std::string kindOf(const ImportStore& store)
{
    return importKindName(store.state().kind);
}

std::string threePlates()
{
    // Two 96-well matrices and one 384-well matrix, far enough apart.
    return matrixText(12, "ABCDEFGH") + "\n" + matrixText(12, "ABCDEFGH") + "\n" + matrixText(24, "ABCDEFGHIJKLMNOP");
}

TEST(ImportStore, FileToProposalToImported)
{
    FakeTarget target;
    ImportStore store(target);
    int notified = 0;
    // The callback refers to notified, which is declared first and so outlives the subscription.
    Subscription subscription = store.subscribe([&](const ImportState&, const ImportState&) { ++notified; });
    EXPECT_EQ(kindOf(store), "idle");

    uint64_t ticket = store.beginParsing("plates.csv");
    EXPECT_EQ(kindOf(store), "parsing");
    EXPECT_EQ(store.state().fileName, "plates.csv");
    // The parse runs here, between the two halves, and the ticket ties its result to the
    // beginParsing call above.
    store.finishParsing(ticket, parseImport({"plates.csv", 0, threePlates()}));
    ASSERT_EQ(kindOf(store), "proposal");
    EXPECT_EQ(store.state().proposal->blocks.size(), 3u);
    EXPECT_EQ(store.state().proposal->suggestedPlateFormat, 96);
    // Two of the three blocks are 96-well, so 96 is suggested and just those two are preselected.
    EXPECT_EQ(store.state().selection, (std::vector<int>{0, 1}));
    EXPECT_EQ(store.state().plateNameText, "plates");

    // A 384-well block cannot join the 96-well selection; once it is empty it can.
    EXPECT_FALSE(store.toggleBlock(2));
    EXPECT_TRUE(store.toggleBlock(0));
    EXPECT_TRUE(store.toggleBlock(1));
    EXPECT_TRUE(store.state().selection.empty());
    EXPECT_FALSE(store.confirm()); // empty selection: nothing happens
    EXPECT_TRUE(target.calls.empty());
    // With nothing ticked no format is locked, so the 384-well block may join; it then locks out
    // the 96-well block 0 in turn.
    EXPECT_TRUE(store.toggleBlock(2));
    EXPECT_FALSE(store.toggleBlock(0));
    EXPECT_TRUE(store.toggleBlock(2));
    // Block 1 is ticked before block 0, so the selection reads 1, 0: it keeps the order of
    // ticking, and the target receives that same order.
    EXPECT_TRUE(store.toggleBlock(1));
    EXPECT_TRUE(store.toggleBlock(0));
    EXPECT_EQ(store.state().selection, (std::vector<int>{1, 0}));

    // A name of only spaces falls back to the file name without its extension.
    store.setPlateNameText("   ");
    EXPECT_TRUE(store.confirm());
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].plateName, "plates");
    EXPECT_EQ(target.calls[0].selection, (std::vector<int>{1, 0}));
    // Ticking blocks on and off does not count as a correction; adding a region by hand does.
    EXPECT_FALSE(target.calls[0].userCorrected);
    EXPECT_EQ(target.calls[0].file.bytes, threePlates()); // exactly the bytes parsed
    EXPECT_EQ(kindOf(store), "imported");
    EXPECT_EQ(store.state().importedPlateName, "plates");
    EXPECT_EQ(store.state().importedFormat, 96);
    EXPECT_EQ(store.state().importedReadCount, 2);
    EXPECT_FALSE(store.confirm()); // a second confirm imports nothing
    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_GT(notified, 5);

    store.startAgain();
    EXPECT_EQ(kindOf(store), "idle");
}

TEST(ImportStore, ManualRegionsAndTheirRefusal)
{
    FakeTarget target;
    ImportStore store(target);
    store.startWithFile({"plates.csv", 0, threePlates()});
    ASSERT_EQ(kindOf(store), "proposal");
    store.addManualRegion({1, 1, 1, 1});
    // Regions give first and last row, then first and last column, all inclusive: rows 1 to 8 and
    // columns 1 to 12 make 8 x 12, a 96-well read. The single cell before it becomes a 6-well
    // read.
    store.addManualRegion({1, 8, 1, 12});
    ASSERT_EQ(store.state().proposal->blocks.size(), 5u);
    EXPECT_EQ(store.state().proposal->blocks[3].format, 6);
    EXPECT_EQ(store.state().proposal->blocks[4].format, 96);
    // A new region replaces the selection instead of joining it, so neither the earlier region 3
    // nor the 96-well blocks 0 and 1 remain ticked.
    EXPECT_EQ(store.state().selection, (std::vector<int>{4}));
    EXPECT_EQ(store.state().manualRegion, (Region{1, 8, 1, 12}));
    EXPECT_EQ(store.state().proposal->warnings.size(), 3u); // the manual, smaller-selection and manual notes
    EXPECT_EQ(store.state().proposal->parserId, "generic");

    // Rows 0 to 40 are 41 rows, over the limit of 32, so no block is added and the earlier
    // selection stays ready to confirm.
    store.addManualRegion({0, 40, 0, 3});
    EXPECT_EQ(store.state().proposal->blocks.size(), 5u);
    EXPECT_EQ(
        store.state().actionError,
        "blockFromRegion: the selection (41x4) is larger than the largest plate (32 rows by 48 columns); select at "
        "most 32 rows and 48 columns.");
    EXPECT_EQ(store.state().selection, (std::vector<int>{4}));

    store.setPlateNameText("  Run 7 ");
    EXPECT_TRUE(store.confirm());
    EXPECT_TRUE(target.calls[0].userCorrected);
    EXPECT_EQ(target.calls[0].plateName, "Run 7");
}

TEST(ImportStore, PastedTextFailuresAndStaleParses)
{
    FakeTarget target;
    ImportStore store(target);
    EXPECT_FALSE(store.startWithPastedText(" \n\t "));
    EXPECT_EQ(kindOf(store), "idle");
    // One well in a list is no plate grid, yet this gives a proposal with a warning and not an
    // error, so a region can still be chosen by hand. The CRLF line ends must survive in the
    // stored bytes.
    const std::string pasted = "Well\tOD\r\nA1\t0.5\r\n";
    EXPECT_TRUE(store.startWithPastedText(pasted));
    EXPECT_EQ(kindOf(store), "proposal");
    EXPECT_EQ(store.state().fileName, "Pasted data.txt");
    EXPECT_EQ(store.state().file->bytes, pasted);
    EXPECT_EQ(store.state().file->size, static_cast<double>(pasted.size()));
    EXPECT_EQ(store.state().plateNameText, "Pasted data");
    EXPECT_EQ(store.state().proposal->warnings.front().code, "no-plate-found");

    // A failing store leaves the proposal in place with the message.
    store.addManualRegion({1, 1, 1, 1});
    // The region added above fills the empty selection; without it confirm() would return false
    // before it reached the target, and this failure would never occur.
    target.failWith = "importPlate: the workbook changed while the file was being imported.";
    EXPECT_FALSE(store.confirm());
    EXPECT_EQ(kindOf(store), "proposal");
    EXPECT_EQ(store.state().actionError, "importPlate: the workbook changed while the file was being imported.");

    // A parse that finishes after the state was left is dropped.
    store.reset();
    // The reset that follows makes this ticket stale, which is how finishParsing can tell that its
    // result is no longer wanted.
    uint64_t ticket = store.beginParsing("late.csv");
    store.reset();
    store.finishParsing(ticket, parseImport({"late.csv", 0, threePlates()}));
    EXPECT_EQ(kindOf(store), "idle");

    store.startWithFile({"broken.xlsx", 4, "nope"});
    EXPECT_EQ(kindOf(store), "error");
    EXPECT_EQ(store.state().fileName, "broken.xlsx");
    EXPECT_EQ(store.state().errorMessage,
              "This file is not a readable spreadsheet: it is neither an .xlsx nor an .xls workbook.");
    store.startWithFile({"other.csv", 0, "a"}); // error has no way forward but leaving
    EXPECT_EQ(kindOf(store), "error");

    store.reset();
    auto dir = test::makeTempDir("state");
    // A directory ends in the error state, not in an exception, and the message gives only the
    // last part of the path.
    store.startWithFilePath(dir);
    EXPECT_EQ(kindOf(store), "error");
    EXPECT_EQ(store.state().errorMessage,
              dir.filename().string() + " is not a regular file, so it cannot be imported.");
}

TEST(ImportStore, PublishedStatesAreValuesAndEveryStepFailsTheSameWay)
{
    FakeTarget target;
    ImportStore store(target);
    store.startWithFile({"plates.csv", 0, threePlates()});
    const auto before = store.snapshot();
    ASSERT_TRUE(store.toggleBlock(0));
    store.addManualRegion({1, 8, 1, 12});
    // What a reader held is unchanged; the raw table is shared, not copied.
    EXPECT_EQ(before->selection, (std::vector<int>{0, 1}));
    EXPECT_EQ(before->proposal->blocks.size(), 3u);
    EXPECT_EQ(store.state().raw, before->raw);
    EXPECT_TRUE(store.state().proposal->raw.empty());

    // Derived values: the shown read, its format lock and low confidence.
    ASSERT_NE(shownBlock(store.state()), nullptr);
    // The selection is now just the added 8 x 12 region, so the lock comes from that block.
    EXPECT_EQ(lockedFormat(store.state()), 96);
    EXPECT_TRUE(blockLocked(store.state(), 2));  // the 384-well block
    EXPECT_FALSE(blockLocked(store.state(), 0)); // another 96-well block
    EXPECT_FALSE(selectionHasLowConfidence(store.state()));
    store.addManualRegion({1, 1, 1, 1}); // a one-cell region is a 6-well read
    EXPECT_EQ(lockedFormat(store.state()), 6);
    // The published proposal is const and shared, so the test changes a copy and wraps it anew for
    // each confidence. The last block is the selected one-cell region; 0.59 counts as low and 0.6
    // does not, so the limit itself passes.
    ImportState weak = store.state();
    auto proposal = *weak.proposal;
    proposal.blocks.back().confidence = 0.59;
    weak.proposal = std::make_shared<const ImportProposal>(proposal);
    EXPECT_TRUE(selectionHasLowConfidence(weak));
    proposal.blocks.back().confidence = 0.6;
    weak.proposal = std::make_shared<const ImportProposal>(proposal);
    EXPECT_FALSE(selectionHasLowConfidence(weak));

    // Running out of memory in the workbook is a sentence like any other failure.
    target.outOfMemory = true;
    EXPECT_FALSE(store.confirm());
    EXPECT_EQ(store.state().kind, ImportKind::Proposal);
    EXPECT_EQ(store.state().actionError, "There is not enough memory to read this file.");
    target.outOfMemory = false;
    // The failed attempt kept the proposal and its selection, so the same confirm() succeeds once
    // memory is available.
    EXPECT_TRUE(store.confirm());
    EXPECT_FALSE(store.startWithPastedText("A1\t1")); // only from idle
    EXPECT_EQ(store.state().kind, ImportKind::Imported);

    store.startAgain();
    // A file that cannot be read is reported in the returned value, with its name, so the failure
    // can travel through finishParsing like any other result.
    const ParsedImport missing = readAndParseImport("/nonexistent/plate.csv");
    EXPECT_EQ(missing.file.name, "plate.csv");
    EXPECT_EQ(missing.failure, "The file plate.csv could not be found.");
    const uint64_t ticket = store.beginParsing("plate.csv");
    // The refused call returns 0 and leaves the running parse alone: the first ticket still works
    // below.
    EXPECT_EQ(store.beginParsing("second.csv"), 0u); // one parse at a time
    store.finishParsing(ticket, missing);
    EXPECT_EQ(store.state().kind, ImportKind::Error);
    EXPECT_EQ(store.state().errorMessage, "The file plate.csv could not be found.");
}

} // namespace
} // namespace kestrine
