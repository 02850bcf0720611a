// The Library view over the real workbook side, driven by accessible name:
// a library in a temporary folder, dialogs and the plain chooser from
// queues, autosave on manual timers.

#include "UiTestSupport.h"

#include "support/TestSupport.h"
#include "persistence/SampleWorkbook.h"
#include "model/DemoWorkbooks.h"
#include "persistence/Autosave.h"
#include "persistence/LibraryDatabase.h"
#include "persistence/WorkbookFile.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "store/uiStore.h"
#include "ui/app/WorkbookActions.h"
#include "ui/controls/Button.h"
#include "ui/app/ChoiceDialog.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Dialog.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/PopupPanel.h"
#include "ui/controls/Select.h"
#include "ui/controls/TextLabel.h"
#include "ui/frame/Frame.h"
#include "ui/frame/TopBar.h"
#include "ui/views/LibraryView.h"
#include "ui/views/library/LibraryCards.h"
#include "ui/views/library/LibraryEntryRow.h"
#include "ui/views/library/LibraryList.h"
#include "ui/views/library/LibraryListModel.h"
#include "util/Json.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sqlite3.h>

#include <deque>

namespace kestrine::ui::test {
namespace {

using kestrine::test::makeTempDir;
using kestrine::test::writeFileBytes;

// Compared word for word with what the view shows, so a change of wording there has to be made
// here too. Tests look for it when the library is empty, unreadable or newly started, and for its
// absence once an entry is listed.
const QString kEmptyText = QStringLiteral("Nothing saved yet. Open a demo or drop a plate-reader file anywhere on "
                                          "this window — your work is kept on this computer automatically.");

// Every call starts from the BCA demo, so a stored workbook has one 96-well plate, which the
// summaries expected below rely on. Two calls with the same id stand for two versions of one
// workbook, told apart by `updatedAt`.
Workbook storedWorkbook(const std::string& id, const std::string& name, const std::string& updatedAt)
{
    Workbook wb = buildDemoWorkbooks().bca;
    wb.id = id;
    wb.name = name;
    // A workbook still marked as a demo has "demo data" at the end of its summary, which the
    // entries expected here do not have.
    wb.isDemo.reset();
    wb.updatedAt = updatedAt;
    return wb;
}

// Each test gets its own fixture: a session over a library file in `dir`, with dialogs and timers
// driven by hand. A test fills the library and the answer queues first, then calls `start()`, acts
// through accessible names, and checks both what the view shows and what the database holds. The
// order of the members matters: `app` takes `dir` and `dialogs`, the references point into `app`,
// and `window` comes last so that it is destroyed first.
struct LibraryFlow : ::testing::Test {
    std::filesystem::path dir = makeTempDir("library-view");
    FakeDialogs dialogs;
    // The host hook looks at `window` when it is called, not when it is set up, so it gives null
    // until `start()` has made one and follows each later window.
    TestSession app{{.libraryFile = dir / "kestrine.db",
                     .dialogs = &dialogs,
                     .hooks = {.dialogHost = [this]() -> QWidget* { return window ? window->frame() : nullptr; }}}};
    // Bound once, to the library the session was built with. A test that points `services.library`
    // at another database leaves this reference on the first one.
    LibraryDatabase& library = *app.library;
    ManualTimers& timers = app.timers;
    AutosaveScheduler& autosave = app.autosave;
    AppNotices& notices = app.notices;
    AppServices& services = app.services;
    // Answers for the plain chooser, used from the front. A queued `nullopt` and an empty queue
    // both mean that the user cancelled.
    std::deque<std::optional<QString>> chooserAnswers;
    int& chooserRuns = app.desktop.workbookChoices;
    std::unique_ptr<AppWindow> window;

    void SetUp() override
    {
        app.desktop.workbookFiles = [this]() -> std::optional<QString> {
            if (chooserAnswers.empty()) {
                return std::nullopt;
            }
            // Copied before `pop_front()`, which destroys the element that `front()` refers to.
            auto answer = chooserAnswers.front();
            chooserAnswers.pop_front();
            return answer;
        };
    }
    void TearDown() override
    {
        // Dropped here rather than left to the destructor, so that events still posted are handled
        // while the session and the dialogs exist.
        window.reset();
        QApplication::processEvents();
    }

    // With `settle` false no events are processed after `show()`, which leaves the view as it is
    // before it has read the library. To start a second time, reset `window` first: the assignment
    // builds the new window before it destroys the old one.
    void start(bool settle = true)
    {
        window = std::make_unique<AppWindow>(app.built, QStringLiteral("#/library"));
        window->show();
        if (settle) {
            QApplication::processEvents();
        }
    }
    // Goes through the navigator instead of a click, then lets the new view settle. Pointers to
    // widgets of the view before should be looked up again afterwards.
    void goTo(ViewId view)
    {
        window->navigator().navigateTo(view);
        QApplication::processEvents();
    }
    /// The stores of this run of the interface, rebuilt by Reload.
    Session& session() const { return app.session(); }
    ViewId current() const { return window->frame()->currentView(); }
    // Null while another view is shown. `listedNames()`, `summaryOf()` and `message()` use the
    // result unchecked, so they may be called only with the Library in front.
    LibraryView* view() const { return qobject_cast<LibraryView*>(window->frame()->mainView()); }
    // Null when no workbook is open. The pointer is borrowed from the store's state, so fetch it
    // again after an edit, a reload or a session reset.
    const Workbook* openWorkbook() const { return session().workbooks.state().workbook.get(); }

