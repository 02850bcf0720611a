/*
 * Draws a read-only table with the painter instead of child widgets, so the cells take no focus
 * and hold no state. The constructor keeps the headers and rows, and setRightAligned changes one
 * column's alignment. columnWidths measures all the text; sizeHint adds those widths up and
 * paintEvent places cells by them, so both must go on using the same function for the text to fit.
 */
#include "ui/controls/Table.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kestrine::ui {

namespace {
constexpr qreal kRowHeight = 30;
constexpr qreal kHeaderHeight = 28;
constexpr qreal kPad = 10;
} // namespace

// m_right is sized from m_headers because the headers parameter has been moved from by then; this
// needs m_headers to stay declared before it.
Table::Table(QStringList headers, std::vector<QStringList> rows, QWidget* parent)
    : QWidget(parent)
    , m_headers(std::move(headers))
    , m_rows(std::move(rows))
    , m_right(static_cast<size_t>(m_headers.size()), false)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Table::setRightAligned(int column, bool right)
{
    // An index outside the headers is ignored.
    if (column >= 0 && static_cast<size_t>(column) < m_right.size()) {
        m_right[static_cast<size_t>(column)] = right;
        update();
    }
}

std::vector<qreal> Table::columnWidths() const
{
    const QFontMetricsF head(Theme::microCaps());
    const QFontMetricsF cell(Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono));
    std::vector<qreal> widths;
    for (int c = 0; c < m_headers.size(); ++c) {
        // A header of 50 px counts as 55 and beats its cells only if they are narrower; with a
        // widest cell of 80 px the column becomes 80 + 2 * 10 = 100 px.
        qreal w = head.horizontalAdvance(m_headers[c].toUpper()) * 1.1;
        for (const QStringList& row : m_rows) {
            // A row may be shorter than the headers. Cells beyond the last header are neither
            // measured nor drawn.
            if (c < row.size()) {
                w = std::max(w, cell.horizontalAdvance(row[c]));
            }
        }
        widths.push_back(w + 2 * kPad);
    }
    return widths;
}

QSize Table::sizeHint() const
{
    qreal w = 0;
    for (qreal c : columnWidths()) {
        w += c;
    }
    // Three rows give 28 + 3 * 30 + 2 = 120 px; the 2 px leave room for the border.
    return {static_cast<int>(w) + 2, static_cast<int>(kHeaderHeight + kRowHeight * m_rows.size()) + 2};
}

void Table::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Table", [&] {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1 px pen on pixels, which keeps the border sharp.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(tok(Token::Line), 1));
        p.setBrush(tok(Token::Surface));
        p.drawRoundedRect(frame, kRadiusPanel, kRadiusPanel);
        p.save();
        QPainterPath clip;
        clip.addRoundedRect(frame, kRadiusPanel, kRadiusPanel);
        p.setClipPath(clip);
        p.fillRect(QRectF(0, 0, width(), kHeaderHeight), tok(Token::SurfaceSunk));
        p.restore();
        p.setRenderHint(QPainter::Antialiasing, false);
        const std::vector<qreal> widths = columnWidths();
        // Uses the painter's current font and pen, so set both before calling it.
        auto drawRow = [&](const QStringList& cells, qreal top, qreal h) {
            qreal x = 1;
            for (size_t c = 0; c < widths.size(); ++c) {
                const QString text = static_cast<qsizetype>(c) < cells.size() ? cells[static_cast<qsizetype>(c)]
                                                                              : QString();
                const Qt::Alignment align = (m_right[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                p.drawText(QRectF(x + kPad, top, widths[c] - 2 * kPad, h), align, text);
                x += widths[c];
            }
        };
        p.setFont(Theme::microCaps());
        p.setPen(tok(Token::InkMuted));
        drawRow(m_headers, 0, kHeaderHeight);
        p.setFont(Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono));
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const qreal top = kHeaderHeight + r * kRowHeight;
            p.setPen(tok(Token::Line));
            p.drawLine(QPointF(1, top), QPointF(width() - 1, top));
            p.setPen(tok(Token::Ink));
            drawRow(m_rows[r], top, kRowHeight);
        }
    });
}

} // namespace kestrine::ui
