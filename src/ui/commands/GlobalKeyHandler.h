#pragma once
// Window-wide keys: the command table's window keys (mod+K palette, mod+S
// save, with Shift save as, mod+O open, mod+P print, mod+Q quit, "?"
// shortcuts, 1–5 views; "mod" is Control or Meta, ⌘ on macOS). Keys the table
// keeps outside fields are left alone while typing in one or over a dialog.

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace kestrine::ui {

class CommandRegistry;

class GlobalKeyHandler : public QObject {
    Q_OBJECT
public:
    /// Handles keys aimed at the widgets of `frame`.s window; `modalOpen` tells whether a
    /// dialog covers the frame (then digits and "?" do nothing).
    GlobalKeyHandler(QWidget* window, const CommandRegistry& registry, std::function<bool()> modalOpen,
                     QObject* parent = nullptr);
    ~GlobalKeyHandler() override;

    /// True when the focus widget takes text (line edit, text area, editable
    /// combo box, spin box).
    static bool isEditing(const QWidget* focus);
    /// The id of the window command a key press runs, or empty.
    static QString commandFor(const QKeyEvent& event, bool editing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    const CommandRegistry& m_registry;
    std::function<bool()> m_modalOpen;
};

} // namespace kestrine::ui