    void click(const QString& name)
    {
        QWidget* target = findNamed(window.get(), name);
        // A failed ASSERT leaves this helper only, not the test that called it; the test then goes
        // on and its next checks fail as well.
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Finds rows that have a widget at the moment. In a long library an entry out of sight may
    // have none; `revealRow()` on the list brings one up.
    LibraryEntryRow* entry(const QString& name) const { return findNamed<LibraryEntryRow>(window.get(), name); }
    // Reads the model and not the row widgets, so entries scrolled out of sight are included, in
    // the order the list shows them.
    std::vector<std::string> listedNames() const
    {
        std::vector<std::string> names;
        for (int r = 0; r < view()->model().rowCount(); ++r) {
            names.push_back(view()->model().entry(r).name);
        }
        return names;
    }
    QString summaryOf(const std::string& name) const
    {
        const LibraryListModel& model = view()->model();
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.entry(r).name == name) {
                return QString::fromStdString(model.entry(r).summary);
            }
        }
        // An unknown name gives an empty text, which then fails the comparison with the expected
        // summary.
        return {};
    }
    QString message() const
    {
        Callout* callout = view()->messageCallout();
        // A hidden callout counts as no message, whatever text it may still hold.
        return callout->isVisible() ? callout->message() : QString();
    }
    // Asks the database itself, so it can differ from `listedNames()` while a write is pending or
    // the list has not caught up. The order is the one `listWorkbookRecords()` gives.
    std::vector<std::string> storedNames()
    {
        std::vector<std::string> names;
        for (const Workbook& workbook : library.listWorkbookRecords()) {
            names.push_back(workbook.name);
        }
        return names;
    }
    /// Saves the window at 1280 × 800 in both themes as NAME-light.png and
    /// NAME-dark.png when KESTRINE_SHOTS_DIR names a folder.
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
        // Without the variable nothing is resized or repainted, so an ordinary run does not depend
        // on the pictures.
        if (folder.isEmpty() || !window) {
            return;
        }
        QDir().mkpath(folder);
        window->resize(1280, 800);
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            window->uiStore().setThemeMode(mode);
            QApplication::processEvents();
            QPixmap picture = window->grab();
            if (QWidget* popup = QApplication::activePopupWidget()) {
                // A popup is a window of its own: drawn where it stands.
                QPainter painter(&picture);
                // Turns the popup's corner into window coordinates: with the window's origin at
                // (100, 50) on the screen and the popup's at (300, 120), it is drawn at (200, 70).
                painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
            }
            picture.save(folder + QLatin1Char('/') + name
                         + (mode == ThemeMode::Light ? QStringLiteral("-light.png") : QStringLiteral("-dark.png")));
        }
        // Back to light, so that the steps after a picture run in the same theme as those before
        // it. The window keeps its new size.
        window->uiStore().setThemeMode(ThemeMode::Light);
        QApplication::processEvents();
    }
    // Builds a valid BCA file and adds one character to the raw text embedded in its first plate.
    // The digest recorded for that text stays as it was, so the two no longer agree and opening
    // the file gives a warning.
    std::filesystem::path tamperedFile()
    {
        Json record = parseJson(workbookFileText(buildDemoWorkbooks().bca));
        // A reference into `record`: the assignment below changes the record that is then written
        // out.
        Json& rawText = record["workbook"]["plates"][0]["source"]["rawText"];
        rawText = rawText.get<std::string>() + "9";
        const std::filesystem::path file = dir / "tampered.kestrine";
        writeFileBytes(file, writeJson(record));
        return file;
    }
};

TEST_F(LibraryFlow, AnEmptyLibraryShowsTheHeadingsTheEmptyTextAndTheFourWaysIn)
{
    // Settling would already run the read, and the "Loading…" state could not be seen.
    start(false);
    ASSERT_NE(view(), nullptr);
    EXPECT_FALSE(view()->listRead()); // read just after the first paint
    EXPECT_TRUE(showsText(view(), QStringLiteral("Loading…")));
    QApplication::processEvents();
    EXPECT_TRUE(view()->listRead());
    for (const QString& text : {QStringLiteral("Library"), QStringLiteral("On this computer"), kEmptyText}) {
        EXPECT_TRUE(showsText(view(), text)) << text.toStdString();
    }
    EXPECT_FALSE(showsText(view(), QStringLiteral("Loading…")));
    for (const char* card : {"Demo — BCA", "Demo — ELISA", "Open .kestrine", "Import a reader file"}) {
        EXPECT_TRUE(hasNamed(view(), QString::fromUtf8(card))) << card;
    }
    // No workbook is open yet, so there is nothing for this card to show.
    EXPECT_FALSE(hasNamed(view(), QStringLiteral("Open now")));
    EXPECT_FALSE(view()->messageCallout()->isVisible());

    click(QStringLiteral("Import a reader file"));
    EXPECT_EQ(current(), ViewId::Import);
}

TEST_F(LibraryFlow, ALibraryThatCannotBeReadShowsTheEmptyTextAndSaysSo)
{
    // A plain file takes the place of the parent folder, so the database cannot be created below
    // it, whatever rights the test runs with.
    writeFileBytes(dir / "blocked", "a file where the library's folder should be");
    LibraryDatabase broken(dir / "blocked" / "kestrine.db");
    services.library = &broken;
    start();
    EXPECT_TRUE(showsText(view(), kEmptyText));
    // Only the start is fixed; what follows is the reason the library gives.
    EXPECT_TRUE(message().startsWith(QStringLiteral("The workbooks kept on this computer could not be read. ")))
        << message().toStdString();
    EXPECT_EQ(view()->messageCallout()->tone(), Tone::Warn);
    // `broken` is a local and ends with this test body, before `TearDown()` runs. The window that
    // uses it has to go first.
    window.reset();
}

/// Presses Tab until the control named `name` has the focus.
bool tabTo(const QString& name)
{
    // The limit turns a missing control into a false result instead of an endless loop. The focus
    // is checked before each press, so a control that already has it needs no Tab, and one up to
    // 79 presses away is found.
    for (int i = 0; i < 80; ++i) {
        if (QApplication::focusWidget() && QApplication::focusWidget()->accessibleName() == name) {
            return true;
        }
        pressKey(Qt::Key_Tab);
    }
    return false;
}

