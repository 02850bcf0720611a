// The Layout view driven as a user does: by accessible name, with the
// pointer on the plate map and the layout keys.

#include "LayoutViewFixture.h"

#include "layout/LayoutCsv.h"
#include "store/uiStore.h"
#include "ui/controls/Callout.h"

#include "ui/frame/Frame.h"
#include "ui/frame/Panels.h"

#include <QScrollBar>

#include <fstream>
#include <iostream>

namespace kestrine::ui::test {
namespace {

TEST_F(LayoutView, BrushDragAcross384WellsIsOneStepAndEscapePutsTheBrushDown)
{
    open(384);
    brush.setBrush("unknown");
    // A1 to P24 is the whole plate, 16 rows by 24 columns, yet press, move and release together
    // leave a single undo entry.
    drag("A1", "P24");
    EXPECT_EQ(layout().assignments.size(), 384u);
    EXPECT_EQ(history(), std::vector<std::string>{"Unknown painted"});
    // Built-in templates are all for 96 wells.
    for (const char* name :
         {"BCA — 8 standards in triplicate, columns 1–3", "ELISA — 8-point standard curve in duplicate, columns 1–2"}) {
        EXPECT_FALSE(named(QString::fromUtf8(name))->isEnabled()) << name;
    }
    map()->setFocus();
    // The key is sent to the map, and one press clears both the brush and the selection.
    pressKey(Qt::Key_Escape, Qt::NoModifier, {}, map());
    EXPECT_FALSE(brush.state().brush);
    EXPECT_TRUE(selection.state().selected.empty());
}

TEST_F(LayoutView, KeysSetRolesUndoRedoAndDuplicate)
{
    open(96);
    selection.click(labelToIndex("A1", 96));
    // The first flag extends the selection from the last clicked well to this one; the second,
    // used in later tests, adds a single well and keeps the rest.
    selection.click(labelToIndex("B1", 96), {true, false});
    pressKey(Qt::Key_S, Qt::NoModifier, QStringLiteral("s"), map());
    EXPECT_EQ(lastLabel(), "Standard · 2 wells");
    pressKey(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), map());
    EXPECT_EQ(lastLabel(), "Empty · 2 wells");
    // Setting Empty removes the wells' entries instead of storing a role, so the map of
    // assignments ends up with no entries.
    EXPECT_TRUE(layout().assignments.empty());
    pressKey(Qt::Key_Z, Qt::ControlModifier, {}, map());
    EXPECT_EQ(role("B1"), "standard");
    pressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}, map());
    EXPECT_EQ(role("B1"), "");
    // This undo brings the standards back so that Ctrl+Y has the clearing to redo; without it the
    // check after Ctrl+Y would pass on wells that were already empty.
    pressKey(Qt::Key_Z, Qt::ControlModifier, {}, map());
    pressKey(Qt::Key_Y, Qt::ControlModifier, {}, map()); // redo, as on Linux and Windows
    EXPECT_EQ(role("B1"), "");
    // The roles must be back before Ctrl+D, which copies A1 and B1 one column to the right, to A2
    // and B2.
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
    // Wells 0 and 1 share the sample name A but well 2 has no assignment, so the selection has no
    // single value: the field stays empty and the placeholder says so.
    selection.click(2, {false, true});
    auto* sample = named<TextInput>(QStringLiteral("Sample name"));
    EXPECT_EQ(sample->text(), QString());
    EXPECT_EQ(sample->placeholderText(), QStringLiteral("Mixed"));

    click(QStringLiteral("Exclude selected wells"));
    click(QStringLiteral("Exclude with this reason")); // ticking asks for the reason first
    EXPECT_EQ(lastLabel(), "Exclude wells");
    // On wells already excluded the same box includes them again at once, with no reason step in
    // between.
    click(QStringLiteral("Exclude selected wells"));
    EXPECT_EQ(lastLabel(), "Include wells");
    EXPECT_FALSE(layout().assignments.at(0).excluded);
}

