/*
 * Paints a fixed-size key cap whose width follows its text. The constructor sets the font first,
 * since `sizeHint` measures with it and `paintEvent` draws with it. A theme change only repaints.
 */
#include "ui/controls/Kbd.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kestrine::ui {

Kbd::Kbd(const QString& keys, QWidget* parent)
    : QWidget(parent)
    , m_keys(keys)
{
    setFont(Theme::font(TextSize::Micro, kWeightMedium, FontFamily::Mono));
    setAccessibleName(keys);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize Kbd::sizeHint() const
{
    const qreal w = QFontMetricsF(font()).horizontalAdvance(m_keys);
    // Rounds up so the text is never cut: an advance of 20.3 gives 21 + 10 = 31 px.
    return {static_cast<int>(std::ceil(w)) + 10, 18};
}

void Kbd::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Kbd", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The bottom is inset by one pixel more than the other sides, which makes room for the
        // copy drawn 1 px lower. The cap covers all of that copy but its lower edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
        // A slightly deeper bottom edge reads as a key cap.
        p.setPen(Qt::NoPen);
        p.setBrush(tok(Token::Line));
        p.drawRoundedRect(box.translated(0, 1), kRadiusChip, kRadiusChip);
        p.setPen(QPen(tok(Token::Line), 1));
        p.setBrush(tok(Token::SurfaceSunk));
        p.drawRoundedRect(box, kRadiusChip, kRadiusChip);
        p.setFont(font());
        p.setPen(tok(Token::InkMuted));
        p.drawText(box, Qt::AlignCenter, m_keys);
    });
}

} // namespace kestrine::ui
