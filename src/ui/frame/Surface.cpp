/*
 * Paints a panel as one fill with one-pixel lines on the edges picked by a bit mask. Colours are
 * looked up at each paint, so the repaint on a theme change is enough to restyle it.
 */
#include "ui/frame/Surface.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QPainter>

namespace kestrine::ui {

Surface::Surface(QWidget* parent, Token fill, int edges)
    : QWidget(parent)
    , m_fill(fill)
    , m_edges(edges)
{
    // Every pixel is painted here: what lies beneath is never painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Surface::paintEvent(QPaintEvent*)
{
    guardPaint(this, nullptr, [&] {
        QPainter p(this);
        p.fillRect(rect(), tok(m_fill));
        const QColor line = tok(Token::Line);
        // The edges combine as bits: Left | Bottom is 9 and passes only the first and last tests.
        if (m_edges & Left) {
            p.fillRect(QRect(0, 0, 1, height()), line);
        }
        if (m_edges & Top) {
            p.fillRect(QRect(0, 0, width(), 1), line);
        }
        if (m_edges & Right) {
            p.fillRect(QRect(width() - 1, 0, 1, height()), line);
        }
        if (m_edges & Bottom) {
            p.fillRect(QRect(0, height() - 1, width(), 1), line);
        }
    });
}

} // namespace kestrine::ui
