/*
 * Tests how saving and opening workbooks choose between a remembered file, a dialog and a
 * download. The fake dialogs hand out queued paths and record what was shown or downloaded, while
 * the writes go to a real temporary folder. A successful save or dialog open leaves a save target,
 * which pairs a workbook id with a path, and later saves consult it. The tests therefore run as
 * sequences in which each step relies on the target and the dialog counts left by the one before.
 */
#include "persistence/WorkbookFiles.h"

#include "persistence/SampleWorkbook.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>

namespace kestrine {
namespace {

using test::sampleWorkbook;
namespace fs = std::filesystem;

/// Answers each dialog with the next queued path; an empty path is "cancelled".
class FakeDialogs final : public FileDialogs {
public:
    bool saveDialog = true;
    bool openDialog = true;
    std::deque<fs::path> answers;
    int saveDialogsShown = 0;
    int openDialogsShown = 0;
    std::string lastSuggestedName;
    struct Download {
        std::string bytes, fileName, mediaType;
    };
    std::vector<Download> downloads;

    bool hasSaveDialog() const override { return saveDialog; }
    bool hasOpenDialog() const override { return openDialog; }
    std::optional<fs::path> showSaveDialog(const std::string& suggestedName, const FileType& type) override
    {
        ++saveDialogsShown;
        lastSuggestedName = suggestedName;
        EXPECT_EQ(type.extension, ".kestrine");
        return next();
    }
    std::optional<fs::path> showOpenDialog(const FileType&) override
    {
        ++openDialogsShown;
        return next();
    }
    void download(std::string_view bytes, const std::string& fileName, const std::string& mediaType) override
    {
        downloads.push_back({std::string(bytes), fileName, mediaType});
    }

private:
    // Serves save and open dialogs from one queue, so a test must queue its answers in the order
    // the dialogs will appear.
    std::optional<fs::path> next()
    {
        // EXPECT_FALSE records the failure but carries on, so the check below is still needed:
        // front() on an empty deque is undefined behaviour.
        EXPECT_FALSE(answers.empty()) << "unexpected dialog";
        if (answers.empty()) {
            return std::nullopt;
        }
        fs::path p = answers.front();
        answers.pop_front();
        // The optional is spelled out because nullopt and a bare path have no common type for the
        // conditional operator.
        return p.empty() ? std::nullopt : std::optional<fs::path>(p);
    }
};

class WorkbookFilesTest : public ::testing::Test {
protected:
    fs::path dir = test::makeTempDir("files");
    // Must stay declared before files: members are constructed in declaration order, and files is
    // handed this object.
    FakeDialogs dialogs;
    WorkbookFiles files{dialogs};
    Workbook a = sampleWorkbook("wb-a");
    Workbook b = sampleWorkbook("wb-b");
};

TEST_F(WorkbookFilesTest, PlainSaveReusesTheTargetOfTheSameWorkbookOnly)
{
    dialogs.answers = {dir / "a.kestrine"};
    EXPECT_EQ(files.saveWorkbook(a), SaveOutcome::SavedToFile);
    EXPECT_EQ(dialogs.lastSuggestedName, "Assay-BCA-g-mL.kestrine");
    EXPECT_EQ(test::readFileBytes(dir / "a.kestrine"), workbookFileText(a));

    // The id stays wb-a while the serialized text changes, so the byte comparison below fails if
    // the second save is skipped or writes stale content.
    a.name = "Renamed";
    EXPECT_EQ(files.saveWorkbook(a), SaveOutcome::SavedToFile); // no dialog
    EXPECT_EQ(dialogs.saveDialogsShown, 1);
    EXPECT_EQ(test::readFileBytes(dir / "a.kestrine"), workbookFileText(a));

    // Another workbook never lands in a's file.
    dialogs.answers = {dir / "b.kestrine"};
    EXPECT_EQ(files.saveWorkbook(b), SaveOutcome::SavedToFile);
    EXPECT_EQ(dialogs.saveDialogsShown, 2);
    EXPECT_EQ(test::readFileBytes(dir / "a.kestrine"), workbookFileText(a));
    // The target is now b's alone; its id is what lets a later save tell whether the remembered
    // path belongs to the workbook being saved.
    EXPECT_EQ(files.saveTarget(), (SaveTarget{"wb-b", dir / "b.kestrine"}));

    // Save as always asks and replaces the target.
    dialogs.answers = {dir / "b2.kestrine"};
    EXPECT_EQ(files.saveWorkbook(b, true), SaveOutcome::SavedToFile);
    EXPECT_EQ(dialogs.saveDialogsShown, 3);
    EXPECT_EQ(files.saveTarget()->path, dir / "b2.kestrine");
}

TEST_F(WorkbookFilesTest, OpenDialogPickBecomesTargetOnlyAfterASuccessfulParse)
{
    test::writeFileBytes(dir / "a.kestrine", workbookFileText(a));
    // Well-formed JSON with the wrong structure, so the picked file can be read and the open fails
    // only when its content is checked.
    test::writeFileBytes(dir / "wrong.json", "{\"not\": \"a workbook\"}");

    dialogs.answers = {dir / "wrong.json"};
    EXPECT_THROW_MSG(files.openWorkbookFromDialog(),
                     "This file is missing the expected .kestrine structure (schemaVersion, workbook, integrity).");
    // Had the failed pick become the target, the next plain save could overwrite a file that is
    // not a workbook.
    EXPECT_FALSE(files.saveTarget());

    dialogs.answers = {dir / "a.kestrine"};
    auto opened = files.openWorkbookFromDialog();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->workbook, a);
    EXPECT_EQ(files.saveTarget(), (SaveTarget{"wb-a", dir / "a.kestrine"}));
    // No answer is queued here, so this succeeds only by using the path that the open dialog
    // returned.
    EXPECT_EQ(files.saveWorkbook(a), SaveOutcome::SavedToFile);
    EXPECT_EQ(dialogs.saveDialogsShown, 0);

