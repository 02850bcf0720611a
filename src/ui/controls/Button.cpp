/*
 * Sizes and paints a push button in four colour variants and two heights. The setters store the
 * new state and ask for a repaint, and those that change the width also announce new geometry.
 * sizeHint() and paintEvent() work out padding and icon space separately, so the two must stay in
 * step. Hover progress and content opacity come from Interactive and are read afresh in each
 * paint.
 */
#include "ui/controls/Button.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace kestrine::ui {

Button::Button(const QString& text, QWidget* parent, ButtonVariant variant, ControlSize size)
    : Interactive(parent)
    , m_variant(variant)
    , m_size(size)
{
    setText(text);
    setAccessibleName(text);
    updateFont();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Button::setVariant(ButtonVariant variant)
{
    // A variant alters colours alone, so a repaint is enough and the layout is left as it is.
    m_variant = variant;
    update();
}

void Button::setSize(ControlSize size)
{
    m_size = size;
    // The font comes first, because sizeHint() measures the text with font() once updateGeometry()
    // makes the layout ask again.
    updateFont();
    updateGeometry();
    update();
}

void Button::setIconName(std::optional<IconName> icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void Button::updateFont()
{
    setFont(Theme::font(m_size == ControlSize::Sm ? TextSize::Xs : TextSize::Sm, kWeightMedium));
}

QSize Button::sizeHint() const
{
    const int height = m_size == ControlSize::Sm ? 28 : 32;
    const int pad = m_size == ControlSize::Sm ? 10 : 12;
    // An icon takes 16 px plus a 6 px gap, the same 22 px that paintEvent() sets aside.
    const int iconWidth = m_icon ? 16 + 6 : 0;
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // Rounded up so that a fractional width still fits: at Md with an icon, a text of 50.3 px
    // gives 51 + 24 + 22 = 97 px.
    return {static_cast<int>(std::ceil(textWidth)) + 2 * pad + iconWidth, height};
}

void Button::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Button", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(contentOpacity());
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal hover = hoverProgress();
        QColor fill, border, ink;
        switch (m_variant) {
        case ButtonVariant::Primary:
            fill = mixColor(tok(Token::Signal), Theme::brighten(tok(Token::Signal)), hover);
            border = fill;
            ink = tok(Token::OnAccent);
            break;
        case ButtonVariant::Danger:
            fill = mixColor(tok(Token::Danger), Theme::brighten(tok(Token::Danger)), hover);
            border = fill;
            ink = tok(Token::OnAccent);
            break;
        case ButtonVariant::Secondary:
            fill = mixColor(tok(Token::Surface), tok(Token::SurfaceSunk), hover);
            border = mixColor(tok(Token::Line), tok(Token::LineStrong), hover);
            ink = tok(Token::Ink);
            break;
        case ButtonVariant::Ghost:
            // Starts from the same colour at zero alpha, so the hover fade changes opacity and not
            // hue.
            fill = mixColor(tok(Token::SurfaceSunk, 0), tok(Token::SurfaceSunk), hover);
            border = Qt::transparent;
            ink = tok(Token::Ink);
            break;
        }
        if (isDown()) {
            fill = fill.darker(106);
        }
        p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, kRadiusPanel, kRadiusPanel);

        // A text wider than the button ends in an ellipsis inside its
        // padding; the name on the bus stays whole.
        const QFontMetricsF fm(font());
        const int pad = m_size == ControlSize::Sm ? 10 : 12;
        const qreal iconWidth = m_icon ? 22 : 0;
        // For that 97 px button, room is 97 - 24 - 22 = 51, so the text stays whole; the lower
        // bound of 0 covers a button narrower than its padding.
        const qreal room = std::max<qreal>(0, width() - 2 * pad - iconWidth);
        const QString shown = fm.horizontalAdvance(text()) > room ? fm.elidedText(text(), Qt::ElideRight, room)
                                                                  : text();
        const qreal textWidth = fm.horizontalAdvance(shown);
        qreal x = (width() - textWidth - iconWidth) / 2;
        if (m_icon) {
            paintIcon(p, QRectF(x, (height() - 16) / 2.0, 16, 16), *m_icon, ink);
            x += 22;
        }
        p.setFont(font());
        p.setPen(ink);
        p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        paintFocusRing(p, kRadiusPanel);
    });
}

} // namespace kestrine::ui
