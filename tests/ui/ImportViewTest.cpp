// The Import view driven the way a user drives it, by accessible names:
// choosing, dropping and pasting, the proposal with its format lock and drag
// correction, confirming, and leaving.

#include "UiTestSupport.h"

#include "import/ImportTestGrids.h"
#include "store/WorkbookStore.h"
#include "support/TestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/Spinner.h"
#include "ui/controls/TextInput.h"
#include "ui/frame/Frame.h"
#include "ui/platemap/PlateMap.h"
#include "ui/theme/Theme.h"
#include "ui/views/import/DropZone.h"
#include "ui/views/import/ImportSession.h"
#include "ui/views/import/RawGridModel.h"
#include "ui/views/import/RawGridView.h"

#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QMimeData>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <deque>

namespace kestrine::ui::test {
namespace {

using kestrine::test::matrixText;

/// A window on the Import view over a real workbook store and import
/// session; the file chooser answers from a queue.
struct ImportApp : SessionWindow {
    // The base class builds the window and session first, so the `notices` and `imports`
    // references have something to bind to. Tests fill `chosen` only after construction, so the
    // chooser has to read the queue itself, not a snapshot of it.
    ImportApp()
        : SessionWindow(Actions::Recorded,
                        {.hooks = {.importDestination =
                                       [](const QString&) {
                                           // Every import is answered with the open workbook, so
                                           // no destination question stops a test and the plates
                                           // add up in one workbook.
                                           return std::optional<ImportDestination>(ImportDestination::ThisWorkbook);
                                       }}})
        , downloads(QString::fromStdString(kestrine::test::makeTempDir("downloads").string()))
    {
        app.desktop.readerFiles = answersFrom(chosen);
        app.desktop.downloads = downloads;
        // The desktop hooks are in place before the Import route is shown.
        showWindow(QStringLiteral("#/import"));
    }

