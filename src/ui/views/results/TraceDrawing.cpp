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

QFont labelFont()
{
    return Theme::font(TextSize::Xs, kWeightMedium);
}
QFont monoFont()
{
    return Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono);
}

/// Lays out a text wrapping at words, or at any character where a word is
/// wider than `width`, within `width`; returns its
/// lines' height and, when a painter is given, draws it at `origin`.
qreal wrapped(const QString& text, const QFont& font, qreal width, QPainter* painter, QPointF origin)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font).height() + 2;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += leading;
    }
    layout.endLayout();
    if (painter) {
        layout.draw(painter, origin);
    }
    return std::max(y, leading);
}

/// Walks the steps, measuring and (with a painter) drawing them. Nothing is
/// cut at any width: a formula that does not fit beside its heading wraps
/// on the lines under it, and a value with too little room beside the
/// substituted text, or beside a text of several lines, goes on a line of
/// its own, at the right.
qreal walk(const std::vector<TraceStep>& steps, const QRectF& rect, QPainter* painter)
{
    const QFont label = labelFont();
    const QFont mono = monoFont();
    const QFontMetricsF labelMetrics(label);
    const QFontMetricsF monoMetrics(mono);
    const qreal lineHeight = std::max(labelMetrics.height(), monoMetrics.height()) + 2;
    const qreal left = rect.left() + kPadX;
    const qreal right = std::max(left + 1, rect.right() - kPadX);
    const qreal width = right - left;
    qreal y = rect.top() + kPadY;
    const auto setPen = [&](const QFont& font, Token ink) {
        if (painter) {
            painter->setFont(font);
            painter->setPen(tok(ink));
        }
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TraceStep& step = steps[i];
        const QString heading = QString::number(i + 1) + QStringLiteral(". ") + QString::fromStdString(step.label);
        const QString formula = QString::fromStdString(step.formula);
        const QString value = QString::fromStdString(traceValueText(step));
        const qreal headingWidth = labelMetrics.horizontalAdvance(heading);
        const qreal formulaWidth = monoMetrics.horizontalAdvance(formula);
        setPen(label, Token::Ink);
        if (headingWidth + 12 + formulaWidth <= width) {
            if (painter) {
                painter->drawText(QRectF(left, y, headingWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                  heading);
                setPen(mono, Token::InkMuted);
                painter->drawText(QRectF(left + headingWidth + 12, y, formulaWidth + 1, lineHeight),
                                  Qt::AlignLeft | Qt::AlignVCenter, formula);
            }
            y += lineHeight;
        } else {
            y += wrapped(heading, label, width, painter, QPointF(left, y));
            setPen(mono, Token::InkMuted);
            y += wrapped(formula, mono, width - kIndent, painter, QPointF(left + kIndent, y));
        }
        const qreal valueWidth = monoMetrics.horizontalAdvance(value);
        const qreal besideWidth = width - kIndent - valueWidth - kValueGap;
        const QString substituted = QString::fromStdString(step.substituted);
        // Beside the substituted text only when that text takes one line:
        // beside the first of several it would read as its continuation
        // ("at x = = 0.00298").
        const bool valueBeside = besideWidth >= width / 2
                                 && wrapped(substituted, mono, besideWidth, nullptr, QPointF())
                                        <= monoMetrics.height() + 2 + 0.5;
        setPen(mono, Token::Ink);
        if (valueBeside) {
            if (painter) {
                painter->drawText(QRectF(right - valueWidth - 1, y, valueWidth + 2, monoMetrics.height() + 2),
                                  Qt::AlignRight | Qt::AlignVCenter, value);
            }
            y += wrapped(substituted, mono, besideWidth, painter, QPointF(left + kIndent, y));
        } else {
            y += wrapped(substituted, mono, width - kIndent, painter, QPointF(left + kIndent, y));
            const qreal valueLeft = std::max(left + kIndent, right - valueWidth);
            y += wrapped(value, mono, right - valueLeft, painter, QPointF(valueLeft, y));
        }
        y += kStepGap;
    }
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
