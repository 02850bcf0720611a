// The whole window from the keyboard over the real workbook side: Tab in
// the order the window is read, and the palette's commands that act on the
// open workbook.

#include "UiTestSupport.h"

#include "model/DemoWorkbooks.h"
#include "store/ActivePlateAnalysis.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "store/uiStore.h"
#include "ui/commands/CommandPalette.h"
#include "ui/controls/Checkbox.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/PopupPanel.h"
#include "ui/controls/Select.h"
#include "ui/controls/TextInput.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Panels.h"
#include "ui/frame/Rail.h"
#include "ui/frame/ResizeHandle.h"
#include "ui/frame/TopBar.h"

#include <QClipboard>
#include <QPainter>
#include <QTest>

namespace kestrine::ui::test {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own demos and its
// own window and may copy or change them freely.
struct WindowKeys : ::testing::Test, SessionWindow {
    DemoWorkbooks demos = buildDemoWorkbooks();

    void SetUp() override { showWindow(QStringLiteral("#/analyze"), {1280, 800}, true); }
    Frame* frame() const { return window->frame(); }
    /// The focused widget after each Tab from the Library button, once round.
    std::vector<QWidget*> tabRound(bool backwards = false)
    {
        QWidget* start = frame()->rail()->button(ViewId::Library);
        start->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> stops{start};
        // The bound ends a round that never comes back to the start. The list then holds 201
        // entries and the test can fail instead of hanging.
        for (int i = 0; i < 200; ++i) {
            pressKey(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* focus = QApplication::focusWidget();
            if (focus == start) {
                break;
            }
            // The start is entered once, at the front. Coming back to it ends the loop before this
            // line, so the list has no closing duplicate.
            stops.push_back(focus);
        }
        return stops;
    }
    // Runs one command by keyboard alone, so the caller's focus before the call is what the
    // palette finds when it opens. It returns void because the ASSERT macros need that, and a
    // failed one leaves only this helper, not the calling test.
    void runCommand(const QString& filter)
    {
        pressKey(Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
        CommandPalette* palette = frame()->palette();
        ASSERT_TRUE(palette->isOpen());
        QTest::keyClicks(palette->input(), filter);
        // Return is pressed without choosing a row, so the filter must leave exactly one. A label
        // added later that also matches the filter fails here instead of running the wrong
        // command.
        ASSERT_EQ(palette->listedLabels().size(), 1) << filter.toStdString();
        pressKey(Qt::Key_Return);
        ASSERT_FALSE(palette->isOpen());
        QApplication::processEvents();
    }
};

/// Where each stop lies: 0 rail, 1 top bar, 2 main view, 3 inspector, 4 drawer.
int regionOf(Frame* frame, QWidget* w)
{
    if (frame->rail()->isAncestorOf(w)) {
        return 0;
    }
    if (frame->topBar()->isAncestorOf(w)) {
        return 1;
    }
    // The resize handle is compared by itself, so it counts with its panel even when it is not a
    // child of it.
    if (frame->inspector()->isAncestorOf(w) || w == frame->inspectorHandle()) {
        return 3;
    }
    if (frame->drawer()->isAncestorOf(w) || w == frame->drawerHandle()) {
        return 4;
    }
    // Whatever lies in none of the four named parts counts as the main view.
    return 2;
}

// Each stop is turned into its region number and the numbers must never fall: 0, 0, 1, 2, 3, 4
// passes, while 0, 2, 1 does not.
TEST_F(WindowKeys, TabReadsTheWindowInOrderAndShiftTabBackwards)
{
    open(demos.bca);
    const std::vector<QWidget*> stops = tabRound();
    // A very short round would be sorted almost by itself, so the order means something only with
    // enough stops.
    ASSERT_GT(stops.size(), 10u);
    std::vector<int> regions;
    for (QWidget* w : stops) {
        regions.push_back(regionOf(frame(), w));
    }
    EXPECT_TRUE(std::is_sorted(regions.begin(), regions.end()));
    // Sorted numbers may still skip a region, so each one is looked for as well.
    for (int region = 0; region <= 4; ++region) {
        EXPECT_NE(std::find(regions.begin(), regions.end(), region), regions.end()) << region;
    }

    // In the inspector the read (rebuilt with the plate) comes first.
    auto position = [&](const QString& name) {
        const auto it = std::find_if(stops.begin(), stops.end(),
                                     [&](QWidget* w) { return w->accessibleName() == name; });
        // A missing name is reported here but does not stop the test. The position returned is
        // then the number of stops, which is past every real one.
        EXPECT_NE(it, stops.end()) << name.toStdString();
        return it - stops.begin();
    };
    EXPECT_LT(position(QStringLiteral("Signal read")), position(QStringLiteral("Curve model")));
    EXPECT_LT(position(QStringLiteral("Curve model")),
              position(QStringLiteral("Allow extrapolation beyond the standard range")));

    // Shift+Tab walks the same stops the other way.
    std::vector<QWidget*> back = tabRound(true);
    // Both rounds begin at the Library button, so only the rest is turned round: Library, C, B, A
    // becomes Library, A, B, C.
    std::reverse(back.begin() + 1, back.end());
    EXPECT_EQ(back, stops);
}

TEST_F(WindowKeys, PaletteCommandsActOnTheOpenWorkbook)
{
    Workbook two = demos.bca;
    two.plates.push_back(two.plates.front());
    // The copy needs an id of its own, because the active plate is told by its id. With the same
    // id on both plates the check after the switch would prove nothing.
    two.plates.back().id = "second";
    two.plates.back().name = "BCA plate 2";
    open(two);
    frame()->rail()->button(ViewId::Analyze)->setFocus(Qt::TabFocusReason);

    runCommand(QStringLiteral("open plate 2"));
    EXPECT_EQ(workbooks.state().activePlateId, "second");
    // The palette took the focus while it was open, and closing it must give the focus back to the
    // widget that had it before.
    EXPECT_EQ(QApplication::focusWidget(), frame()->rail()->button(ViewId::Analyze));

    // Emptied first, so text left from earlier cannot satisfy the check below.
    QApplication::clipboard()->clear();
    runCommand(QStringLiteral("copy results"));
    QApplication::processEvents();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("sample\twells")))
        << QApplication::clipboard()->text().left(40).toStdString();

