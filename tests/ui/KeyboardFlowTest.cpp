// A scientist's day from the keyboard alone, over the session as the
// application wires it: from an empty Library to the Import view, a real
// export chosen and confirmed, the Layout view with its keys and the
// exclusion dialog. Every step presses keys on the widget with the focus;
// the checks read what is on screen and what the bus carries.

#include "UiTestSupport.h"

#include "store/ImportTexts.h"
#include "store/WorkbookStore.h"
#include "store/uiStore.h"
#include "support/TestSupport.h"
#include "ui/app/QtFileDialogs.h"
#include "ui/app/Route.h"
#include "ui/controls/Callout.h"
#include "ui/frame/Frame.h"
#include "ui/platemap/PlateGeometry.h"
#include "ui/platemap/PlateMap.h"
#include "ui/views/import/ImportSession.h"
#include "ui/views/layout/ExclusionReasonDialog.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

namespace kestrine::ui::test {
namespace {

const char* kMultiPlate = "exports/gen5/endpoint_stdcurve_multiplate.txt";
const char* kSinglePlate = "exports/generic/absorbance_endpoint_single_plate_example_01.csv";

/// What the bus calls a widget: its accessible interface's name.
QString busName(QWidget* w)
{
    QAccessibleInterface* face = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

struct KeyboardDay : ::testing::Test {
    std::filesystem::path dir = kestrine::test::makeTempDir("keyboard-day");
    std::deque<QString> chosen;
    SessionWindow session{
        SessionWindow::Actions::Session,
        {.libraryFile = dir / "kestrine.db",
         .hooks = {.dialogHost = [this]() -> QWidget* { return session.window ? session.window->frame() : nullptr; }}}};
    ImportSession& imports = session.app.session().imports;

    void SetUp() override
    {
        session.app.desktop.readerFiles = answersFrom(chosen);
        session.showWindow(QStringLiteral("#/library"), QSize(1280, 800), true);
        QApplication::setActiveWindow(session.window.get());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session.window.reset();
        QApplication::processEvents();
    }

    Frame* frame() const { return session.window->frame(); }
    QWidget* focus() const { return QApplication::focusWidget(); }
    QString focusName() const { return busName(focus()); }
    /// Tab until the control named `name` has the focus (one cycle at most).
    void tabTo(const QString& name)
    {
        if (!focus()) {
            frame()->setFocus(Qt::TabFocusReason);
        }
        for (int i = 0; i < 200 && focusName() != name; ++i) {
            pressKey(Qt::Key_Tab);
        }
        ASSERT_EQ(focusName().toStdString(), name.toStdString());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        pressKey(key, modifiers, text);
        QApplication::processEvents();
    }
    void space() { press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")); }
    void waitForParse()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return imports.runningParses() == 0; }, 20000));
    }
    bool inMainView(QWidget* w) const
    {
        return w && w->isVisible() && frame()->mainView() && frame()->mainView()->isAncestorOf(w);
    }
    /// The names of the Tab stops after the focus, until it leaves the main view.
    QStringList stopsInMainView()
    {
        QStringList names;
        for (int i = 0; i < 60; ++i) {
            press(Qt::Key_Tab);
            if (!inMainView(focus())) {
                break;
            }
            names << focusName();
        }
        return names;
    }
    /// Imports `fixture` from the Import view's idle page by keyboard and
    /// confirms it.
    void importAndConfirm(const char* fixture)
    {
        chosen.push_back(QString::fromStdString(kestrine::test::fixturePath(fixture).string()));
        tabTo(QStringLiteral("Choose a file"));
        space();
        waitForParse();
        QApplication::processEvents();
        ASSERT_EQ(imports.state().kind, ImportKind::Proposal);
        tabTo(QStringLiteral("Confirm and create plate"));
        space();
        ASSERT_EQ(imports.state().kind, ImportKind::Imported);
    }
    /// Saves the window at 1280 × 800 in both themes as NAME-light.png and
    /// NAME-dark.png when KESTRINE_SHOTS_DIR names a folder; the focus stays.
    void shoot(const QString& name)
    {
        const QString folder = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
        if (folder.isEmpty()) {
            return;
        }
        QDir().mkpath(folder);
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            session.window->uiStore().setThemeMode(mode);
            QApplication::processEvents();
            session.window->grab().save(
                folder + QLatin1Char('/') + name
                + (mode == ThemeMode::Light ? QStringLiteral("-light.png") : QStringLiteral("-dark.png")));
        }
        session.window->uiStore().setThemeMode(ThemeMode::Light);
        QApplication::processEvents();
    }
    QLabel* inspectorLabel(const QString& text) const
    {
        for (QLabel* label : frame()->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text) {
                return label;
            }
        }
        return nullptr;
    }
};

