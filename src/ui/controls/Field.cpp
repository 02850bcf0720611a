/*
 * Wraps a control with a label above and one note line below that shows either the hint or the
 * error. The setters store their text and call sync(), which is the single place that updates the
 * note, the accessible texts and the invalid mark. The field becomes the control's parent and so
 * deletes it along with itself.
 */
#include "ui/controls/Field.h"

#include "ui/controls/TextInput.h"
#include "ui/controls/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrine::ui {

Field::Field(const QString& label, QWidget* control, QWidget* parent, bool required)
    : QWidget(parent)
    , m_control(control)
    , m_labelText(label)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(0);
    m_label = new TextLabel(label, this, TextSize::Xs, Token::InkMuted, kWeightMedium);
    // The buddy link ties the label to the control, for mnemonics and assistive technology.
    m_label->setBuddy(control);
    m_required = new TextLabel(QStringLiteral(" *"), this, TextSize::Xs, Token::Danger, kWeightMedium);
    m_required->setVisible(required);
    labelRow->addWidget(m_label);
    labelRow->addWidget(m_required);
    labelRow->addStretch();
    column->addLayout(labelRow);
    control->setParent(this);
    column->addWidget(control);
    m_note = new TextLabel(QString(), this, TextSize::Xs, Token::InkFaint);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    sync();
}

void Field::setHint(const QString& hint)
{
    m_hint = hint;
    sync();
}

void Field::setError(const QString& error)
{
    m_error = error;
    sync();
}

// An error takes precedence over the hint, and the hint is kept: setError() with an empty string
// brings it back. With both empty the note is hidden and takes no space.
void Field::sync()
{
    const bool hasError = !m_error.isEmpty();
    m_note->setText(hasError ? m_error : m_hint);
    m_note->setColorToken(hasError ? Token::Danger : Token::InkFaint);
    m_note->setVisible(!m_note->text().isEmpty());
    m_control->setAccessibleName(m_labelText);
    // The proxy is looked up on each call, so one that the control sets later is named only at the
    // next sync.
    if (QWidget* proxy = m_control->focusProxy()) {
        // A composite control (NumberInput) is named on the part that
        // takes the focus.
        proxy->setAccessibleName(m_labelText);
        proxy->setAccessibleDescription(hasError ? m_error : m_hint);
    }
    m_control->setAccessibleDescription(hasError ? m_error : m_hint);
    // Only a TextInput is marked invalid here; other controls show an error through the note and
    // the description alone.
    if (auto* input = qobject_cast<TextInput*>(m_control)) {
        input->setInvalid(hasError);
        input->setAccessibleDescription(hasError ? m_error : m_hint);
    }
}

} // namespace kestrine::ui