// Twelve workbooks are stored, the end of the file is cut off, and the library is opened again. It
// has to set the damaged file aside, start an empty one, name the kept file in a callout, and read
// back what can still be read, all worked from the keyboard.
TEST_F(LibraryFlow, ADamagedLibraryIsNamedWithItsFolderAndItsWorkbooksCanBeReadBackByKeyboard)
{
    // A folder of its own, apart from the library file that the session was built with.
    const std::filesystem::path file = dir / "damaged" / "kestrine.db";
    std::filesystem::create_directories(file.parent_path());
    {
        // The inner block closes this database before its file is read and shortened below.
        LibraryDatabase before(file);
        for (int i = 0; i < 12; ++i) {
            before.putWorkbookRecord(
                kestrine::test::sampleWorkbook("wb-" + std::to_string(10 + i), 384, 1, "Assay " + std::to_string(i)));
        }
    }
    const std::string bytes = kestrine::test::readFileBytes(file);
    // Keeps the first three quarters: a file of 400,000 bytes is cut to 300,000. The header and
    // the early pages survive, so part of the records can still be recovered.
    writeFileBytes(file, bytes.substr(0, bytes.size() * 3 / 4));
    LibraryDatabase damaged(file);
    services.library = &damaged;
    // A reference, so that it also shows the folders opened later in the test.
    const std::vector<QString>& shownFolders = app.desktop.shownFolders;
    start();
    QApplication::processEvents();

    EXPECT_TRUE(showsText(view(), kEmptyText));
    Callout* kept = findNamed<Callout>(view(), QStringLiteral("The library file could not be read"));
    ASSERT_NE(kept, nullptr);
    // Has to hold before the next line takes the file name out of the optional.
    ASSERT_TRUE(damaged.health().keptFile);
    const QString keptName = QString::fromStdString(damaged.health().keptFile->filename().string());
    EXPECT_TRUE(keptName.startsWith(QStringLiteral("kestrine.db.unreadable-")));
    const QString folder = QString::fromStdString(file.parent_path().string());
    EXPECT_EQ(kept->tone(), Tone::Warn);
    EXPECT_EQ(kept->title(), QStringLiteral("The library file could not be read"));
    EXPECT_EQ(kept->message(),
              QStringLiteral("It is kept as %1 in the folder %2, and a new, empty library was started. "
                             "The workbooks in the kept file can be read back into the library.")
                  .arg(keptName, folder));
    // The description repeats the whole message, so that a screen reader gets the same information
    // as the screen.
    EXPECT_EQ(kept->accessibleDescription(), kept->message());

    shoot(QStringLiteral("library-kept-file"));
    // Qt gives the keyboard focus to a widget of the active window; without this `focusWidget()`
    // could stay null and `tabTo()` would find nothing. Setting the focus on the view then fixes
    // where the Tab presses begin.
    window->activateWindow();
    view()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tabTo(QStringLiteral("Read the workbooks back")));
    pressKey(Qt::Key_Space);
    // How many records survive the cut depends on how SQLite laid them out in pages. The test
    // therefore accepts 6 to 11 of the 12 and uses the number found to check the sentence.
    const int readBack = view()->model().rowCount();
    EXPECT_GE(readBack, 6) << kept->message().toStdString();
    EXPECT_LT(readBack, 12);
    EXPECT_TRUE(kept->message().contains(
        QStringLiteral(" started. %1 workbooks were read back from %2 into the library.").arg(readBack).arg(keptName)))
        << kept->message().toStdString();
    EXPECT_FALSE(hasNamed(view(), QStringLiteral("Read the workbooks back")));
    // The button that was pressed is gone, so the focus has to move on to its neighbour. The next
    // Space relies on this: it goes to whatever has the focus.
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Open the folder"));
    shoot(QStringLiteral("library-kept-file-read-back"));
    pressKey(Qt::Key_Space);
    ASSERT_EQ(shownFolders.size(), 1u);
    EXPECT_EQ(shownFolders.front(), folder);

    pressKey(Qt::Key_Tab); // Dismiss comes next
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Dismiss"));
    pressKey(Qt::Key_Space);
    EXPECT_FALSE(hasNamed(view(), QStringLiteral("The library file could not be read")));
    // As `damaged` is a local, the window must be gone before it is.
    window.reset();
}

/// Runs `keys` on the dialog named `title` once it has opened (it waits for
/// its answer in an event loop of its own); true when it was found.
std::shared_ptr<bool> answerDialog(const QWidget* window, const QString& title, std::vector<Qt::Key> keys,
                                   std::function<void()> first = {})
{
    // Shared, because the callback writes it after this function has returned and the caller reads
    // it once the dialog is closed.
    auto found = std::make_shared<bool>(false);
    // The timer is set before the dialog exists and fires inside the dialog's own event loop,
    // while the click that opened it has not returned. So call this directly before the action: if
    // events are processed in between, it fires too early and reports a failure.
    QTimer::singleShot(0, [window, title, keys, found, first] {
        QWidget* focus = QApplication::focusWidget();
        // Walks from the focused widget up through its parents. A dialog that is open but does not
        // hold the focus is not enough, since the keys would go elsewhere.
        for (QWidget* w = focus; w; w = w->parentWidget()) {
            if (w->accessibleName() == title && qobject_cast<Dialog*>(w) && w->isVisible()) {
                *found = true;
            }
        }
        if (!*found) {
            ADD_FAILURE() << "The focus is not in the dialog " << title.toStdString();
            // An unanswered dialog would wait in its event loop and the test would hang, so it is
            // closed after the failure has been recorded.
            if (auto* dialog = findNamed<Dialog>(window, title)) {
                dialog->close();
            }
            return;
        }
        // Runs with the dialog open and unanswered, for instance to take its picture.
        if (first) {
            first();
        }
        for (Qt::Key key : keys) {
            pressKey(key);
        }
    });
    return found;
}