TEST_F(KeyboardDay, FromAnEmptyLibraryAnExportIsImportedConfirmedAndLaidOutWithoutLosingTheFocus)
{
    // The Library's way in switches views and takes the keyboard along.
    tabTo(QStringLiteral("Import a reader file"));
    space();
    QApplication::processEvents(); // the frame hands the focus on after the swap
    ASSERT_EQ(frame()->currentView(), ViewId::Import);
    EXPECT_TRUE(inMainView(focus())) << focusName().toStdString();
    EXPECT_EQ(focusName().toStdString(), "Drop zone");
    // The inspector says what it will show, true with or without a plate.
    EXPECT_TRUE(inspectorLabel(QString::fromUtf8(importSummaryPlaceholder)));
    shoot(QStringLiteral("keys-import-idle"));

    chosen.push_back(QString::fromStdString(kestrine::test::fixturePath(kMultiPlate).string()));
    tabTo(QStringLiteral("Choose a file"));
    space();
    waitForParse();
    QApplication::processEvents();
    ASSERT_EQ(imports.state().kind, ImportKind::Proposal);
    EXPECT_FALSE(inspectorLabel(QString::fromUtf8(importSummaryPlaceholder)));
    EXPECT_TRUE(inspectorLabel(QStringLiteral("BioTek Gen5")));
    // The plate-name field is off for several plates, and says why.
    auto* plateName = findNamed(frame(), QStringLiteral("Plate name"));
    ASSERT_TRUE(plateName);
    EXPECT_FALSE(plateName->isEnabled());
    EXPECT_EQ(plateName->accessibleDescription(), QString::fromUtf8(severalPlatesNameNote));

    // Tab reads the page as it is laid out: the top row, the raw table, then
    // the preview column from its top, each panel as one block.
    tabTo(QStringLiteral("Main view"));
    const QStringList stops = stopsInMainView();
    const QStringList expected{QStringLiteral("Save a redacted copy"),
                               QStringLiteral("Confirm and create plate"),
                               QStringLiteral("6 notices about this file (6 notes)"),
                               QStringLiteral("Raw data"),
                               QStringLiteral("Preview and reads"),
                               QStringLiteral("Layout from the export"),
                               QStringLiteral("Plate, 96 wells"),
                               QStringLiteral("Plate 1")};
    ASSERT_GE(stops.size(), expected.size()) << stops.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(stops.mid(0, expected.size()).join(QStringLiteral(" | ")).toStdString(),
              expected.join(QStringLiteral(" | ")).toStdString());

    // Confirming swaps the page: the keyboard lands on the next step, not on
    // the frame's resize handle.
    tabTo(QStringLiteral("Confirm and create plate"));
    space();
    ASSERT_EQ(imports.state().kind, ImportKind::Imported);
    EXPECT_EQ(focusName().toStdString(), "Continue to layout");
    EXPECT_TRUE(inspectorLabel(QString::fromUtf8(importSummaryPlaceholder)));
    ASSERT_TRUE(activePlate(session.workbooks.state()));
    shoot(QStringLiteral("keys-imported"));

    space();
    QApplication::processEvents();
    ASSERT_EQ(frame()->currentView(), ViewId::Layout);
    EXPECT_TRUE(inMainView(focus())) << focusName().toStdString();
    shoot(QStringLiteral("keys-layout-templates"));

    // A number key pressed in the inspector brings the keyboard along into
    // the next view too, not back to the rail.
    tabTo(QStringLiteral("Export CSV"));
    press(Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    QApplication::processEvents();
    ASSERT_EQ(frame()->currentView(), ViewId::Import);
    EXPECT_EQ(focusName().toStdString(), "Drop zone");
    press(Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    QApplication::processEvents();
    ASSERT_EQ(frame()->currentView(), ViewId::Analyze);
    EXPECT_TRUE(inMainView(focus())) << focusName().toStdString();
}

TEST_F(KeyboardDay, EveryTabStopOfEachViewHasANameOnTheBus)
{
    tabTo(QStringLiteral("Import a reader file"));
    space();
    QApplication::processEvents();
    importAndConfirm(kMultiPlate);
    for (ViewId view : {ViewId::Import, ViewId::Layout, ViewId::Analyze, ViewId::Library}) {
        session.window->navigator().navigateTo(view);
        QApplication::processEvents();
        frame()->setFocus(Qt::TabFocusReason);
        // One whole cycle: no stop keeps Tab to itself (a table's cells, a
        // panel), and every stop is named.
        QWidget* first = nullptr;
        bool cycled = false;
        QStringList seen;
        for (int i = 0; i < 400 && !cycled; ++i) {
            press(Qt::Key_Tab);
            ASSERT_TRUE(focus());
            cycled = focus() == first;
            first = first ? first : focus();
            seen << busName(focus());
            EXPECT_FALSE(busName(focus()).isEmpty()) << viewIdText(view) << ": a " << focus()->metaObject()->className()
                                                     << " under " << busName(focus()->parentWidget()).toStdString();
            // A panel that takes Tab to scroll shows that it has it.
            if (auto* panel = qobject_cast<QScrollArea*>(focus())) {
                auto* ring = panel->findChild<QWidget*>(QStringLiteral("scrollFocusRing"), Qt::FindDirectChildrenOnly);
                EXPECT_TRUE(ring && ring->isVisible() && ring->geometry() == panel->rect())
                    << viewIdText(view) << ": " << busName(panel).toStdString();
                if (view == ViewId::Layout && busName(panel) == QStringLiteral("Inspector content")) {
                    shoot(QStringLiteral("keys-inspector-ring"));
                }
            }
        }
        EXPECT_TRUE(cycled) << viewIdText(view) << ": " << seen.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("Library"))) << viewIdText(view);
    }
    // The resize bars are separators a reader can name, with their keys.
    session.window->navigator().navigateTo(ViewId::Analyze);
    QApplication::processEvents();
    for (const char* name : {"Resize inspector panel", "Resize results drawer"}) {
        QWidget* bar = findNamed(frame(), QString::fromUtf8(name));
        ASSERT_TRUE(bar) << name;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
        EXPECT_EQ(face->role(), QAccessible::Separator) << name;
        EXPECT_TRUE(face->text(QAccessible::Description).contains(QStringLiteral("arrows move it"))) << name;
    }
}

