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
    qApp->installEventFilter(this);
}

GlobalKeyHandler::~GlobalKeyHandler()
{
    if (qApp) {
        qApp->removeEventFilter(this);
    }
}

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

QString GlobalKeyHandler::commandFor(const QKeyEvent& event, bool editing)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool mod = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const int key = event.key();
    if (mod) {
        if (key == Qt::Key_K) {
            return QStringLiteral("palette");
        }
        if (key == Qt::Key_S) {
            return (mods & Qt::ShiftModifier) ? QStringLiteral("save-as") : QStringLiteral("save");
        }
        if (key == Qt::Key_O) {
            return QStringLiteral("open");
        }
        if (key == Qt::Key_Q && !(mods & Qt::ShiftModifier)) {
            return QStringLiteral("quit");
        }
        if (key == Qt::Key_P && !(mods & Qt::ShiftModifier)) {
            return QStringLiteral("print");
        }
        return {};
    }
    if (editing || (mods & Qt::AltModifier)) {
        return {};
    }
    const QString text = event.text();
    if (text == QStringLiteral("?")) {
        return QStringLiteral("shortcuts");
    }
    static const char* const kDigits[] = {"lib", "imp", "lay", "ana", "rep"};
    if (text.size() == 1 && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('5')) {
        return QString::fromLatin1(kDigits[text[0].unicode() - '1']);
    }
    return {};
}

bool GlobalKeyHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window->window() || !m_window->isVisible()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString id = commandFor(*key, isEditing(QApplication::focusWidget()));
    if (id.isEmpty()) {
        return false;
    }
    const bool needsFreeFrame = id != QStringLiteral("palette") && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (needsFreeFrame && m_modalOpen && m_modalOpen()) {
        return false;
    }
    m_registry.run(id);
    return true; // the key's default action is suppressed
}

} // namespace kestrine::ui
