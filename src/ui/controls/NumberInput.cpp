/*
 * Keeps an optional number in step with an editable text field. Typing passes the validator, which
 * refuses an unreadable text, and then reaches onText, which reads the text again, stores the
 * number and announces it. A stepper click takes the other path: stepBy computes a number,
 * setValue writes it as text, and stepBy itself announces it. Because setValue changes the same
 * text that onText listens to, m_settingText tells the two apart.
 */
#include "ui/controls/NumberInput.h"

#include "ui/controls/IconButton.h"
#include "ui/controls/TextInput.h"
#include "ui/theme/Theme.h"
#include "util/DecimalInput.h"
#include "util/NumberText.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrine::ui {

namespace {

/// Accepts exactly the texts readDecimalInput accepts.
class DecimalValidator : public QValidator {
public:
    using QValidator::QValidator;
    // A text that may still grow into a number is Intermediate rather than Invalid. QLineEdit
    // blocks a keystroke only on Invalid, so "-" can be typed on the way to "-5".
    State validate(QString& text, int&) const override
    {
        const DecimalInputReading reading = readDecimalInput(text.toStdString());
        if (!reading.acceptable) {
            return Invalid;
        }
        return reading.value ? Acceptable : Intermediate;
    }
};

} // namespace

QString numberInputText(std::optional<double> value)
{
    return value ? QString::fromStdString(plainNumber(*value)) : QString();
}

NumberInput::NumberInput(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_input = new TextInput(this);
    m_input->setValidator(new DecimalValidator(m_input));
    // Keeps the typed text clear of the 18 px wide steppers laid over the field.
    m_input->setTextMargins(0, 0, 18, 0);
    row->addWidget(m_input);
    setFocusProxy(m_input);
    m_input->installEventFilter(this);

    // The steppers sit over the field's right end, one above the other.
    auto* steppers = new QWidget(m_input);
    auto* column = new QVBoxLayout(steppers);
    column->setContentsMargins(0, 1, 1, 1);
    column->setSpacing(0);
    m_increase = new IconButton(IconName::ChevronUp, QStringLiteral("Increase"), steppers);
    m_decrease = new IconButton(IconName::ChevronDown, QStringLiteral("Decrease"), steppers);
    for (IconButton* b : {m_increase, m_decrease}) {
        // A click on a stepper leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 15);
        b->setIconSide(10);
        column->addWidget(b);
    }
    connect(m_increase, &QAbstractButton::clicked, this, [this] { stepBy(1); });
    connect(m_decrease, &QAbstractButton::clicked, this, [this] { stepBy(-1); });
    connect(m_input, &QLineEdit::textChanged, this, &NumberInput::onText);
    steppers->setFixedSize(19, 32);
    // A provisional place; eventFilter moves the steppers to the right end when the field is
    // resized.
    steppers->move(0, 0);
}

// Infinity and NaN count as no value, so m_value is finite or empty after this call. The field is
// rewritten only when its text differs, because setText would drop the cursor position, selection
// and undo history.
void NumberInput::setValue(std::optional<double> value)
{
    if (value && !std::isfinite(*value)) {
        value.reset();
    }
    m_value = value;
    const QString text = numberInputText(value);
    if (text != m_input->text()) {
        // setText emits textChanged at once, so the flag must be up before the call or onText
        // would announce a value set from outside.
        m_settingText = true;
        m_input->setText(text);
        m_settingText = false;
    }
}

void NumberInput::setPlaceholder(const QString& text)
{
    m_input->setPlaceholderText(text);
}

void NumberInput::setInvalid(bool invalid)
{
    m_input->setInvalid(invalid);
}

bool NumberInput::isInvalid() const
{
    return m_input->isInvalid();
}

// With no value, a step of 0.5 and a minimum of 2, one step up gives 0 + 0.5 = 0.5, raised to 2.
// The maximum is applied last, so it wins if the bounds cross.
void NumberInput::stepBy(int steps)
{
    double next = m_value.value_or(0) + steps * m_step;
    if (m_minimum) {
        next = std::max(next, *m_minimum);
    }
    if (m_maximum) {
        next = std::min(next, *m_maximum);
    }
    setValue(next);
    emit valueEdited(m_value);
}

// A text that reads as the number already held, such as "5" extended to "5.0", is not announced.
// Emptying the field is a change to no value and is.
void NumberInput::onText(const QString& text)
{
    if (m_settingText) {
        return;
    }
    const DecimalInputReading reading = readDecimalInput(text.toStdString());
    if (!reading.acceptable || reading.value == m_value) {
        return;
    }
    m_value = reading.value;
    emit valueEdited(m_value);
}

// The steppers are children of the field, outside its layout, so they follow its width here: in a
// 200 px field, 19 px of steppers start at x = 181.
bool NumberInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::Resize) {
        if (auto* steppers = m_increase->parentWidget()) {
            steppers->move(m_input->width() - steppers->width(), 0);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NumberInput::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Disabled: drawn faint and deaf to the pointer.
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
        if (isEnabled()) {
            // The widget owns its effect, so setting null also deletes the faint one.
            setGraphicsEffect(nullptr);
        } else {
            auto* faint = new QGraphicsOpacityEffect(this);
            faint->setOpacity(0.4);
            setGraphicsEffect(faint);
        }
    }
    QWidget::changeEvent(event);
}

} // namespace kestrine::ui
