// The Layout view driven as a user does: by accessible name, with the
// pointer on the plate map and the layout keys.

#include "UiTestSupport.h"

#include "layout/LayoutCsv.h"
#include "store/LayoutBrushStore.h"
#include "store/QuantConfigStore.h"
#include "store/SelectionStore.h"
#include "store/TemplateStore.h"
#include "store/WorkbookStore.h"
#include "store/uiStore.h"
#include "support/TestSupport.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/NumberInput.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/TextInput.h"
#include "ui/platemap/PlateMap.h"
#include "ui/views/layout/LayoutCanvas.h"
#include "ui/views/layout/LayoutInspector.h"
#include "ui/views/layout/LayoutProperties.h"
#include "ui/views/layout/SerialDilutionDialog.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <fstream>
#include <iostream>

namespace kestrine::ui::test {
namespace {

struct LayoutView : ::testing::Test {
    WorkbookStore workbooks;
    QuantConfigStore quantConfig{workbooks};
    SelectionStore selection;
    LayoutBrushStore brush;
    std::unique_ptr<KeyValueStorage> storage = makeMemoryKeyValueStorage();
    TemplateStore templates{storage.get()};
    AppNotices notices;
    FakeActions actions;
    ViewRegistry views;
    AppServices services;
    std::unique_ptr<AppWindow> window;

    /// Opens a one-plate workbook (readings in the listed wells) on the
    /// Layout view.
    void open(PlateFormat format, const std::vector<int>& withReadings = {})
    {
        Workbook wb;
        wb.id = "wb";
        wb.name = "Test";
        Plate plate;
        plate.id = "p1";
        plate.name = "Plate 1";
        plate.format = format;
        if (!withReadings.empty()) {
            Read read;
            read.id = "r1";
            read.label = "450 nm";
            read.values.assign(static_cast<std::size_t>(format), std::nullopt);
            for (int w : withReadings) {
                read.values[static_cast<std::size_t>(w)] = 0.5;
            }
            plate.reads.push_back(read);
        }
        wb.plates.push_back(plate);
        workbooks.loadWorkbook(wb);
        registerDefaultViews(views);
        services = AppServices{storage.get(), &notices, &actions, &views, &workbooks, &quantConfig};
        services.selection = &selection;
        services.layoutBrush = &brush;
        services.templates = &templates;
        window = std::make_unique<AppWindow>(services, QStringLiteral("#/layout"));
        window->resize(1280, 860);
        window->show();
        window->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        QApplication::processEvents();
    }

