#pragma once
// Qt face of the preferences store: one signal per kind of change, and the
// theme mode applied to the theme at once.

#include "store/uiStore.h"

#include <QObject>

namespace kestrine::ui {

class UiStoreAdapter : public QObject {
    Q_OBJECT
public:
    explicit UiStoreAdapter(UiStore& store, QObject* parent = nullptr);

    UiStore& store() { return m_store; }
    const UiState& state() const { return m_store.state(); }

signals:
    void themeModeChanged();
    void panelSizesChanged();

private:
    UiStore& m_store;
    Subscription m_subscription;
};

} // namespace kestrine::ui
