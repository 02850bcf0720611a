/*
 * Measures and draws the arithmetic steps with one shared routine, so the height reserved for a
 * row follows the same arithmetic as its painting. A call without a painter only adds up heights;
 * a call with one also draws at the same positions. Both need the same width, because the wrapping
 * of the substituted text decides the height.
 */
#include "ui/views/results/TraceDrawing.h"

#include "analysis/ResultCells.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace kestrine::ui {

namespace {

constexpr qreal kPadX = 12;
constexpr qreal kPadY = 8;
constexpr qreal kIndent = 22;
constexpr qreal kStepGap = 6;
constexpr qreal kValueGap = 16;

QFont labelFont() { return Theme::font(TextSize::Xs, kWeightMedium); }
QFont monoFont() { return Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono); }

/// Lays out a text wrapping at any character within `width`; returns its
/// lines' height and, when a painter is given, draws it at `origin`.
qreal wrapped(const QString& text, const QFont& font, qreal width, QPainter* painter, QPointF origin)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Every line advances by this fixed amount instead of its own height, so lines stay evenly
    // spaced even if a fallback font is taller.
    const qreal leading = QFontMetricsF(font).height() + 2;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A long value can leave little or even negative room beside it; 40 is the least width
        // used, so the text may then run under the value.
        line.setLineWidth(std::max<qreal>(width, 40));
        line.setPosition(QPointF(0, y));
        y += leading;
    }
    layout.endLayout();
    if (painter) {
        layout.draw(painter, origin);
    }
    // An empty text still takes one line, which keeps room for the value drawn beside it.
    return std::max(y, leading);
}

/// Walks the steps, measuring and (with a painter) drawing them.
qreal walk(const std::vector<TraceStep>& steps, const QRectF& rect, QPainter* painter)
{
    const QFont label = labelFont();
    const QFont mono = monoFont();
    const QFontMetricsF labelMetrics(label);
    const QFontMetricsF monoMetrics(mono);
    // The taller of the two fonts sets the height, since heading and formula share this line.
    const qreal lineHeight = std::max(labelMetrics.height(), monoMetrics.height()) + 2;
    qreal y = rect.top() + kPadY;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TraceStep& step = steps[i];
        const QString heading = QString::number(i + 1) + QStringLiteral(". ") + QString::fromStdString(step.label);
        const QString formula = QString::fromStdString(step.formula);
        const QString value = QString::fromStdString(traceValueText(step));
        const qreal left = rect.left() + kPadX;
        const qreal right = rect.right() - kPadX;
        if (painter) {
            painter->setFont(label);
            painter->setPen(tok(Token::Ink));
            const qreal headingWidth = labelMetrics.horizontalAdvance(heading);
            painter->drawText(QRectF(left, y, headingWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, heading);
            painter->setFont(mono);
            painter->setPen(tok(Token::InkMuted));
            // The formula gets what the heading leaves, never less than zero, and is elided to
            // fit. It does not wrap, so its length has no effect on the height.
            const QRectF formulaRect(left + headingWidth + 12, y, std::max<qreal>(0, right - left - headingWidth - 12),
                                     lineHeight);
            painter->drawText(formulaRect, Qt::AlignLeft | Qt::AlignVCenter,
                              monoMetrics.elidedText(formula, Qt::ElideRight, formulaRect.width()));
        }
        y += lineHeight;
        const qreal valueWidth = monoMetrics.horizontalAdvance(value);
        // The value's width is set aside first and the substituted text wraps in the rest, less
        // the indent and the gap.
        const qreal textWidth = right - left - kIndent - valueWidth - kValueGap;
        if (painter) {
            painter->setFont(mono);
            painter->setPen(tok(Token::Ink));
            // One pixel of slack on each side keeps rounding from clipping the value.
            painter->drawText(QRectF(right - valueWidth - 1, y, valueWidth + 2, monoMetrics.height() + 2),
                              Qt::AlignRight | Qt::AlignVCenter, value);
        }
        y += wrapped(QString::fromStdString(step.substituted), mono, textWidth, painter, QPointF(left + kIndent, y));
        y += kStepGap;
    }
    // Adds the bottom padding and takes back the gap after the last step. Two steps with 16 for
    // the heading line and 16 for the text give 8 + 2 × 38 + 8 − 6 = 86.
    return y - rect.top() + kPadY - kStepGap;
}

} // namespace

int traceHeight(const std::vector<TraceStep>& steps, int width)
{
    // Rounded up, because row heights are whole pixels and rounding down could cut the last line.
    return static_cast<int>(std::ceil(walk(steps, QRectF(0, 0, width, 0), nullptr)));
}

void paintTrace(QPainter& painter, const QRectF& rect, const std::vector<TraceStep>& steps)
{
    // The walk changes font and pen, so the caller's painter state is saved around it.
    painter.save();
    walk(steps, rect, &painter);
    painter.restore();
}

} // namespace kestrine::ui