    const Plate& plate() const { return *activePlate(workbooks.state()); }
    const Layout& layout() const { return plate().layout; }
    LayoutCanvas* canvas() const { return window->findChild<LayoutCanvas*>(); }
    PlateMap* map() const { return canvas()->plateMap(); }
    QPoint at(std::string_view label) const
    {
        return wellCenter(labelToIndex(label, map()->format()), map()->plate()).toPoint();
    }
    template <typename T = QAbstractButton>
    T* named(const QString& name) const
    {
        return findNamed<T>(window.get(), name);
    }
    void click(const QString& name)
    {
        QApplication::processEvents(); // a section just shown is laid out
        QTest::mouseClick(named(name), Qt::LeftButton);
        QApplication::processEvents(); // widgets added to shown panels appear
    }
    void drag(std::string_view from, std::string_view to)
    {
        QTest::mousePress(map(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(map(), at(to));
        QTest::mouseRelease(map(), Qt::LeftButton, {}, at(to));
    }
    std::vector<std::string> history() const
    {
        std::vector<std::string> labels;
        for (const auto& entry : workbooks.state().undoStack) {
            labels.push_back(entry->label);
        }
        return labels;
    }
    std::string lastLabel() const { return workbooks.state().undoStack.back()->label; }
    std::string role(std::string_view label) const
    {
        auto it = layout().assignments.find(labelToIndex(label, plate().format));
        return it == layout().assignments.end() ? "" : it->second.role;
    }
};

TEST_F(LayoutView, RoleButtonsSetTheSelectionAndPaintingIsItsOwnSwitch)
{
    open(96);
    selection.click(labelToIndex("A1", 96));
    selection.click(labelToIndex("A3", 96), {true, false});
    EXPECT_EQ(selection.state().selected.size(), 3u);
    EXPECT_TRUE(showsText(window.get(), QStringLiteral("3 wells selected.")));

    // A role button sets the selection's role and turns no painting on:
    // the next drag selects, it does not paint.
    click(QStringLiteral("Blank"));
    EXPECT_EQ(lastLabel(), "Blank · 3 wells");
    EXPECT_FALSE(brush.state().brush);
    EXPECT_FALSE(named(QStringLiteral("Blank"))->isChecked());
    EXPECT_FALSE(named(QStringLiteral("Paint by dragging"))->isChecked());
    drag("B1", "G12");
    EXPECT_EQ(history().size(), 1u);
    EXPECT_EQ(selection.state().selected.size(), 72u);
    EXPECT_EQ(role("C4"), "");

    // The switch paints with the last role chosen; a role button then
    // picks the paint role without touching the selected wells.
    click(QStringLiteral("Paint by dragging"));
    EXPECT_EQ(brush.state().brush, "blank");
    EXPECT_TRUE(named(QStringLiteral("Blank"))->isChecked()); // reported pressed
    EXPECT_EQ(named(QStringLiteral("Paint by dragging"))->text(), QStringLiteral("Paint by dragging: Blank"));
    click(QStringLiteral("Standard"));
    EXPECT_EQ(brush.state().brush, "standard");
    EXPECT_EQ(history().size(), 1u);
    drag("B1", "C4");
    EXPECT_EQ(role("C4"), "standard");
    EXPECT_EQ(history().size(), 2u);
    EXPECT_EQ(lastLabel(), "Standard painted");

    // The same stroke again changes nothing and adds no step.
    drag("B1", "C4");
    EXPECT_EQ(history().size(), 2u);

    // Clicking the paint role again, or the switch, stops painting.
    click(QStringLiteral("Standard"));
    EXPECT_FALSE(brush.state().brush);
    EXPECT_FALSE(named(QStringLiteral("Paint by dragging"))->isChecked());
    EXPECT_EQ(history().size(), 2u);
    click(QStringLiteral("Paint by dragging"));
    EXPECT_EQ(brush.state().brush, "standard");
    auto* paint = named(QStringLiteral("Paint by dragging"));
    paint->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_FALSE(brush.state().brush);
}

TEST_F(LayoutView, BrushDragAcross384WellsIsOneStepAndEscapePutsTheBrushDown)
{
    open(384);
    brush.setBrush("unknown");
    drag("A1", "P24");
    EXPECT_EQ(layout().assignments.size(), 384u);
    EXPECT_EQ(history(), std::vector<std::string>{"Unknown painted"});
    // Built-in templates are all for 96 wells.
    for (const char* name : {"BCA — 8 standards in triplicate, columns 1–3",
                             "ELISA — 8-point standard curve in duplicate, columns 1–2"}) {
        EXPECT_FALSE(named(QString::fromUtf8(name))->isEnabled()) << name;
    }
    map()->setFocus();
    pressKey(Qt::Key_Escape, Qt::NoModifier, {}, map());
    EXPECT_FALSE(brush.state().brush);
    EXPECT_TRUE(selection.state().selected.empty());
}

TEST_F(LayoutView, KeysSetRolesUndoRedoAndDuplicate)
{
    open(96);
    selection.click(labelToIndex("A1", 96));
    selection.click(labelToIndex("B1", 96), {true, false});
    pressKey(Qt::Key_S, Qt::NoModifier, QStringLiteral("s"), map());
    EXPECT_EQ(lastLabel(), "Standard · 2 wells");
    pressKey(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), map());
    EXPECT_EQ(lastLabel(), "Empty · 2 wells");
    EXPECT_TRUE(layout().assignments.empty());
    pressKey(Qt::Key_Z, Qt::ControlModifier, {}, map());
    EXPECT_EQ(role("B1"), "standard");
    pressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}, map());
    EXPECT_EQ(role("B1"), "");
    pressKey(Qt::Key_Z, Qt::ControlModifier, {}, map());
    pressKey(Qt::Key_Y, Qt::ControlModifier, {}, map()); // redo, as on Linux and Windows
    EXPECT_EQ(role("B1"), "");
    pressKey(Qt::Key_Z, Qt::ControlModifier, {}, map());
    pressKey(Qt::Key_D, Qt::ControlModifier, {}, map());
    EXPECT_EQ(lastLabel(), "Duplicate 2 wells to next columns");
    EXPECT_EQ(role("B2"), "standard");

