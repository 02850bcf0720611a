/*
 * Draws a checkable box with an optional label to its right. The checked state, hover progress and
 * focus state come from Interactive and its base, so this code only measures and paints. The label
 * offset used in sizeHint() and paintEvent() must be kept in step.
 */
#include "ui/controls/Checkbox.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/Icon.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kestrine::ui {

Checkbox::Checkbox(const QString& label, QWidget* parent)
    : Interactive(parent)
{
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setFont(Theme::font(TextSize::Sm));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A label 50.3 px wide gives 20 + ceil(58.3) = 79. The text is drawn from x = 24, which leaves it
// 55 px, a little more than it needs. Without a label the width is just 20.
QSize Checkbox::sizeHint() const
{
    const qreal w = text().isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(text()) + 8;
    return {20 + static_cast<int>(std::ceil(w)), 24};
}

void Checkbox::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Checkbox", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(contentOpacity());
        // With its 1 px outline this 15 px rectangle covers 16 px, from x = 2 to 18.
        const QRectF box(2.5, (height() - 16) / 2.0 + 0.5, 15, 15);
        if (isChecked()) {
            p.setPen(QPen(tok(Token::Signal), 1));
            p.setBrush(tok(Token::Signal));
        } else {
            p.setPen(QPen(mixColor(tok(Token::LineStrong), tok(Token::InkMuted), hoverProgress()), 1));
            p.setBrush(tok(Token::Surface));
        }
        p.drawRoundedRect(box, kRadiusChip, kRadiusChip);
        if (isChecked()) {
            paintIcon(p, QRectF(box.x() + 1.5, box.y() + 1.5, 12, 12), IconName::Check, tok(Token::OnAccent));
        }
        if (!text().isEmpty()) {
            p.setFont(font());
            p.setPen(tok(Token::Ink));
            p.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        }
        if (showFocusRing()) {
            // The ring surrounds the box and not the label. Grown by 1.5 px and drawn 2 px wide,
            // it reaches exactly x = 0, so the box's left inset is the room it needs.
            p.setPen(QPen(tok(Token::Signal), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(-1.5, -1.5, 1.5, 1.5), kRadiusChip + 1, kRadiusChip + 1);
        }
    });
}

} // namespace kestrine::ui