TEST_F(KeyboardDay, AnEmptyLayoutIsPaintedExcludedWithAReasonAndUndoneByKeys)
{
    tabTo(QStringLiteral("Import a reader file"));
    space();
    QApplication::processEvents();
    importAndConfirm(kSinglePlate);
    EXPECT_EQ(focusName().toStdString(), "Continue to layout");
    space();
    QApplication::processEvents();
    ASSERT_EQ(frame()->currentView(), ViewId::Layout);

    // The first-use note names the two ways there are: the role keys on a
    // selection, and the visible switch for painting by dragging.
    auto notes = frame()->findChildren<Callout*>();
    const auto note = std::find_if(notes.begin(), notes.end(), [](Callout* c) {
        return c->isVisible() && c->message().startsWith(QStringLiteral("Painting works two ways"));
    });
    ASSERT_NE(note, notes.end());
    EXPECT_TRUE((*note)->message().contains(QStringLiteral("turn on Paint by dragging")));
    EXPECT_FALSE((*note)->message().contains(QStringLiteral("pick a role and drag across wells, or")));
    EXPECT_TRUE(hasNamed(frame(), QStringLiteral("Paint by dragging")));
    // The role buttons' drawn letters are on the bus with them.
    EXPECT_EQ(findNamed(frame(), QStringLiteral("Standard"))->accessibleDescription(), QStringLiteral("Key S"));
    EXPECT_EQ(findNamed(frame(), QStringLiteral("Reference"))->accessibleDescription(), QString());
    shoot(QStringLiteral("keys-layout-first-use"));

    auto* map = frame()->mainView()->findChild<PlateMap*>();
    ASSERT_TRUE(map);
    tabTo(QStringLiteral("Plate, 96 wells"));
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
    const Plate* plate = activePlate(session.workbooks.state());
    ASSERT_TRUE(plate);
    ASSERT_EQ(plate->layout.assignments.size(), 2u);
    EXPECT_FALSE((*note)->isVisible()); // gone once painted

    // The number fields of the selection show their stepper chevrons, drawn
    // in the middle of each small button, not cut off at its corner.
    int steppers = 0;
    for (QWidget* stepper : frame()->findChildren<QWidget*>()) {
        if (stepper->isVisible() && stepper->accessibleName() == QStringLiteral("Increase")) {
            ++steppers;
            const QImage drawn = stepper->grab().toImage();
            const QRect middle = QRect(QPoint(0, 0), drawn.size()).adjusted(4, 3, -4, -3);
            const QRgb ground = drawn.pixel(0, 0);
            int ink = 0;
            for (int y = middle.top(); y <= middle.bottom(); ++y) {
                for (int x = middle.left(); x <= middle.right(); ++x) {
                    ink += qAbs(qGray(drawn.pixel(x, y)) - qGray(ground)) > 40 ? 1 : 0;
                }
            }
            EXPECT_GE(ink, 6) << "an Increase button of " << stepper->width() << "×" << stepper->height();
        }
    }
    EXPECT_GE(steppers, 2); // concentration and dilution factor

    // X asks why; the question counts the wells as a sentence does.
    press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    auto* dialog = session.window->findChild<ExclusionReasonDialog*>();
    ASSERT_TRUE(dialog && dialog->isOpen());
    bool asks = false;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        asks = asks || label->text().startsWith(QStringLiteral("Why are 2 wells left out of the analysis?"));
    }
    EXPECT_TRUE(asks);
    shoot(QStringLiteral("keys-exclusion-question"));
    QTest::keyClicks(focus(), QStringLiteral("bubble"));
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), map); // back where the key was pressed
    plate = activePlate(session.workbooks.state());
    EXPECT_TRUE(plate->layout.assignments.begin()->second.excluded);

    // The reasons under the check box are on the bus as text, not hidden
    // behind a title.
    QLabel* reasons = nullptr;
    for (QLabel* label : frame()->findChildren<QLabel*>()) {
        if (label->isVisible() && label->accessibleDescription() == QStringLiteral("Exclusion reasons")) {
            reasons = label;
        }
    }
    ASSERT_TRUE(reasons);
    EXPECT_TRUE(busName(reasons).contains(QStringLiteral("bubble"))) << busName(reasons).toStdString();
    auto* box = findNamed(frame(), QStringLiteral("Exclude selected wells"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->accessibleDescription(), QStringLiteral("Exclude from analysis"));

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(activePlate(session.workbooks.state())->layout.assignments.begin()->second.excluded);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(activePlate(session.workbooks.state())->layout.assignments.begin()->second.excluded);

    // The serial dilution's preview is drawn in the dark theme's colours too,
    // and Escape gives the keyboard back to the button that opened it.
    tabTo(QString::fromUtf8("Serial dilution…"));
    QWidget* opener = focus();
    space();
    QWidget* preview = findNamed(session.window.get(), QStringLiteral("Dilution preview"));
    ASSERT_TRUE(preview);
    auto meanGray = [](const QImage& image) {
        long long sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                sum += qGray(image.pixel(x, y));
            }
        }
        return sum / std::max(1LL, static_cast<long long>(image.width()) * image.height());
    };
    session.window->uiStore().setThemeMode(ThemeMode::Dark);
    QApplication::processEvents();
    EXPECT_LT(meanGray(preview->grab().toImage()), 100);
    session.window->uiStore().setThemeMode(ThemeMode::Light);
    QApplication::processEvents();
    EXPECT_GT(meanGray(preview->grab().toImage()), 180);
    press(Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(focus(), opener);

    // The well menu, opened with the Menu key on the map, is dark in the
    // dark theme too, and Escape closes it with the focus left on the map.
    session.window->uiStore().setThemeMode(ThemeMode::Dark);
    QApplication::processEvents();
    tabTo(QStringLiteral("Plate, 96 wells"));
    long long menuGray = -1;
    QString menuName;
    QPoint menuAt;
    QTimer::singleShot(50, [&] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            menuName = menu->accessibleName();
            menuAt = menu->pos();
            menuGray = meanGray(menu->grab().toImage());
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    // The Menu key reaches a widget as the keyboard's context-menu event
    // (the desktop's platform makes it; the offscreen one does not).
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, map->rect().center(),
                              map->mapToGlobal(map->rect().center()));
    QApplication::sendEvent(map, &menuKey);
    QApplication::processEvents();
    EXPECT_EQ(menuName.toStdString(), "Well actions");
    EXPECT_GE(menuGray, 0);
    EXPECT_LT(menuGray, 100);
    EXPECT_EQ(focus(), map);
    // It opens at the focused well, not in the middle of the plate.
    const QPoint wellAt =
        map->mapToGlobal(wellCenter(session.app.session().selection.state().focused, map->plate()).toPoint());
    EXPECT_LE((menuAt - wellAt).manhattanLength(), 2) << menuAt.x() << "," << menuAt.y();
    session.window->uiStore().setThemeMode(ThemeMode::Light);
    QApplication::processEvents();
}