    QWidget* root() const { return window.get(); }
    ImportKind kind() const { return imports.state().kind; }
    /// Waits until no parse is running.
    void settle()
    {
        // qWaitFor keeps the event loop turning while it polls, for at most 20 seconds. The extra
        // round afterwards lets widgets catch up with a result that arrived last. A timeout is
        // recorded but does not stop the test, so callers still check kind().
        EXPECT_TRUE(QTest::qWaitFor([this] { return imports.runningParses() == 0; }, 20000));
        QApplication::processEvents();
    }
    /// Shows another view; the one left is gone before this returns.
    void navigate(ViewId view)
    {
        window->navigator().navigateTo(view);
        // processEvents() alone does not carry out deleteLater(), so the deferred deletions are
        // sent by hand. Without this the old view could linger and findNamed() might still meet
        // its widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Use this when the state right after the press does not matter; use press() to catch the
    // state before queued events run.
    void click(const QString& name)
    {
        press(name);
        QApplication::processEvents();
    }
    /// Presses the button and returns before any queued event is handled, so
    /// that a parse ending at once on a fast machine is not seen yet.
    void press(const QString& name)
    {
        QApplication::processEvents(); // a page just built is shown by a queued call
        auto* button = findNamed<QAbstractButton>(root(), name);
        // A fatal assertion returns from this helper only. The calling test goes on, and its next
        // check has to notice that nothing was pressed.
        ASSERT_NE(button, nullptr);
        // click() does nothing on a disabled button, so a press that was refused shows up only in
        // the state checked afterwards.
        button->click(); // as the accessibility bus presses it
    }
    QString writeFile(const QString& name, const std::string& bytes)
    {
        // The file goes beside the downloads folder, not into it, which keeps inputs apart from
        // what the program saves. With downloads at /tmp/d, "Run 7.csv" becomes /tmp/d/../Run
        // 7.csv, and the cleaned path returned is /tmp/Run 7.csv.
        const QString path = QDir(downloads).filePath(QStringLiteral("../") + name);
        kestrine::test::writeFileBytes(path.toStdString(), bytes);
        return QDir::cleanPath(path);
    }
    // Looked up afresh on each call, so a caller gets the table now in the window. The result is
    // null while no raw table is shown.
    RawGridView* grid() const { return root()->findChild<RawGridView*>(); }
    QPoint cellCentre(int row, int col) const
    {
        // Scrolling comes first because visualRect() depends on the scroll position. The point is
        // in viewport coordinates, so events using it must go to grid()->viewport(). A raw table
        // must be showing.
        grid()->scrollTo(grid()->model()->index(row, col));
        return grid()->visualRect(grid()->model()->index(row, col)).center();
    }

    AppNotices& notices = app.notices;
    ImportSession& imports = app.session().imports;
    QString downloads;
    // Each press of "Choose a file" needs its answer pushed here beforehand.
    std::deque<QString> chosen;
};

/// With KESTRINE_SHOTS_DIR set, saves the window in both themes as
/// import-{name}-light.png and import-{name}-dark.png, for looking at.
/// Without `settle`, no queued event is handled first, so a parse that has
/// just ended is not shown yet (the spinner stays in the picture).
void shoot(ImportApp& app, const char* name, bool settle = true)
{
    const QString shots = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    // An unset variable reads as empty, so ordinary runs take no pictures and leave the theme
    // alone.
    if (shots.isEmpty()) {
        return;
    }
    for (bool dark : {false, true}) {
        Theme::instance().setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        Theme::instance().apply();
        if (settle) {
            QApplication::processEvents();
        }
        // The three values are filled in by one arg() call, so a percent sign in the folder name
        // is not taken for a placeholder. The result of save() is not checked: a picture that
        // cannot be written does not fail the test.
        app.window->grab().save(
            QStringLiteral("%1/import-%2-%3.png")
                .arg(shots, QString::fromUtf8(name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    // The theme is shared by the whole process, so it goes back to System here; otherwise later
    // tests would run in the dark theme.
    Theme::instance().setMode(ThemeMode::System);
    Theme::instance().apply();
    QApplication::processEvents();
}

/// Sends one left-button pointer event straight to `target`.
void mouse(QWidget* target, QEvent::Type type, QPoint pos)
{
    // This follows Qt's own convention: a release no longer counts its button as held, and a move
    // has a held button but none that caused it. A drag handler that tests buttons() during a move
    // relies on this.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent() skips the search for the widget under the pointer, so `pos` may lie outside
    // `target`, as in the drag test's (-20, -20). The handler has finished when it returns.
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
}

// Gives reads 0 to 2 with 8 rows by 12 columns, 96 wells each, and read 3 with 16 by 24, 384
// wells. The tests depend on this order.
std::string threePlatesAnd384()
{
    return matrixText(12, "ABCDEFGH") + "\n" + matrixText(12, "ABCDEFGH") + "\n" + matrixText(12, "ABCDEFGH") + "\n"
           + matrixText(24, "ABCDEFGHIJKLMNOP");
}

TEST(ImportView, ChooseConfirmAndChooseTheSameFileAgain)
{
    ImportApp app;
    // One header row and the eight rows A to H make nine, hence "rows 1–9" in the proposal's
    // sentence below.
    const QString file = app.writeFile(QStringLiteral("Run 7.csv"), matrixText(12, "ABCDEFGH"));
    ASSERT_TRUE(showsText(app.root(), QStringLiteral("Drop a plate-reader file here, or")));
    ASSERT_TRUE(showsText(app.root(), QStringLiteral(".csv, .tsv, .txt, .xlsx, .xls — or paste (⌘V)")));
    shoot(app, "idle");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        app.chosen.push_back(file); // the same file both times
        app.press(QStringLiteral("Choose a file"));
        // Holds only because press() handles no events after the click: the state turns to Parsing
        // within the click itself, and the result cannot have been shown yet.
        EXPECT_EQ(app.kind(), ImportKind::Parsing);
        EXPECT_TRUE(hasNamed<Spinner>(app.root(), QStringLiteral("Reading Run 7.csv…")));
        if (round == 0) {
            // Passing false keeps queued events back until both pictures are taken, so a finished
            // parse cannot replace the spinner in them.
            shoot(app, "parsing", false);
        }
        app.settle();
        ASSERT_EQ(app.kind(), ImportKind::Proposal);
        EXPECT_TRUE(
            showsText(app.root(), QStringLiteral("Found a 96-well plate with 1 read at rows 1–9 of Run 7.csv.")));
        auto* name = findNamed<TextInput>(app.root(), QStringLiteral("Plate name"));
        ASSERT_NE(name, nullptr);
        // The field starts with the file name less its extension. The second round expects the
        // same text, so a plate already called "Run 7" does not change the suggestion.
        EXPECT_EQ(name->text(), QStringLiteral("Run 7"));
        EXPECT_TRUE(hasNamed<PlateMap>(app.root(), QStringLiteral("Plate, 96 wells")));
        if (round == 0) {
            shoot(app, "proposal");
        }

        // A blank name gives the file name without its extension.
        name->clear();
        QTest::keyClicks(name, QStringLiteral("   "));
        auto* confirm = findNamed<Button>(app.root(), QStringLiteral("Confirm and create plate"));
        ASSERT_NE(confirm, nullptr);
        QTest::mouseClick(confirm, Qt::LeftButton);
        // No events are handled between the two clicks, so the second reaches the same button
        // before the page has had a chance to change.
        QTest::mouseClick(confirm, Qt::LeftButton); // a second click imports nothing more
        QApplication::processEvents();
        ASSERT_EQ(app.kind(), ImportKind::Imported);
        auto* done = findNamed<Callout>(app.root(), QStringLiteral("Plate imported"));
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->message(), QStringLiteral("\"Run 7\" — 96-well, 1 read. The plate and its reads are saved. "
                                                  "Next: lay out the plate."));
        // One plate per round: 1 after the first, 2 after the second. If the double click imported
        // twice, the first round would already give 2.
        ASSERT_EQ(app.workbooks.state().workbook->plates.size(), static_cast<size_t>(round + 1));
        if (round == 0) {
            shoot(app, "imported");
        }
        app.click(QStringLiteral("Import another file"));
        EXPECT_EQ(app.kind(), ImportKind::Idle);
    }

    // "Continue to layout" goes on to the Layout view.
    app.chosen.push_back(file);
    app.click(QStringLiteral("Choose a file"));
    app.settle();
    app.click(QStringLiteral("Confirm and create plate"));
    app.click(QStringLiteral("Continue to layout"));
    // The click handled only ordinary events, so the Import view's deferred deletion is completed
    // here before the state is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.window->frame()->currentView(), ViewId::Layout);
    EXPECT_EQ(app.kind(), ImportKind::Idle);
}

TEST(ImportView, DropsTakeTheFirstFileAndFailuresShowTheirSentence)
{
    ImportApp app;
    auto* zone = findNamed(app.root(), QStringLiteral("Drop zone"));
    ASSERT_NE(zone, nullptr);
    // This path is never written, so reading it has to fail.
    const QString missing = QDir(app.downloads).filePath(QStringLiteral("missing.xlsx"));
    const QString other = app.writeFile(QStringLiteral("other.csv"), matrixText(12, "ABCDEFGH"));
    QMimeData mime;
    // The missing file comes first on purpose. Taking the last file, or skipping to one that can
    // be read, would end in a proposal from other.csv instead of the error.
    mime.setUrls({QUrl::fromLocalFile(missing), QUrl::fromLocalFile(other)});
    QDragEnterEvent enter(zone->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    // Qt delivers a drop only where the drag was accepted. Both events are sent by hand here, so
    // acceptance needs its own check.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(zone->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
    app.settle();
    ASSERT_EQ(app.kind(), ImportKind::Error);
    auto* error = findNamed<Callout>(app.root(), QStringLiteral("Couldn't read missing.xlsx"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), QStringLiteral("The file missing.xlsx could not be found."));
    shoot(app, "error");

    // Leaving the view discards the import; it starts idle again.
    app.navigate(ViewId::Library);
    app.navigate(ViewId::Import);
    EXPECT_EQ(app.kind(), ImportKind::Idle);
    EXPECT_TRUE(hasNamed(app.root(), QStringLiteral("Drop zone")));

    // A parse that ends after the view was left is dropped.
    // Pressed without handling queued events, so the view is left while
    // the parse runs even on a fast machine.
    app.chosen.push_back(other);
    app.press(QStringLiteral("Choose a file"));
    app.navigate(ViewId::Library);
    // The parse is waited for although its view has gone. other.csv holds a valid plate, so a late
    // result that was not dropped would turn Idle into Proposal.
    app.settle();
    EXPECT_EQ(app.kind(), ImportKind::Idle);
}

TEST(ImportView, PastesInTheZoneAfterClickingItsText)
{
    ImportApp app;
    auto* zone = findNamed(app.root(), QStringLiteral("Drop zone"));
    ASSERT_NE(zone, nullptr);
    QLabel* text = nullptr;
    for (QLabel* label : zone->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Drop a plate-reader file here, or")) {
            text = label;
        }
    }
    ASSERT_NE(text, nullptr);
    // The click goes to the label, not to the zone around it, and the focus must still end up on
    // the zone for the paste keys to work.
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_TRUE(zone->hasFocus());

    QApplication::clipboard()->setText(QStringLiteral(" \n\t "));
    // On macOS Qt reports the Command key as ControlModifier, so the same call stands for ⌘V there
    // and Ctrl+V elsewhere.
    pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(app.kind(), ImportKind::Idle); // white space only: nothing happens

    QApplication::clipboard()->setText(
        QString::fromStdString(kestrine::test::matrixText(12, "ABCDEFGH")).replace(QLatin1Char(','), QLatin1Char('\t')));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(app.kind(), ImportKind::Proposal);
    EXPECT_EQ(app.imports.state().fileName, "Pasted data.txt");
    auto* name = findNamed<TextInput>(app.root(), QStringLiteral("Plate name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Pasted data"));
}

TEST(ImportView, TheZonesContextMenuPastesAndIsOffOverABlankClipboard)
{
    ImportApp app;
    auto* zone = findNamed(app.root(), QStringLiteral("Drop zone"));
    ASSERT_NE(zone, nullptr);
    // Opens the menu and, once it shows, reports its Paste item and picks it when asked.
    auto openMenu = [&](bool pick) {
        // Empty means that no menu or no Paste item was found, which differs from both expected
        // answers, so a failed assertion inside the timer also fails the caller's comparison.
        std::optional<bool> enabled;
        // Queued before the event is sent, because a menu that runs its own event loop would hold
        // sendEvent() until it closes. The callback uses this function's locals by reference and
        // so has to run before openMenu returns.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // value(0) gives null for an empty menu, where indexing would be out of range.
            QAction* paste = menu->actions().value(0);
            ASSERT_NE(paste, nullptr);
            EXPECT_EQ(paste->text(), QStringLiteral("Paste"));
            enabled = paste->isEnabled();
            if (pick && paste->isEnabled()) {
                menu->setActiveAction(paste);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                // The popup must be closed even when nothing is picked, or it would stay active
                // into the following steps.
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), zone->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(zone, &event);
        QApplication::processEvents();
        return enabled;
    };

    QApplication::clipboard()->setText(QStringLiteral("  "));
    // Picking is asked for here too, but the disabled item sends the callback down its closing
    // branch, so the state stays Idle.
    EXPECT_EQ(openMenu(true), std::optional<bool>(false));
    EXPECT_EQ(app.kind(), ImportKind::Idle);

    QApplication::clipboard()->setText(QString::fromStdString(kestrine::test::matrixText(12, "ABCDEFGH")));
    EXPECT_EQ(openMenu(true), std::optional<bool>(true));
    EXPECT_EQ(app.kind(), ImportKind::Proposal);
    EXPECT_EQ(app.imports.state().fileName, "Pasted data.txt");
}

TEST(ImportView, FormatLockAndTheReadList)
{
    ImportApp app;
    QApplication::clipboard()->setText(QString::fromStdString(threePlatesAnd384()));
    ASSERT_TRUE(app.imports.startPaste(QApplication::clipboard()->text()));
    QApplication::processEvents();
    // The three 96-well reads are selected together from the start; the 384-well read at index 3
    // is left out, since one selection holds one format.
    ASSERT_EQ(app.imports.state().selection, (std::vector<int>{0, 1, 2}));
    auto reads = app.root()->findChildren<Checkbox*>();
    ASSERT_EQ(reads.size(), 4);
    // The names come from the check boxes found at the start, while the widget itself is looked up
    // again on each call. Those first check boxes must therefore stay alive, and their names must
    // differ.
    auto box = [&](int i) { return findNamed<Checkbox>(app.root(), reads[i]->accessibleName()); };
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_FALSE(box(3)->isEnabled()); // the 384-well read cannot join
    QTest::mouseClick(box(3), Qt::LeftButton);
    EXPECT_FALSE(box(3)->isChecked());

    for (int i = 0; i < 3; ++i) {
        box(i)->toggle(); // as the accessibility bus toggles: toggled(), no click
    }
    QApplication::processEvents();
    // With nothing selected no format is fixed any more, which is why read 3 can be ticked below.
    // Selecting it then locks out the 96-well reads in turn.
    EXPECT_TRUE(app.imports.state().selection.empty());
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("No reads selected from Pasted data.txt yet.")));
    EXPECT_FALSE(findNamed<Button>(app.root(), QStringLiteral("Confirm and create plate"))->isEnabled());
    ASSERT_TRUE(box(3)->isEnabled());
    QTest::mouseClick(box(3), Qt::LeftButton);
    EXPECT_EQ(app.imports.state().selection, (std::vector<int>{3}));
    EXPECT_FALSE(box(0)->isEnabled());
    EXPECT_TRUE(hasNamed<PlateMap>(app.root(), QStringLiteral("Plate, 384 wells")));
    shoot(app, "format-lock");
}

TEST(ImportView, TheRawTableIsOneTabStopWithArrowsInside)
{
    ImportApp app;
    ASSERT_TRUE(app.imports.startPaste(QString::fromStdString(threePlatesAnd384())));
    QApplication::processEvents();
    RawGridView* grid = app.grid();
    ASSERT_NE(grid, nullptr);
    grid->setFocus(Qt::TabFocusReason);
    // A known starting cell: Down and then Right lead from (0, 0) to (1, 1).
    grid->setCurrentIndex(grid->model()->index(0, 0));

    // Inside: arrows, Page Down and End move the current cell.
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 1));
    pressKey(Qt::Key_PageDown);
    // How far a page goes depends on the table's height, so only a lower bound is checked.
    EXPECT_GT(grid->currentIndex().row(), 5);
    pressKey(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex().row(), grid->model()->rowCount() - 1);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Tab leaves at once, and the read check boxes are a few presses on.
    pressKey(Qt::Key_Tab);
    // Item views in Qt can use Tab to step from cell to cell; here it has to leave the table, and
    // Shift+Tab has to come straight back.
    EXPECT_NE(QApplication::focusWidget(), grid);
    pressKey(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    int presses = 0;
    // The limit ends the loop if no check box ever takes the focus. One reached on press 30 also
    // fails the last check, so 29 presses are the most allowed. Returning to the table on the way
    // fails at once.
    while (!qobject_cast<Checkbox*>(QApplication::focusWidget()) && presses < 30) {
        pressKey(Qt::Key_Tab);
        ++presses;
        ASSERT_NE(QApplication::focusWidget(), grid);
    }
    EXPECT_TRUE(qobject_cast<Checkbox*>(QApplication::focusWidget()));
    EXPECT_LT(presses, 30);
}

TEST(ImportView, DraggingOverTheRawTableAddsARead)
{
    ImportApp app;
    // A list of wells, not a plate matrix, so detection finds nothing and a region has to be
    // marked by hand.
    ASSERT_TRUE(app.imports.startPaste(QStringLiteral("Well\tOD\nA1\t0.5\nA2\t0.7\n")));
    QApplication::processEvents();
    EXPECT_TRUE(hasNamed<Callout>(app.root(), QStringLiteral("No plate grid was found in this file.")));
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("No reads detected.")));
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("No plate grid was found in Pasted data.txt.")));
    EXPECT_FALSE(findNamed<Button>(app.root(), QStringLiteral("Confirm and create plate"))->isEnabled());
    shoot(app, "no-plate");
    RawGridView* grid = app.grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("Raw data"));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Well"));

    // A one-cell drag: a 6-well read, selected alone, shown in the preview.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, app.cellCentre(1, 1));
    QApplication::processEvents();
    ASSERT_EQ(app.imports.state().proposal->blocks.size(), 1u);
    EXPECT_EQ(app.imports.state().proposal->blocks[0].format, 6);
    EXPECT_EQ(app.imports.state().selection, (std::vector<int>{0}));
    EXPECT_TRUE(hasNamed<PlateMap>(app.root(), QStringLiteral("Plate, 6 wells")));
    EXPECT_TRUE(findNamed<Button>(app.root(), QStringLiteral("Confirm and create plate"))->isEnabled());
    shoot(app, "manual-region");

    // A release outside the table does not end the drag; the next release
    // over the table does, at the cell the pointer last entered.
    grid = app.grid();
    mouse(grid->viewport(), QEvent::MouseButtonPress, app.cellCentre(1, 0));
    mouse(grid->viewport(), QEvent::MouseMove, app.cellCentre(2, 1));
    mouse(grid->viewport(), QEvent::MouseButtonRelease, QPoint(-20, -20));
    EXPECT_TRUE(grid->dragging());
    EXPECT_EQ(app.imports.state().proposal->blocks.size(), 1u);
    // A region lists first row, last row, first column, last column. From (1, 0) to (2, 1) that
    // gives {1, 2, 0, 1}, and the release outside leaves it unchanged.
    EXPECT_EQ(grid->gridModel()->highlight(), (Region{1, 2, 0, 1}));
    mouse(grid->viewport(), QEvent::MouseMove, QPoint(-20, -20)); // no cell entered out there
    mouse(grid->viewport(), QEvent::MouseButtonRelease, app.cellCentre(2, 1));
    QApplication::processEvents();
    // The finished drag adds a second read beside the first one instead of replacing it.
    ASSERT_EQ(app.imports.state().proposal->blocks.size(), 2u);
    EXPECT_EQ(app.imports.state().manualRegion, (Region{1, 2, 0, 1}));
    EXPECT_EQ(app.grid()->gridModel()->highlight(), (Region{1, 2, 0, 1}));

    // The redacted copy lands in the downloads folder, and a notice says where.
    app.click(QStringLiteral("Save a redacted copy"));
    const QString written = QDir(app.downloads).filePath(QStringLiteral("Pasted data.txt.redacted.txt"));
    // The readings 0.5 and 0.7 become X, while the headings and well names stay. The pasted tabs
    // come out as commas, and no line break follows the last row.
    EXPECT_EQ(kestrine::test::readFileBytes(written.toStdString()), "Well,OD\nA1,X\nA2,X");
    ASSERT_TRUE(app.notices.notice());
    EXPECT_EQ(app.notices.notice()->text, QStringLiteral("Saved to %1.").arg(written));

    app.click(QStringLiteral("Confirm and create plate"));
    ASSERT_EQ(app.kind(), ImportKind::Imported);
    // The read came from a region drawn by hand, and the saved plate keeps a record of that.
    EXPECT_TRUE(app.workbooks.state().workbook->plates.front().source.userCorrected);
}

