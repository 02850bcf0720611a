// Editing the layout from the keyboard and the inspector: role buttons and
// the paint switch, one undo step per typed value, the serial-dilution
// dialog without the pointer, and the big plates growing with the window.

#include "LayoutViewFixture.h"

#include "layout/LayoutRoles.h"
#include "store/uiStore.h"
#include "ui/commands/CommandTable.h"
#include "ui/controls/Callout.h"
#include "ui/platemap/PlateGeometry.h"

#include <algorithm>

namespace kestrine::ui::test {
namespace {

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

TEST_F(LayoutView, APointerMoveSyncsTheInspectorOnceAndValidatesOnlyANewLayout)
{
    open(96, {0, 1, 2});
    auto* inspector = window->findChild<LayoutInspector*>();
    ASSERT_NE(inspector, nullptr);
    struct Counts {
        std::size_t syncs, validations;
    };
    auto since = [&](Counts before) {
        return Counts{inspector->syncRuns() - before.syncs, inspector->validationRuns() - before.validations};
    };
    auto now = [&] { return Counts{inspector->syncRuns(), inspector->validationRuns()}; };

    // Selecting changes no layout: the inspector syncs, the findings stay.
    Counts start = now();
    QTest::mousePress(map(), Qt::LeftButton, {}, at("B1"));
    QTest::mouseMove(map(), at("C3"));
    QTest::mouseRelease(map(), Qt::LeftButton, {}, at("C3"));
    Counts moved = since(start);
    EXPECT_GE(moved.syncs, 2u);
    EXPECT_EQ(moved.validations, 0u);
    EXPECT_TRUE(showsText(window.get(), QStringLiteral("6 wells selected.")));

    // Painting: each move changes the selection and then, through the
    // previewed stroke, the layout; one sync and one validation each.
    brush.setBrush("standard");
    QTest::mousePress(map(), Qt::LeftButton, {}, at("D1"));
    for (std::string_view to : {"D2", "E2", "E4", "F4"}) {
        start = now();
        QTest::mouseMove(map(), at(to));
        moved = since(start);
        EXPECT_EQ(moved.syncs, 1u) << to;
        EXPECT_EQ(moved.validations, 1u) << to;
    }
    start = now();
    QTest::mouseRelease(map(), Qt::LeftButton, {}, at("F4"));
    EXPECT_EQ(role("F4"), "standard");
    EXPECT_EQ(lastLabel(), "Standard painted");
    EXPECT_LE(since(start).validations, 1u);
    EXPECT_TRUE(showsText(window.get(), QStringLiteral("12 wells selected.")));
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
    EXPECT_EQ(map()->wellLabel(labelToIndex("B2", 384)),
              QStringLiteral("well B2, unknown, Serum sample 12, no reading"));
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

TEST_F(LayoutView, EveryRoleKeyOfTheCommandTableSetsItsRole)
{
    open(96);
    selection.click(labelToIndex("C3", 96));
    int keys = 0;
    for (const CommandInfo& command : commandTable()) {
        if (!command.id.startsWith(QStringLiteral("role-"))) {
            continue;
        }
        const std::string roleId = command.id.mid(5).toStdString();
        SCOPED_TRACE(roleId);
        ASSERT_EQ(command.keys.size(), 1u);
        pressKey(static_cast<Qt::Key>(command.keys.front().key), Qt::NoModifier, command.shortcut.toLower(), map());
        EXPECT_EQ(role("C3"), roleId == "empty" ? std::string() : roleId);
        EXPECT_EQ(lastLabel(), std::string(layoutRoleLabel(roleId)) + " · 1 well");
        ++keys;
    }
    EXPECT_EQ(keys, 6); // S U B C V E
}

TEST_F(LayoutView, SerialDilutionShowsWhyASeriesCannotBeMade)
{
    open(96);
    selection.click(0, {false, true});
    selection.click(12, {false, true});
    auto* open = named(QStringLiteral("Serial dilution…"));
    open->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Return);
    auto* dialog = window->findChild<SerialDilutionDialog*>();
    ASSERT_TRUE(dialog && dialog->isOpen());
    auto* message = dialog->findChild<Callout*>();
    ASSERT_NE(message, nullptr);
    auto retype = [](const QString& text) {
        pressKey(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    // A factor below 1 raises the second level past any number.
    retype(QStringLiteral("1") + QString(300, QLatin1Char('0')));
    QWidget* factor = named<TextInput>(QStringLiteral("Dilution factor (1:x)"));
    for (int i = 0; i < 10 && QApplication::focusWidget() != factor; ++i) {
        pressKey(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), factor);
    retype(QStringLiteral("0.0000000001"));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->tone(), Tone::Warn);
    const QString sentence =
        QStringLiteral("computeSerialDilution: the concentration of level 2 is too large to represent.");
    EXPECT_EQ(message->message(), sentence);
    EXPECT_EQ(message->accessibleDescription(), sentence);
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    // The panel grows with the longer message: nothing is cut off.
    QApplication::processEvents();
    EXPECT_EQ(dialog->panel()->height(), dialog->panel()->heightForWidth(dialog->panel()->width()));
    if (const QString folder = qEnvironmentVariable("KESTRINE_LAYOUT_SHOTS"); !folder.isEmpty()) {
        window->resize(1280, 800);
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            window->uiStore().setThemeMode(mode);
            QApplication::processEvents();
            window->grab().save(folder
                                + (mode == ThemeMode::Dark ? QStringLiteral("/dilution-refused-dark.png")
                                                           : QStringLiteral("/dilution-refused-light.png")));
        }
        window->uiStore().setThemeMode(ThemeMode::Light);
    }

    // A factor left empty still asks for the numbers.
    retype(QString());
    pressKey(Qt::Key_Backspace);
    EXPECT_EQ(message->message(),
              QStringLiteral("Enter a positive top concentration and dilution factor to preview the series."));
    retype(QStringLiteral("2"));
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(dialog->applyButton()->isEnabled());
}

TEST_F(LayoutView, TheFocusedWellOfAPlateLargerThanItsRoomStaysInSightUnderTheArrows)
{
    open(1536);
    window->resize(760, 520); // the drawer takes its share: the plate scrolls
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(map()->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    ASSERT_GT(map()->height(), scroll->viewport()->height());
    map()->setFocus(Qt::TabFocusReason);
    // In sight: inside the viewport of every scrolling area around the map.
    auto inSight = [&] {
        const QPoint well = wellCenter(selection.state().focused, map()->plate()).toPoint();
        for (QWidget* p = map()->parentWidget(); p; p = p->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p);
                area && !area->viewport()->rect().contains(map()->mapTo(area->viewport(), well))) {
                return false;
            }
        }
        return true;
    };
    for (int i = 0; i < 31; ++i) {
        pressKey(Qt::Key_Down, Qt::NoModifier, {}, map());
        ASSERT_TRUE(inSight()) << "after " << i + 1 << " steps down";
    }
    for (int i = 0; i < 47; ++i) {
        pressKey(Qt::Key_Right, Qt::NoModifier, {}, map());
        ASSERT_TRUE(inSight()) << "after " << i + 1 << " steps right";
    }
    EXPECT_EQ(selection.state().focused, labelToIndex("AF48", 1536));
    if (const QString folder = qEnvironmentVariable("KESTRINE_SHOTS_DIR"); !folder.isEmpty()) {
        for (ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
            window->uiStore().setThemeMode(mode);
            QApplication::processEvents();
            window->grab().save(
                folder + QStringLiteral("/layout-1536-focus-in-sight-")
                + (mode == ThemeMode::Light ? QStringLiteral("light.png") : QStringLiteral("dark.png")));
        }
        window->uiStore().setThemeMode(ThemeMode::Light);
    }
    for (int i = 0; i < 31; ++i) {
        pressKey(Qt::Key_Up, Qt::NoModifier, {}, map());
    }
    EXPECT_TRUE(inSight());
}

} // namespace
} // namespace kestrine::ui::test
