/*
 * Draws a row of text tabs in a single widget and lets mouse and arrow keys change the current
 * one. tabRect() is the one source of geometry for the size hint, hit testing and painting, and
 * each change goes through setCurrent(), which checks the index and emits the signal.
 */
#include "ui/controls/Tabs.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kestrine::ui {

Tabs::Tabs(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
    , m_labels(labels)
{
    setFont(Theme::font(TextSize::Sm, kWeightMedium));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(36);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Tabs"));
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize Tabs::sizeHint() const
{
    // The right edge of the last tab, cut to an integer plus 1, so 150.4 becomes 151 and the text
    // is not squeezed. Without labels the index is -1 and the width 1.
    return {static_cast<int>(tabRect(static_cast<int>(m_labels.size()) - 1).right()) + 1, 36};
}

// Each tab is its text plus 24, or 12 on either side of the centred label. Texts 40 and 50 wide
// give tabs at 0 and 64, with widths of 64 and 74. The index must not exceed the number of labels,
// as the loop reads every label before it.
QRectF Tabs::tabRect(int index) const
{
    const QFontMetricsF fm(font());
    qreal x = 0;
    for (int i = 0; i < index; ++i) {
        x += fm.horizontalAdvance(m_labels[i]) + 24;
    }
    const qreal w = index >= 0 && index < m_labels.size() ? fm.horizontalAdvance(m_labels[index]) + 24 : 0;
    return QRectF(x, 0, w, height());
}

// The arrow keys rely on the range check: Right on the last tab passes one too many and nothing
// happens, so the selection does not wrap.
void Tabs::setCurrent(int index)
{
    if (index < 0 || index >= m_labels.size() || index == m_current) {
        return;
    }
    m_current = index;
    update();
    emit currentChanged(index);
}

void Tabs::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_labels.size(); ++i) {
        // The edge shared by two tabs goes to the left one, as it is tested first. A press beyond
        // the last tab changes nothing.
        if (tabRect(i).contains(event->position())) {
            setCurrent(i);
            return;
        }
    }
}

void Tabs::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Right) {
        setCurrent(m_current + 1);
    } else if (event->key() == Qt::Key_Left) {
        setCurrent(m_current - 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void Tabs::paintEvent(QPaintEvent*)
{
    guardPaint(this, "Tabs", [&] {
        QPainter p(this);
        p.fillRect(QRectF(0, height() - 1, width(), 1), tok(Token::Line));
        p.setFont(font());
        for (int i = 0; i < m_labels.size(); ++i) {
            const QRectF r = tabRect(i);
            const bool active = i == m_current;
            p.setPen(active ? tok(Token::Ink) : tok(Token::InkMuted));
            p.drawText(r, Qt::AlignCenter, m_labels[i]);
            if (active) {
                // Drawn after the full-width line, which it covers, and 4 px short of the tab on
                // each side.
                p.fillRect(QRectF(r.left() + 4, height() - 2, r.width() - 8, 2), tok(Token::Signal));
            }
        }
        if (hasFocus()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(tok(Token::Signal), 2));
            p.drawRoundedRect(tabRect(m_current).adjusted(2, 3, -2, -4), kRadiusChip, kRadiusChip);
        }
    });
}

} // namespace kestrine::ui