    runCommand(QStringLiteral("curve model"));
    auto* model = findNamed<Select>(frame()->inspector(), QStringLiteral("Curve model"));
    ASSERT_NE(model, nullptr);
    // The command must leave the list open, since the arrow key and Return below are meant for the
    // list.
    ASSERT_TRUE(model->list() && model->list()->isVisible());
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(quantConfig.config().modelId, model->value().toStdString());
    // The store and the control would also agree if nothing had been chosen. This shows that the
    // choice really moved to another model.
    EXPECT_NE(model->value(), QStringLiteral("linear"));

    // A command that leaves the view puts the focus on the new view, never
    // nowhere.
    findNamed<Select>(frame()->inspector(), QStringLiteral("Curve model"))->setFocus(Qt::TabFocusReason);
    runCommand(QStringLiteral("go to report"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // A pointer that is not null is not enough: the focus could still sit on a hidden widget of
    // the view just left.
    EXPECT_TRUE(QApplication::focusWidget()->isVisible());
    EXPECT_TRUE(frame()->isAncestorOf(QApplication::focusWidget()));

    // Undo and redo act on the layout of the active plate.
    window->navigator().navigateTo(ViewId::Layout);
    QApplication::processEvents();
    const std::size_t before = activePlate(workbooks.state())->layout.assignments.size();
    // The edit ignores the layout it is given and returns an empty one. It is a single step, so
    // one undo must bring back all the assignments counted above.
    workbooks.editLayout([](Layout) { return Layout{}; }, "Cleared");
    frame()->rail()->button(ViewId::Layout)->setFocus(Qt::TabFocusReason);
    runCommand(QStringLiteral("undo layout"));
    EXPECT_EQ(activePlate(workbooks.state())->layout.assignments.size(), before);
    runCommand(QStringLiteral("redo layout"));
    EXPECT_TRUE(activePlate(workbooks.state())->layout.assignments.empty());
}

/// With KESTRINE_SHOTS_DIR set: the palette open (all commands, then the
/// plate commands) and the curve model list opened from it, at 1280 × 800
/// in both themes, as keys-{state}-{theme}.png.
TEST_F(WindowKeys, Shots)
{
    // An unset variable reads as an empty string, so unset and empty both skip the test.
    const QString folder = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "KESTRINE_SHOTS_DIR names no folder";
    }
    Workbook two = demos.bca;
    two.plates.push_back(two.plates.front());
    two.plates.back().id = "second";
    two.plates.back().name = "BCA plate 2";
    open(two);
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        window->uiStore().setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        QApplication::processEvents();
        // Events are handled before the grab, so that waiting layout and paint work is in the
        // picture. State "palette" in the dark theme becomes keys-palette-dark.png.
        auto shoot = [&](const QString& state) {
            QApplication::processEvents();
            window->grab().save(QStringLiteral("%1/keys-%2-%3.png").arg(folder, state, theme));
        };
        frame()->rail()->button(ViewId::Analyze)->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
        shoot(QStringLiteral("palette"));
        QTest::keyClicks(frame()->palette()->input(), QStringLiteral("plate"));
        shoot(QStringLiteral("palette-plates"));
        // The palette has to close first, or the question mark would be typed into its filter.
        pressKey(Qt::Key_Escape);
        pressKey(Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"));
        shoot(QStringLiteral("shortcuts"));
        pressKey(Qt::Key_Escape);
        runCommand(QStringLiteral("curve model"));
        auto* model = findNamed<Select>(frame()->inspector(), QStringLiteral("Curve model"));
        ASSERT_TRUE(model && model->list());
        pressKey(Qt::Key_Down);
        QApplication::processEvents();
        // The list is a window of its own: it is drawn over the window's picture.
        QImage picture = window->grab().toImage();
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the image is saved.
            QPainter p(&picture);
            // The list's top left corner goes to screen coordinates and from there to the
            // window's, which puts the list where it stands on the screen.
            p.drawPixmap(window->mapFromGlobal(model->list()->mapToGlobal(QPoint(0, 0))), model->list()->grab());
        }
        picture.save(QStringLiteral("%1/keys-model-list-%2.png").arg(folder, theme));
        pressKey(Qt::Key_Escape);
    }
    // The loop ends in the dark theme, so the light one is set again.
    window->uiStore().setThemeMode(ThemeMode::Light);
}

} // namespace
} // namespace kestrine::ui::test
