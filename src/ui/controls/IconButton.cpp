/*
 * Paints a square button that holds just a pictogram. Side length, icon side and the current mark
 * are kept here, while hover progress and the focus ring come from Interactive. The fill is
 * settled in steps, later ones overriding earlier: ghost hover mix, secondary variant, current,
 * pressed.
 */
#include "ui/controls/IconButton.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QPainter>

namespace kestrine::ui {

// Secondary is the one variant kept as given; Primary and Danger turn into Ghost, so paintEvent()
// has two cases to tell apart.
IconButton::IconButton(IconName icon, const QString& accessibleName, QWidget* parent, ButtonVariant variant,
                       ControlSize size)
    : Interactive(parent)
    , m_icon(icon)
    , m_variant(variant == ButtonVariant::Secondary ? variant : ButtonVariant::Ghost)
    , m_side(size == ControlSize::Sm ? 28 : 32)
{
    setAccessibleName(accessibleName);
    setFixedSize(m_side, m_side);
}

void IconButton::setIconName(IconName icon)
{
    m_icon = icon;
    update();
}

void IconButton::setCurrent(bool current)
{
    m_current = current;
    update();
}

void IconButton::setSide(int side)
{
    // m_side also feeds sizeHint(), so hint and fixed size change together.
    m_side = side;
    setFixedSize(side, side);
}

void IconButton::setIconSide(int side)
{
    m_iconSide = side;
    update();
}

void IconButton::paintEvent(QPaintEvent*)
{
    guardPaint(this, "IconButton", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(contentOpacity());
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = mixColor(tok(Token::SurfaceSunk, 0), tok(Token::SurfaceSunk), hoverProgress());
        QColor border = Qt::transparent;
        if (m_variant == ButtonVariant::Secondary) {
            fill = mixColor(tok(Token::Surface), tok(Token::SurfaceSunk), hoverProgress());
            border = mixColor(tok(Token::Line), tok(Token::LineStrong), hoverProgress());
        }
        if (m_current) {
            fill = tok(Token::SurfaceSunk);
        }
        if (isDown()) {
            fill = tok(Token::SurfaceSunk);
        }
        p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, kRadiusPanel, kRadiusPanel);
        // A current button keeps the accent ink whether hovered or not.
        const QColor ink = m_current ? tok(Token::Signal)
                                     : mixColor(tok(Token::InkMuted), tok(Token::Ink), hoverProgress());
        // Centred in the button as it stands: a stepper is given a size of
        // its own, smaller than its side.
        const QRectF icon((width() - m_iconSide) / 2.0, (height() - m_iconSide) / 2.0, m_iconSide, m_iconSide);
        // A 32 px button with a 16 px icon puts it at (8, 8); a 15 px icon would start at 8.5.
        paintIcon(p, icon, m_icon, ink);
        paintFocusRing(p, kRadiusPanel);
    });
}

} // namespace kestrine::ui
