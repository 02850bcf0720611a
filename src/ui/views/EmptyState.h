#pragma once
// A view's empty state: one text centred in the region, in muted ink.

#include <QWidget>

namespace kestrine::ui {

class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& text, QWidget* parent = nullptr, bool faint = false);
};

/// A panel body with one text at its top left (inspector and drawer
/// placeholders).
QWidget* makePanelText(const QString& text, bool faint = true);

} // namespace kestrine::ui
