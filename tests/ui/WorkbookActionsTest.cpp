// The window over the real workbook side: demos, .kestrine files through
// (fake) dialogs, notices and autosave into a library in a temporary folder.

#include "UiTestSupport.h"

#include "support/TestSupport.h"
#include "model/DemoWorkbooks.h"
#include "persistence/Autosave.h"
#include "persistence/LibraryDatabase.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/app/QtTimers.h"
#include "ui/app/LocalPaths.h"
#include "ui/app/WindowDrops.h"
#include "ui/app/WorkbookActions.h"
#include "ui/commands/CommandPalette.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/TextInput.h"
#include "ui/controls/TextLabel.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Rail.h"
#include "ui/frame/TopBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QTest>

namespace kestrine::ui::test {
namespace {

using kestrine::test::makeTempDir;
using kestrine::test::writeFileBytes;

// Members are initialised in the order they are declared. The folder and the dialogs must come
// before the session, which is given the library path and a pointer to the dialogs, and the
// references must come after it because they bind to its parts.
struct WiredApp : ::testing::Test {
    std::filesystem::path dir = makeTempDir("wired");
    FakeDialogs dialogs;
    // Autosave writes into the library; the views and actions do not see it.
    TestSession app{{.libraryFile = dir / "kestrine.db", .offerLibrary = false, .dialogs = &dialogs}};
    LibraryDatabase& library = *app.library;
    ManualTimers& timers = app.timers;
    AutosaveScheduler& autosave = app.autosave;
    WorkbookStore& workbooks = app.session().workbooks;
    QuantConfigStore& quantConfig = app.session().quantConfig;
    AppNotices& notices = app.notices;
    WorkbookActions& actions = app.session().workbookActions;
    AppServices& services = app.services;
    // Made in SetUp rather than with the other members, once the session it shows is complete.
    std::unique_ptr<AppWindow> window;

    void SetUp() override
    {
        window = std::make_unique<AppWindow>(app.built, QStringLiteral("#/library"));
        window->show();
        window->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes while the session it was built on is still alive, and events already
        // posted are then handled before the members are destroyed.
        window.reset();
        QApplication::processEvents();
    }

    Frame* frame() const { return window->frame(); }
    QString topBarStatus() const { return frame()->topBar()->statusLabel()->text(); }
    // Looks for the notice in the window itself, while notices.notice() tells only what is stored.
    // Tests that check both cover the way from one to the other.
    bool noticeShown() const { return hasNamed(window.get(), QStringLiteral("Workbook notice")); }

