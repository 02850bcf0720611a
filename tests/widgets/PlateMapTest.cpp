/*
 * Drives a PlateMap with synthetic mouse and key events and checks the results in the
 * SelectionStore, in the widget's hover and render state, and in its accessibility tree. The
 * fixture cases run at 96 wells, where headers are drawn, and at 384, where a bitmap surface has
 * header buttons. The later tests build their own store and window for behaviour tied to one
 * format. Events are sent only after the window is exposed, and positions come from the map's
 * current plate geometry.
 */
#include "ui/platemap/PlateMap.h"
#include "ui/platemap/PlateMapAccessible.h"
#include "ui/platemap/WidgetGallery.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace kestrine;
using namespace kestrine::ui;

namespace {

// Returns the first descendant of type T whose accessible name matches exactly, or nullptr, so a
// test can also assert that a name is absent. The root itself is not searched.
template <class T = QWidget>
T* findByName(QWidget* root, const QString& name)
{
    for (T* w : root->findChildren<T*>()) {
        if (w->accessibleName() == name) {
            return w;
        }
    }
    return nullptr;
}

/// Records the keys that reach the window (those the map passes on).
class KeyRecorder : public QWidget {
public:
    // Key codes in order of arrival, so a test can compare the exact sequence.
    std::vector<int> keys;

protected:
    // Qt offers a key event to the parent when the focused child ignores it, so a key seen here is
    // one the map did not consume.
    void keyPressEvent(QKeyEvent* e) override
    {
        // QTest::keyClick with a modifier also sends a press of the modifier key itself. Those
        // presses are dropped, or each Shift+arrow would add noise to the list.
        if (e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control && e->key() != Qt::Key_Meta) {
            keys.push_back(e->key());
        }
    }
};

// The parameter is the plate format. The store is declared before the window, so the window and
// the map inside it are destroyed first, while the store they refer to still exists.
class PlateMapTest : public ::testing::TestWithParam<PlateFormat> {
protected:
    SelectionStore store;
    std::unique_ptr<KeyRecorder> window;
    // Not owned here: the window is the Qt parent and deletes the map.
    PlateMap* map = nullptr;

    // Returns void because the ASSERT_ macros leave the function with a plain return.
    void show(PlateFormat format)
    {
        window = std::make_unique<KeyRecorder>();
        auto* layout = new QVBoxLayout(window.get());
        auto* created = new PlateMap(store, window.get());
        // Set before the window is shown, so the first layout and paint already use the format
        // under test.
        created->setFormat(format);
        layout->addWidget(created);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Everything below finds the map the way assistive tools do.
        map = findByName<PlateMap>(window.get(), QStringLiteral("Plate, %1 wells").arg(format));
        // The lookup also proves that the accessible name states the right well count.
        ASSERT_NE(map, nullptr);
    }

    // Indexes run row by row, so the same label gives different numbers: B2 is 13 on 96 wells (12
    // columns) and 25 on 384 (24 columns). Labels keep the cases independent of the format.
    int well(const char* label) const { return labelToIndex(label, map->format()); }
    QPoint at(const char* label) const { return wellCenter(well(label), map->plate()).toPoint(); }

    // The wells of the rectangle with a and b as opposite corners, in the order wellsInRectangle
    // gives. The comparisons with the selection depend on that order too.
    std::vector<int> rect(const char* a, const char* b) const
    {
        return wellsInRectangle(well(a), well(b), map->format());
    }
    std::vector<int> only(const char* a) const { return {well(a)}; }
    const SelectionState& state() const { return store.state(); }
};

} // namespace