TEST_F(KeyboardDay, ASecondExportJoinsTheOpenWorkbookAndEscapeOnTheQuestionKeepsTheKeyboardOnConfirm)
{
    tabTo(QStringLiteral("Import a reader file"));
    space();
    QApplication::processEvents();
    importAndConfirm(kMultiPlate);
    tabTo(QStringLiteral("Import another file"));
    space();
    EXPECT_EQ(focusName().toStdString(), "Drop zone");
    chosen.push_back(QString::fromStdString(kestrine::test::fixturePath(kSinglePlate).string()));
    tabTo(QStringLiteral("Choose a file"));
    space();
    waitForParse();
    QApplication::processEvents();
    ASSERT_EQ(imports.state().kind, ImportKind::Proposal);
    EXPECT_EQ(focusName().toStdString(), "Plate name"); // the new page's first control
    // The file's long name shows from its start in the field.
    EXPECT_EQ(qobject_cast<QLineEdit*>(focus())->cursorPosition(), 0);

    // The question where the plate goes runs its own loop: answered from
    // inside it, by keys.
    auto answerWith = [this](Qt::Key key) {
        QString asked;
        tabTo(QStringLiteral("Confirm and create plate"));
        QTimer::singleShot(0, [&asked, key] {
            asked = busName(QApplication::focusWidget());
            pressKey(key);
        });
        space();
        return asked.toStdString();
    };
    EXPECT_EQ(answerWith(Qt::Key_Escape), "Add to this workbook");
    EXPECT_EQ(imports.state().kind, ImportKind::Proposal);
    EXPECT_EQ(focusName().toStdString(), "Confirm and create plate");
    EXPECT_EQ(answerWith(Qt::Key_Return), "Add to this workbook");
    ASSERT_EQ(imports.state().kind, ImportKind::Imported);
    EXPECT_EQ(focusName().toStdString(), "Continue to layout");
    EXPECT_EQ(session.workbooks.state().workbook->plates.size(), 4u);
}