    // Undo and Redo from the toolbar.
    click(QStringLiteral("Undo"));
    EXPECT_EQ(role("B2"), "");
    EXPECT_TRUE(named(QStringLiteral("Redo"))->isEnabled());
    click(QStringLiteral("Redo"));
    EXPECT_EQ(role("B2"), "standard");
}

TEST_F(LayoutView, EachTypedValueIsOneStepCommittedByEnterFocusOrAPause)
{
    open(96);
    selection.click(labelToIndex("A1", 96));
    selection.click(labelToIndex("A2", 96), {false, true});
    auto* sample = named<TextInput>(QStringLiteral("Sample name"));
    sample->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sample, QStringLiteral("SPL6:4"));
    // The wells follow the typing; the history holds one step for it.
    EXPECT_EQ(role("A2"), "unknown");
    EXPECT_EQ(layout().assignments.at(1).sampleId, "SPL6:4");
    EXPECT_EQ(history(), std::vector<std::string>{"Set sample name to SPL6:4"});

    // Tab commits (the focus leaves); the concentration is a step of its own.
    pressKey(Qt::Key_Tab);
    auto* concentration = named<TextInput>(QStringLiteral("Concentration"));
    ASSERT_EQ(QApplication::focusWidget(), concentration);
    QTest::keyClicks(concentration, QStringLiteral("250"));
    EXPECT_EQ(layout().assignments.at(1).concentration, 250.0);
    pressKey(Qt::Key_Return);
    // After Enter, typing again in the same field is a new step.
    QTest::keyClicks(concentration, QStringLiteral("0"));
    EXPECT_EQ(history(), (std::vector<std::string>{"Set sample name to SPL6:4", "Set concentration to 250",
                                                   "Set concentration to 2500"}));
    // A pause commits too.
    QTest::qWait(LayoutProperties::kCommitPauseMs + 200);
    pressKey(Qt::Key_Backspace);
    EXPECT_EQ(lastLabel(), "Set concentration to 250");
    EXPECT_EQ(history().size(), 4u);
    QApplication::processEvents();
    EXPECT_TRUE(showsText(window.get(), QStringLiteral("Set sample name to SPL6:4")));

    // Undo takes a whole value back at a time.
    click(QStringLiteral("Undo"));
    click(QStringLiteral("Undo"));
    EXPECT_EQ(layout().assignments.at(1).concentration, 250.0);
    click(QStringLiteral("Undo"));
    EXPECT_EQ(layout().assignments.at(1).concentration, std::nullopt);
    EXPECT_EQ(layout().assignments.at(1).sampleId, "SPL6:4");
    click(QStringLiteral("Undo"));
    EXPECT_TRUE(layout().assignments.empty());
    EXPECT_FALSE(named(QStringLiteral("Undo"))->isEnabled());

