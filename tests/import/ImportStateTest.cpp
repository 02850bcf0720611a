/*
 * Drives ImportState through its life, from idle through parsing and proposal to imported or
 * error, against a fake plate store. Text from threePlates goes in as file bytes, the state turns
 * it into a proposal, and confirm hands file, selection and plate name to the target, whose
 * recorded calls are then inspected. Each test makes its own target and state, but the steps
 * inside a test build on one another, so their order matters.
 */
#include "import/ImportState.h"

#include "ImportTestGrids.h"
#include "support/TestSupport.h"
#include "util/Error.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::matrixText;

// Records every handover; builds a plate of the selected blocks.
class FakeTarget : public PlateImportTarget {
public:
    // Holds copies of what importPlate received, so the checks can still read them after the state
    // has moved on to imported.
    struct Call {
        ImportedFile file;
        std::vector<int> selection;
        std::string plateName;
        bool userCorrected;
    };
    std::vector<Call> calls;
    // While this is set, importPlate goes to fail with the message before it reaches calls; the
    // pasted-text test expects the same words back from actionError.
    std::optional<std::string> failWith;

    Plate importPlate(const ImportedFile& file, const ImportProposal& proposal, const std::vector<int>& selected,
                      const std::string& plateName, bool userCorrected) override
    {
        if (failWith) {
            fail(*failWith);
        }
        calls.push_back({file, selected, plateName, userCorrected});
        Plate plate;
        plate.name = plateName;
        // The first selected block speaks for all of them, because toggleBlock refuses a block of
        // another format. front() needs a selection that is not empty, which holds because confirm
        // returns early on an empty one.
        plate.format = proposal.blocks.at(static_cast<size_t>(selected.front())).format;
        // One read per selected block, so the selection {1, 0} later gives an importedReadCount of
        // 2.
        plate.reads.resize(selected.size());
        return plate;
    }
};

// Each matrix ends in its own newline, so the extra one makes an empty row. The first header is
// row 0, its wells are rows 1 to 8, row 9 is empty and the second header is row 10.
std::string threePlates()
{
    // Two 96-well matrices and one 384-well matrix, far enough apart.
    return matrixText(12, "ABCDEFGH") + "\n" + matrixText(12, "ABCDEFGH") + "\n" + matrixText(24, "ABCDEFGHIJKLMNOP");
}

TEST(ImportState, FileToProposalToImported)
{
    FakeTarget target;
    ImportState state(target);
    int notified = 0;
    state.setListener([&] { ++notified; });
    EXPECT_EQ(state.kindName(), "idle");

    uint64_t ticket = state.beginParsing("plates.csv");
    EXPECT_EQ(state.kindName(), "parsing");
    EXPECT_EQ(state.fileName(), "plates.csv");
    // The ticket from beginParsing has to come back with the result, since that is how a late
    // result is told from the current one.
    state.finishParsing(ticket, {"plates.csv", 0, threePlates()});
    ASSERT_EQ(state.kindName(), "proposal");
    EXPECT_EQ(state.proposal().blocks.size(), 3u);
    EXPECT_EQ(state.proposal().suggestedPlateFormat, 96);
    EXPECT_EQ(state.selection(), (std::vector<int>{0, 1}));
    EXPECT_EQ(state.plateNameText(), "plates");

    // A 384-well block cannot join the 96-well selection; once it is empty it can.
    EXPECT_FALSE(state.toggleBlock(2));
    EXPECT_TRUE(state.toggleBlock(0));
    EXPECT_TRUE(state.toggleBlock(1));
    EXPECT_TRUE(state.selection().empty());
    EXPECT_FALSE(state.confirm()); // empty selection: nothing happens
    EXPECT_TRUE(target.calls.empty());
    EXPECT_TRUE(state.toggleBlock(2));
    EXPECT_FALSE(state.toggleBlock(0));
    EXPECT_TRUE(state.toggleBlock(2));
    EXPECT_TRUE(state.toggleBlock(1));
    EXPECT_TRUE(state.toggleBlock(0));
    // The selection keeps the order of toggling, not block order: 1 went in before 0, and the
    // target receives it that way.
    EXPECT_EQ(state.selection(), (std::vector<int>{1, 0}));

    // A name of blanks alone falls back to the file name without its extension, here "plates".
    state.setPlateNameText("   ");
    EXPECT_TRUE(state.confirm());
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].plateName, "plates");
    EXPECT_EQ(target.calls[0].selection, (std::vector<int>{1, 0}));
    EXPECT_FALSE(target.calls[0].userCorrected);
    EXPECT_EQ(target.calls[0].file.bytes, threePlates()); // exactly the bytes parsed
    EXPECT_EQ(state.kindName(), "imported");
    EXPECT_EQ(state.importedPlateName(), "plates");
    EXPECT_EQ(state.importedFormat(), 96);
    EXPECT_EQ(state.importedReadCount(), 2);
    EXPECT_FALSE(state.confirm()); // a second confirm imports nothing
    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_GT(notified, 5);

    state.startAgain();
    EXPECT_EQ(state.kindName(), "idle");
}

