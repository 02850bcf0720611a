// A real Gen5 export of three plates taken through the window the way a
// user takes it, by accessible names: one drop, the proposal of three
// plates with the export's layout in the preview, one confirm, and the
// Analyse view of each plate comparing its fit with the instrument's own
// concentrations. With KESTRINE_SHOTS_DIR set, the preview is saved in both
// themes at 1280×800, showing the layout and the signal.

#include "support/FakeDialogs.h"
#include "UiTestSupport.h"

#include "layout/LayoutRoleCounts.h"
#include "store/WorkbookStore.h"
#include "support/TestSupport.h"
#include "ui/controls/Callout.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/QtText.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/Select.h"
#include "ui/platemap/PlateMap.h"
#include "ui/theme/Theme.h"
#include "ui/views/import/ImportSession.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

namespace kestrine::ui::test {
namespace {

const char* kExport = "exports/gen5/endpoint_stdcurve_multiplate.txt";

/// The window as the application wires it: the workbook actions, the
/// import session and the active plate's analysis over one workbook store.
struct FlowApp {
    explicit FlowApp(const char* theme = "light")
    {
        session.storage().setItem("kestrine:ui", std::string("{\"state\":{\"themeMode\":\"") + theme
                                                     + "\",\"inspectorWidth\":320,\"drawerHeight\":220,"
                                                       "\"drawerCollapsed\":true},\"version\":0}");
        session.showWindow(QStringLiteral("#/import"), QSize(1280, 800));
    }
    ~FlowApp()
    {
        // A view left is deleted later, and it still tells the window's
        // navigator that it is gone: before the window goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        QApplication::processEvents();
    }

