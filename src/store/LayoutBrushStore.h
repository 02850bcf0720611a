#pragma once
// The Layout view's brush (the role painted by dragging, or none) and the
// wells ringed on the plate map while a validation finding is hovered.
// Lives for the whole run; not persisted.

#include "util/Observable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

struct LayoutBrushState {
    std::optional<std::string> brush; // a well role or "empty"
    std::vector<int> highlightedWells;
    bool operator==(const LayoutBrushState&) const = default;
};

class LayoutBrushStore {
public:
    using Listener = Listeners<LayoutBrushState>::Fn;

    const LayoutBrushState& state() const { return m_state.get(); }
    [[nodiscard]] Subscription subscribe(Listener fn) { return m_listeners.add(std::move(fn)); }

    /// The current brush's role toggles it off; another role becomes the
    /// brush; none always clears it. Fails for a text that is neither a well
    /// role nor "empty".
    void setBrush(std::optional<std::string_view> role);
    void setHighlighted(std::vector<int> wells);

private:
    void commit(LayoutBrushState next);

    StateCell<LayoutBrushState> m_state;
    Listeners<LayoutBrushState> m_listeners;
};

} // namespace kestrine
