/*
 * Turns an exception caught during building or painting into a DrawFailure and announces it once
 * through the failed signal. reportCurrent gathers the message and the widget chain, then report
 * defers the signal to the event loop. Two flags shared with the window, one for a queued report
 * and one for a visible error screen, decide whether a new failure is dropped.
 */
#include "ui/app/ErrorGuard.h"

#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <string_view>
#include <vector>

namespace kestrine::ui {

namespace {

std::string shortClassName(const QObject* object)
{
    // Keeps what follows the last "::", so "kestrine::ui::ErrorScreen" gives "ErrorScreen"; a name
    // without a namespace is returned whole.
    std::string_view name = object->metaObject()->className();
    if (auto pos = name.rfind("::"); pos != std::string_view::npos) {
        name.remove_prefix(pos + 2);
    }
    return std::string(name);
}

} // namespace

std::string diagnosticText(const DrawFailure& failure)
{
    std::vector<std::string> lines;
    lines.push_back("Kestrine v" KESTRINE_APP_VERSION);
    lines.push_back("Error: " + (failure.name.empty() ? std::string("Error") : failure.name) + ": "
                    + (failure.message.empty() ? std::string("unknown") : failure.message));
    lines.push_back(failure.stack);
    if (!failure.componentStack.empty()) {
        // No line feed is added after the colon because the component stack already begins with
        // one.
        lines.push_back("Component stack:" + failure.componentStack);
    }
    std::string text;
    for (const std::string& line : lines) {
        if (line.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

std::string componentStackOf(const QWidget* widget, const char* component)
{
    std::string stack;
    if (component) {
        stack += "\n    in ";
        stack += component;
    }
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const std::string name = shortClassName(w);
        // When the caller's component name equals the widget's own class, it is already on the
        // stack and is not listed twice.
        if (component && w == widget && name == component) {
            continue;
        }
        if (name.rfind('Q', 0) == 0) {
            continue; // Qt's own containers add nothing to the chain
        }
        stack += "\n    in " + name;
    }
    return stack;
}

DrawFailure failureFromException(const std::exception_ptr& error)
{
    DrawFailure failure;
    failure.name = "Error";
    try {
        // A null pointer, like an exception not derived from std::exception, leaves the message
        // empty; diagnosticText then prints "unknown".
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        failure.message = e.what();
    } catch (...) {
        failure.message.clear();
    }
    return failure;
}

ErrorGuard& ErrorGuard::instance()
{
    // Allocated once and never deleted, so the guard can still be reached while static objects are
    // being destroyed.
    static ErrorGuard* guard = new ErrorGuard;
    return *guard;
}

void ErrorGuard::report(const DrawFailure& failure)
{
    if (m_screenShown || m_pending) {
        return;
    }
    m_pending = true;
    // Swap the window's content outside the paint or build that failed.
    QTimer::singleShot(0, this, [this, failure] {
        // Cleared before the signal, or later failures would be dropped for good. The screen flag
        // is read again because it may have changed while the timer waited.
        m_pending = false;
        if (!m_screenShown) {
            emit failed(failure);
        }
    });
}

void ErrorGuard::reportCurrent(const QWidget* widget, const char* component)
{
    // Must run inside a catch block; elsewhere there is no current exception and the message is
    // lost.
    DrawFailure failure = failureFromException(std::current_exception());
    failure.componentStack = componentStackOf(widget, component);
    report(failure);
}

} // namespace kestrine::ui
