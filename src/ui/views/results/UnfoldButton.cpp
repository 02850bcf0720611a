/*
 * Adds an expanded state, and the accessible object that reports it, to an icon button. The state
 * and the sample change in bind() alone: a click does not flip the chevron, so the handler of the
 * click has to call bind() again with the new state.
 */
#include "ui/views/results/UnfoldButton.h"

#include "ui/controls/AccessibleFactory.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace kestrine::ui {

namespace {

/// A push button that is expandable and reports expanded or collapsed.
class UnfoldButtonAccessible : public QAccessibleWidget {
public:
    explicit UnfoldButtonAccessible(UnfoldButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Expandable is constant, while expanded and collapsed are always opposites, both read
        // live from the button.
        s.expandable = true;
        s.expanded = button()->isExpanded();
        s.collapsed = !button()->isExpanded();
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            // A disabled button ignores the press. The name counts as handled either way, so the
            // base class does not act on it a second time.
            if (button()->isEnabled()) {
                button()->click();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    UnfoldButton* button() const { return static_cast<UnfoldButton*>(widget()); }
};

} // namespace

QString unfoldButtonName(const QString& sampleId, bool expanded)
{
    return (expanded ? QStringLiteral("Hide") : QStringLiteral("Show")) + QStringLiteral(" the arithmetic for ")
           + sampleId;
}

UnfoldButton::UnfoldButton(QWidget* parent)
    : IconButton(IconName::ChevronRight, QString(), parent, ButtonVariant::Ghost, ControlSize::Sm)
{
    installAccessibleFactory<UnfoldButton, UnfoldButtonAccessible>();
    setSide(24);
}

void UnfoldButton::bind(const QString& sampleId, bool expanded)
{
    // Compared before the members are overwritten, or no change would ever be seen.
    const bool changed = sampleId != m_sampleId || expanded != m_expanded;
    m_sampleId = sampleId;
    m_expanded = expanded;
    setIconName(expanded ? IconName::ChevronDown : IconName::ChevronRight);
    setAccessibleName(unfoldButtonName(sampleId, expanded));
    if (changed && QAccessible::isActive()) {
        QAccessible::State state;
        // In a state change event the flags say which states changed, not their new values; the
        // two flip together, so both are set.
        state.expanded = true;
        state.collapsed = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace kestrine::ui
