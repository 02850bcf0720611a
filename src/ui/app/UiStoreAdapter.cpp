/*
 * Compares each new store state with the one before and signals only the groups of values that
 * differ.
 */
#include "ui/app/UiStoreAdapter.h"

#include "ui/theme/Theme.h"

namespace kestrine::ui {

UiStoreAdapter::UiStoreAdapter(UiStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
{
    m_subscription = m_store.subscribe([this](const UiState& now, const UiState& before) {
        if (now.themeMode != before.themeMode) {
            // Applied before the signal, so slots of themeModeChanged() already find the new mode.
            Theme::instance().setMode(now.themeMode);
            emit themeModeChanged();
        }
        if (now.inspectorWidth != before.inspectorWidth || now.drawerHeight != before.drawerHeight
            || now.drawerCollapsed != before.drawerCollapsed) {
            emit panelSizesChanged();
        }
    });
}

} // namespace kestrine::ui
