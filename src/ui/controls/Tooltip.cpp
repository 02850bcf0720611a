/*
 * Watches an anchor through an event filter and shows a separate bubble window beside it. Entering
 * the anchor starts a single-shot timer, whose timeout calls showNow; leaving, pressing, hiding or
 * deactivating calls hideNow, which stops the timer and closes the bubble. A bubble is built
 * afresh for each showing and deletes itself on closing, so the tooltip holds it only through a
 * QPointer.
 */
#include "ui/controls/Tooltip.h"

#include "ui/app/ErrorGuard.h"
#include "ui/theme/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

namespace kestrine::ui {

// A top-level window larger than the visible bubble by kMargin on each side. Callers place it by
// body(), not by the window's own edges. It ignores the mouse, so it does not take the hover from
// the anchor when it lies under the pointer.
class TooltipBubble : public QWidget {
public:
    static constexpr int kMargin = 12; // room for shadow and arrow
    static constexpr int kArrow = 5;

    TooltipBubble(const QString& text, Side side)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_text(text)
        , m_side(side)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        // Activating the bubble would deactivate the anchor's window, and that event hides the
        // tooltip again.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFont(Theme::font(TextSize::Xs, kWeightMedium));
        const QSizeF extent = QFontMetricsF(font()).size(Qt::TextSingleLine, m_text);
        // Text 60.3 px wide gives a body of 61 + 16 = 77 px and a window of 77 + 24 = 101 px.
        m_body = QSizeF(std::ceil(extent.width()) + 16, 24);
        resize(static_cast<int>(m_body.width()) + 2 * kMargin, static_cast<int>(m_body.height()) + 2 * kMargin);
    }

    /// The bubble body in widget coordinates.
    QRectF body() const { return QRectF(kMargin, kMargin, m_body.width(), m_body.height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        guardPaint(this, "Tooltip", [&] {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF b = body();
            paintShadow(p, b, kRadiusChip, Shadow::Pop);
            QPainterPath path;
            path.addRoundedRect(b, kRadiusChip, kRadiusChip);
            QPolygonF arrow;
            const QPointF c = b.center();
            // The arrow sits on the edge facing the anchor: a bubble above it (Side::Top) points
            // down from its bottom edge.
            switch (m_side) {
            case Side::Top:
                arrow << QPointF(c.x() - kArrow, b.bottom()) << QPointF(c.x(), b.bottom() + kArrow)
                      << QPointF(c.x() + kArrow, b.bottom());
                break;
            case Side::Bottom:
                arrow << QPointF(c.x() - kArrow, b.top()) << QPointF(c.x(), b.top() - kArrow)
                      << QPointF(c.x() + kArrow, b.top());
                break;
            case Side::Right:
                arrow << QPointF(b.left(), c.y() - kArrow) << QPointF(b.left() - kArrow, c.y())
                      << QPointF(b.left(), c.y() + kArrow);
                break;
            case Side::Left:
                arrow << QPointF(b.right(), c.y() - kArrow) << QPointF(b.right() + kArrow, c.y())
                      << QPointF(b.right(), c.y() + kArrow);
                break;
            }
            QPainterPath arrowPath;
            arrowPath.addPolygon(arrow);
            path = path.united(arrowPath);
            p.setPen(Qt::NoPen);
            p.setBrush(tok(Token::Ink));
            p.drawPath(path);
            p.setFont(font());
            p.setPen(tok(Token::Canvas));
            p.drawText(b, Qt::AlignCenter, m_text);
        });
    }

private:
    QString m_text;
    Side m_side;
    QSizeF m_body;
};

Tooltip* Tooltip::attach(QWidget* anchor, const QString& text, Side side)
{
    return new Tooltip(anchor, text, side);
}

Tooltip::Tooltip(QWidget* anchor, const QString& text, Side side)
    : QObject(anchor)
    , m_anchor(anchor)
    , m_text(text)
    , m_side(side)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDelayMs);
    connect(m_timer, &QTimer::timeout, this, &Tooltip::showNow);
    anchor->installEventFilter(this);
    // Makes Qt send the HoverEnter and HoverLeave events that eventFilter listens for.
    anchor->setAttribute(Qt::WA_Hover);
}

void Tooltip::setText(const QString& text)
{
    m_text = text;
    // A bubble is measured for its text when built, so a shown one is replaced. One still waiting
    // on the timer reads the new text when it fires.
    if (m_bubble) {
        hideNow();
        showNow();
    }
}

QWidget* Tooltip::bubble() const
{
    return m_bubble.data();
}

void Tooltip::showNow()
{
    // Also cancels a pending timer, so a direct call is not followed by a second showing.
    hideNow();
    if (!m_anchor->isVisible()) {
        return;
    }
    auto* bubble = new TooltipBubble(m_text, m_side);
    m_bubble = bubble;
    const QRectF b = bubble->body();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1 below. An anchor at x
    // 100, 50 px wide, has right() 149, so a bubble on its right starts at 149 + 1 + 6 = 156.
    const QRect a(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QPointF topLeft; // where the body's top-left goes, globally
    switch (m_side) {
    case Side::Top: topLeft = QPointF(a.center().x() - b.width() / 2, a.top() - kGap - b.height()); break;
    case Side::Bottom: topLeft = QPointF(a.center().x() - b.width() / 2, a.bottom() + 1 + kGap); break;
    case Side::Right: topLeft = QPointF(a.right() + 1 + kGap, a.center().y() - b.height() / 2); break;
    case Side::Left: topLeft = QPointF(a.left() - kGap - b.width(), a.center().y() - b.height() / 2); break;
    }
    // Steps back by the margin: a body due at x 156 needs its window at 144.
    bubble->move((topLeft - b.topLeft()).toPoint());
    bubble->show();
}

void Tooltip::hideNow()
{
    m_timer->stop();
    if (m_bubble) {
        m_bubble->close();
        // Deletion on close is deferred, so the pointer is cleared by hand for the next check to
        // find no bubble.
        m_bubble = nullptr;
    }
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            // Enter and HoverEnter can both come for one entry; the second must not restart the
            // delay.
            if (!m_bubble && !m_timer->isActive()) {
                m_timer->start();
            }
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
        case QEvent::WindowDeactivate: hideNow(); break;
        case QEvent::ToolTip: return true; // Qt's own tooltip never shows
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrine::ui