    // Clicks the row with the given label, so the filter may leave several rows, and a label that
    // is filtered out fails the test.
    void runFromPalette(const QString& filter, const QString& label)
    {
        frame()->setPaletteOpen(true);
        CommandPalette* palette = frame()->palette();
        // Typing adds to what the field holds, so text from an earlier run would become part of
        // the filter.
        palette->input()->clear();
        QTest::keyClicks(palette->input(), filter);
        QWidget* row = findNamed(palette, label);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Reads the records back from the library, so it shows what has been written and not what is
    // merely open or waiting.
    std::vector<std::string> libraryNames()
    {
        std::vector<std::string> names;
        for (const Workbook& workbook : library.listWorkbookRecords()) {
            names.push_back(workbook.name);
        }
        return names;
    }
};

TEST_F(WiredApp, DemosOpenFromThePaletteAndTheLibraryCardAndReachTheLibrary)
{
    EXPECT_EQ(topBarStatus(), QStringLiteral("No workbook open"));

    runFromPalette(QStringLiteral("demo"), QStringLiteral("Load demo — BCA"));
    EXPECT_EQ(topBarStatus(), QStringLiteral("Demo — BCA (protein) · BCA standards + serum · 96-well"));
    EXPECT_EQ(frame()->currentView(), ViewId::Analyze);

    frame()->rail()->button(ViewId::Library)->click();
    QApplication::processEvents();
    QWidget* card = findNamed(window.get(), QStringLiteral("Demo — ELISA"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(topBarStatus(), QStringLiteral("Demo — ELISA (cytokine) · ELISA 8-point + samples · 96-well"));
    EXPECT_EQ(frame()->currentView(), ViewId::Analyze);
    EXPECT_FALSE(noticeShown());

    // Nothing is written before the quiet period ends or a flush.
    EXPECT_TRUE(libraryNames().empty());
    // Time moves only when a test advances the manual timers, so both demos are still waiting
    // here. One flush must write both, which shows that opening the second did not drop the first
    // one's pending write.
    actions.flushPendingWrites();
    EXPECT_EQ(libraryNames(), (std::vector<std::string>{"Demo — BCA (protein)", "Demo — ELISA (cytokine)"}));

    // Opening a demo again replaces the earlier copy.
    ASSERT_TRUE(actions.openDemo(DemoId::Elisa));
    // Advances by exactly the autosave delay, which must be enough for the write to run without a
    // flush.
    timers.advance(kAutosaveDelayMs);
    // The second opening of the ELISA demo must land on its existing record, otherwise there would
    // be three.
    EXPECT_EQ(libraryNames().size(), 2u);
    EXPECT_TRUE(autosave.pendingIds().empty());
}

TEST_F(WiredApp, CancelledDialogsStaySilentWhileFailuresAndIntegrityWarningsShowANotice)
{
    actions.openWorkbookFromDialog(); // cancelled
    // The count proves that the dialog was really asked, so the silence comes from cancelling and
    // not from a call that did nothing.
    EXPECT_EQ(dialogs.openDialogs, 1);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(topBarStatus(), QStringLiteral("No workbook open"));

    // A file that is not a workbook.
    const std::filesystem::path junk = dir / "junk.kestrine";
    writeFileBytes(junk, "not json");
    // The next dialog returns this path. The answer is used up by that one dialog, so later
    // dialogs without a new answer count as cancelled.
    dialogs.answers = {junk};
    actions.openWorkbookFromDialog();
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->tone, Tone::Warn);
    EXPECT_EQ(notices.notice()->text,
              QStringLiteral("This file is not valid JSON — it may be corrupted or not a .kestrine file."));
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(topBarStatus(), QStringLiteral("No workbook open"));

    // A saved demo whose raw text was edited opens, with the warning.
    Json record = parseJson(workbookFileText(buildDemoWorkbooks().bca));
    Json& rawText = record["workbook"]["plates"][0]["source"]["rawText"];
    // One added character leaves the JSON valid but no longer matches the digest written with the
    // file. The file therefore passes the parser and fails only the integrity check.
    rawText = rawText.get<std::string>() + "9";
    const std::filesystem::path tampered = dir / "tampered.kestrine";
    writeFileBytes(tampered, writeJson(record));
    actions.openWorkbookFile(QString::fromStdString(tampered.string()));
    // A failed integrity check warns but does not refuse: the workbook is open all the same,
    // unlike the file that was no JSON.
    EXPECT_EQ(topBarStatus(), QStringLiteral("Demo — BCA (protein) · BCA standards + serum · 96-well"));
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->text,
              QStringLiteral("Integrity check failed for plate \"BCA standards + serum\" — the embedded raw data "
                             "may have been edited."));

    // A clean open clears it; a cancelled save stays silent.
    actions.openDemo(DemoId::Elisa);
    EXPECT_FALSE(noticeShown());
    // With true the save asks for a file, and with no answer left that dialog is cancelled.
    actions.saveWorkbook(true);
    EXPECT_EQ(dialogs.saveDialogs, 1);
    EXPECT_FALSE(noticeShown());
    // Cancelling is not a failed write, so it must not set off the download used when a file
    // cannot be written.
    EXPECT_TRUE(dialogs.downloads.empty());

    // Saved, the workbook opens again cleanly; a plain save reuses the file.
    const std::filesystem::path saved = dir / "elisa.kestrine";
    dialogs.answers = {saved};
    actions.saveWorkbook(true);
    actions.saveWorkbook(false);
    // One dialog was the cancelled save and one the save just answered. The plain save after it
    // must add none, because the workbook already has its file.
    EXPECT_EQ(dialogs.saveDialogs, 2);
    EXPECT_EQ(parseWorkbookFile(readWorkbookFileText(saved)).workbook.name, "Demo — ELISA (cytokine)");
    EXPECT_FALSE(noticeShown());

    // A file that cannot be written falls back to a download, and says so.
    dialogs.answers = {dir / "no such folder" / "elisa.kestrine"};
    // Supplies the path that the notice names, so the expected text does not depend on a real
    // download folder.
    actions.setDownloadLocation([] { return QStringLiteral("/downloads/Demo-ELISA-cytokine.kestrine"); });
    actions.saveWorkbook(true);
    // The file name comes from the workbook's name: "Demo — ELISA (cytokine)" loses its dash and
    // brackets, and its words are joined by hyphens.
    EXPECT_EQ(dialogs.downloads, std::vector<std::string>{"Demo-ELISA-cytokine.kestrine"});
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->text, QStringLiteral("The chosen file could not be written, so the workbook was "
                                                     "saved as /downloads/Demo-ELISA-cytokine.kestrine."));
}

TEST(QtTimers, AutosaveOnTheEventLoopWritesOnceAfterTheQuietPeriod)
{
    // The write drops the timer from inside its own timeout.
    LibraryDatabase library(makeTempDir("qt-timers") / "kestrine.db");
    QtTimerFactory timers;
    AutosaveScheduler autosave(timers, libraryWriter(library));
    Workbook first = buildDemoWorkbooks().elisa;
    // The copy keeps the id, so both schedules concern the same record, and the changed name tells
    // which version was written.
    Workbook second = first;
    second.name = "Renamed";
    autosave.scheduleAutosave(first, 20);
    // Scheduled again before the first 20 ms have passed on the event loop, so this version must
    // take the place of the first and start the wait anew.
    autosave.scheduleAutosave(second, 20);
    // Returns as soon as nothing is pending. The 2000 ms are only the limit for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return autosave.pendingIds().empty(); }, 2000));
    QApplication::processEvents();
    const std::vector<Workbook> stored = library.listWorkbookRecords();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Renamed");
    // One stored record could also come from two writes, the second over the first. The count of
    // changes rules that out.
    EXPECT_EQ(library.health().changes, 1);
}

TEST_F(WiredApp, AFailedIntegrityCheckComesBackOnEveryOpenAndSurvivesASave)
{
    // A workbook file whose read values were edited after it was written.
    Workbook workbook = buildDemoWorkbooks().bca;
    workbook.name = "Edited assay";
    // Without the demo mark the workbook goes through the library as an ordinary one.
    workbook.isDemo.reset();
    Json record = parseJson(workbookFileText(workbook));
    // Only the value is changed in the parsed JSON. The digest beside it still belongs to the old
    // value, and the raw text is untouched, so the warning is the one about read values.
    record["workbook"]["plates"][0]["reads"][0]["values"][20] = 0.05;
    const std::filesystem::path edited = dir / "edited.kestrine";
    writeFileBytes(edited, writeJson(record));
    const QString warning = QStringLiteral("Integrity check failed for plate \"BCA standards + serum\" — its read "
                                           "values do not match their recorded digest and may have been edited.");

    actions.openWorkbookFile(QString::fromStdString(edited.string()));
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->text, warning);
    // The edited workbook must be in the library before another one is opened, since it is read
    // back from there below.
    actions.flushPendingWrites();

