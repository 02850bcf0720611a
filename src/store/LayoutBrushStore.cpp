/*
 * Changes the state by copying it, altering one field and passing the copy to `commit`, which
 * swaps it in before telling the listeners.
 */
#include "store/LayoutBrushStore.h"

#include "model/Workbook.h"
#include "util/Error.h"

namespace kestrine {

void LayoutBrushStore::commit(LayoutBrushState next)
{
    // The replaced state is held in `before` so that listeners can compare it with the new one.
    auto before = m_state.replace(std::move(next));
    m_listeners.notify(m_state.get(), *before);
}

void LayoutBrushStore::setBrush(std::optional<std::string_view> role)
{
    // Checked ahead of any change, so a refused role leaves the brush as it was.
    if (role && !isWellRole(*role) && *role != "empty") {
        fail("setBrush: \"" + std::string(*role) + "\" is not a layout role.");
    }
    LayoutBrushState next = state();
    if (!role || (next.brush && *next.brush == *role)) {
        next.brush.reset();
    } else {
        next.brush = std::string(*role);
    }
    commit(std::move(next));
}

void LayoutBrushStore::setHighlighted(std::vector<int> wells)
{
    LayoutBrushState next = state();
    next.highlightedWells = std::move(wells);
    commit(std::move(next));
}

} // namespace kestrine