    // The plain chooser forgets the target: the next save asks again.
    files.openWorkbookFromFile(dir / "a.kestrine");
    EXPECT_FALSE(files.saveTarget());
    dialogs.answers = {dir / "again.kestrine"};
    EXPECT_EQ(files.saveWorkbook(a), SaveOutcome::SavedToFile);
    EXPECT_EQ(dialogs.saveDialogsShown, 1);
}

TEST_F(WorkbookFilesTest, CancelAndMissingDialogs)
{
    // Cancelling must not be treated like a missing dialog: nothing is downloaded and no target is
    // set.
    dialogs.answers = {fs::path()};
    EXPECT_EQ(files.saveWorkbook(a), SaveOutcome::Cancelled);
    EXPECT_TRUE(dialogs.downloads.empty());
    EXPECT_FALSE(files.saveTarget());

    dialogs.answers = {fs::path()};
    EXPECT_FALSE(files.openWorkbookFromDialog());

    dialogs.openDialog = false;
    // The count checked next stays at 1, from the cancelled dialog above, because an unavailable
    // dialog must not be shown at all.
    EXPECT_FALSE(files.openWorkbookFromDialog());
    EXPECT_EQ(dialogs.openDialogsShown, 1);

    dialogs.saveDialog = false;
    EXPECT_EQ(files.saveWorkbook(a), SaveOutcome::Downloaded);
    ASSERT_EQ(dialogs.downloads.size(), 1u);
    EXPECT_EQ(dialogs.downloads[0].bytes, workbookFileText(a));
    EXPECT_EQ(dialogs.downloads[0].fileName, "Assay-BCA-g-mL.kestrine");
    EXPECT_EQ(dialogs.downloads[0].mediaType, "application/json");
    EXPECT_EQ(saveOutcomeText(SaveOutcome::Downloaded), "downloaded");
}

TEST_F(WorkbookFilesTest, UnwritableTargetFallsBackToDownloadAndStaysRemembered)
{
    // The parent folder is never created, so the dialog yields a path but writing to it fails.
    dialogs.answers = {dir / "missing-folder" / "a.kestrine"};
    EXPECT_EQ(files.saveWorkbook(a), SaveOutcome::Downloaded);
    EXPECT_EQ(dialogs.downloads.size(), 1u);
    EXPECT_EQ(files.saveTarget()->path, dir / "missing-folder" / "a.kestrine");
    // The queue is empty and the dialog count stays at 1, so this save retries the remembered path
    // and falls back to a download again without asking.
    EXPECT_EQ(files.saveWorkbook(a), SaveOutcome::Downloaded);
    EXPECT_EQ(dialogs.saveDialogsShown, 1);
}

} // namespace
} // namespace kestrine