TEST_F(LayoutView, ValidationFindingRingsItsWellsWhileHovered)
{
    std::vector<int> read;
    // Indices run along the rows, so 0 to 19 are A1 to A12 and B1 to B8. None of them has a role,
    // which is what the finding reports.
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
    // The message shortens its list of wells with an ellipsis, while the highlight checked below
    // must still carry all 20.
    EXPECT_TRUE(finding->message().contains(QString::fromUtf8(", …")));
    // The enter and leave events are sent straight to the callout, so the result does not depend
    // on where the real pointer is.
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
    // Seven rows in columns 1 and 2 make 14 wells. Run down the plate, that is seven levels with
    // two replicates each, hence seven preview rows.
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
    // Across makes each column a level, so the same 14 wells now give two levels of seven
    // replicates.
    click(QStringLiteral("Across"));
    EXPECT_EQ(dialog->preview()->rowCount(), 2);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(lastLabel(), "Serial dilution · 2 levels");
    // Index 1 is A2, in the second level: the top of 500 divided by the factor of 2 gives 250.
    EXPECT_EQ(layout().assignments.at(1).concentration, 250.0);
    EXPECT_EQ(layout().assignments.at(1).sampleId, "STD2");
}

TEST_F(LayoutView, TemplatesApplySaveAndDelete)
{
    open(96);
    click(QString::fromUtf8("BCA — 8 standards in triplicate, columns 1–3"));
    EXPECT_EQ(layout().assignments.size(), 24u);
    EXPECT_EQ(layout().templateId, "bca-8-triplicate");
    EXPECT_EQ(lastLabel(), "Applied template · BCA — 8 standards in triplicate, columns 1–3");

    auto* name = named<TextInput>(QStringLiteral("New template name"));
    // The spaces around the name check that it is trimmed before it is stored.
    QTest::keyClicks(name, QStringLiteral("  Mine "));
    click(QStringLiteral("Save"));
    ASSERT_EQ(templates.state().templates.size(), 1u);
    EXPECT_EQ(templates.state().templates[0].name, "Mine");
    EXPECT_EQ(name->text(), QString());
    // Saving empties the name field, and without a name there is nothing to save, so the button
    // goes off again.
    EXPECT_FALSE(named(QStringLiteral("Save"))->isEnabled());

    // The plate is cleared first, so the 24 wells counted next can only come from the saved
    // template.
    selection.selectAll();
    pressKey(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), map());
    click(QStringLiteral("Mine"));
    EXPECT_EQ(layout().assignments.size(), 24u);
    // Unlike the built-in template above, a saved one leaves no template id on the layout.
    EXPECT_FALSE(layout().templateId);
    click(QStringLiteral("Delete template Mine"));
    EXPECT_TRUE(templates.state().templates.empty());
}

