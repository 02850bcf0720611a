#pragma once
// The accessibility bus builds its interface for a widget from the first
// factory that answers for it. installAccessibleFactory<Widget, Interface>()
// registers, once per pair, a factory that answers for every Widget with a
// new Interface; it is called before the first instance is seen (by the
// widget class, or by the application for a widget that must not know its
// accessible side).

#include <QAccessible>
#include <QObject>

namespace kestrine::ui {

template <typename Widget, typename Interface>
void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (auto* widget = qobject_cast<Widget*>(object)) {
                return new Interface(widget);
            }
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

} // namespace kestrine::ui