TEST(ImportView, AnExportOfSeveralPlatesShowsEachPlateWithItsReads)
{
    ImportApp app;
    app.chosen.push_back(
        QString::fromStdString(kestrine::test::fixturePath("exports/gen5/endpoint_stdcurve_multiplate.txt").string()));
    app.press(QStringLiteral("Choose a file"));
    app.settle();
    ASSERT_EQ(app.kind(), ImportKind::Proposal);
    // Three plates with two reads each make the six reads.
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("Found 3 plates of 96 wells with 6 reads in "
                                                     "endpoint_stdcurve_multiplate.txt; all are checked.")));
    // One check box per plate, named by the export's plate name, all checked.
    for (const char* plate : {"Plate 1", "Plate 2", "Plate 3"}) {
        auto* box = findNamed<Checkbox>(app.root(), QString::fromUtf8(plate));
        ASSERT_NE(box, nullptr) << plate;
        EXPECT_TRUE(box->isChecked());
    }
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("2 reads · layout from the export · instrument results")));
    // The layout tables and the results are listed, and cannot be ticked.
    auto* layoutRow = findNamed<Checkbox>(app.root(), QStringLiteral("Conc/Dil"));
    ASSERT_NE(layoutRow, nullptr);
    EXPECT_FALSE(layoutRow->isEnabled());
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("96-well · matrix · layout table · 99% confidence")));
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("96-well · matrix · instrument results · 100% confidence")));
    // The export names its plates: the plate-name field has nothing to name.
    EXPECT_FALSE(findNamed<TextInput>(app.root(), QStringLiteral("Plate name"))->isEnabled());
    app.window->resize(1280, 800);
    QApplication::processEvents();
    shoot(app, "several-plates");
    // Scrolling matters only for the picture, so a missing scroll area is passed over. The margin
    // of 200 pixels keeps some of the list around Plate 2 in sight.
    if (auto* side = findNamed<QScrollArea>(app.root(), QStringLiteral("Preview and reads"))) {
        side->ensureWidgetVisible(findNamed<Checkbox>(app.root(), QStringLiteral("Plate 2")), 0, 200);
        QApplication::processEvents();
    }
    shoot(app, "several-plates-list");

    // Plate 2 is unchecked from the keyboard.
    auto* second = findNamed<Checkbox>(app.root(), QStringLiteral("Plate 2"));
    second->setFocus(Qt::TabFocusReason);
    QTest::keyClick(second, Qt::Key_Space);
    QApplication::processEvents();
    // Plates are counted from zero, so unchecking Plate 2 removes index 1. The sentence then
    // counts reads of checked plates only, 2 × 2 = 4, but still reports all three plates found.
    EXPECT_EQ(app.imports.state().checkedPlates, (std::vector<int>{0, 2}));
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("Found 3 plates of 96 wells with 4 reads in "
                                                     "endpoint_stdcurve_multiplate.txt; 2 are checked.")));
    app.click(QStringLiteral("Confirm and create plate"));
    ASSERT_EQ(app.kind(), ImportKind::Imported);
    auto* done = findNamed<Callout>(app.root(), QStringLiteral("Plates imported"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->message(), QStringLiteral("2 plates — 96-well, 4 reads in all. The plates and their reads are "
                                              "saved. Next: lay out the plates."));
    shoot(app, "several-plates-imported");
    const Workbook& workbook = *app.workbooks.state().workbook;
    ASSERT_EQ(workbook.plates.size(), 2u);
    EXPECT_EQ(workbook.plates[0].name, "Plate 1");
    // The unchecked plate leaves no gap: Plate 3 moves up to index 1 and keeps its own name.
    EXPECT_EQ(workbook.plates[1].name, "Plate 3");
    // The layout read from the export is saved with the plate, one assignment for each of the 96
    // wells.
    EXPECT_EQ(workbook.plates[1].layout.assignments.size(), 96u);
}

} // namespace
} // namespace kestrine::ui::test