    QWidget* root() const { return window.get(); }
    void drop(const QString& path)
    {
        auto* zone = findNamed(root(), QStringLiteral("Drop zone"));
        ASSERT_NE(zone, nullptr);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(zone->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(zone->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &event);
        EXPECT_TRUE(QTest::qWaitFor([this] { return imports.runningParses() == 0; }, 20000));
        QApplication::processEvents();
    }
    void click(const QString& name)
    {
        QApplication::processEvents();
        auto* button = findNamed<QAbstractButton>(root(), name);
        ASSERT_NE(button, nullptr);
        button->click(); // as the accessibility bus presses it
        QApplication::processEvents();
    }
    /// Picks a plate in the top bar's switcher through the bus.
    void pickPlate(const QString& label)
    {
        auto* switcher = findNamed<Select>(root(), QStringLiteral("Plate"));
        ASSERT_NE(switcher, nullptr);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(switcher);
        ASSERT_NE(face, nullptr);
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* option = face->child(i);
            if (option && option->text(QAccessible::Name) == label) {
                option->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "No plate named \"" << label.toStdString() << "\" in the switcher.";
    }
    /// The accessible name of a well of the Import view's preview.
    QString previewWell(int row, int column) const
    {
        auto* map = root()->findChild<PlateMap*>();
        QAccessibleInterface* face = map ? QAccessible::queryAccessibleInterface(map) : nullptr;
        if (!face || !face->tableInterface()) {
            return {};
        }
        QAccessibleInterface* cell = face->tableInterface()->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QString();
    }
    void shoot(const char* name)
    {
        const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        for (bool dark : {false, true}) {
            Theme::instance().setMode(dark ? ThemeMode::Dark : ThemeMode::Light);
            Theme::instance().apply();
            QApplication::processEvents();
            EXPECT_TRUE(window->grab().save(
                QStringLiteral("%1/%2-%3.png")
                    .arg(dir, QString::fromUtf8(name), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
        Theme::instance().setMode(ThemeMode::Light);
        Theme::instance().apply();
        QApplication::processEvents();
    }

    std::filesystem::path dir = kestrine::test::makeTempDir("flow");
    FakeDialogs dialogs;
    SessionWindow session{SessionWindow::Actions::Session, {.dialogs = &dialogs}};
    WorkbookStore& workbooks = session.workbooks;
    ImportSession& imports = session.app.session().imports;
    std::unique_ptr<AppWindow>& window = session.window;
};

TEST(MultiPlateImportFlow, OneDropGivesThreePlatesLaidOutAndComparedWithTheInstrument)
{
    FlowApp app;
    app.drop(QString::fromStdString(kestrine::test::fixturePath(kExport).string()));
    ASSERT_EQ(app.imports.state().kind, ImportKind::Proposal);
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("Found 3 plates of 96 wells with 6 reads in "
                                                     "endpoint_stdcurve_multiplate.txt; all are checked.")));
    for (const char* plate : {"Plate 1", "Plate 2", "Plate 3"}) {
        auto* box = findNamed<Checkbox>(app.root(), QString::fromUtf8(plate));
        ASSERT_NE(box, nullptr) << plate;
        EXPECT_TRUE(box->isChecked());
    }

    const std::shared_ptr<const ImportProposal> proposal = app.imports.state().proposal;
    ASSERT_EQ(proposal->plates.size(), 3u);
    ASSERT_TRUE(proposal->plates[0].layout);

    // The preview shows the layout the export carries before anything is
    // confirmed, drawn by role, and its wells say their role on the bus.
    auto* shows = findNamed<Segmented>(app.root(), QStringLiteral("Preview shows"));
    ASSERT_NE(shows, nullptr);
    auto* map = app.root()->findChild<PlateMap*>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mode(), PlateMapMode::Role);
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("Wells: 21 standard, 72 unknown, 3 blank")))
        << qs(layoutRoleCountsText(*proposal->plates[0].layout)).toStdString();
    EXPECT_TRUE(app.previewWell(0, 0).startsWith(QStringLiteral("well A1, standard, STD1, 2000")))
        << app.previewWell(0, 0).toStdString();
    EXPECT_TRUE(app.previewWell(0, 3).startsWith(QStringLiteral("well A4, unknown, SPL1")))
        << app.previewWell(0, 3).toStdString();
    app.shoot("import-preview-layout");

    // The signal is one choice away, and the wells keep their roles there.
    app.click(QStringLiteral("Signal"));
    EXPECT_EQ(map->mode(), PlateMapMode::Heatmap);
    EXPECT_TRUE(app.previewWell(0, 0).startsWith(QStringLiteral("well A1, standard, STD1")));
    app.shoot("import-preview-signal");
    app.click(QStringLiteral("Layout from the export"));
    EXPECT_EQ(map->mode(), PlateMapMode::Role);

    // By keyboard: Tab reaches the choice from the confirm button, the
    // arrow moves between the two, Space chooses.
    app.window->activateWindow();
    auto* confirm = findNamed<QAbstractButton>(app.root(), QStringLiteral("Confirm and create plate"));
    ASSERT_NE(confirm, nullptr);
    confirm->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 30 && QApplication::focusWidget()
                    && QApplication::focusWidget()->accessibleName() != QStringLiteral("Layout from the export");
         ++i) {
        pressKey(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Layout from the export"));
    pressKey(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Signal"));
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::processEvents();
    EXPECT_EQ(map->mode(), PlateMapMode::Heatmap);
    EXPECT_TRUE(findNamed<QAbstractButton>(app.root(), QStringLiteral("Signal"))->isChecked());
    pressKey(Qt::Key_Left);
    pressKey(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(map->mode(), PlateMapMode::Role);

    app.click(QStringLiteral("Confirm and create plate"));
    ASSERT_EQ(app.imports.state().kind, ImportKind::Imported);
    EXPECT_NE(findNamed<Callout>(app.root(), QStringLiteral("Plates imported")), nullptr);
    const Workbook& workbook = *app.workbooks.state().workbook;
    ASSERT_EQ(workbook.plates.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(workbook.plates[i].name, "Plate " + std::to_string(i + 1));
        ASSERT_TRUE(proposal->plates[i].layout);
        EXPECT_EQ(workbook.plates[i].layout.assignments, proposal->plates[i].layout->assignments);
        EXPECT_TRUE(workbook.plates[i].instrumentResults);
    }

    // Each plate's fit summary compares it with the instrument.
    app.click(QStringLiteral("Analyse"));
    for (const char* plate : {"Plate 1", "Plate 2", "Plate 3"}) {
        SCOPED_TRACE(plate);
        app.pickPlate(QString::fromUtf8(plate) + QStringLiteral(" \u00b7 96-well"));
        QWidget* summary = findNamed(app.root(), QStringLiteral("Fit summary"));
        ASSERT_NE(summary, nullptr);
        EXPECT_TRUE(showsText(summary, QStringLiteral("Agreement with the instrument")));
        // Every sample of the plate (72 wells in triplicate) within 0.5 % of the instrument.
        bool agreement = false;
        for (QLabel* label : summary->findChildren<QLabel*>()) {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^median [0-9.]+%, worst ([0-9.]+)% \\(SPL[0-9:]+\\), 24 samples$"))
                    .match(label->text().remove(QChar(0x200B)));
            if (match.hasMatch()) {
                agreement = true;
                EXPECT_LT(match.captured(1).toDouble(), 0.5) << label->text().toStdString();
            }
        }
        EXPECT_TRUE(agreement);
        if (std::string_view(plate) == "Plate 2") {
            for (QScrollArea* area : app.window->findChildren<QScrollArea*>()) {
                if (area->isAncestorOf(summary)) {
                    area->ensureWidgetVisible(summary, 0, 24);
                    area->horizontalScrollBar()->setValue(0);
                }
            }
            app.shoot("import-flow-analyse-plate-2");
        }
    }
}

// Two runs of a BMG LABTECH luminometer in one workbook: two plates, each
// with its check box; the preview has no layout to offer, so it shows the
// signal alone.
TEST(MultiPlateImportFlow, ABmgWorkbookOfTwoRunsOffersTwoPlates)
{
    FlowApp app;
    app.drop(
        QString::fromStdString(kestrine::test::fixturePath("exports/clariostar/bmg_lumistar_omega.xlsx").string()));
    ASSERT_EQ(app.imports.state().kind, ImportKind::Proposal);
    for (const char* plate : {"Plate 1", "Plate 2"}) {
        auto* box = findNamed<Checkbox>(app.root(), QString::fromUtf8(plate));
        ASSERT_NE(box, nullptr) << plate;
        EXPECT_TRUE(box->isChecked());
    }
    EXPECT_FALSE(hasNamed(app.root(), QStringLiteral("Preview shows")));
    EXPECT_EQ(app.root()->findChild<PlateMap*>()->mode(), PlateMapMode::Heatmap);
    app.shoot("import-bmg-two-runs");
    app.click(QStringLiteral("Confirm and create plate"));
    ASSERT_EQ(app.imports.state().kind, ImportKind::Imported);
    const Workbook& workbook = *app.workbooks.state().workbook;
    ASSERT_EQ(workbook.plates.size(), 2u);
    EXPECT_EQ(workbook.plates[0].name, "Plate 1");
    EXPECT_EQ(workbook.plates[1].name, "Plate 2");
}

// SoftMax Pro's two plates with their Standards and Unknowns groups: the
// preview shows the first plate's groups by role, and still shows a layout,
// the second plate's, once only that plate is checked.
TEST(MultiPlateImportFlow, SoftMaxGroupsArePreviewedPerPlate)
{
    FlowApp app;
    app.drop(QString::fromStdString(
        kestrine::test::fixturePath("exports/softmax/MD_SMP_absorbance_endpoint_example01.txt").string()));
    ASSERT_EQ(app.imports.state().kind, ImportKind::Proposal);
    ASSERT_TRUE(hasNamed(app.root(), QStringLiteral("Preview shows")));
    EXPECT_EQ(app.root()->findChild<PlateMap*>()->mode(), PlateMapMode::Role);
    EXPECT_TRUE(showsText(app.root(), QStringLiteral("Wells: 21 standard, 72 unknown")));
    EXPECT_TRUE(app.previewWell(0, 0).startsWith(QStringLiteral("well A1, standard, 01, 320 ng/mL")))
        << app.previewWell(0, 0).toStdString();
    app.shoot("import-preview-softmax");

    auto* first = findNamed<Checkbox>(app.root(), QStringLiteral("Plate01"));
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_EQ(app.imports.state().checkedPlates, (std::vector<int>{1}));
    const std::optional<Layout>& second = app.imports.state().proposal->plates[1].layout;
    ASSERT_TRUE(second);
    EXPECT_TRUE(hasNamed(app.root(), QStringLiteral("Preview shows")));
    EXPECT_EQ(app.root()->findChild<PlateMap*>()->appearances()[0].spec, second->assignments.at(0));
}

} // namespace
} // namespace kestrine::ui::test