// Each round puts a newer copy into the library, opens an older file with the same id and answers
// the question in one of four ways. It then checks what is open and what the library holds after
// the write.
TEST_F(LibraryFlow, OpeningAnOlderCopyOfAStoredWorkbookAsksWhichToKeep)
{
    struct Case {
        const char* answer;
        std::vector<Qt::Key> keys;
        const char* openName; // empty: nothing opens
        std::vector<std::string> storedAfter;
    };
    // Return alone takes the first choice, and each Tab moves one choice on: none keeps the
    // library's copy, one replaces it, two open a copy. The names in `storedAfter` are in sorted
    // order, as the check sorts what it finds.
    const std::vector<Case> cases = {
        {"Enter keeps the library's", {Qt::Key_Return}, "Newer", {"Newer"}},
        {"Replace it", {Qt::Key_Tab, Qt::Key_Return}, "Older", {"Older"}},
        {"Open as a copy", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, "Older (copy)", {"Newer", "Older (copy)"}},
        {"Escape cancels", {Qt::Key_Escape}, "", {"Newer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The library lasts for the whole test, so the entries of the round before are removed
        // first.
        for (const Workbook& stored : library.listWorkbookRecords()) {
            library.deleteWorkbookRecord(stored.id);
        }
        library.putWorkbookRecord(storedWorkbook("w", "Newer", "2026-06-01T09:00:00.000Z"));
        const std::filesystem::path file = dir / "older.kestrine";
        // Same id "w", but March against June in `updatedAt`, which makes the file the older copy.
        writeFileBytes(file, workbookFileText(storedWorkbook("w", "Older", "2026-03-01T09:00:00.000Z")));
        start();
        dialogs.answers.push_back(file);
        // Has to be set up before the click, which does not return until the dialog has its
        // answer.
        auto asked = answerDialog(window.get(), QStringLiteral("This file is an older copy"), c.keys,
                                  [&] { shoot(QStringLiteral("older-copy-question")); });
        click(QStringLiteral("Open .kestrine"));
        EXPECT_TRUE(*asked);
        // The first character of an empty string is the terminating zero, so this is false for the
        // case in which nothing opens.
        if (*c.openName) {
            EXPECT_EQ(current(), ViewId::Analyze);
            ASSERT_NE(openWorkbook(), nullptr);
            EXPECT_EQ(openWorkbook()->name, c.openName);
        } else {
            EXPECT_EQ(current(), ViewId::Library);
            EXPECT_EQ(openWorkbook(), nullptr);
            // Cancelling is not a failure, so no message may appear.
            EXPECT_EQ(message(), QString());
        }
        // Writes the opened workbook now instead of waiting for its quiet period, so the library
        // shows the final result of the answer.
        autosave.flushPendingWrites();
        std::vector<std::string> names = storedNames();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.storedAfter);
        window.reset();
        // Gives the next round new stores with no workbook open. The window goes first, since it
        // works on the stores of the old session.
        app.built.resetSession();
    }

    // A file as new as the library's copy opens without a question.
    start();
    // The Escape round came last and left "Newer" in the library. This file has the same
    // `updatedAt`, and an equal time does not count as older.
    writeFileBytes(dir / "same.kestrine", workbookFileText(storedWorkbook("w", "Newer", "2026-06-01T09:00:00.000Z")));
    dialogs.answers.push_back(dir / "same.kestrine");
    click(QStringLiteral("Open .kestrine"));
    EXPECT_EQ(current(), ViewId::Analyze);
    EXPECT_FALSE(hasNamed(window.get(), QStringLiteral("This file is an older copy")));
}

TEST_F(LibraryFlow, ClosingWhileTheLibraryCannotBeWrittenOffersToSaveTheWorkbookAsAFile)
{
    // Every write into the library fails.
    library.listWorkbookRecords();
    sqlite3* db = nullptr;
    // A second connection to the library's file. SQLite refuses a trigger on a table that does not
    // exist, so the library has to have been used before this point.
    ASSERT_EQ(sqlite3_open((dir / "kestrine.db").c_str(), &db), SQLITE_OK);
    // The trigger is stored in the database file, so it outlasts this connection and also meets
    // the library's own writes. `RAISE(ABORT, …)` undoes the statement and returns the given text
    // as its error.
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "CREATE TRIGGER refuse BEFORE INSERT ON workbooks BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    struct Case {
        const char* answer;
        std::vector<Qt::Key> keys;
        bool closes;
        bool saved;
    };
    // Return takes the first choice, saving as a file; one Tab leads to closing without saving.
    // Escape must leave the window open and write nothing.
    const std::vector<Case> cases = {
        {"Enter saves as a file", {Qt::Key_Return}, true, true},
        {"Close without saving", {Qt::Key_Tab, Qt::Key_Return}, true, false},
        {"Escape stays open", {Qt::Key_Escape}, false, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new name for each round, kept-1 to kept-3, so that an existing file can only come from
        // the round being checked.
        const std::filesystem::path target = dir / ("kept-" + std::to_string(++round) + ".kestrine");
        start();
        click(QStringLiteral("Demo — BCA"));
        ASSERT_NE(openWorkbook(), nullptr);
        // Tries the write at once; the trigger refuses it and the library records the failure. The
        // question on closing depends on that, so it is asserted before going on.
        autosave.flushPendingWrites();
        ASSERT_TRUE(library.health().failure);
        dialogs.answers.push_back(target);
        auto asked = answerDialog(window.get(), QStringLiteral("Save before closing?"), c.keys,
                                  [&] { shoot(QStringLiteral("close-unsaved-question")); });
        // Returns once the question has been answered by the keys set up above.
        window->close();
        QApplication::processEvents();
        EXPECT_TRUE(*asked);
        // Saving to a file does not mend the library, so its failure still stands.
        ASSERT_TRUE(library.health().failure);
        EXPECT_EQ(!window->isVisible(), c.closes);
        EXPECT_EQ(std::filesystem::exists(target), c.saved);
        if (c.saved) {
            EXPECT_EQ(parseWorkbookFile(kestrine::test::readFileBytes(target)).workbook.id, openWorkbook()->id);
        }
        // Only the round that saves takes the queued path; in the others it would be left for the
        // next round.
        dialogs.answers.clear();
        window.reset();
        app.built.resetSession();
    }
}

TEST_F(LibraryFlow, AWorkbookOfSeveralPlatesSwitchesPlatesFromTheTopBarAndOpensOnTheLastOne)
{
    Workbook three = storedWorkbook("three", "Three plates", "2026-03-02T09:00:00.000Z");
    for (int n = 2; n <= 3; ++n) {
        // A copy by value, so the `push_back()` below may move the vector's elements without
        // affecting it. Each copy gets its own id, as plates are picked and remembered by id.
        Plate plate = three.plates.front();
        plate.id = "plate-" + std::to_string(n);
        plate.name = "Plate " + std::to_string(n);
        three.plates.push_back(plate);
    }
    three.plates.front().name = "Plate 1";
    library.putWorkbookRecord(storedWorkbook("one", "One plate", "2026-03-01T09:00:00.000Z"));
    library.putWorkbookRecord(three);
    start();
    // The bar belongs to the frame and stays while the views change. The reload further down is
    // followed by no more use of it.
    TopBar* bar = window->frame()->findChild<TopBar*>();
    ASSERT_NE(bar, nullptr);

    QTest::mouseClick(entry(QStringLiteral("One plate"))->openButton(), Qt::LeftButton);
    QApplication::processEvents();
    // With a single plate there is nothing to switch, and the status text carries the plate size
    // itself. With several, the text stops at the "·" and the switcher's labels give the size.
    EXPECT_EQ(bar->plateSwitcher(), nullptr);
    EXPECT_TRUE(bar->statusLabel()->text().endsWith(QStringLiteral(" · 96-well")));

    goTo(ViewId::Library);
    QTest::mouseClick(entry(QStringLiteral("Three plates"))->openButton(), Qt::LeftButton);
    QApplication::processEvents();
    Select* switcher = findNamed<Select>(bar, QStringLiteral("Plate"));
    ASSERT_NE(switcher, nullptr);
    EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("Three plates ·"));
    // Nothing has been remembered for this workbook yet, so it opens on its first plate.
    EXPECT_EQ(switcher->value(), QString::fromStdString(three.plates.front().id));
    ASSERT_EQ(switcher->options().size(), 3u);
    EXPECT_EQ(switcher->options()[1].label, QStringLiteral("Plate 2 · 96-well"));
    shoot(QStringLiteral("plate-switcher"));

    // By keyboard: Tab reaches it, Enter opens its list, Tab moves to the
    // next plate and Space picks it.
    window->activateWindow();
    window->frame()->mainView()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tabTo(QStringLiteral("Plate")));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(switcher->list() && switcher->list()->isVisible());
    shoot(QStringLiteral("plate-switcher-open"));
    // Keys go to the open list, a popup of its own.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // Asked again for each key, because every Tab moves the focus inside the popup. If no child
    // has it, the popup itself receives the key.
    const auto inList = [popup] { return popup->focusWidget() ? popup->focusWidget() : popup; };
    // At most six Tabs for a list of three, so a missing entry ends in the assertion below.
    for (int i = 0; i < 6 && inList()->accessibleName() != QStringLiteral("Plate 3 · 96-well"); ++i) {
        QTest::keyClick(inList(), Qt::Key_Tab);
    }
    ASSERT_EQ(inList()->accessibleName(), QStringLiteral("Plate 3 · 96-well"));
    QTest::keyClick(inList(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(session().workbooks.state().activePlateId, "plate-3");
    EXPECT_EQ(switcher->value(), QStringLiteral("plate-3"));

    // Remembered with the workbook, without counting as an edit.
    QApplication::processEvents();
    autosave.flushPendingWrites();
    const std::optional<Workbook> stored = library.findWorkbookRecord("three");
    ASSERT_TRUE(stored);
    // Looking at another plate must not make the workbook newer: that would move its entry in a
    // list sorted by `updatedAt`.
    EXPECT_EQ(stored->updatedAt, three.updatedAt);
    EXPECT_EQ(rememberedPlateId(*stored), "plate-3");
    // The stores are rebuilt, so the plate that is active after reopening can only come from the
    // stored record.
    window->reload();
    QApplication::processEvents();
    goTo(ViewId::Library);
    QTest::mouseClick(entry(QStringLiteral("Three plates"))->openButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(session().workbooks.state().activePlateId, "plate-3");
}

// Covers the order of the list, the summary of a workbook without plates, and the mark on the open
// entry together with its "Open now" card.
TEST_F(LibraryFlow, StoredWorkbooksListNewestFirstAndTheOpenOneIsMarked)
{
    library.putWorkbookRecord(storedWorkbook("a", "Early assay", "2026-03-02T09:00:00.000Z"));
    library.putWorkbookRecord(storedWorkbook("b", "Late assay", "2026-03-05T09:00:00.000Z"));
    Workbook empty = storedWorkbook("c", "No plates", "2026-03-02T09:00:00.000Z");
    empty.plates.clear();
    empty.analyses.clear();
    library.putWorkbookRecord(empty);
    start();
    QApplication::processEvents();
    // The newest date comes first. The two entries of 2 March have equal times and are expected in
    // the order a, c, which is also the order in which they were stored.
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Late assay", "Early assay", "No plates"}));
    // Without a plate there is no size to show, so a dash takes the place of the number.
    EXPECT_EQ(summaryOf("No plates"), QStringLiteral("0 plates · —-well · updated 2026-03-02"));
    EXPECT_FALSE(showsText(view(), kEmptyText));

    // Open from the entry: Analyse, then back in the Library it is "open now".
    LibraryEntryRow* early = entry(QStringLiteral("Early assay"));
    ASSERT_NE(early, nullptr);
    QTest::mouseClick(early->openButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(current(), ViewId::Analyze);
    ASSERT_NE(openWorkbook(), nullptr);
    EXPECT_EQ(openWorkbook()->id, "a");

    goTo(ViewId::Library);
    QApplication::processEvents();
    // The mark belongs to the entry's summary alone; the card below gives the same details without
    // it.
    EXPECT_EQ(summaryOf("Early assay"), QStringLiteral("1 plate · 96-well · updated 2026-03-02 · open now"));
    EXPECT_EQ(summaryOf("Late assay"), QStringLiteral("1 plate · 96-well · updated 2026-03-05"));
    OpenNowCard* card = findNamed<OpenNowCard>(view(), QStringLiteral("Open now"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(showsText(card, QStringLiteral("Early assay")));
    EXPECT_TRUE(showsText(card, QStringLiteral("1 plate · 96-well · updated 2026-03-02")));

    // "Open" on the card switches without reopening anything.
    QTest::mouseClick(card->openButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(current(), ViewId::Analyze);
}

TEST_F(LibraryFlow, TheConfirmationMovesBetweenEntriesAndCancelWithdrawsIt)
{
    library.putWorkbookRecord(storedWorkbook("a", "Assay A", "2026-03-02T09:00:00.000Z"));
    library.putWorkbookRecord(storedWorkbook("b", "Assay B", "2026-03-05T09:00:00.000Z"));
    start();
    QApplication::processEvents();
    // True only when the row exists, shows both answers and has its delete button hidden, so a
    // missing row counts as not confirming.
    auto confirming = [&](const char* name) {
        LibraryEntryRow* row = entry(QString::fromUtf8(name));
        return row && row->confirmButton()->isVisible() && row->cancelButton()->isVisible()
               && !row->deleteButton()->isVisible();
    };

    click(QStringLiteral("Delete Assay A"));
    EXPECT_TRUE(confirming("Assay A"));
    EXPECT_FALSE(confirming("Assay B"));
    // The focus lands on Cancel, so a key pressed without looking withdraws the question instead
    // of deleting.
    EXPECT_EQ(QApplication::focusWidget(), entry(QStringLiteral("Assay A"))->cancelButton());

    click(QStringLiteral("Delete Assay B"));
    // One entry at most can be asking; a question on another entry withdraws the first.
    EXPECT_FALSE(confirming("Assay A"));
    EXPECT_TRUE(confirming("Assay B"));

    QTest::mouseClick(entry(QStringLiteral("Assay B"))->cancelButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(confirming("Assay A"));
    EXPECT_FALSE(confirming("Assay B"));
    EXPECT_EQ(storedNames().size(), 2u);

    // Escape withdraws it too; "Delete for good" deletes that entry only.
    click(QStringLiteral("Delete Assay A"));
    // Goes to the focused widget, which is the Cancel button of the entry just asked about.
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(confirming("Assay A"));
    click(QStringLiteral("Delete Assay A"));
    QTest::mouseClick(entry(QStringLiteral("Assay A"))->confirmButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(listedNames(), std::vector<std::string>{"Assay B"});
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Assay B"});
}

TEST_F(LibraryFlow, RecordsTheListingCannotReadAreCountedNotHidden)
{
    library.putWorkbookRecord(storedWorkbook("a", "Assay A", "2026-03-02T09:00:00.000Z"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "kestrine.db").c_str(), &db), SQLITE_OK);
    // Written past the library, which would not store such records. "b" is not JSON at all; "c" is
    // valid JSON with nothing but an id. Both have to count towards the 2 in the message.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO workbooks(id, record) VALUES ('b', 'not a record'), ('c', '{\"id\": \"c\"}');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    start();
    QApplication::processEvents();
    EXPECT_EQ(listedNames(), std::vector<std::string>{"Assay A"});
    EXPECT_EQ(message(), QStringLiteral("2 workbooks kept on this computer could not be read and are not listed; "
                                        "they are kept as they are."));
    EXPECT_EQ(view()->messageCallout()->tone(), Tone::Warn);
    // The accessible name carries the message, so it can also be read out without sight of the
    // callout.
    EXPECT_EQ(view()->messageCallout()->accessibleName(), message());
}

TEST_F(LibraryFlow, ADeleteTheLibraryRefusesShowsTheLibrarysSentenceByKeyboard)
{
    library.putWorkbookRecord(storedWorkbook("a", "Assay A", "2026-03-02T09:00:00.000Z"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "kestrine.db").c_str(), &db), SQLITE_OK);
    // Refuses deletes only; the entry stored above stays readable, and the list has something to
    // keep.
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "CREATE TRIGGER refuse BEFORE DELETE ON workbooks BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    start();
    QApplication::processEvents();
    ASSERT_TRUE(tabTo(QStringLiteral("Delete Assay A")));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(tabTo(QStringLiteral("Delete for good")));
    pressKey(Qt::Key_Space);
    QApplication::processEvents();
    // Two sentences joined: the view's own, then the library's with SQLite's error text in
    // brackets. That text is the one the trigger raises.
    EXPECT_EQ(message(), QStringLiteral("Could not delete that workbook. The library entry could not be deleted "
                                        "(disk I/O error)."));
    EXPECT_EQ(view()->messageCallout()->accessibleName(), message());
    EXPECT_EQ(view()->messageCallout()->tone(), Tone::Warn);
    // The entry must stay listed, since its record is still in the database.
    EXPECT_EQ(listedNames(), std::vector<std::string>{"Assay A"});
    shoot(QStringLiteral("library-delete-refused"));
    window.reset();
}

TEST_F(LibraryFlow, DeletingTheOpenWorkbookKeepsItOpenUntilItsNextChangeWritesItBack)
{
    start();
    click(QStringLiteral("Demo — BCA"));
    EXPECT_EQ(current(), ViewId::Analyze);
    // Still waiting for its quiet period when the entry goes: the pending
    // write must not bring it back by itself.
    library.putWorkbookRecord(*openWorkbook());
    goTo(ViewId::Library);
    QApplication::processEvents();
    ASSERT_EQ(listedNames(), std::vector<std::string>{"Demo — BCA (protein)"});
    click(QStringLiteral("Delete Demo — BCA (protein)"));
    click(QStringLiteral("Delete for good"));
    EXPECT_TRUE(listedNames().empty());
    EXPECT_TRUE(showsText(view(), kEmptyText));
    // Moves past the moment at which the pending write was due. Deleting the entry must have
    // withdrawn that write, or the record would be back here.
    timers.advance(kAutosaveDelayMs);
    EXPECT_TRUE(storedNames().empty());
    ASSERT_NE(openWorkbook(), nullptr);
    EXPECT_TRUE(hasNamed(view(), QStringLiteral("Open now")));

    // The next change writes it back, and the list follows once it lands.
    session().workbooks.editLayout(
        [](Layout layout) {
            // The edit takes the layout by value and returns the changed copy. Removing one
            // assignment is enough to count as a change and set off a new autosave.
            layout.assignments.erase(layout.assignments.begin());
            return layout;
        },
        "Clear a well");
    timers.advance(kAutosaveDelayMs);
    // The list is updated after the write, through events, so it is checked after they have run.
    QApplication::processEvents();
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Demo — BCA (protein)"});
    EXPECT_EQ(listedNames(), std::vector<std::string>{"Demo — BCA (protein)"});
}

TEST_F(LibraryFlow, OpeningAFileFallsBackToTheChooserAndShowsFailuresAsTheMessage)
{
    start();
    // Opens a workbook first, so that the failed attempts below have something they must leave
    // alone.
    click(QStringLiteral("Demo — ELISA"));
    goTo(ViewId::Library);

    // The open dialog is cancelled: no second dialog comes up, and nothing
    // changes.
    click(QStringLiteral("Open .kestrine"));
    EXPECT_EQ(dialogs.openDialogs, 1);
    EXPECT_EQ(chooserRuns, 0);
    EXPECT_EQ(current(), ViewId::Library);
    EXPECT_TRUE(message().isEmpty());

    // A host without an open dialog: the plain chooser. Not JSON: the
    // message of the file format, and the open workbook stays.
    dialogs.offersOpenDialog = false;
    const std::filesystem::path junk = dir / "junk.json";
    writeFileBytes(junk, "not json at all");
    chooserAnswers = {QString::fromStdString(junk.string())};
    click(QStringLiteral("Open .kestrine"));
    EXPECT_EQ(dialogs.openDialogs, 1);
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(current(), ViewId::Library);
    EXPECT_EQ(message(), QStringLiteral("This file is not valid JSON — it may be corrupted or not a .kestrine file."));
    EXPECT_EQ(view()->messageCallout()->tone(), Tone::Warn);
    // A file that cannot be opened is reported in the view's own callout, not through the notices
    // of the app.
    EXPECT_FALSE(notices.notice().has_value());
    ASSERT_NE(openWorkbook(), nullptr);
    EXPECT_EQ(openWorkbook()->name, "Demo — ELISA (cytokine)");

    // The same failure through the open dialog; the next try clears it first.
    dialogs.offersOpenDialog = true;
    dialogs.answers = {junk};
    click(QStringLiteral("Open .kestrine"));
    EXPECT_EQ(dialogs.openDialogs, 2);
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(message(), QStringLiteral("This file is not valid JSON — it may be corrupted or not a .kestrine file."));
    // The queue is empty again, so this attempt is cancelled; the message of the last failure has
    // to be gone all the same.
    click(QStringLiteral("Open .kestrine"));
    EXPECT_TRUE(message().isEmpty());
}

// The warning is looked up in the whole window and not in one view, because it must outlast the
// change from Analyse to the Library and back. Opening a different workbook is what removes it.
TEST_F(LibraryFlow, ATamperedFileOpensWithItsWarningKeptOnAnalyseUntilAnotherWorkbookOpens)
{
    start();
    dialogs.answers = {tamperedFile()};
    click(QStringLiteral("Open .kestrine"));
    EXPECT_EQ(current(), ViewId::Analyze);
    const QString warning = QStringLiteral(
        "Integrity check failed for plate \"BCA standards + serum\" — the embedded raw data may have been edited.");
    Callout* notice = findNamed<Callout>(window.get(), QStringLiteral("Workbook notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), warning);
    EXPECT_EQ(notice->tone(), Tone::Warn);

    // Still there on the Library and back on Analyse.
    goTo(ViewId::Library);
    EXPECT_TRUE(hasNamed<Callout>(window.get(), QStringLiteral("Workbook notice")));
    goTo(ViewId::Analyze);
    EXPECT_TRUE(hasNamed<Callout>(window.get(), QStringLiteral("Workbook notice")));

    // Another workbook opens: it goes.
    goTo(ViewId::Library);
    click(QStringLiteral("Demo — ELISA"));
    EXPECT_FALSE(hasNamed<Callout>(window.get(), QStringLiteral("Workbook notice")));
}

TEST_F(LibraryFlow, SaveOnTheOpenNowCardReportsWhereTheWorkbookWent)
{
    start();
    click(QStringLiteral("Demo — BCA"));
    goTo(ViewId::Library);
    OpenNowCard* card = findNamed<OpenNowCard>(view(), QStringLiteral("Open now"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(showsText(card, QStringLiteral("1 plate · 96-well · updated 2026-01-01 · demo data")));

    // Nothing is queued for the dialog, so the save ends without a file and without a message.
    QTest::mouseClick(card->saveButton(), Qt::LeftButton); // cancelled
    EXPECT_TRUE(message().isEmpty());
    dialogs.answers = {dir / "bca.kestrine"};
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), QStringLiteral("Saved."));
    EXPECT_EQ(view()->messageCallout()->tone(), Tone::Info);
    EXPECT_TRUE(std::filesystem::exists(dir / "bca.kestrine"));

    // The chosen file can no longer be written: the workbook is downloaded.
    std::filesystem::remove(dir / "bca.kestrine");
    // A folder under the chosen name makes writing there fail whatever the rights are. No new
    // answer is queued, so the save has to fall back by itself.
    std::filesystem::create_directory(dir / "bca.kestrine");
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    EXPECT_EQ(message(), QStringLiteral("Downloaded (.kestrine)."));
    // The name comes from the workbook's: in "Demo — BCA (protein)" each run of spaces, dash or
    // brackets becomes one hyphen, and none is left at the end.
    EXPECT_EQ(dialogs.downloads, std::vector<std::string>{"Demo-BCA-protein.kestrine"});
}

TEST_F(LibraryFlow, ADemoCardReplacesAnEditedStoredCopyWithAFreshDemo)
{
    // Keeps the demo's id, so the fresh demo and this edited copy compete for the same record. Its
    // date in May is later than the demo's of 1 January, and still the card replaces it.
    Workbook edited = buildDemoWorkbooks().bca;
    edited.name = "My edited BCA";
    edited.updatedAt = "2026-05-01T00:00:00.000Z";
    library.putWorkbookRecord(edited);
    start();
    EXPECT_EQ(listedNames(), std::vector<std::string>{"My edited BCA"});
    click(QStringLiteral("Demo — BCA"));
    EXPECT_EQ(current(), ViewId::Analyze);
    timers.advance(kAutosaveDelayMs);
    const std::vector<Workbook> stored = library.listWorkbookRecords();
    ASSERT_EQ(stored.size(), 1u);
    // Compares whole workbooks, so the name and the date must be back to the demo's as well.
    EXPECT_EQ(stored[0], buildDemoWorkbooks().bca);
}

TEST_F(LibraryFlow, ReloadWritesPendingWorkAndRebuildsEveryStoreWithNoWorkbookOpen)
{
    start();
    click(QStringLiteral("Demo — ELISA"));
    EXPECT_TRUE(storedNames().empty()); // still in its quiet period
    // The timers are not advanced, so the record found below can only have been written by the
    // reload itself.
    window->reload();
    QApplication::processEvents();
    EXPECT_EQ(storedNames(), std::vector<std::string>{"Demo — ELISA (cytokine)"});
    EXPECT_EQ(session().workbooks.state().workbook, nullptr);
    // Compares addresses: after the rebuild, `actions` has to lead to the workbook actions of the
    // new session, not to those of the old one.
    EXPECT_EQ(&session().actions, &session().workbookActions);
    EXPECT_EQ(current(), ViewId::Analyze); // the same view, no workbook
    goTo(ViewId::Library);
    EXPECT_FALSE(hasNamed(view(), QStringLiteral("Open now")));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"Demo — ELISA (cytokine)"});
}

TEST_F(LibraryFlow, AFileDroppedOnTheWindowOpensAWorkbookOrStartsAnImport)
{
    start();
    const std::filesystem::path workbook = dir / "elisa.kestrine";
    writeFileBytes(workbook, workbookFileText(buildDemoWorkbooks().elisa));
    const std::filesystem::path export_ = dir / "reader.csv";
    writeFileBytes(export_, "A,B\n1,2\n");
    // Sends both events straight to the window. `sendEvent()` returns after they are handled, so
    // the local `data` lives long enough. The drop is sent even when the drag was refused, which
    // shows that the drop handler turns it down too.
    auto drop = [&](const std::vector<QUrl>& urls) {
        QMimeData data;
        data.setUrls(QList<QUrl>(urls.begin(), urls.end()));
        const QPointF at(400, 400);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropped);
        QApplication::processEvents();
        return enter.isAccepted();
    };

    // Not a local file, or a folder: refused, nothing happens.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/a.kestrine"))}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(QString::fromStdString(dir.string()))}));
    EXPECT_EQ(current(), ViewId::Library);

    EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(workbook.string()))}));
    EXPECT_EQ(current(), ViewId::Analyze);
    ASSERT_NE(openWorkbook(), nullptr);
    EXPECT_EQ(openWorkbook()->name, "Demo — ELISA (cytokine)");

    // The first file counts.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(export_.string())),
                      QUrl::fromLocalFile(QString::fromStdString(workbook.string()))}));
    // The reader file comes first, so the import starts although a workbook was dropped with it.
    EXPECT_EQ(current(), ViewId::Import);
    // Any state but idle will do; how far the import gets with this small table is not the point
    // here.
    EXPECT_NE(session().imports.state().kind, ImportKind::Idle);
    EXPECT_EQ(session().imports.state().fileName, "reader.csv");
}

