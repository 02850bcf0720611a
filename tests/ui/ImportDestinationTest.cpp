// A plate confirmed while a workbook is open asks where it goes: added to
// that workbook, a new workbook, or (Escape) nowhere, the proposal kept.

#include "UiTestSupport.h"

#include "import/ImportTestGrids.h"
#include "model/DemoWorkbooks.h"
#include "store/WorkbookStore.h"
#include "store/uiStore.h"
#include "support/TestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Dialog.h"
#include "ui/frame/Frame.h"
#include "ui/views/import/ImportSession.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include <deque>

namespace kestrine::ui::test {
namespace {

using kestrine::test::matrixText;

// One app window on the import page, with a settable answer for its file chooser. The reader hook
// and the dialog host hook capture `this`, so an instance has to stay where it was built. The
// reference members alias parts of `session` and are declared after it because members are
// initialised in declaration order.
struct DestinationApp {
    DestinationApp()
    {
        // `file` is read when the chooser asks, not now, so a test may set it after the window is
        // up.
        session.app.desktop.readerFiles = [this]() -> std::optional<QString> { return file; };
        session.showWindow(QStringLiteral("#/import"), QSize(1280, 800), true, false);
        // EXPECT rather than ASSERT: a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
    }
    void click(const QString& name)
    {
        QApplication::processEvents();
        auto* button = findNamed<QAbstractButton>(window.get(), name);
        // This returns from `click` alone. The calling test records the failure and runs on.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The question where a confirmed plate goes is asked over the window.
    SessionWindow session{SessionWindow::Actions::Recorded, {.hooks = {.dialogHost = [this]() -> QWidget* {
                                                                 // `window` holds nothing until `showWindow` has run,
                                                                 // hence the null answer before that.
                                                                 return window ? window->frame() : nullptr;
                                                             }}}};
    WorkbookStore& workbooks = session.workbooks;
    ImportSession& imports = session.app.session().imports;
    AppServices& services = session.services;
    std::unique_ptr<AppWindow>& window = session.window;
    QString file;
};

// Does nothing unless KESTRINE_SHOTS_DIR is set. Otherwise it writes a light and a dark picture
// and leaves the window in the light theme, whatever it had before.
void shoot(DestinationApp& app, const QString& name)
{
    const QString folder = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        app.window->uiStore().setThemeMode(mode);
        QApplication::processEvents();
        app.window->grab().save(
            folder + QLatin1Char('/') + name
            + (mode == ThemeMode::Light ? QStringLiteral("-light.png") : QStringLiteral("-dark.png")));
    }
    app.window->uiStore().setThemeMode(ThemeMode::Light);
    QApplication::processEvents();
}

TEST(ImportDestination, ConfirmingWhileAWorkbookIsOpenAsksWhereThePlateGoes)
{
    struct Case {
        const char* answer;
        std::vector<Qt::Key> keys;
        bool sameWorkbook;
        // Compared with the exact size: the demo's count plus one after adding, 1 for a new
        // workbook, and the unchanged count after Escape.
        size_t plates; // in the open workbook afterwards
        bool imported;
    };
    const Workbook demo = buildDemoWorkbooks().bca;
    const std::vector<Case> cases = {
        {"Enter adds it to this workbook", {Qt::Key_Return}, true, demo.plates.size() + 1, true},
        {"New workbook", {Qt::Key_Tab, Qt::Key_Return}, false, 1, true},
        {"Escape keeps the proposal", {Qt::Key_Escape}, true, demo.plates.size(), false},
    };
    const std::filesystem::path dir = kestrine::test::makeTempDir("destination");
    // Twelve columns by eight lettered rows. The file's name matters too: without its extension it
    // is the expected name of the plate and of a new workbook.
    kestrine::test::writeFileBytes(dir / "Run 9.csv", matrixText(12, "ABCDEFGH"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A fresh window for each answer, so no plate or proposal carries over from the case
        // before.
        DestinationApp app;
        app.file = QString::fromStdString((dir / "Run 9.csv").string());
        app.workbooks.loadWorkbook(demo);
        app.click(QStringLiteral("Choose a file"));
        // Parsing ends outside this call, so the test waits for the count to reach 0 and then
        // turns the event loop before it reads the state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.imports.runningParses() == 0; }, 20000));
        QApplication::processEvents();
        ASSERT_EQ(app.imports.state().kind, ImportKind::Proposal);

        QApplication::processEvents();
        // Looked up here instead of through `app.click`, which processes events before it clicks.
        // That would fire the timer below before the question is open.
        auto* confirm = findNamed<QAbstractButton>(app.window.get(), QStringLiteral("Confirm and create plate"));
        ASSERT_NE(confirm, nullptr);
        bool asked = false;
        // Runs inside the question's own event loop, once it is open.
        QTimer::singleShot(0, [&] {
            // With no focused widget the walk up the parents ends at once and `asked` stays false.
            // Finding the dialog among the parents shows that the focus is inside the question,
            // not merely that the question exists.
            QWidget* focus = QApplication::focusWidget();
            for (QWidget* w = focus; w; w = w->parentWidget()) {
                if (qobject_cast<Dialog*>(w) && w->accessibleName() == QStringLiteral("Where does this plate go?")) {
                    asked = true;
                }
            }
            if (!asked) {
                ADD_FAILURE() << "The question did not take the focus.";
                // The click below does not return while the question's loop runs, so the dialogs
                // are closed here. Otherwise a failed check would leave the test hanging.
                for (Dialog* dialog : app.window->findChildren<Dialog*>()) {
                    dialog->close();
                }
                return;
            }
            EXPECT_EQ(focus->accessibleName(), QStringLiteral("Add to this workbook"));
            // True for the first case alone, so the pictures are taken once, before a key has
            // answered the question.
            if (c.keys.size() == 1 && c.keys.front() == Qt::Key_Return) {
                shoot(app, QStringLiteral("import-destination-question"));
            }
            // Return takes the focused "Add to this workbook". Tab then Return takes the next
            // choice, a new workbook.
            for (Qt::Key key : c.keys) {
                pressKey(key);
            }
        });
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The timer's lambda refers to locals of this pass, so it has to have run before the pass
        // ends.
        QApplication::processEvents();
        EXPECT_TRUE(asked);
        const WorkbookState& state = app.workbooks.state();
        ASSERT_NE(state.workbook, nullptr);
        EXPECT_EQ(state.workbook->id == demo.id, c.sameWorkbook);
        EXPECT_EQ(state.workbook->plates.size(), c.plates);
        EXPECT_EQ(app.imports.state().kind, c.imported ? ImportKind::Imported : ImportKind::Proposal);
        if (c.imported) {
            EXPECT_EQ(state.workbook->plates.back().name, "Run 9");
            // The imported plate goes to the end of the list and becomes the active one.
            EXPECT_EQ(*state.activePlateId, state.workbook->plates.back().id);
        } else {
            // Escape is a choice, not a failed import, so no error may be left beside the kept
            // proposal.
            EXPECT_FALSE(app.imports.state().actionError);
        }
        if (!c.sameWorkbook) {
            EXPECT_EQ(state.workbook->name, "Run 9");
        }
    }

    // The three plates of a Gen5 export go together into one new workbook.
    {
        DestinationApp gen5;
        gen5.file = QStringLiteral(KESTRINE_FIXTURES_DIR "/exports/gen5/endpoint_stdcurve_multiplate.txt");
        gen5.workbooks.loadWorkbook(demo);
        gen5.click(QStringLiteral("Choose a file"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gen5.imports.runningParses() == 0; }, 20000));
        QApplication::processEvents();
        ASSERT_EQ(gen5.imports.state().kind, ImportKind::Proposal);
        auto* confirm = findNamed<QAbstractButton>(gen5.window.get(), QStringLiteral("Confirm and create plate"));
        ASSERT_NE(confirm, nullptr);
        int asked = 0;
        QTimer::singleShot(0, [&] {
            // Counted rather than flagged: the three plates must lead to a single question, not
            // one each.
            ++asked;
            pressKey(Qt::Key_Tab);
            pressKey(Qt::Key_Return);
        });
        QTest::mouseClick(confirm, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(asked, 1);
        ASSERT_NE(gen5.workbooks.state().workbook, nullptr);
        EXPECT_NE(gen5.workbooks.state().workbook->id, demo.id);
        EXPECT_EQ(gen5.workbooks.state().workbook->plates.size(), 3u);
    }

    // With no workbook open nothing is asked: the plate starts one.
    DestinationApp app;
    app.file = QString::fromStdString((dir / "Run 9.csv").string());
    app.click(QStringLiteral("Choose a file"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.imports.runningParses() == 0; }, 20000));
    QApplication::processEvents();
    // `click` will do here, since no question is expected to hold up the call.
    app.click(QStringLiteral("Confirm and create plate"));
    EXPECT_FALSE(hasNamed(app.window.get(), QStringLiteral("Where does this plate go?")));
    ASSERT_NE(app.workbooks.state().workbook, nullptr);
    EXPECT_EQ(app.workbooks.state().workbook->plates.size(), 1u);
}

} // namespace
} // namespace kestrine::ui::test