TEST_F(LayoutView, LayoutFileRoundTripAndSkippedRows)
{
    open(96);
    click(QString::fromUtf8("ELISA — 8-point standard curve in duplicate, columns 1–2"));
    // The text is taken before the plate is cleared below, so the 16 wells found after the import,
    // 8 points in duplicate, must come from the file.
    const std::string csv = layoutToCsv(layout(), 96);
    const auto dir = kestrine::test::makeTempDir("layout-csv");
    {
        // The inner block closes the stream, which flushes the file before the import reads it.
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
    // Three rows that must be skipped, each for its own reason: a well that is not on the plate,
    // an unknown role and a missing well name. The refused second row for A2 leaves its earlier
    // blank in place, so ten wells remain.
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

    // Past the messages the reader lists, the title still counts every row.
    std::string many = "A1,blank\n";
    for (int i = 0; i < 5000; ++i) {
        many += "Z1,blank\n";
    }
    {
        std::ofstream out(dir / "many.csv", std::ios::binary);
        out << many;
    }
    inspector->importLayoutFile(dir / "many.csv");
    QApplication::processEvents();
    // Reset, or the match found for the earlier file would let this check pass whatever the new
    // title says.
    titled = false;
    for (Callout* c : window->findChildren<Callout*>()) {
        titled = titled || (c->isVisible() && c->title() == QStringLiteral("5000 rows skipped"));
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
    // Pending events are handled first so that the picture shows the finished layout and not a
    // state halfway through.
    void shoot(QWidget* what, const QString& name)
    {
        QApplication::processEvents();
        what->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Runs the body once in light and once in dark, passing the theme's name for use in the file
    // name, then goes back to light so that the next state starts from the same theme.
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

// Takes the pictures only when the folder is set, as GTEST_SKIP returns from the test otherwise.
// States that follow each other on one plate build on the earlier edits; window.reset() followed
// by open() starts again with a new window and workbook.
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
            // C1 loses its concentration and the three wells of row D are set to 2000, so the
            // template's standards no longer form a regular series and the inspector has findings
            // to show.
            l.assignments[labelToIndex("C1", 96)].concentration.reset();
            l.assignments[labelToIndex("D1", 96)].concentration = 2000;
            l.assignments[labelToIndex("D2", 96)].concentration = 2000;
            l.assignments[labelToIndex("D3", 96)].concentration = 2000;
            return l;
        },
        "Findings");
    selection.clear();
    // The callouts for the edited layout have to be on screen before the loop, which passes over
    // hidden ones.
    QApplication::processEvents();
    int n = 0;
    for (Callout* c : window->findChildren<Callout*>()) {
        if (!c->isVisible() || !dynamic_cast<QWidget*>(c)) {
            continue;
        }
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(c, &enter);
        // The number rises with each picture, not with each callout: the first callout gives
        // 1-light and 2-dark, the next 3-light and 4-dark.
        eachTheme(
            [&](const QString& theme) { shoot(window.get(), QStringLiteral("layout-finding-%1-").arg(++n) + theme); });
        // Ends the hover before the next callout, so that each picture rings the wells of one
        // finding only.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c, &leave);
    }

    // Offsets 5 and 6 are columns 6 and 7, to the right of the template's three columns, so the
    // dialog opens on eight wells without a role.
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
    // AF is the last row of a 1536-well plate, so this stroke reaches the far corner, opposite the
    // standards.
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
                    // Halves from row to row: 2000, 1000, 500 and so on down to 15.625 in the
                    // eighth.
                    standard.concentration = 2000 / std::pow(2.0, i);
                    standard.unit = "µg/mL";
                    // 24 or 48 is the number of columns, so this index is column 1 of row i, and
                    // the one with 2 added below is column 3 of the same row.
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
                shoot(window.get(), QStringLiteral("layout-%1-%2-%3").arg(format).arg(size.width()).arg(theme));
            });
        }
    }

    // 96 wells at 1280 × 800: the names in the discs, the paint switch on,
    // one typed value in the history.
    window.reset();
    open(96, {0, 1, 2});
    window->resize(1280, 800);
    click(QString::fromUtf8("BCA — 8 standards in triplicate, columns 1–3"));
    // A5 to B6 lies outside the template's columns 1 to 3, so the typed name goes to four wells
    // without a role and leaves the standards as they are.
    selection.click(labelToIndex("A5", 96));
    selection.click(labelToIndex("B6", 96), {true, false});
    auto* sample = named<TextInput>(QStringLiteral("Sample name"));
    sample->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sample, QStringLiteral("SPL6:4"));
    click(QStringLiteral("Paint by dragging"));
    eachTheme([&](const QString& theme) { shoot(window.get(), QStringLiteral("layout-96-names-paint-") + theme); });
    // The history, at the foot of the inspector, names the value typed.
    for (QScrollArea* area : window->frame()->inspector()->findChildren<QScrollArea*>()) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    }
    eachTheme([&](const QString& theme) { shoot(window.get(), QStringLiteral("layout-96-history-") + theme); });
}

} // namespace
} // namespace kestrine::ui::test
