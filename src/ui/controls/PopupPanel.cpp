/*
 * Lays out and paints a bordered panel, either as a popup window with a shadow or inline without
 * one. The floating window is larger than the visible panel, because the shadow needs room inside
 * it. The layout margins, the placement in `openBelow` and the rectangle in `paintEvent` all allow
 * for that same border.
 */
#include "ui/controls/PopupPanel.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrine::ui {

PopupPanel::PopupPanel(QWidget* parent, bool floating)
    : QWidget(parent, floating ? Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint : Qt::Widget)
    , m_floating(floating)
{
    const int m = floating ? kShadowMargin : 0;
    if (floating) {
        setAttribute(Qt::WA_TranslucentBackground);
        setPalette(Theme::instance().palette());
    }
    auto* outer = new QVBoxLayout(this);
    // Floating gives 16 px at the sides, 8 above and 20 below. `paintEvent` insets the surface by
    // the same amounts, so change both together or the content leaves the surface.
    outer->setContentsMargins(m, m / 2, m, m + 4);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(4, 4, 4, 4);
    m_body->setSpacing(0);
    outer->addLayout(m_body);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void PopupPanel::openBelow(QWidget* anchor, int gap, bool alignLeft)
{
    // Sizes the panel to its content first, since centring depends on the final width.
    adjustSize();
    const QPoint anchorBottom = anchor->mapToGlobal(QPoint(0, anchor->height()));
    const int panelWidth = width() - 2 * kShadowMargin;
    int x = alignLeft ? anchorBottom.x() : anchorBottom.x() + (anchor->width() - panelWidth) / 2;
    // Moves the window left so that the visible panel lands on x. With an anchor at 100, 80 wide,
    // and a window 232 wide, the panel is 200 wide and belongs at 40, so the window goes to 24.
    x -= kShadowMargin;
    const int y = anchorBottom.y() + gap - kShadowMargin / 2;
    move(x, y);
    show();
    raise();
}

void PopupPanel::keyPressEvent(QKeyEvent* event)
{
    if (m_floating && event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopupPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Sent for each hide event, whether it comes from Escape, a click outside the popup or a call
    // to `hide()`.
    emit closed();
}

void PopupPanel::paintEvent(QPaintEvent*)
{
    guardPaint(this, "PopupPanel", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int m = m_floating ? kShadowMargin : 0;
        QRectF panel = QRectF(rect()).adjusted(m, m_floating ? m / 2.0 : 0, -m, m_floating ? -(m + 4) : 0);
        if (m_floating) {
            paintShadow(p, panel, kRadiusPanel, Shadow::Pop);
        }
        p.setPen(QPen(tok(Token::Line), 1));
        p.setBrush(tok(Token::Surface));
        p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kRadiusPanel, kRadiusPanel);
    });
}

} // namespace kestrine::ui