    // Another workbook clears it; the edited one, read back from the library
    // (as after a restart) and opened as the Library's entry opens it,
    // brings it back.
    actions.openDemo(DemoId::Elisa);
    EXPECT_FALSE(noticeShown());
    const std::vector<Workbook> stored = library.listWorkbookRecords();
    auto entry = std::find_if(stored.begin(), stored.end(), [](const Workbook& w) { return w.name == "Edited assay"; });
    ASSERT_NE(entry, stored.end());
    // The record did not come from a file this time, so the warning can return only if the failure
    // was stored with the workbook.
    ASSERT_TRUE(actions.openStoredWorkbook(*entry));
    QApplication::processEvents();
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->text, warning);
    EXPECT_TRUE(noticeShown());

    // Saved with fresh digests, the file still reports the failure.
    const std::filesystem::path saved = dir / "saved.kestrine";
    dialogs.answers = {saved};
    EXPECT_EQ(actions.saveWorkbook(true), SaveResult::SavedToFile);
    const OpenedWorkbook reopened = parseWorkbookFile(readWorkbookFileText(saved));
    // The new file's digests fit the edited values, so comparing them again would find nothing
    // wrong. The failure has to be carried in the file itself, or one save would wipe it out.
    EXPECT_FALSE(reopened.integrityOk);
    EXPECT_EQ(reopened.warnings, std::vector<std::string>{warning.toStdString()});
    actions.openWorkbookFile(QString::fromStdString(saved.string()));
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->text, warning);
}

