#pragma once
// The well selection shared by every plate map: the selected wells, the
// anchor for Shift-extension, the keyboard focus and the corner of a pointer
// drag in progress. One instance for the whole application.

#include "plate/PlateFormat.h"
#include "util/Observable.h"

#include <optional>
#include <vector>

namespace kestrine {

struct SelectionState {
    PlateFormat format = 96;
    std::vector<int> selected; // ascending, no repeats
    std::optional<int> anchor;
    int focused = 0;
    std::optional<int> marqueeAnchor; // set only while a drag is in progress

    bool isSelected(int well) const;
    bool operator==(const SelectionState&) const = default;
};

enum class FocusDirection { Up, Down, Left, Right };

struct ClickModifiers {
    bool shift = false;
    bool ctrlOrCmd = false;
};

class SelectionStore {
public:
    using Listener = Listeners<SelectionState>::Fn;

    SelectionStore() = default;

    const SelectionState& state() const { return m_state.get(); }
    StateCell<SelectionState>::Ptr snapshot() const { return m_state.snapshot(); }
    /// The listener hears every action with the new and the previous state.
    [[nodiscard]] Subscription subscribe(Listener fn) { return m_listeners.add(std::move(fn)); }

    /// Switches to a format: empty selection, no anchor, focus on well 0.
    void setFormat(PlateFormat format);
    /// Shift with an anchor extends a rectangle from the anchor (Shift wins
    /// over Ctrl/Cmd); Ctrl/Cmd toggles the well; a plain click selects only
    /// the well. The well becomes the focus and, except for Shift-extension,
    /// the anchor.
    void click(int well, ClickModifiers modifiers = {});
    void selectRow(int row);
    void selectCol(int col);
    void selectAll();
    void clear();
    /// One step from the focused well, clamped at the plate's edges.
    void moveFocus(FocusDirection direction, bool extend);
    void marqueeStart(int well);
    /// Does nothing unless a drag is in progress.
    void marqueeUpdate(int well);
    void marqueeEnd();

private:
    void commit(SelectionState next);
    int checkedWell(int well, const char* operation) const;

    StateCell<SelectionState> m_state;
    Listeners<SelectionState> m_listeners;
};

} // namespace kestrine