TEST_F(KeyboardDay, TheResultsTableIsOneStopBesideItsArithmeticButtonsAndTheTraceOpensByKeys)
{
    tabTo(QStringLiteral("Import a reader file"));
    space();
    QApplication::processEvents();
    importAndConfirm(kMultiPlate);
    press(Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    ASSERT_EQ(frame()->currentView(), ViewId::Analyze);
    tabTo(QStringLiteral("Copy TSV"));
    QStringList after;
    for (int i = 0; i < 80; ++i) {
        press(Qt::Key_Tab);
        if (focusName() == QStringLiteral("Library")) {
            break;
        }
        after << focusName();
    }
    // The row buttons are read together, then the table: the table does not
    // cut their column in two.
    const qsizetype table = after.indexOf(QStringLiteral("Unknown samples"));
    ASSERT_GE(table, 0) << after.join(QStringLiteral(" | ")).toStdString();
    const QStringList buttons = after.filter(QStringLiteral("Show the arithmetic for "));
    ASSERT_GE(buttons.size(), 3);
    EXPECT_EQ(after.mid(0, buttons.size()), buttons) << after.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(table, buttons.size());

    // A trace opens and closes from its button, and says so by its name.
    const QString first = buttons.front();
    tabTo(first);
    space();
    const QString opened = QString(first).replace(QStringLiteral("Show"), QStringLiteral("Hide"));
    EXPECT_EQ(focusName().toStdString(), opened.toStdString());
    space();
    EXPECT_EQ(focusName().toStdString(), first.toStdString());
}

TEST_F(KeyboardDay, TheRawTableTakesAPlateRegionFromTheKeyboard)
{
    tabTo(QStringLiteral("Import a reader file"));
    space();
    QApplication::processEvents();
    chosen.push_back(QString::fromStdString(kestrine::test::fixturePath(kSinglePlate).string()));
    tabTo(QStringLiteral("Choose a file"));
    space();
    waitForParse();
    QApplication::processEvents();
    ASSERT_EQ(imports.state().kind, ImportKind::Proposal);
    const std::size_t blocks = imports.state().proposal->blocks.size();
    tabTo(QStringLiteral("Raw data"));
    auto* table = qobject_cast<QAbstractItemView*>(focus());
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->accessibleDescription().contains(QStringLiteral("Shift with the arrow keys")));

    // Shift and the arrows draw from the current cell; Escape drops it.
    press(Qt::Key_Down);
    const QModelIndex start = table->currentIndex();
    ASSERT_TRUE(start.isValid());
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Escape);
    EXPECT_EQ(imports.state().proposal->blocks.size(), blocks);

    // Drawn again and handed on with Enter: a read of that region.
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Right, Qt::ShiftModifier);
    shoot(QStringLiteral("keys-raw-region"));
    press(Qt::Key_Return);
    ASSERT_EQ(imports.state().proposal->blocks.size(), blocks + 1);
    ASSERT_TRUE(imports.state().manualRegion);
    const Region drawn = *imports.state().manualRegion;
    EXPECT_EQ(drawn.r0, table->currentIndex().row() - 2);
    EXPECT_EQ(drawn.r1, table->currentIndex().row());
    EXPECT_EQ(drawn.c1 - drawn.c0, 1);
}

TEST_F(KeyboardDay, AFileChooserClosedWithEscapeGivesTheKeyboardBackToTheWindow)
{
    tabTo(QStringLiteral("Import a reader file"));
    QWidget* button = focus();
    bool escaped = false;
    QTimer::singleShot(50, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        escaped = true;
    });
    EXPECT_FALSE(chooseFileToOpen(session.window.get(), QStringLiteral("Choose a plate-reader file"), QString()));
    EXPECT_TRUE(escaped);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), session.window.get());
    EXPECT_EQ(focus(), button);
}

} // namespace
} // namespace kestrine::ui::test
