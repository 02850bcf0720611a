// Long input in the Import view: a cell of megabytes shows its start and an
// ellipsis, and a long paste is read on a worker while the reading page
// offers Cancel (by keyboard), whose parse is then dropped.

#include "UiTestSupport.h"

#include "store/WorkbookStore.h"
#include "store/uiStore.h"
#include "support/TestSupport.h"
#include "ui/controls/Button.h"
#include "ui/frame/Frame.h"
#include "ui/views/import/DropZone.h"
#include "ui/views/import/ImportSession.h"
#include "ui/views/import/RawGridModel.h"
#include "ui/views/import/RawGridView.h"

#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace kestrine::ui::test {
namespace {

// The limit is 512 UTF-16 units, with the ellipsis on top. At 512 characters the text stays whole;
// at 513 it becomes the first 512 and an ellipsis.
TEST(ImportLongInput, ALongCellShowsItsStartAndAnEllipsis)
{
    const QString ellipsis(QChar(0x2026));
    // Two bytes in UTF-8 but one unit in a QString, which tells a cut counted in bytes from one
    // counted in units.
    const std::string mu = "\xC2\xB5";            // two bytes
    // Four bytes in UTF-8 and two units in a QString. After 511 letters it would fill units 512
    // and 513, so the cut has to drop the whole pair and show 511 letters.
    const std::string emoji = "\xF0\x9F\x98\x80"; // a surrogate pair in UTF-16
    struct Case {
        const char* name;
        std::string cell;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"short", "0.123", QStringLiteral("0.123")},
        {"exactly the most shown", std::string(512, 'x'), QString(512, QLatin1Char('x'))},
        {"one more", std::string(513, 'x'), QString(512, QLatin1Char('x')) + ellipsis},
        {"sixty megabytes", std::string(60'000'000, '7'), QString(512, QLatin1Char('7')) + ellipsis},
        {"two-byte characters past the cut",
         [&] {
             std::string s;
             // 5000 characters make 10,000 bytes, yet 512 whole characters are expected, not 256.
             for (int i = 0; i < 5000; ++i) {
                 s += mu;
             }
             return s;
         }(),
         QString(512, QChar(0xB5)) + ellipsis},
        {"a pair not split", std::string(511, 'x') + emoji + "tail", QString(511, QLatin1Char('x')) + ellipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RawGridModel::shownText(c.cell), c.shown);
    }
}

// A window on the import page whose chooser answers with `file` as it stands at the time of the
// click. The hook captures `this`, so the object must not move, and the references below `session`
// rely on it being built first.
struct LongInputApp {
    LongInputApp()
    {
        session.app.desktop.readerFiles = [this]() -> std::optional<QString> { return file; };
        session.showWindow(QStringLiteral("#/import"), QSize(1280, 800), true, false);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
    }
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
        if (folder.isEmpty()) {
            return;
        }
        QDir().mkpath(folder);
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            window->uiStore().setThemeMode(mode);
            // Painted now, without turning the event loop (a parse may be under way).
            window->repaint();
            // Ends in the light theme like the loop's first pass, and changes nothing when no
            // folder is set.
            window->grab().save(
                folder + QLatin1Char('/') + name
                + (mode == ThemeMode::Light ? QStringLiteral("-light.png") : QStringLiteral("-dark.png")));
        }
        window->uiStore().setThemeMode(ThemeMode::Light);
    }

    SessionWindow session;
    ImportSession& imports = session.app.session().imports;
    AppServices& services = session.services;
    std::unique_ptr<AppWindow>& window = session.window;
    QString file;
};

TEST(ImportLongInput, AMegabyteCellIsShownCutInTheRawTable)
{
    const std::filesystem::path dir = kestrine::test::makeTempDir("long-cell");
    // The long cell opens the second line, so it is row 1, column 0 of the raw table.
    kestrine::test::writeFileBytes(dir / "long.csv", "Plate,1\n" + std::string(2'000'000, 'q') + ",2\n");
    LongInputApp app;
    app.file = QString::fromStdString((dir / "long.csv").string());
    auto* choose = findNamed<QAbstractButton>(app.window.get(), QStringLiteral("Choose a file"));
    ASSERT_NE(choose, nullptr);
    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.imports.runningParses() == 0; }, 20000));
    QApplication::processEvents();
    ASSERT_EQ(app.imports.state().kind, ImportKind::Proposal);
    RawGridView* grid = app.window->findChild<RawGridView*>();
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = grid->model()->index(1, 0);
    const QString shown = cell.data(Qt::DisplayRole).toString();
    // 512 characters of the cell and one for the ellipsis.
    EXPECT_EQ(shown.size(), 513);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // The accessible text has to be cut as well, or a screen reader would be handed two million
    // characters.
    EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), shown);
    app.shoot(QStringLiteral("import-long-cell"));
}

TEST(ImportLongInput, ALongPasteIsReadOnAWorkerAndCancelByKeyboardDropsIt)
{
    LongInputApp app;
    auto* zone = findNamed(app.window.get(), QStringLiteral("Drop zone"));
    ASSERT_NE(zone, nullptr);
    for (QLabel* label : zone->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Drop a plate-reader file here, or")) {
            // The click lands on the zone's text, away from its button, so it gives the zone the
            // focus without opening the chooser.
            QTest::mouseClick(label, Qt::LeftButton);
        }
    }
    ASSERT_TRUE(zone->hasFocus());
    // Long enough that the parse should still be under way when the checks below look for it.
    QApplication::clipboard()->setText(QString(40'000'000, QLatin1Char('7')));
    pressKey(Qt::Key_V, Qt::ControlModifier);
    // Checked before the event loop turns again, so a finished parse cannot yet have replaced the
    // reading page.
    ASSERT_EQ(app.imports.state().kind, ImportKind::Parsing);
    EXPECT_EQ(app.imports.state().fileName, "Pasted data.txt");
    EXPECT_EQ(app.imports.runningParses(), 1);
    auto* cancel = findNamed<Button>(app.window.get(), QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    app.shoot(QStringLiteral("import-reading-cancel"));
    // Tab reaches it; Space presses it.
    for (int i = 0; i < 40 && QApplication::focusWidget() != cancel; ++i) {
        // Key events are sent straight to the widget, which leaves the event loop alone while the
        // parse runs. The loop stops after 40 tabs, so an unreachable Cancel fails the next
        // assertion instead of looping forever.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : app.window.get(), &tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(cancel, &press);
    // A button acts on the release of Space, so the press alone would cancel nothing.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(cancel, &release);
    // Cancel takes effect at once; it does not wait for the worker.
    EXPECT_EQ(app.imports.state().kind, ImportKind::Idle);

    // The parse still ends, and what it found is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.imports.runningParses() == 0; }, 20000));
    // Gives a late result its chance to arrive. Without this turn the Idle check could pass merely
    // because nothing had been delivered yet.
    QApplication::processEvents();
    EXPECT_EQ(app.imports.state().kind, ImportKind::Idle);
    EXPECT_TRUE(hasNamed(app.window.get(), QStringLiteral("Drop zone")));
    // The clipboard outlives this test, and its text takes about 80 MB as UTF-16.
    QApplication::clipboard()->clear();
}

} // namespace
} // namespace kestrine::ui::test
