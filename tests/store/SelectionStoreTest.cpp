/*
 * Drives the selection store through clicks, whole rows and columns, keyboard moves and marquee
 * drags, and compares selected wells, anchor and focus after each step. The fixture turns well
 * indices into labels such as "B2" and counts notifications. State carries over from step to step
 * within a test, so a step's expected result depends on the anchor and focus left by those before
 * it. A last test does the same for the brush store, with its role toggle and highlighted wells.
 */
#include "store/LayoutBrushStore.h"
#include "store/SelectionStore.h"

#include "layout/LayoutTestHelpers.h"
#include "support/TestSupport.h"

namespace kestrine {
namespace {

using test::labels;
using test::well;
using Labels = std::vector<std::string>;

// Holds one store per test with a listener that counts its notifications. The label helpers use
// the store's current format, since the same index is a different well on a 96-well and a 384-well
// plate.
class SelectionStoreTest : public ::testing::Test {
protected:
    SelectionStoreTest()
        : sub(store.subscribe([this](const SelectionState&, const SelectionState&) { ++notified; }))
    {
    }
    Labels selected() const { return labels(store.state().selected, store.state().format); }
    std::optional<std::string> anchor() const
    {
        auto a = store.state().anchor;
        return a ? std::optional<std::string>(indexToLabel(*a, store.state().format)) : std::nullopt;
    }
    std::string focused() const { return indexToLabel(store.state().focused, store.state().format); }

