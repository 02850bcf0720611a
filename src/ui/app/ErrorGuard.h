#pragma once
// The error guard: a failure raised while a view or panel is built or
// painted is reported here, and the window swaps its content for the
// ErrorScreen. Nothing ever escapes into Qt's event loop.

#include <QObject>
#include <QPointer>

#include <exception>
#include <string>

class QWidget;

namespace kestrine::ui {

struct DrawFailure {
    std::string name;           // "Error" when the failure has none
    std::string message;        // "unknown" when the failure has none
    std::string stack;          // usually empty in C++
    std::string componentStack; // "\n    in View\n    in Frame", or empty
};

/// The diagnostic text: "Kestrine v0.8.0", "Error: {name}: {message}", the
/// stack and "Component stack:…", joined by line feeds, empty lines left out.
std::string diagnosticText(const DrawFailure& failure);

/// "\n    in Leaf\n    in Parent…" from a widget up to its window.
std::string componentStackOf(const QWidget* widget, const char* component = nullptr);

/// The failure's name and message from the current exception.
DrawFailure failureFromException(const std::exception_ptr& error);

class ErrorGuard : public QObject {
    Q_OBJECT
public:
    static ErrorGuard& instance();

    /// Records a drawing failure; the first one per screen wins.
    void report(const DrawFailure& failure);
    /// Reports the exception currently being handled, drawn at `widget`.
    void reportCurrent(const QWidget* widget, const char* component);

    /// While the ErrorScreen is up, further failures are dropped (so a
    /// failing ErrorScreen cannot loop).
    void setScreenShown(bool shown) { m_screenShown = shown; }
    bool screenShown() const { return m_screenShown; }

signals:
    void failed(const kestrine::ui::DrawFailure& failure);

private:
    ErrorGuard() = default;
    bool m_screenShown = false;
    bool m_pending = false;
};

/// Runs a paint body; any exception goes to the guard instead of Qt.
template <typename Body>
void guardPaint(const QWidget* widget, const char* component, Body&& body)
{
    try {
        body();
    } catch (...) {
        ErrorGuard::instance().reportCurrent(widget, component);
    }
}

} // namespace kestrine::ui

Q_DECLARE_METATYPE(kestrine::ui::DrawFailure)
