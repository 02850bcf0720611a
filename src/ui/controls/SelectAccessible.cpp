/*
 * Presents a select to assistive technology as a menu button whose children are its options,
 * whether or not the popup exists. Option objects hold only the select and an index and look up
 * label, state and row at each query, so they follow the select without being updated. Actions
 * lead back into openList and choose, the same methods the mouse and keyboard use. Changes of
 * value travel the other way, from valueChanged through announceChoice to the bus.
 */
#include "ui/controls/SelectAccessible.h"

#include "ui/controls/AccessibleFactory.h"
#include "ui/controls/AccessiblePart.h"
#include "ui/controls/PopupPanel.h"
#include "ui/controls/Select.h"

#include <QAccessibleWidget>
#include <QLayout>

namespace kestrine::ui {

namespace {

/// One option of a select: a list item, selected when chosen; Press picks it.
class SelectOptionAccessible : public AccessiblePart<Select>, public QAccessibleActionInterface {
public:
    SelectOptionAccessible(Select* select, int index)
        : AccessiblePart(select)
        , m_index(index)
    {
    }

    // Null once the select is gone or the index is past the last option; the other queries build
    // on this. Only the upper end is tested, because child() hands out no negative index.
    const SelectOption* option() const
    {
        if (!owner() || m_index >= static_cast<int>(owner()->options().size())) {
            return nullptr;
        }
        return &owner()->options()[static_cast<std::size_t>(m_index)];
    }
    /// The option's row while the list is open.
    QWidget* row() const
    {
        // A hidden list still exists until the next opening, so visibility is checked as well as
        // the pointer.
        PopupPanel* list = owner() ? owner()->list() : nullptr;
        if (!list || !list->isVisible()) {
            return nullptr;
        }
        QLayoutItem* item = list->body()->itemAt(m_index);
        return item ? item->widget() : nullptr;
    }

    bool isValid() const override { return option() != nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const SelectOption* o = option();
        return o && t == QAccessible::Name ? o->label : QString();
    }
    // With the list closed there is no row to measure, so the option reports the rectangle of the
    // whole select.
    QRect rect() const override
    {
        if (QWidget* r = row()) {
            return QRect(r->mapToGlobal(QPoint(0, 0)), r->size());
        }
        return owner() ? onScreen(owner()->rect()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const SelectOption* o = option();
        if (!o) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        // A non-null option() implies a live owner, so owner() needs no second check here.
        s.selected = o->value == owner()->value();
        s.disabled = o->disabled;
        s.invisible = row() == nullptr; // read while the list is open, found and picked always
        return s;
    }
    // The result is a void pointer, so the cast must come first: with two base classes, the action
    // part need not lie at the same address as the object.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        const SelectOption* o = option();
        return o && !o->disabled ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && owner()) {
            // No check for a disabled option is needed, as choose ignores it. The list need not be
            // open.
            owner()->choose(m_index);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int m_index;
};

/// Tells assistive technology that the choice moved from `before` to `after`.
void announceChoice(Select* select, const QString& before, const QString& after)
{
    // Spares the work below when no assistive technology is listening.
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(select);
    if (!face) {
        return;
    }
    QAccessible::State selected;
    // In a state change event the set flags name the states that changed, not their new values, so
    // the same event serves the option that lost the choice and the one that gained it.
    selected.selected = true;
    const auto& options = select->options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i].value == before || options[i].value == after) {
            if (QAccessibleInterface* option = face->child(static_cast<int>(i))) {
                QAccessibleStateChangeEvent event(option, selected);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
    // The description includes the chosen label, so it changes with every choice.
    QAccessibleEvent described(select, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

class SelectAccessible : public QAccessibleWidget {
public:
    explicit SelectAccessible(Select* select)
        : QAccessibleWidget(select, QAccessible::ButtonMenu)
    {
        // The bus follows the choice from the moment it first sees the select.
        QObject::connect(select, &Select::valueChanged, select,
                         [select, before = select->value()](const QString& after) mutable {
                             // The signal carries only the new value, so the closure keeps the
                             // previous one and moves it on after each change, even when nothing
                             // was announced.
                             announceChoice(select, before, after);
                             before = after;
                         });
    }
    Select* select() const { return static_cast<Select*>(widget()); }

    // An option "Metric" on a select described as "Required" reads "Metric. Required". If the
    // value matches no option, only the select's own description is returned.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description) {
            // What the closed select shows comes first; a field's hint or
            // error follows it.
            QString own = select()->accessibleDescription();
            for (const SelectOption& option : select()->options()) {
                if (option.value == select()->value()) {
                    return own.isEmpty() ? option.label : option.label + QStringLiteral(". ") + own;
                }
            }
            return own;
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expandable = true;
        // The list is null until first opened and merely hidden after closing, so both are tested.
        s.expanded = select()->list() && select()->list()->isVisible();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == showMenuAction()) {
            // An action from the bus does not pass through Qt's input handling, which keeps clicks
            // and keys from a disabled widget, so the enabled state is checked here.
            if (select()->isEnabled()) {
                select()->openList();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    int childCount() const override { return static_cast<int>(select()->options().size()); }
    // Children are options, not child widgets, so childCount, child and indexOfChild must be
    // overridden together and agree on the option index.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        return m_options.at(index, [&] { return new SelectOptionAccessible(select(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_options.indexOf(child); }
    // No option is found by position: while the list is closed they all report the select's own
    // rectangle and could not be told apart.
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

private:
    AccessibleParts m_options;
};

} // namespace

// The classes above are local to this file, so this call is what makes them available for a
// Select.
void installSelectAccessibility()
{
    installAccessibleFactory<Select, SelectAccessible>();
}

} // namespace kestrine::ui
