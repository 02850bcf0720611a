/*
 * Turns each user action on the plate map into one new SelectionState. Every action copies the
 * current state, or starts a fresh one, changes the copy and passes it to commit, which swaps it
 * in and tells the listeners. Wells are row-major indices, and each path that fills the selection
 * leaves it ascending, which the well lookup and the Ctrl/Cmd toggle rely on. Arguments are
 * checked before commit, so a refused action publishes nothing.
 */
#include "store/SelectionStore.h"

#include "util/Error.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace kestrine {

bool SelectionState::isSelected(int well) const
{
    // Binary search is correct only while the selection stays sorted.
    return std::binary_search(selected.begin(), selected.end(), well);
}

namespace {

std::vector<int> sortedRectangle(int a, int b, PlateFormat format)
{
    // Row-major order is ascending index order.
    return wellsInRectangle(a, b, format);
}

} // namespace

void SelectionStore::commit(SelectionState next)
{
    // replace hands back the previous state, which is held here so that listeners can compare both
    // during the call.
    auto before = m_state.replace(std::move(next));
    m_listeners.notify(m_state.get(), *before);
}

int SelectionStore::checkedWell(int well, const char* operation) const
{
    const int count = wellCount(state().format);
    if (well < 0 || well >= count) {
        fail(std::string(operation) + ": well " + std::to_string(well) + " is not on a "
             + std::to_string(state().format) + "-well plate.");
    }
    return well;
}

void SelectionStore::setFormat(PlateFormat format)
{
    if (!isPlateFormat(format)) {
        fail("setFormat: " + std::to_string(format) + " is not a plate format.");
    }
    // Starting from a default state also drops a drag in progress, since old indices mean other
    // wells on the new format.
    SelectionState next;
    next.format = format;
    commit(std::move(next));
}

void SelectionStore::click(int well, ClickModifiers modifiers)
{
    checkedWell(well, "click");
    SelectionState next = state();
    // Shift without an anchor falls through to the toggle or the plain click. With one, the anchor
    // stays put, so repeated Shift-clicks resize the same rectangle.
    if (modifiers.shift && next.anchor) {
        next.selected = sortedRectangle(*next.anchor, well, next.format);
    } else if (modifiers.ctrlOrCmd) {
        // lower_bound finds either the well or the place that keeps the order: with {3, 7},
        // clicking 5 gives {3, 5, 7}, and clicking it again removes it.
        auto it = std::lower_bound(next.selected.begin(), next.selected.end(), well);
        if (it != next.selected.end() && *it == well) {
            next.selected.erase(it);
        } else {
            next.selected.insert(it, well);
        }
        next.anchor = well;
    } else {
        next.selected = {well};
        next.anchor = well;
    }
    next.focused = well;
    commit(std::move(next));
}

void SelectionStore::selectRow(int row)
{
    SelectionState next = state();
    const auto dims = plateDimensions(next.format);
    if (row < 0 || row >= dims.rows) {
        fail("selectRow: row " + std::to_string(row) + " is not on a " + std::to_string(next.format) + "-well plate.");
    }
    next.selected.resize(static_cast<size_t>(dims.cols));
    // On a 96-well plate with 12 columns, row 2 fills 24 to 35.
    std::iota(next.selected.begin(), next.selected.end(), row * dims.cols);
    next.anchor = row * dims.cols;
    next.focused = row * dims.cols;
    commit(std::move(next));
}

void SelectionStore::selectCol(int col)
{
    SelectionState next = state();
    const auto dims = plateDimensions(next.format);
    if (col < 0 || col >= dims.cols) {
        fail("selectCol: column " + std::to_string(col) + " is not on a " + std::to_string(next.format)
             + "-well plate.");
    }
    next.selected.clear();
    for (int r = 0; r < dims.rows; ++r) {
        next.selected.push_back(r * dims.cols + col);
    }
    // In row 0 the well index equals the column number.
    next.anchor = col;
    next.focused = col;
    commit(std::move(next));
}

void SelectionStore::selectAll()
{
    SelectionState next = state();
    next.selected.resize(static_cast<size_t>(wellCount(next.format)));
    std::iota(next.selected.begin(), next.selected.end(), 0);
    // The focus stays where it was, so arrow keys continue from there.
    next.anchor = 0;
    commit(std::move(next));
}

void SelectionStore::clear()
{
    SelectionState next = state();
    next.selected.clear();
    next.anchor.reset();
    commit(std::move(next));
}

void SelectionStore::moveFocus(FocusDirection direction, bool extend)
{
    SelectionState next = state();
    const auto dims = plateDimensions(next.format);
    RowCol rc = indexToRowCol(next.focused, next.format);
    switch (direction) {
    case FocusDirection::Up: rc.row = std::max(0, rc.row - 1); break;
    case FocusDirection::Down: rc.row = std::min(dims.rows - 1, rc.row + 1); break;
    case FocusDirection::Left: rc.col = std::max(0, rc.col - 1); break;
    case FocusDirection::Right: rc.col = std::min(dims.cols - 1, rc.col + 1); break;
    }
    const int target = rc.row * dims.cols + rc.col;
    if (extend) {
        // Without an anchor, extension starts at the well being left: from well 13 on a 12-column
        // plate, Up selects 1 and 13.
        const int a = next.anchor.value_or(next.focused);
        next.selected = sortedRectangle(a, target, next.format);
        next.anchor = a;
    } else {
        next.selected = {target};
        next.anchor = target;
    }
    next.focused = target;
    commit(std::move(next));
}

void SelectionStore::marqueeStart(int well)
{
    checkedWell(well, "marqueeStart");
    SelectionState next = state();
    next.selected = {well};
    next.anchor = well;
    next.focused = well;
    // The drag keeps its own corner, and its presence is what lets marqueeUpdate act.
    next.marqueeAnchor = well;
    commit(std::move(next));
}

void SelectionStore::marqueeUpdate(int well)
{
    if (!state().marqueeAnchor) {
        return;
    }
    checkedWell(well, "marqueeUpdate");
    SelectionState next = state();
    next.selected = sortedRectangle(*next.marqueeAnchor, well, next.format);
    next.focused = well;
    commit(std::move(next));
}

void SelectionStore::marqueeEnd()
{
    SelectionState next = state();
    next.marqueeAnchor.reset();
    commit(std::move(next));
}

} // namespace kestrine
