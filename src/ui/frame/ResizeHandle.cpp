/*
 * Turns pointer drags and arrow keys into signed distances along one axis, sent through moved. A
 * press records the start position, each move reports the step since the last one, and the release
 * ends the drag. The handle never moves itself or checks a limit; that is left to whoever receives
 * moved. Hover, focus and drag state only choose how it is painted.
 */
#include "ui/frame/ResizeHandle.h"

#include "ui/app/ErrorGuard.h"
#include "ui/controls/AccessibleFactory.h"
#include "ui/theme/Theme.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kestrine::ui {

namespace {

/// A separator on the bus, not a bare panel: a reader says what it is, and
/// the description says which keys move it.
class ResizeHandleAccessible : public QAccessibleWidget {
public:
    explicit ResizeHandleAccessible(QWidget* handle)
        : QAccessibleWidget(handle, QAccessible::Separator)
    {
    }
};

} // namespace

ResizeHandle::ResizeHandle(Qt::Orientation orientation, const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    installAccessibleFactory<ResizeHandle, ResizeHandleAccessible>();
    setAccessibleName(accessibleName);
    setAccessibleDescription(orientation == Qt::Vertical ? QStringLiteral("Left and Right arrows move it")
                                                         : QStringLiteral("Up and Down arrows move it"));
    // Strong focus takes clicks as well as Tab, so after a drag the handle can still be moved with
    // the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(orientation == Qt::Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    setAttribute(Qt::WA_Hover);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

// Uses global positions because the handle may itself move while it is dragged, which would shift
// local coordinates under the pointer. Right and down are positive.
int ResizeHandle::along(const QPointF& globalPos) const
{
    return static_cast<int>(m_orientation == Qt::Vertical ? globalPos.x() : globalPos.y());
}

void ResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The widget keeps the implicit grab while the button is held, so
    // moves anywhere in the window reach it until release.
    m_dragging = true;
    m_last = along(event->globalPosition());
    update();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        return;
    }
    const int now = along(event->globalPosition());
    const int distance = now - m_last;
    // The last position is replaced on each move, so the distances are steps to be added up, not
    // offsets from the press. Pressed at 300 and moved to 310, then 305, it sends 10 and -5, which
    // add up to 5. Since positions are rounded and not the steps, slow movement is not lost:
    // 300.4, 300.8, 301.2 sends nothing, then 1.
    m_last = now;
    if (distance != 0) {
        emit moved(distance);
    }
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    update();
}

void ResizeHandle::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (m_orientation == Qt::Vertical && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        emit moved(key == Qt::Key_Left ? -kKeyStep : kKeyStep);
        return;
    }
    if (m_orientation == Qt::Horizontal && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        emit moved(key == Qt::Key_Up ? -kKeyStep : kKeyStep);
        return;
    }
    // Other keys, including arrows across the handle's axis, go to the base class, which ignores
    // them so that the parent can handle them.
    QWidget::keyPressEvent(event);
}

void ResizeHandle::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void ResizeHandle::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void ResizeHandle::focusInEvent(QFocusEvent*)
{
    update();
}

void ResizeHandle::focusOutEvent(QFocusEvent*)
{
    update();
}

void ResizeHandle::paintEvent(QPaintEvent*)
{
    guardPaint(this, "ResizeHandle", [&] {
        QPainter p(this);
        const bool active = m_dragging || m_hover || hasFocus();
        if (active) {
            // The weaker value is for hover alone; focus or a drag gives the stronger one, even
            // with the pointer over the handle.
            p.fillRect(rect(), tok(Token::Signal, hasFocus() || m_dragging ? 100 : 60));
            return;
        }
        p.fillRect(rect(), tok(Token::Canvas));
        // One hairline on the panel side.
        if (m_orientation == Qt::Vertical) {
            p.fillRect(QRect(width() - 1, 0, 1, height()), tok(Token::Line));
        } else {
            p.fillRect(QRect(0, height() - 1, width(), 1), tok(Token::Line));
        }
    });
}

} // namespace kestrine::ui