    // Order matters: sub is initialised last, after the store and the counter its listener uses,
    // and destroyed first, so the listener is gone before either of them.
    SelectionStore store;
    int notified = 0;
    Subscription sub;
};

TEST_F(SelectionStoreTest, InitialStateAndSetFormat)
{
    EXPECT_EQ(store.state(), SelectionState{});
    EXPECT_EQ(store.state().format, 96);
    store.click(well("C3"));
    store.marqueeStart(well("D4"));
    store.setFormat(384);
    // A format change resets everything else, including the focus at C3 and the drag begun at D4,
    // whose indices belonged to the old plate.
    SelectionState expected;
    expected.format = 384;
    EXPECT_EQ(store.state(), expected);
    // One each for the click, the marquee start and the format change.
    EXPECT_EQ(notified, 3);
    EXPECT_THROW_MSG(store.setFormat(100), "setFormat: 100 is not a plate format.");
}

TEST_F(SelectionStoreTest, Clicks)
{
    // Shift-click with no anchor selects just that well and anchors it.
    store.click(well("B2"), {true, false});
    EXPECT_EQ(selected(), Labels{"B2"});
    EXPECT_EQ(anchor(), "B2");
    // Shift+Ctrl with an anchor extends a rectangle; the anchor stays.
    store.click(well("C3"), {true, true});
    EXPECT_EQ(selected(), (Labels{"B2", "B3", "C2", "C3"}));
    EXPECT_EQ(anchor(), "B2");
    EXPECT_EQ(focused(), "C3");
    // Ctrl-click on a selected well removes it but anchors and focuses it.
    store.click(well("B3"), {false, true});
    EXPECT_EQ(selected(), (Labels{"B2", "C2", "C3"}));
    EXPECT_EQ(anchor(), "B3");
    EXPECT_EQ(focused(), "B3");
    store.click(well("A1"), {false, true});
    EXPECT_EQ(selected(), (Labels{"A1", "B2", "C2", "C3"}));
    store.click(well("H12"));
    EXPECT_EQ(selected(), Labels{"H12"});
    EXPECT_EQ(anchor(), "H12");
    // Clearing drops the selection and the anchor but leaves the focus at H12. The shift-click
    // after it therefore finds no anchor and selects A5 alone.
    store.clear();
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(anchor());
    EXPECT_EQ(focused(), "H12");
    store.click(well("A5"), {true, false});
    EXPECT_EQ(selected(), Labels{"A5"});
    // Indices run from 0 to 95, so 96 is the first one outside.
    EXPECT_THROW_MSG(store.click(96), "click: well 96 is not on a 96-well plate.");
}

TEST_F(SelectionStoreTest, RowsColumnsAndAll)
{
    // Rows and columns count from 0: row 2 is C, column 4 is the one labelled 5. Anchor and focus
    // go to the first well.
    store.selectRow(2);
    EXPECT_EQ(selected().size(), 12u);
    EXPECT_EQ(selected().front(), "C1");
    EXPECT_EQ(anchor(), "C1");
    EXPECT_EQ(focused(), "C1");
    store.selectCol(4);
    EXPECT_EQ(selected(), (Labels{"A5", "B5", "C5", "D5", "E5", "F5", "G5", "H5"}));
    EXPECT_EQ(anchor(), "A5");
    EXPECT_EQ(focused(), "A5");
    store.click(well("D7"));
    store.selectAll();
    EXPECT_EQ(store.state().selected.size(), 96u);
    // Selecting all moves the anchor to A1 but leaves the focus where the click put it.
    EXPECT_EQ(anchor(), "A1");
    EXPECT_EQ(focused(), "D7");
    EXPECT_THROW_MSG(store.selectRow(8), "selectRow: row 8 is not on a 96-well plate.");
    EXPECT_THROW_MSG(store.selectCol(-1), "selectCol: column -1 is not on a 96-well plate.");
}

TEST_F(SelectionStoreTest, MoveFocus)
{
    store.click(well("B2"));
    // Extending moves only the focus, B2 to B3 to C3, and selects the rectangle between it and the
    // anchor B2.
    store.moveFocus(FocusDirection::Right, true);
    store.moveFocus(FocusDirection::Down, true);
    EXPECT_EQ(selected(), (Labels{"B2", "B3", "C2", "C3"}));
    EXPECT_EQ(anchor(), "B2");
    EXPECT_EQ(focused(), "C3");
    // Without extending, the move starts from the focus C3, selects only C2 and anchors there.
    store.moveFocus(FocusDirection::Left, false);
    EXPECT_EQ(selected(), Labels{"C2"});
    EXPECT_EQ(anchor(), "C2");
    // At an edge the focus stays and the well is reselected.
    store.click(well("D1"), {false, true});
    store.moveFocus(FocusDirection::Left, false);
    EXPECT_EQ(selected(), Labels{"D1"});
    EXPECT_EQ(focused(), "D1");
    store.click(well("H12"));
    store.moveFocus(FocusDirection::Down, false);
    store.moveFocus(FocusDirection::Right, false);
    EXPECT_EQ(focused(), "H12");
    // Extending without an anchor grows from the focused well.
    store.clear();
    // The focus is still H12 after the clear, so H12 becomes the anchor and the move up adds G12.
    store.moveFocus(FocusDirection::Up, true);
    EXPECT_EQ(selected(), (Labels{"G12", "H12"}));
    EXPECT_EQ(anchor(), "H12");
}

TEST_F(SelectionStoreTest, Marquee)
{
    store.marqueeUpdate(well("C3")); // no drag: nothing happens
    EXPECT_EQ(notified, 0);
    store.marqueeStart(well("B2"));
    EXPECT_EQ(store.state().marqueeAnchor, well("B2"));
    store.marqueeUpdate(well("D5"));
    // Rows B to D by columns 2 to 5: 3 × 4 = 12 wells.
    EXPECT_EQ(selected().size(), 12u);
    EXPECT_EQ(selected().back(), "D5");
    EXPECT_EQ(anchor(), "B2");
    EXPECT_EQ(focused(), "D5");
    // Each update builds the rectangle anew from B2, so dragging back shrinks the selection, and
    // dragging past the anchor to A1 works too.
    store.marqueeUpdate(well("B2"));
    EXPECT_EQ(selected(), Labels{"B2"});
    store.marqueeUpdate(well("A1"));
    store.marqueeEnd();
    EXPECT_FALSE(store.state().marqueeAnchor);
    EXPECT_EQ(selected(), (Labels{"A1", "A2", "B1", "B2"}));
    // The start, three updates and the end; the update before any drag is not counted.
    EXPECT_EQ(notified, 5);
}

TEST_F(SelectionStoreTest, ListenersSeeNewAndPreviousState)
{
    std::vector<std::pair<size_t, size_t>> seen;
    auto s = store.subscribe([&](const SelectionState& now, const SelectionState& before) {
        seen.emplace_back(now.selected.size(), before.selected.size());
    });
    store.selectRow(0);
    store.clear();
    // Each pair is the new size, then the previous one: 0 to 12 for the row, 12 to 0 for the
    // clear.
    EXPECT_EQ(seen, (std::vector<std::pair<size_t, size_t>>{{12, 0}, {0, 12}}));
    // Resetting the subscription ends it, so the next selection must not reach the list.
    s.reset();
    store.selectAll();
    EXPECT_EQ(seen.size(), 2u);
}

TEST(LayoutBrushStore, ToggleAndHighlight)
{
    LayoutBrushStore store;
    int notified = 0;
    auto sub = store.subscribe([&](const LayoutBrushState&, const LayoutBrushState&) { ++notified; });
    EXPECT_FALSE(store.state().brush);
    store.setBrush("standard");
    EXPECT_EQ(store.state().brush, "standard");
    store.setBrush("empty");
    EXPECT_EQ(store.state().brush, "empty");
    store.setBrush("empty"); // the current brush toggles off
    EXPECT_FALSE(store.state().brush);
    store.setBrush("blank");
    store.setBrush(std::nullopt);
    EXPECT_FALSE(store.state().brush);
    store.setBrush(std::nullopt);
    EXPECT_FALSE(store.state().brush);
    store.setHighlighted({3, 1});
    EXPECT_EQ(store.state().highlightedWells, (std::vector<int>{3, 1}));
    store.setHighlighted({});
    EXPECT_TRUE(store.state().highlightedWells.empty());
    // Six brush calls and two highlight calls. Setting no brush when there is none still notifies.
    EXPECT_EQ(notified, 8);
    EXPECT_THROW_MSG(store.setBrush("sample"), "setBrush: \"sample\" is not a layout role.");
}

} // namespace
} // namespace kestrine