// The selection is worked out afresh from the anchor at each move rather than accumulated, which
// is why dragging back drops wells again.
TEST_P(PlateMapTest, DragSelectsTheRectangleAndShrinksBack)
{
    show(GetParam());
    QTest::mousePress(map, Qt::LeftButton, {}, at("B2"));
    EXPECT_EQ(state().selected, only("B2"));
    // The marquee anchor marks a drag in progress. It is set by the press and must stay until the
    // release.
    EXPECT_EQ(state().marqueeAnchor, well("B2"));
    QTest::mouseMove(map, at("C3"));
    QTest::mouseMove(map, at("D5"));
    EXPECT_EQ(state().selected, rect("B2", "D5"));
    // Rows B to D by columns 2 to 5: 3 × 4 = 12 wells on either format.
    EXPECT_EQ(state().selected.size(), 12u);
    EXPECT_EQ(state().focused, well("D5"));
    EXPECT_EQ(map->hoveredWell(), well("D5"));
    QTest::mouseMove(map, at("C4"));
    QTest::mouseMove(map, at("B2"));
    EXPECT_EQ(state().selected, only("B2"));
    QTest::mouseRelease(map, Qt::LeftButton, {}, at("B2"));
    EXPECT_FALSE(state().marqueeAnchor.has_value());
    // After the release, moving changes only the hovered well.
    QTest::mouseMove(map, at("D5"));
    EXPECT_EQ(state().selected, only("B2"));
    EXPECT_EQ(map->hoveredWell(), well("D5"));
}

// Hover must not flicker while the pointer crosses the space between discs, so only another well
// or leaving the widget changes it.
TEST_P(PlateMapTest, GapsKeepTheHoveredWellAndLeavingClearsIt)
{
    show(GetParam());
    QTest::mouseMove(map, at("C3"));
    EXPECT_EQ(map->hoveredWell(), well("C3"));
    EXPECT_EQ(map->hoverCard().front(), "C3");
    const PlateGeometry& g = map->plate();
    // The corner where four cells meet lies outside every disc.
    const QPoint gap = (wellCenter(well("C3"), g) + QPointF(g.cellSize / 2.0, g.cellSize / 2.0)).toPoint();
    QTest::mouseMove(map, gap);
    EXPECT_EQ(map->hoveredWell(), well("C3"));
    // Sent by hand, so the check does not depend on a real pointer leaving the window.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(map, &leave);
    EXPECT_FALSE(map->hoveredWell().has_value());
    EXPECT_TRUE(map->hoverCard().empty());
}

// The steps build on each other: each click starts from the anchor and selection left by the one
// before.
TEST_P(PlateMapTest, ShiftAndCtrlClicks)
{
    show(GetParam());
    QTest::mouseClick(map, Qt::LeftButton, {}, at("B2"));
    QTest::mouseClick(map, Qt::LeftButton, Qt::ShiftModifier, at("D4"));
    EXPECT_EQ(state().selected, rect("B2", "D4"));
    EXPECT_EQ(state().anchor, well("B2"));
    EXPECT_EQ(state().focused, well("D4"));

    // Ctrl-click on a selected well removes it, yet makes it anchor and focus.
    QTest::mouseClick(map, Qt::LeftButton, Qt::ControlModifier, at("C3"));
    // B2 to D4 is 3 × 3 = 9 wells, less C3.
    EXPECT_EQ(state().selected.size(), 8u);
    EXPECT_FALSE(state().isSelected(well("C3")));
    EXPECT_EQ(state().anchor, well("C3"));
    EXPECT_EQ(state().focused, well("C3"));

    // Shift wins over Ctrl when an anchor is present.
    QTest::mouseClick(map, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, at("D5"));
    // The anchor is C3 although that well was just deselected, so the rectangle is C3 to D5. A
    // Ctrl toggle would have changed D5 alone.
    EXPECT_EQ(state().selected, rect("C3", "D5"));

    // Shift-click without an anchor selects that well and anchors there.
    store.clear();
    QTest::mouseClick(map, Qt::LeftButton, Qt::ShiftModifier, at("E6"));
    EXPECT_EQ(state().selected, only("E6"));
    EXPECT_EQ(state().anchor, well("E6"));
}