    // In-progress texts have no value; nothing non-finite reaches a well.
    selection.click(labelToIndex("C1", 96));
    auto* field = named<TextInput>(QStringLiteral("Concentration"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("1e"));
    EXPECT_EQ(layout().assignments.at(24).concentration, std::nullopt); // "1e" has no value yet
    QTest::keyClicks(field, QStringLiteral("999x"));
    EXPECT_EQ(field->text(), QStringLiteral("1e99")); // 1e999 and x refused
    EXPECT_EQ(layout().assignments.at(24).concentration, 1e99);
}

TEST_F(LayoutView, MixedValuesShowThePlaceholderAndExcludeTogglesWithoutAFalseField)
{
    open(96);
    workbooks.editLayout(
        [](Layout l) {
            l.assignments[0] = WellSpec{"unknown", std::string("A")};
            l.assignments[1] = WellSpec{"unknown", std::string("A")};
            return l;
        },
        "Setup");
    selection.click(0);
    selection.click(1, {true, false});
    selection.click(2, {false, true});
    auto* sample = named<TextInput>(QStringLiteral("Sample name"));
    EXPECT_EQ(sample->text(), QString());
    EXPECT_EQ(sample->placeholderText(), QStringLiteral("Mixed"));

    click(QStringLiteral("Exclude selected wells"));
    EXPECT_EQ(lastLabel(), "Exclude wells");
    click(QStringLiteral("Exclude selected wells"));
    EXPECT_EQ(lastLabel(), "Include wells");
    EXPECT_FALSE(layout().assignments.at(0).excluded);
}

TEST_F(LayoutView, ValidationFindingRingsItsWellsWhileHovered)
{
    std::vector<int> read;
    for (int w = 0; w < 20; ++w) {
        read.push_back(w);
    }
    open(96, read);
    Callout* finding = nullptr;
    for (Callout* c : window->findChildren<Callout*>()) {
        if (c->isVisible() && c->message().startsWith(QStringLiteral("20 wells with a reading"))) {
            finding = c;
        }
    }
    ASSERT_TRUE(finding);
    EXPECT_TRUE(finding->message().contains(QString::fromUtf8(", …")));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(finding, &enter);
    EXPECT_EQ(brush.state().highlightedWells, read);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(finding, &leave);
    EXPECT_TRUE(brush.state().highlightedWells.empty());
}

TEST_F(LayoutView, SerialDilutionDialogFromOpenToApply)
{
    open(96);
    for (int row = 0; row < 7; ++row) {
        selection.click(row * 12, {false, true});
        selection.click(row * 12 + 1, {false, true});
    }
    click(QStringLiteral("Serial dilution…"));
    auto* dialog = window->findChild<SerialDilutionDialog*>();
    ASSERT_TRUE(dialog && dialog->isOpen());
    EXPECT_EQ(dialog->applyButton()->text(), QStringLiteral("Apply to 14 wells"));
    EXPECT_EQ(dialog->preview()->rowCount(), 7);
    EXPECT_EQ(dialog->preview()->item(1, 1)->text(), QString::fromUtf8("1000 \u00B5g/mL"));

    // Clearing the top concentration hides the preview and disables Apply.
    auto* top = named<TextInput>(QStringLiteral("Top concentration"));
    top->clear();
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    EXPECT_FALSE(dialog->preview()->isVisible());
    top->setFocus();
    QTest::keyClicks(top, QStringLiteral("500"));
    click(QStringLiteral("Across"));
    EXPECT_EQ(dialog->preview()->rowCount(), 2);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(lastLabel(), "Serial dilution · 2 levels");
    EXPECT_EQ(layout().assignments.at(1).concentration, 250.0);
    EXPECT_EQ(layout().assignments.at(1).sampleId, "STD2");
}

TEST_F(LayoutView, BigPlatesGrowWithTheWindowAndWellsReadTheirNames)
{
    open(384);
    const int own = plateGeometry(384).cellSize;
    auto cellAt = [&](int w, int h) {
        window->resize(w, h);
        QApplication::processEvents();
        QApplication::processEvents();
        return map()->plate().cellSize;
    };
    const int at1280 = cellAt(1280, 800);
    EXPECT_GT(at1280, own);
    EXPECT_GT(cellAt(1920, 1080), at1280);
    EXPECT_EQ(cellAt(1280, 800), at1280); // and shrinks back
    // The whole plate is in sight: no scrolling to reach row P.
    auto* scroll = qobject_cast<QScrollArea*>(map()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(map()->height(), scroll->viewport()->height());
    EXPECT_LE(map()->width(), scroll->viewport()->width());
    // The header targets follow the grown headers.
    auto* column3 = findNamed<QAbstractButton>(map(), QStringLiteral("Select column 3"));
    ASSERT_NE(column3, nullptr);
    EXPECT_EQ(column3->geometry(), columnHeaderRect(2, map()->plate()).toRect());
    QTest::mouseClick(column3, Qt::LeftButton);
    EXPECT_EQ(selection.state().selected.size(), 16u);

    // A well's name, abbreviated in its disc, is read in full.
    selection.click(labelToIndex("B2", 384));
    auto* sample = named<TextInput>(QStringLiteral("Sample name"));
    sample->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sample, QStringLiteral("Serum sample 12"));
    EXPECT_EQ(map()->wellLabel(labelToIndex("B2", 384)), QStringLiteral("well B2, unknown, Serum sample 12, no reading"));
}

TEST_F(LayoutView, SerialDilutionDialogByKeyboardAlone)
{
    open(96);
    for (int row = 0; row < 4; ++row) {
        selection.click(row * 12, {false, true});
    }
    auto* open = named(QStringLiteral("Serial dilution…"));
    open->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Return);
    auto* dialog = window->findChild<SerialDilutionDialog*>();
    ASSERT_TRUE(dialog && dialog->isOpen());
    ASSERT_EQ(QApplication::focusWidget(), named<TextInput>(QStringLiteral("Top concentration")));

