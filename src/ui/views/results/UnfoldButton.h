#pragma once
// The chevron that unfolds an unknown's arithmetic. On the accessibility bus
// it is a push button named "Show the arithmetic for {sample}" (or "Hide …")
// that reports whether its row is expanded.

#include "ui/controls/IconButton.h"

namespace kestrine::ui {

class UnfoldButton : public IconButton {
    Q_OBJECT
public:
    explicit UnfoldButton(QWidget* parent = nullptr);

    /// Names the button after its sample and shows its state.
    void bind(const QString& sampleId, bool expanded);
    bool isExpanded() const { return m_expanded; }
    const QString& sampleId() const { return m_sampleId; }

private:
    QString m_sampleId;
    bool m_expanded = false;
};

/// "Show the arithmetic for {sample}" or "Hide the arithmetic for {sample}".
QString unfoldButtonName(const QString& sampleId, bool expanded);

} // namespace kestrine::ui