TEST_F(LibraryFlow, ALongLibraryKeepsOnlyTheEntriesInSightAsWidgets)
{
    // Ids run from wb-1000 to wb-1119 and all times are equal, so the list keeps the order of
    // storing and row 119 is "Assay 119".
    for (int i = 0; i < 120; ++i) {
        library.putWorkbookRecord(
            storedWorkbook("wb-" + std::to_string(1000 + i), "Assay " + std::to_string(i), "2026-04-01T00:00:00.000Z"));
    }
    start();
    ASSERT_EQ(view()->model().rowCount(), 120);
    // Far fewer widgets than the 120 entries: rows get one when they come into sight. The check is
    // repeated after the jump to the end, where widgets could otherwise pile up.
    EXPECT_LT(view()->list()->rowWidgetCount(), 30);
    // Bringing the last entry into sight gives it a working row.
    LibraryEntryRow* last = view()->list()->revealRow(119);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->name(), QStringLiteral("Assay 119"));
    EXPECT_TRUE(last->isVisible());
    EXPECT_LT(view()->list()->rowWidgetCount(), 30);
    QTest::mouseClick(last->deleteButton(), Qt::LeftButton);
    QApplication::processEvents();
    // The question is tied to the workbook's id, here 1000 + 119, and not to a widget, which may
    // later serve another row.
    EXPECT_EQ(view()->model().confirming(), std::optional<std::string>("wb-1119"));
}