    // Tab walks every control once, the preview included, and comes round.
    std::vector<QWidget*> stops;
    for (int i = 0; i < 20; ++i) {
        pressKey(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(dialog->isAncestorOf(focus));
        if (!stops.empty() && focus == stops.front()) {
            break;
        }
        stops.push_back(focus);
    }
    EXPECT_EQ(std::count(stops.begin(), stops.end(), dialog->preview()), 1);
    EXPECT_NE(std::find(stops.begin(), stops.end(), dialog->applyButton()), stops.end());
    EXPECT_LT(stops.size(), 14u);

    // Escape cancels; Enter in a field applies the default button.
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), open);
    EXPECT_TRUE(layout().assignments.empty());
    pressKey(Qt::Key_Return);
    dialog = window->findChild<SerialDilutionDialog*>();
    ASSERT_TRUE(dialog && dialog->isOpen());
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(lastLabel(), "Serial dilution · 4 levels");
}

TEST_F(LayoutView, TemplatesApplySaveAndDelete)
{
    open(96);
    click(QString::fromUtf8("BCA — 8 standards in triplicate, columns 1–3"));
    EXPECT_EQ(layout().assignments.size(), 24u);
    EXPECT_EQ(layout().templateId, "bca-8-triplicate");
    EXPECT_EQ(lastLabel(), "Applied template · BCA — 8 standards in triplicate, columns 1–3");

    auto* name = named<TextInput>(QStringLiteral("New template name"));
    QTest::keyClicks(name, QStringLiteral("  Mine "));
    click(QStringLiteral("Save"));
    ASSERT_EQ(templates.state().templates.size(), 1u);
    EXPECT_EQ(templates.state().templates[0].name, "Mine");
    EXPECT_EQ(name->text(), QString());
    EXPECT_FALSE(named(QStringLiteral("Save"))->isEnabled());

    selection.selectAll();
    pressKey(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), map());
    click(QStringLiteral("Mine"));
    EXPECT_EQ(layout().assignments.size(), 24u);
    EXPECT_FALSE(layout().templateId);
    click(QStringLiteral("Delete template Mine"));
    EXPECT_TRUE(templates.state().templates.empty());
}

TEST_F(LayoutView, LayoutFileRoundTripAndSkippedRows)
{
    open(96);
    click(QString::fromUtf8("ELISA — 8-point standard curve in duplicate, columns 1–2"));
    const std::string csv = layoutToCsv(layout(), 96);
    const auto dir = kestrine::test::makeTempDir("layout-csv");
    {
        std::ofstream out(dir / "good.csv", std::ios::binary);
        out << csv;
    }
    auto* inspector = window->findChild<LayoutInspector*>();
    selection.selectAll();
    pressKey(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), map());
    inspector->importLayoutFile(dir / "good.csv");
    EXPECT_EQ(layout().assignments.size(), 16u);
    EXPECT_EQ(lastLabel(), "Imported layout · good.csv");

    std::string bad = "well,role,sample,concentration,unit,dilution\n";
    for (int i = 1; i <= 10; ++i) {
        bad += "A" + std::to_string(i) + ",blank,,,,\n";
    }
    bad += "Z1,blank\nA2,wizard\n,blank\n";
    {
        std::ofstream out(dir / "bad.csv", std::ios::binary);
        out << bad;
    }
    inspector->importLayoutFile(dir / "bad.csv");
    QApplication::processEvents();
    EXPECT_EQ(layout().assignments.size(), 10u);
    bool titled = false;
    for (Callout* c : window->findChildren<Callout*>()) {
        titled = titled || (c->isVisible() && c->title() == QStringLiteral("3 rows skipped"));
    }
    EXPECT_TRUE(titled);
}

} // namespace
} // namespace kestrine::ui::test