// A Ctrl press toggles its well at once and sets no marquee anchor, so the following move to D5
// affects the hover but not the selection.
TEST_P(PlateMapTest, CtrlPressStartsNoDrag)
{
    show(GetParam());
    QTest::mousePress(map, Qt::LeftButton, Qt::ControlModifier, at("B2"));
    EXPECT_FALSE(state().marqueeAnchor.has_value());
    QTest::mouseMove(map, at("D5"));
    QTest::mouseRelease(map, Qt::LeftButton, Qt::ControlModifier, at("D5"));
    EXPECT_EQ(state().selected, only("B2"));
    EXPECT_EQ(map->hoveredWell(), well("D5"));
}

TEST_P(PlateMapTest, KeyboardMovesFocusAndExtends)
{
    show(GetParam());
    // The map takes the focus on being shown; the test never sets it.
    EXPECT_TRUE(map->hasFocus());
    EXPECT_EQ(state().focused, 0);
    EXPECT_TRUE(state().selected.empty());

    // From A1, Right goes to A2 and Down to B2. A plain arrow replaces the selection, so A2 does
    // not remain in it.
    QTest::keyClick(map, Qt::Key_Right);
    QTest::keyClick(map, Qt::Key_Down);
    EXPECT_EQ(state().selected, only("B2"));
    EXPECT_TRUE(map->focusRingVisible());

    // With Shift the anchor stays at B2 while the focus walks C2, C3, C4, giving the rectangle B2
    // to C4.
    QTest::keyClick(map, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(map, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(map, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(state().selected, rect("B2", "C4"));
    EXPECT_EQ(state().focused, well("C4"));

    // Plain Up starts from the focused well C4, not from the anchor, and collapses the selection
    // to B4.
    QTest::keyClick(map, Qt::Key_Up);
    EXPECT_EQ(state().selected, only("B4"));

    // At the left edge the focus stays and the well is reselected.
    store.click(well("C1"));
    QTest::keyClick(map, Qt::Key_Left);
    EXPECT_EQ(state().selected, only("C1"));
    EXPECT_EQ(state().focused, well("C1"));

    QTest::keyClick(map, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(static_cast<int>(state().selected.size()), wellCount(map->format()));
    QTest::keyClick(map, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(static_cast<int>(state().selected.size()), wellCount(map->format()));

    // Escape clears and still reaches the enclosing view; other keys pass on.
    QTest::keyClick(map, Qt::Key_Escape);
    EXPECT_TRUE(state().selected.empty());
    QTest::keyClick(map, Qt::Key_S);
    // The exact list also shows that the map consumed the arrows and Ctrl+A, since none of them
    // arrived here.
    EXPECT_EQ(window->keys, (std::vector<int>{Qt::Key_Escape, Qt::Key_S}));
}

// The store is shared state, so it is first filled with a full 6-well selection to make any
// leftover visible after the map is shown.
TEST_P(PlateMapTest, ShowingTheMapResetsTheSelectionToItsFormat)
{
    store.setFormat(6);
    store.selectAll();
    show(GetParam());
    EXPECT_EQ(state().format, GetParam());
    EXPECT_TRUE(state().selected.empty());
    EXPECT_EQ(state().focused, 0);
    EXPECT_TRUE(map->hasFocus());
    // Another map switching the store's format hides this map's selection
    // until it is used again.
    store.click(well("B2"));
    store.setFormat(24);
    EXPECT_TRUE(map->shownSelection().empty());
    // Using the map switches the store back to its format. The earlier B2 does not return: only
    // the clicked well is selected.
    QTest::mouseClick(map, Qt::LeftButton, {}, at("C3"));
    EXPECT_EQ(state().format, GetParam());
    EXPECT_EQ(state().selected, only("C3"));
}

// Checks the table that screen readers see: names, states, hit testing and headers, with the two
// header variants handled at the end.
TEST_P(PlateMapTest, AccessibleTableOfWells)
{
    show(GetParam());
    Layout layout;
    WellSpec standard;
    standard.role = "standard";
    standard.concentration = 2000;
    standard.unit = "µg/mL";
    layout.assignments[0] = standard;
    // Just two entries: A1 has a reading, the second is empty, and B2 lies past the end, which
    // must read as "no reading" too.
    std::vector<std::optional<double>> values(2);
    values[0] = 0.412;
    map->setMode(PlateMapMode::Heatmap);
    map->setValues(values);
    map->setPlateLayout(layout);
    store.click(well("B2"));

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(map);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Plate, %1 wells").arg(GetParam()));
    auto* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    const PlateDimensions dims = plateDimensions(GetParam());
    EXPECT_EQ(table->rowCount(), dims.rows);
    EXPECT_EQ(table->columnCount(), dims.cols);
    EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("well A1, standard, 2000 µg/mL, 0.412"));
    QAccessibleInterface* b2 = table->cellAt(1, 1);
    EXPECT_EQ(b2->text(QAccessible::Name), QStringLiteral("well B2, no reading"));
    EXPECT_TRUE(b2->state().selected);
    EXPECT_TRUE(b2->state().focused);
    EXPECT_FALSE(table->cellAt(0, 0)->state().selected);
    // Compares pointers, so the map has to hand out the same interface object for a cell however
    // it is reached.
    EXPECT_EQ(iface->focusChild(), b2);
    EXPECT_EQ(table->selectedCellCount(), 1);
    // childAt takes screen coordinates, so the widget position is converted first.
    const QPoint globalB2 = map->mapToGlobal(at("B2"));
    EXPECT_EQ(iface->childAt(globalB2.x(), globalB2.y()), b2);

    // Small plates expose their drawn headers; large ones their header buttons.
    auto* cellB2 = b2->tableCellInterface();
    ASSERT_NE(cellB2, nullptr);
    // Children are numbered wells first, then columns, then rows. The bitmap map has 12 column and
    // 8 row buttons, so the first row button is at the well count plus 12.
    if (map->usesBitmap()) {
        EXPECT_TRUE(cellB2->columnHeaderCells().isEmpty());
        EXPECT_EQ(iface->childCount(), wellCount(GetParam()) + 20);
        EXPECT_EQ(iface->child(wellCount(GetParam()) + 12)->text(QAccessible::Name), QStringLiteral("Select row A"));
    } else {
        ASSERT_EQ(cellB2->columnHeaderCells().size(), 1);
        EXPECT_EQ(cellB2->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(cellB2->columnHeaderCells()[0]->text(QAccessible::Name), QStringLiteral("2"));
        EXPECT_EQ(cellB2->rowHeaderCells()[0]->role(), QAccessible::RowHeader);
        EXPECT_EQ(cellB2->rowHeaderCells()[0]->text(QAccessible::Name), QStringLiteral("B"));
        // 96 wells, 12 column headers and 8 row headers make 116 children. Rows start at 108, so
        // row C is child 110.
        EXPECT_EQ(iface->childCount(), 96 + 12 + 8);
        QAccessibleInterface* rowC = iface->child(96 + 12 + 2);
        EXPECT_EQ(rowC->text(QAccessible::Name), QStringLiteral("C"));
        EXPECT_EQ(iface->indexOfChild(rowC), 96 + 12 + 2);
    }
}

// The names become Wells96 and Wells384; GoogleTest needs them unique and made of plain name
// characters.
INSTANTIATE_TEST_SUITE_P(Formats, PlateMapTest, ::testing::Values(96, 384),
                         [](const auto& info) { return "Wells" + std::to_string(info.param); });

TEST(PlateMapHeaders, VectorHeadersSelectRowsAndColumns)
{
    SelectionStore store;
    KeyRecorder window;
    // No setFormat call: the expected indexes below rely on a new map having 96 wells.
    auto* map = new PlateMap(store, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(map->usesBitmap());
    EXPECT_TRUE(map->headerTargets().empty());
    const PlateGeometry& g = map->plate();
    // Header indexes count from zero, so 4 is column 5. Its wells run from 4 to 4 + 7 × 12 = 88,
    // and the focus goes to the top one.
    QTest::mouseClick(map, Qt::LeftButton, {}, columnHeaderRect(4, g).center().toPoint());
    EXPECT_EQ(store.state().selected, wellsInRectangle(4, 4 + 7 * 12, 96));
    EXPECT_EQ(store.state().focused, 4);
    // Row index 2 is row C, wells 24 to 35; the anchor is its first well.
    QTest::mouseClick(map, Qt::LeftButton, {}, rowHeaderRect(2, g).center().toPoint());
    EXPECT_EQ(store.state().selected, wellsInRectangle(24, 35, 96));
    EXPECT_EQ(store.state().anchor, 24);
}

TEST(PlateMapHeaders, BitmapHeaderTargetsEveryOtherRowAndColumn)
{
    SelectionStore store;
    KeyRecorder window;
    auto* map = new PlateMap(store, &window);
    map->setFormat(384);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Of 16 rows and 24 columns, every other one gets a button: A, C, E and so on, and 1, 3, 5 and
    // so on.
    EXPECT_EQ(map->headerTargets().size(), 8u + 12u);
    // Kept to detect a rebuild: recreating the buttons would also lose the keyboard focus on them.
    QAbstractButton* first = map->headerTargets().front();
    map->setFormat(384); // the same format again changes nothing
    EXPECT_EQ(map->headerTargets().front(), first);
    // Searches all widget types, so nothing at all may carry the name of a skipped row.
    EXPECT_EQ(findByName(&window, QStringLiteral("Select row B")), nullptr);
    EXPECT_EQ(findByName(&window, QStringLiteral("Select column 4")), nullptr);

    auto* rowC = findByName<QAbstractButton>(&window, QStringLiteral("Select row C"));
    auto* col5 = findByName<QAbstractButton>(&window, QStringLiteral("Select column 5"));
    ASSERT_NE(rowC, nullptr);
    ASSERT_NE(col5, nullptr);
    // A button's geometry is relative to its parent, so this holds while the buttons sit in the
    // map's own coordinates.
    EXPECT_EQ(rowC->geometry(), rowHeaderRect(2, map->plate()).toRect());
    EXPECT_EQ(col5->geometry(), columnHeaderRect(4, map->plate()).toRect());

    QTest::mouseClick(rowC, Qt::LeftButton);
    EXPECT_EQ(store.state().selected, wellsInRectangle(48, 71, 384));
    // Space or Enter on a focused header target selects too, and the focus
    // then moves to the focused well.
    col5->setFocus(Qt::TabFocusReason);
    QTest::keyClick(col5, Qt::Key_Return);
    // Column 5 over 16 rows: from well 4 to 4 + 15 × 24 = 364.
    EXPECT_EQ(store.state().selected, wellsInRectangle(4, 4 + 15 * 24, 384));
    EXPECT_TRUE(map->hasFocus());
    EXPECT_TRUE(map->focusRingVisible());
    // The previous key moved the focus to the map, so it has to be put back on a button before
    // Space is tried.
    rowC->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rowC, Qt::Key_Space);
    EXPECT_EQ(store.state().selected, wellsInRectangle(48, 71, 384));
}

TEST(PlateMapHeaders, TabReachesTheHeaderTargetsBeforeTheWells)
{
    SelectionStore store;
    KeyRecorder window;
    auto* layout = new QVBoxLayout(&window);
    // Gives the walk a starting point outside the map, ahead of it in the tab order.
    auto* before = new QLineEdit(&window);
    layout->addWidget(before);
    auto* map = new PlateMap(store, &window);
    map->setFormat(384);
    layout->addWidget(map);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus exists only in the active window; without one focusWidget() would return null
    // in the loop.
    QApplication::setActiveWindow(&window);
    before->setFocus(Qt::OtherFocusReason);
    std::vector<QString> order;
    // 12 columns, 8 rows and the map take 21 presses. The last press moves on past the map, and
    // its result is not checked.
    for (int i = 0; i < 22; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget()->accessibleName());
    }
    EXPECT_EQ(order[0], QStringLiteral("Select column 1"));
    EXPECT_EQ(order[11], QStringLiteral("Select column 23"));
    EXPECT_EQ(order[12], QStringLiteral("Select row A"));
    EXPECT_EQ(order[19], QStringLiteral("Select row O"));
    EXPECT_EQ(order[20], QStringLiteral("Plate, 384 wells"));
}

// Drawing 1536 wells is costly, so the surface is cached. The render counter shows which changes
// invalidate it.
TEST(PlateMapBitmap, SurfaceRepaintsOnlyWhenWhatItShowsChanges)
{
    SelectionStore store;
    KeyRecorder window;
    auto* map = new PlateMap(store, &window);
    map->setFormat(1536);
    map->setMode(PlateMapMode::Heatmap);
    map->setValues(sampleHeatValues(1536));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // repaint() paints at once, so no pending paint can slip in after the baseline is read. The
    // later checks compare with that baseline because the number of renders during showing is not
    // fixed.
    map->repaint();
    const int first = map->surfaceRenders();
    EXPECT_GE(first, 1);

    QTest::mouseMove(map, wellCenter(100, map->plate()).toPoint());
    map->repaint();
    EXPECT_EQ(map->surfaceRenders(), first) << "hovering repaints only the card";

    store.click(100);
    map->repaint();
    EXPECT_EQ(map->surfaceRenders(), first + 1);

    // A new vector with equal contents, so the map must compare the values and not merely notice
    // the call.
    map->setValues(sampleHeatValues(1536)); // the same values
    map->repaint();
    EXPECT_EQ(map->surfaceRenders(), first + 1);

    const ThemeMode before = Theme::instance().mode();
    Theme::instance().setMode(Theme::instance().isDark() ? ThemeMode::Light : ThemeMode::Dark);
    map->repaint();
    EXPECT_EQ(map->surfaceRenders(), first + 2);
    // The theme is shared by the whole process, so the mode is restored for the tests that follow.
    Theme::instance().setMode(before);
}

TEST(PlateMapHover, CardLinesInBothModes)
{
    SelectionStore store;
    KeyRecorder window;
    auto* map = new PlateMap(store, &window);
    map->setMode(PlateMapMode::Heatmap);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No values at all: every well shows "—" and the canvas fill.
    QTest::mouseMove(map, wellCenter(13, map->plate()).toPoint());
    EXPECT_EQ(map->hoverCard(), (std::vector<std::string>{"B2", "—"}));
    EXPECT_EQ(map->appearances()[13].fill.token, Token::Canvas);
    // With no readings the range falls back to 0 to 1.
    EXPECT_EQ(map->range(), (HeatmapRange{0, 1}));

    map->setMode(PlateMapMode::Role);
    Layout layout;
    WellSpec spec;
    spec.role = "unknown";
    spec.sampleId = "Serum A";
    layout.assignments[0] = spec;
    map->setPlateLayout(layout);
    map->setValues({1.23456});
    QTest::mouseMove(map, wellCenter(0, map->plate()).toPoint());
    // Label, reading to three significant digits (1.23456 becomes 1.23), role, then sample name.
    // The reading is shown in role mode too.
    EXPECT_EQ(map->hoverCard(), (std::vector<std::string>{"A1", "1.23", "Unknown", "Serum A"}));
    // Role mode ignores the values for the fill.
    EXPECT_EQ(map->appearances()[0].fill, (TokenFill{Token::RoleUnknown, 100}));
}