TEST(ImportState, ManualRegionsAndTheirRefusal)
{
    FakeTarget target;
    ImportState state(target);
    state.startWithFile({"plates.csv", 0, threePlates()});
    ASSERT_EQ(state.kindName(), "proposal");
    state.addManualRegion({1, 1, 1, 1});
    // Regions are first row, last row, first column, last column, both ends included. This one
    // covers the first matrix without header and letters, 8 by 12, hence format 96. It also
    // replaces the selection with the new block alone.
    state.addManualRegion({1, 8, 1, 12});
    ASSERT_EQ(state.proposal().blocks.size(), 5u);
    EXPECT_EQ(state.proposal().blocks[3].format, 6);
    EXPECT_EQ(state.proposal().blocks[4].format, 96);
    EXPECT_EQ(state.selection(), (std::vector<int>{4}));
    EXPECT_EQ(state.manualRegion(), (Region{1, 8, 1, 12}));
    EXPECT_EQ(state.proposal().warnings.size(), 3u); // the manual, smaller-selection and manual notes
    EXPECT_EQ(state.proposal().parserId, "generic");

    // Rows 0 to 40 make 41 and columns 0 to 3 make 4, as the message says. The refusal adds no
    // block and leaves the earlier selection standing.
    state.addManualRegion({0, 40, 0, 3});
    EXPECT_EQ(state.proposal().blocks.size(), 5u);
    EXPECT_EQ(state.actionError(),
              "blockFromRegion: the selection (41x4) is larger than the largest plate (32 rows by 48 columns); select at "
              "most 32 rows and 48 columns.");
    EXPECT_EQ(state.selection(), (std::vector<int>{4}));

    state.setPlateNameText("  Run 7 ");
    EXPECT_TRUE(state.confirm());
    // A block from a hand-set region counts as a correction; toggling detected blocks in the first
    // test did not.
    EXPECT_TRUE(target.calls[0].userCorrected);
    EXPECT_EQ(target.calls[0].plateName, "Run 7");
}

TEST(ImportState, PastedTextFailuresAndStaleParses)
{
    FakeTarget target;
    ImportState state(target);
    EXPECT_FALSE(state.startWithPastedText(" \n\t "));
    EXPECT_EQ(state.kindName(), "idle");
    const std::string pasted = "Well\tOD\r\nA1\t0.5\r\n";
    EXPECT_TRUE(state.startWithPastedText(pasted));
    EXPECT_EQ(state.kindName(), "proposal");
    EXPECT_EQ(state.fileName(), "Pasted data.txt");
    // The bytes are kept as pasted, CR LF included, so the size is that of the original text.
    EXPECT_EQ(state.file().bytes, pasted);
    EXPECT_EQ(state.file().size, static_cast<double>(pasted.size()));
    EXPECT_EQ(state.plateNameText(), "Pasted data");
    EXPECT_EQ(state.proposal().warnings.front().code, "no-plate-found");

    // A failing store leaves the proposal in place with the message.
    state.addManualRegion({1, 1, 1, 1});
    target.failWith = "importPlate: the workbook changed while the file was being imported.";
    EXPECT_FALSE(state.confirm());
    EXPECT_EQ(state.kindName(), "proposal");
    EXPECT_EQ(state.actionError(), "importPlate: the workbook changed while the file was being imported.");

    // A parse that finishes after the state was left is dropped.
    state.reset();
    uint64_t ticket = state.beginParsing("late.csv");
    state.reset();
    state.finishParsing(ticket, {"late.csv", 0, threePlates()});
    EXPECT_EQ(state.kindName(), "idle");

    state.startWithFile({"broken.xlsx", 4, "nope"});
    EXPECT_EQ(state.kindName(), "error");
    EXPECT_EQ(state.fileName(), "broken.xlsx");
    EXPECT_EQ(state.errorMessage(), "This file is not a readable spreadsheet: it is neither an .xlsx nor an .xls workbook.");
    state.startWithFile({"other.csv", 0, "a"}); // error has no way forward but leaving
    EXPECT_EQ(state.kindName(), "error");

    state.reset();
    auto dir = test::makeTempDir("state");
    // A directory exists but is not a regular file, so this ends in the error state, not in an
    // exception.
    state.startWithFilePath(dir);
    EXPECT_EQ(state.kindName(), "error");
    EXPECT_EQ(state.errorMessage(), dir.filename().string() + " is not a regular file, so it cannot be imported.");
}

} // namespace
} // namespace kestrine