TEST(WorkbookFileOpen, AnEditedFileNeverReplacesTheLibrarysIntactCopy)
{
    const std::filesystem::path dir = makeTempDir("edited-over-library");
    TestSession app{{.libraryFile = dir / "kestrine.db"}};
    LibraryDatabase& library = *app.library;
    WorkbookActions& actions = app.session().workbookActions;
    const WorkbookStore& workbooks = app.session().workbooks;
    const AppNotices& notices = app.notices;
    ASSERT_TRUE(actions.openDemo(DemoId::Elisa));
    actions.flushPendingWrites();
    // A copy of the record as it stands before the edited file is opened, compared with the
    // library's record at the end.
    const Workbook original = *library.findWorkbookRecord("demo-elisa");
    Json record = parseJson(workbookFileText(original));
    // Changes a concentration in the layout, which neither the raw text nor the read values
    // include. Only the digest of the whole record can notice it, hence the reason "recordChanged"
    // below.
    record["workbook"]["plates"][0]["layout"]["assignments"]["0"]["concentration"] = 5000;
    const std::filesystem::path edited = dir / "edited.kestrine";
    writeFileBytes(edited, writeJson(record));

    actions.openWorkbookFile(QString::fromStdString(edited.string()));
    // Taken by value, because opening the next file changes the state it comes from.
    const Workbook open = *workbooks.state().workbook;
    // A new id is what protects the intact record: autosave then writes the edited workbook beside
    // it and not over it.
    EXPECT_NE(open.id, original.id);
    EXPECT_EQ(open.name, original.name + " (copy)");
    EXPECT_EQ(open.integrityFailure, std::optional<std::string>("recordChanged"));
    ASSERT_TRUE(notices.notice().has_value());
    EXPECT_EQ(notices.notice()->text,
              QStringLiteral("Integrity check failed for workbook \"Demo — ELISA (cytokine) (copy)\" — its layouts, "
                             "analysis settings or other details do not match their recorded digest and may have been "
                             "edited. The library's copy of this workbook, which has no such failure, was kept; the "
                             "file opened beside it as a copy."));
    // The comparison has to follow the write, as an overwritten original would show up only then.
    actions.flushPendingWrites();
    EXPECT_EQ(library.findWorkbookRecord("demo-elisa"), original);
    EXPECT_TRUE(library.findWorkbookRecord(open.id).has_value());

    // A library copy that carries the same failure is replaced as before.
    const std::filesystem::path again = dir / "again.kestrine";
    writeFileBytes(again, workbookFileText(open));
    actions.openWorkbookFile(QString::fromStdString(again.string()));
    // This file has the id of the copy, and the library's record under that id has the same
    // failure. There is no intact version to keep, so the id stays and no further copy is made.
    EXPECT_EQ(workbooks.state().workbook->id, open.id);
}