namespace kestrine::ui::test {
namespace {

// Renders the view's states in both themes for inspection by eye:
//   KESTRINE_LAYOUT_SHOTS=/tmp/shots kestrine_tests_ui --gtest_filter='LayoutViewShots*'
struct LayoutViewShots : LayoutView {
    QString folder = qEnvironmentVariable("KESTRINE_LAYOUT_SHOTS");
    void shoot(QWidget* what, const QString& name)
    {
        QApplication::processEvents();
        what->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    void eachTheme(const std::function<void(const QString&)>& body)
    {
        for (bool dark : {false, true}) {
            window->uiStore().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
            QApplication::processEvents();
            body(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        }
        window->uiStore().setThemeMode(ThemeMode::Light);
    }
};

TEST_F(LayoutViewShots, EachState)
{
    if (folder.isEmpty()) {
        GTEST_SKIP() << "KESTRINE_LAYOUT_SHOTS names no folder";
    }
    open(96, {0, 1, 2, 40, 41, 90});
    shoot(window.get(), QStringLiteral("layout-96-empty"));
    click(QString::fromUtf8("BCA — 8 standards in triplicate, columns 1–3"));
    selection.click(labelToIndex("A1", 96));
    selection.click(labelToIndex("B3", 96), {true, false});
    eachTheme([&](const QString& theme) { shoot(window.get(), QStringLiteral("layout-96-template-") + theme); });

    // Each finding, hovered.
    workbooks.editLayout(
        [](Layout l) {
            l.assignments[labelToIndex("C1", 96)].concentration.reset();
            l.assignments[labelToIndex("D1", 96)].concentration = 2000;
            l.assignments[labelToIndex("D2", 96)].concentration = 2000;
            l.assignments[labelToIndex("D3", 96)].concentration = 2000;
            return l;
        },
        "Findings");
    selection.clear();
    QApplication::processEvents();
    int n = 0;
    for (Callout* c : window->findChildren<Callout*>()) {
        if (!c->isVisible() || !dynamic_cast<QWidget*>(c)) {
            continue;
        }
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(c, &enter);
        eachTheme([&](const QString& theme) {
            shoot(window.get(), QStringLiteral("layout-finding-%1-").arg(++n) + theme);
        });
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c, &leave);
    }

    for (int row = 0; row < 4; ++row) {
        selection.click(row * 12 + 5, {false, true});
        selection.click(row * 12 + 6, {false, true});
    }
    click(QStringLiteral("Serial dilution…"));
    eachTheme([&](const QString& theme) { shoot(window.get(), QStringLiteral("layout-dialog-") + theme); });
    click(QStringLiteral("Cancel"));

    window.reset();
    open(1536);
    brush.setBrush("standard");
    drag("A1", "H12");
    brush.setBrush("blank");
    drag("AF40", "AF48");
    eachTheme([&](const QString& theme) { shoot(window.get(), QStringLiteral("layout-1536-") + theme); });
    brush.setBrush(std::nullopt);

    // The big plates at both window sizes, with names and concentrations
    // in the wells that have room for them.
    for (PlateFormat format : {384, 1536}) {
        window.reset();
        open(format, {0, 1, 2});
        workbooks.editLayout(
            [format](Layout l) {
                for (int i = 0; i < 8; ++i) {
                    WellSpec standard;
                    standard.role = "standard";
                    standard.concentration = 2000 / std::pow(2.0, i);
                    standard.unit = "µg/mL";
                    l.assignments[i * (format == 384 ? 24 : 48)] = standard;
                    WellSpec unknown;
                    unknown.role = "unknown";
                    unknown.sampleId = "SPL6:" + std::to_string(i + 1);
                    l.assignments[i * (format == 384 ? 24 : 48) + 2] = unknown;
                }
                return l;
            },
            "Names");
        for (QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
            window->resize(size);
            QApplication::processEvents();
            eachTheme([&](const QString& theme) {
                shoot(window.get(),
                      QStringLiteral("layout-%1-%2-%3").arg(format).arg(size.width()).arg(theme));
            });
        }
    }

    // 96 wells at 1280 × 800: the names in the discs, the paint switch on,
    // one typed value in the history.
    window.reset();
    open(96, {0, 1, 2});
    window->resize(1280, 800);
    click(QString::fromUtf8("BCA — 8 standards in triplicate, columns 1–3"));
    selection.click(labelToIndex("A5", 96));
    selection.click(labelToIndex("B6", 96), {true, false});
    auto* sample = named<TextInput>(QStringLiteral("Sample name"));
    sample->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sample, QStringLiteral("SPL6:4"));
    click(QStringLiteral("Paint by dragging"));
    eachTheme([&](const QString& theme) { shoot(window.get(), QStringLiteral("layout-96-names-paint-") + theme); });
}

} // namespace
} // namespace kestrine::ui::test
