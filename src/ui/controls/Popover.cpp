/*
 * Gives the inherited panel wider body margins and 6 px between its items.
 */
#include "ui/controls/Popover.h"

#include <QVBoxLayout>

namespace kestrine::ui {

Popover::Popover(QWidget* parent, bool floating)
    : PopupPanel(parent, floating)
{
    body()->setContentsMargins(12, 10, 12, 12);
    body()->setSpacing(6);
}

} // namespace kestrine::ui
