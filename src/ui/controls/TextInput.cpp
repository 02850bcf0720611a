/*
 * A fixed-height line edit that keeps its invalid state in a dynamic property too, where a style
 * sheet can select on it.
 */
#include "ui/controls/TextInput.h"

#include "ui/theme/Theme.h"

#include <QStyle>

namespace kestrine::ui {

TextInput::TextInput(QWidget* parent, const QString& placeholder)
    : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    setFont(Theme::font(TextSize::Sm));
    setFixedHeight(32);
    setProperty("invalid", false);
}

void TextInput::setInvalid(bool invalid)
{
    m_invalid = invalid;
    setProperty("invalid", invalid);
    setAccessibleDescription(invalid ? QStringLiteral("invalid") : QString());
    // Qt does not match property selectors again by itself when the property changes; polishing
    // anew does.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

} // namespace kestrine::ui
