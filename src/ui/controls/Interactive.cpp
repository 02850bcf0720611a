/*
 * Gives buttons a shared hover fade, a focus ring and Enter handling on top of QAbstractButton.
 * Enter and leave events call fadeTo(), which moves m_hover towards 1 or 0 and repaints at each
 * step. Focus events record in m_keyboardFocus how the focus arrived. Button and IconButton do
 * their own painting and call paintFocusRing() last, so that the ring lies on top.
 */
#include "ui/controls/Interactive.h"

#include "ui/theme/Theme.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace kestrine::ui {

QColor mixColor(const QColor& from, const QColor& to, qreal t)
{
    auto lerp = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    QColor c;
    // Alpha is mixed as well: from alpha 0 to 1, t = 0.25 gives 0.25, which lets a fill fade in
    // from nothing.
    c.setRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()), lerp(from.blueF(), to.blueF()),
              lerp(from.alphaF(), to.alphaF()));
    return c;
}

Interactive::Interactive(QWidget* parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Interactive::fadeTo(qreal target)
{
    const int duration = Theme::instance().durationFastMs();
    // A duration of 0 skips the animation; a fade still running is stopped first, or its next step
    // would overwrite the value set here.
    if (duration == 0) {
        if (m_fade) {
            m_fade->stop();
        }
        m_hover = target;
        update();
        return;
    }
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.2, 0.6), QPointF(0.2, 1.0), QPointF(1, 1));
        m_fade->setEasingCurve(curve);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_hover = v.toReal();
            update();
        });
    }
    m_fade->stop();
    m_fade->setDuration(duration);
    // Starting from the present value avoids a jump: a pointer that leaves at 0.6 fades from 0.6
    // to 0.
    m_fade->setStartValue(m_hover);
    m_fade->setEndValue(target);
    m_fade->start();
}

void Interactive::paintFocusRing(QPainter& painter, qreal radius) const
{
    if (!showFocusRing()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setPen(QPen(tok(Token::Signal), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void Interactive::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is masked out; with Ctrl or Shift
    // held the key goes to QAbstractButton.
    if (enter && pressesOnEnter() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A held key clicks once: its repeats are consumed without a click.
        if (!event->isAutoRepeat() && isEnabled()) {
            click();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Interactive::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (isEnabled()) {
        fadeTo(1);
    }
}

void Interactive::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    fadeTo(0);
}

void Interactive::focusInEvent(QFocusEvent* event)
{
    // A plain setFocus() reports OtherFocusReason and counts as keyboard focus; a mouse click, or
    // the PopupFocusReason that Dialog uses, does not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
                      || event->reason() == Qt::ShortcutFocusReason || event->reason() == Qt::OtherFocusReason;
    QAbstractButton::focusInEvent(event);
}

void Interactive::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void Interactive::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!isEnabled()) {
            m_hover = 0;
        }
        update();
    }
}

} // namespace kestrine::ui