TEST(WorkbookFileOpen, AFileFromBeforeTheLaterDigestsOpensWithANote)
{
    const std::filesystem::path dir = makeTempDir("older-file");
    TestSession app{{.libraryFile = dir / "kestrine.db"}};
    Json record = parseJson(workbookFileText(buildDemoWorkbooks().bca));
    // The digest is removed, not altered. A missing digest means that less could be checked, so
    // the result is a note in the Info tone and not a warning.
    record["integrity"].erase("recordSha256");
    const std::filesystem::path older = dir / "older.kestrine";
    writeFileBytes(older, writeJson(record));
    app.session().workbookActions.openWorkbookFile(QString::fromStdString(older.string()));
    ASSERT_TRUE(app.notices.notice().has_value());
    EXPECT_EQ(app.notices.notice()->tone, Tone::Info);
    EXPECT_EQ(app.notices.notice()->title, QStringLiteral("Opened with a note"));
    EXPECT_EQ(app.notices.notice()->text,
              QStringLiteral("This file was written before Kestrine recorded a digest of layouts and settings, so "
                             "only its raw data and read values could be checked."));
}

TEST_F(WiredApp, AFileWhoseNameIsNotUtf8OpensFromTheCommandLineAndADrop)
{
    // "café" in windows-1252: the é is the single byte E9.
    const std::string name = "caf\xE9 assay.kestrine";
    const std::filesystem::path file = dir / name;
    writeFileBytes(file, workbookFileText(buildDemoWorkbooks().elisa));

    // As the shell reads it from its arguments.
    const QString argument = localPathText(QByteArray::fromStdString(file.native()));
    // The byte E9 alone is not valid UTF-8, so a plain conversion to text would lose it. The text
    // must lead back to exactly the same path, or the open below would look for another file.
    EXPECT_EQ(localPath(argument), file);
    ASSERT_EQ(actions.openWorkbookFile(argument).kind, OpenResult::Kind::Opened)
        << notices.notice()->text.toStdString();
    EXPECT_EQ(topBarStatus(), QStringLiteral("Demo — ELISA (cytokine) · ELISA 8-point + samples · 96-well"));

    // As a drop gives it, percent-encoded in a file URL.
    actions.openDemo(DemoId::Bca);
    QMimeData dropped;
    // The slashes are left as they are and other special bytes are encoded, so the name becomes
    // caf%E9%20assay.kestrine. Starting from the native bytes keeps E9 a single byte.
    dropped.setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(file.native()).toPercentEncoding("/"))});
    const std::optional<QString> path = droppedFile(&dropped);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(localPath(*path), file);
    ASSERT_EQ(actions.openWorkbookFile(*path).kind, OpenResult::Kind::Opened);
    // The BCA demo was opened in between, so this status can come only from the dropped file.
    EXPECT_EQ(topBarStatus(), QStringLiteral("Demo — ELISA (cytokine) · ELISA 8-point + samples · 96-well"));

    // Saved back to the same name, the bytes stay: no second file appears.
    const auto entries = [&] {
        // A default directory iterator marks the end, so the distance is the number of entries in
        // the folder, the library's own file included.
        return std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
    };
    const auto before = entries();
    dialogs.answers = {localPath(*path)};
    EXPECT_EQ(actions.saveWorkbook(true), SaveResult::SavedToFile);
    // A name written back in another encoding would be a new file beside the old one, and the
    // count would be one higher.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(parseWorkbookFile(readWorkbookFileText(file)).workbook.name, "Demo — ELISA (cytokine)");

    // A dropped folder or a missing file is no file.
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.string()))});
    // The folder exists and its URL is a local one, so existence alone must not be enough for a
    // drop to count as a file.
    EXPECT_FALSE(droppedFile(&folder).has_value());
    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "gone.kestrine").string()))});
    EXPECT_FALSE(droppedFile(&missing).has_value());
}

} // namespace
} // namespace kestrine::ui::test
