/*
 * A button that paints nothing but a focus ring, and that only while keyboard use is the latest
 * input. The flag is set before the base class handles a press, so a clicked handler that reads
 * fromKeyboard() gets the source of that click.
 */
#include "ui/platemap/HeaderTarget.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace kestrine::ui {

HeaderTarget::HeaderTarget(const QString& name, QWidget* parent)
    : QAbstractButton(parent)
{
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void HeaderTarget::paintEvent(QPaintEvent*)
{
    if (!hasFocus() || !m_keyboard) {
        return;
    }
    guardPaint(this, "PlateMap", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(tok(Token::Signal), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadiusChip, kRadiusChip);
    });
}

void HeaderTarget::focusInEvent(QFocusEvent* e)
{
    // Focus gained by a click or from code shows no ring until a key is pressed.
    m_keyboard = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void HeaderTarget::keyPressEvent(QKeyEvent* e)
{
    m_keyboard = true;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Activates at once on the press, while Space, left to the base class, activates on
        // release.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void HeaderTarget::mousePressEvent(QMouseEvent* e)
{
    m_keyboard = false;
    QAbstractButton::mousePressEvent(e);
}

} // namespace kestrine::ui