TEST_F(LibraryFlow, AFailedIntegrityCheckIsShownAgainWhenTheWorkbookOpensFromTheLibraryByKeyboard)
{
    // A saved workbook whose read values were edited afterwards.
    Workbook workbook = buildDemoWorkbooks().bca;
    workbook.name = "Edited assay";
    workbook.isDemo.reset();
    Json record = parseJson(workbookFileText(workbook));
    // Changes one read value and leaves the recorded digest alone, so the two disagree. This is a
    // different check from the one on the raw text, with a sentence of its own.
    record["workbook"]["plates"][0]["reads"][0]["values"][20] = 0.05;
    const std::filesystem::path file = dir / "edited.kestrine";
    writeFileBytes(file, writeJson(record));
    const QString warning = QStringLiteral("Integrity check failed for plate \"BCA standards + serum\" — its read "
                                           "values do not match their recorded digest and may have been edited.");

    start();
    dialogs.answers = {file};
    click(QStringLiteral("Open .kestrine"));
    Callout* notice = findNamed<Callout>(window.get(), QStringLiteral("Workbook notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), warning);
    // Puts the opened workbook into the library now, since the entry is needed after the session
    // has been replaced.
    session().workbookActions.flushPendingWrites();

    // As after a restart: a fresh window with nothing open, the entry opened
    // with the keyboard alone.
    window.reset();
    app.built.resetSession();
    // The notices are not part of the session that was reset. Cleared here, so that the warning
    // seen later can only come from opening the entry.
    notices.clearNotice();
    start();
    EXPECT_FALSE(hasNamed<Callout>(window.get(), QStringLiteral("Workbook notice")));
    LibraryEntryRow* row = entry(QStringLiteral("Edited assay"));
    ASSERT_NE(row, nullptr);
    // Sets the focus as Tab would, then opens with Space, so the mouse has no part in it.
    row->openButton()->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(current(), ViewId::Analyze);
    // Looked up again, as the earlier pointer belonged to the window that was destroyed.
    notice = findNamed<Callout>(window.get(), QStringLiteral("Workbook notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), warning);
    EXPECT_EQ(notice->tone(), Tone::Warn);
}

} // namespace
} // namespace kestrine::ui::test
