#pragma once
// Gives the keyboard back to the window a modal dialog (a file chooser, the
// print dialog) was opened over, once the dialog has closed: without a
// window manager (a test desktop, some kiosks) nothing else does, and keys
// would go nowhere. Held for as long as the dialog runs.

#include <QPointer>
#include <QWidget>

namespace kestrine::ui {

class WindowBack {
public:
    explicit WindowBack(QWidget* over)
        : m_window(over ? over->window() : nullptr)
    {
    }
    ~WindowBack()
    {
        if (m_window && m_window->isVisible()) {
            m_window->activateWindow();
        }
    }
    WindowBack(const WindowBack&) = delete;
    WindowBack& operator=(const WindowBack&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace kestrine::ui
