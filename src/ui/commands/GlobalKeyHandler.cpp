/*
 * Watches the application's key presses and runs the window command that matches. eventFilter()
 * narrows them to presses aimed at the handler's own window, asks commandFor() for an id, then
 * checks for a covering dialog before it calls the registry. Returning false at any stage lets the
 * press go on to its widget.
 */
#include "ui/commands/GlobalKeyHandler.h"

#include "ui/commands/Commands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kestrine::ui {

GlobalKeyHandler::GlobalKeyHandler(QWidget* window, const CommandRegistry& registry, std::function<bool()> modalOpen,
                                   QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_registry(registry)
    , m_modalOpen(std::move(modalOpen))
{
    // Filtering on the application shows a press here before the focused widget gets it. The
    // window and registry are not owned and must outlive the handler.
    qApp->installEventFilter(this);
}

GlobalKeyHandler::~GlobalKeyHandler()
{
    // qApp is null once the application object is gone.
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

// Read-only text widgets and combo boxes that are not editable do not count, so digits and "?"
// still work as commands there.
bool GlobalKeyHandler::isEditing(const QWidget* focus)
{
    if (!focus) {
        return false;
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(focus)) {
        return !edit->isReadOnly();
    }
    if (auto* text = qobject_cast<const QTextEdit*>(focus)) {
        return !text->isReadOnly();
    }
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(focus)) {
        return !plain->isReadOnly();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(focus)) {
        return combo->isEditable();
    }
    return qobject_cast<const QAbstractSpinBox*>(focus) != nullptr;
}

// While editing, "1" gives an empty id and is typed as usual, but ⌘S still gives "save".
QString GlobalKeyHandler::commandFor(const QKeyEvent& event, bool editing)
{
    const CommandInfo* info = commandForKey(event, KeyScope::Window);
    if (!info || (editing && info->works == KeyWorks::OutsideFields)) {
        return {};
    }
    return info->id;
}

bool GlobalKeyHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    // Qt also delivers key presses to the QWindow, which is not a widget and is passed over here.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window->window() || !m_window->isVisible()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString id = commandFor(*key, isEditing(QApplication::focusWidget()));
    if (id.isEmpty()) {
        return false;
    }
    // Never null, as the id was just taken from the same table.
    const CommandInfo* info = findCommandInfo(id);
    if (info->works == KeyWorks::OutsideFields && m_modalOpen && m_modalOpen()) {
        return false;
    }
    // The press is consumed even if the command finds nothing to do, such as ⌘S without an open
    // workbook.
    m_registry.run(id);
    return true; // the key's default action is suppressed
}

} // namespace kestrine::ui
