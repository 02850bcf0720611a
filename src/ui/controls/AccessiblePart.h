#pragma once
// Parts of a drawn widget that assistive technology sees as nodes of their
// own (a report's texts, a plate map's headers, a select's options):
// AccessiblePart is such a node without children, under the widget that
// draws it; AccessibleParts makes them on first request and registers
// them with the bus, so each keeps one id, and deletes them with the
// widget's interface.

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>

namespace kestrine::ui {

template <typename Owner>
class AccessiblePart : public QAccessibleInterface {
public:
    explicit AccessiblePart(Owner* owner)
        : m_owner(owner)
    {
    }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_owner.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    Owner* owner() const { return m_owner.data(); }
    /// `local`, in the owner's coordinates, on the screen.
    QRect onScreen(const QRect& local) const
    {
        return m_owner ? QRect(m_owner->mapToGlobal(local.topLeft()), local.size()) : QRect();
    }

private:
    QPointer<Owner> m_owner;
};

class AccessibleParts {
public:
    AccessibleParts() = default;
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;
    ~AccessibleParts()
    {
        for (const auto& [index, id] : m_ids) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    /// The part at `index`, made by `make()` the first time it is asked for.
    template <typename Make>
    QAccessibleInterface* at(int index, Make make) const
    {
        auto it = m_ids.find(index);
        if (it != m_ids.end()) {
            return QAccessible::accessibleInterface(it->second);
        }
        QAccessibleInterface* part = make();
        m_ids.emplace(index, QAccessible::registerAccessibleInterface(part));
        return part;
    }
    /// The index of a part made here, or -1.
    int indexOf(const QAccessibleInterface* part) const
    {
        for (const auto& [index, id] : m_ids) {
            if (QAccessible::accessibleInterface(id) == part) {
                return index;
            }
        }
        return -1;
    }

private:
    mutable std::map<int, QAccessible::Id> m_ids;
};

} // namespace kestrine::ui
