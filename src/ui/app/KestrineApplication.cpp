/*
 * Sets the application's identity and wraps event delivery so that exceptions thrown by handlers
 * stop at notify. Failures of a widget's drawing events go to the ErrorGuard, and the rest go as a
 * message to one process-wide handler. That handler should be set early, because without it such
 * messages are dropped.
 */
#include "ui/app/KestrineApplication.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/SelectAccessible.h"

#include <QEvent>
#include <QStyleFactory>
#include <QWidget>

namespace kestrine::ui {

namespace {

std::function<void(const QString&)>& failureHandler()
{
    // Created on first use, so a handler can be set before the application object exists.
    static std::function<void(const QString&)> handler;
    return handler;
}

bool isDrawingEvent(QEvent::Type type)
{
    // Polish, layout, resize and show count as drawing because views build and arrange themselves
    // there. A failing Resize on a widget reaches the guard; a failing mouse click reaches the
    // action handler.
    switch (type) {
    case QEvent::Paint:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show: return true;
    default: return false;
    }
}

} // namespace

KestrineApplication::KestrineApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    describe();
    installSelectAccessibility();
}

void KestrineApplication::describe()
{
    // QStandardPaths builds per-application folders such as AppDataLocation from this name, so
    // changing it moves them.
    QCoreApplication::setApplicationName(QStringLiteral("Kestrine"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRINE_APP_VERSION));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kestrine.com"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kestrine"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrine.app"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
}

void KestrineApplication::setActionFailureHandler(std::function<void(const QString&)> handler)
{
    failureHandler() = std::move(handler);
}

bool KestrineApplication::notify(QObject* receiver, QEvent* event)
{
    // Read before delivery, so that the catch block does not depend on the event afterwards.
    const QEvent::Type type = event->type();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (widget && isDrawingEvent(type)) {
            ErrorGuard::instance().reportCurrent(widget, nullptr);
        } else {
            const DrawFailure failure = failureFromException(std::current_exception());
            const QString message = failure.message.empty() ? QStringLiteral("Something went wrong.")
                                                            : QString::fromStdString(failure.message);
            if (failureHandler()) {
                failureHandler()(message);
            }
        }
        return false;
    }
}

} // namespace kestrine::ui
