/*
 * Turns mouse, hover, focus and key events on the plate into calls on m_selection and repaints of
 * the areas they touch. Wells and headers are found by testing the event position against
 * m_geometry. A plain left press on a well starts a marquee, pointerOverWell() extends it while
 * m_dragging is set, and the release ends it. Presses and keys call ensureStoreFormat() before
 * they touch the selection; the later marquee steps rely on the call made by the press.
 */
#include "ui/platemap/PlateMap.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Pointer, keyboard and hover handling of the plate map.

namespace kestrine::ui {

void PlateMap::setHovered(std::optional<int> well)
{
    if (well == m_hovered) {
        return;
    }
    // The lines are read on both sides of the assignment because the old card must be erased as
    // well as the new one painted, and the card's size varies with its text. With no lines on
    // either side the rectangle stays empty and update() does nothing.
    const auto before = hoverCard();
    m_hovered = well;
    const auto after = hoverCard();
    QRectF dirty;
    for (const auto* lines : {&before, &after}) {
        if (!lines->empty()) {
            dirty |= hoverCardRect(*lines, m_geometry).adjusted(-16, -16, 16, 32);
        }
    }
    update(dirty.toAlignedRect());
}

// Acts only when the well under the pointer changes. Going from well 0 through a gap back to well
// 0 makes m_wellUnderPointer 0, -1, 0 while m_hovered stays 0, so the card stays put and a marquee
// keeps its last extent in the gap.
void PlateMap::pointerOverWell(int well)
{
    if (well == m_wellUnderPointer) {
        return;
    }
    m_wellUnderPointer = well;
    if (well < 0) {
        return; // gaps and headers keep the last hovered well
    }
    setHovered(well);
    if (m_dragging) {
        m_selection.marqueeUpdate(well);
    }
}

bool PlateMap::event(QEvent* e)
{
    // Accepting a ShortcutOverride makes Qt deliver the key to keyPressEvent() instead of firing a
    // shortcut bound to it, so the keys claimed here must match those handled there.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool ctrlA = key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Escape: e->accept(); return true;
        default:
            if (ctrlA) {
                e->accept();
                return true;
            }
        }
    }
    return QWidget::event(e);
}

void PlateMap::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    m_keyboardFocus = false;
    const QPointF pos = e->position();
    const int well = wellAtPoint(pos, m_geometry);
    if (well >= 0) {
        // Recorded here so that the first move inside the pressed well does not count as entering
        // it.
        m_wellUnderPointer = well;
        setHovered(well);
        ensureStoreFormat();
        const bool shift = e->modifiers() & Qt::ShiftModifier;
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        if (shift || ctrl) {
            m_selection.click(well, {shift, ctrl});
        } else {
            m_dragging = true;
            m_selection.marqueeStart(well);
        }
        e->accept();
        return;
    }
    if (!usesBitmap()) {
        if (const int col = columnHeaderAt(pos, m_geometry); col >= 0) {
            ensureStoreFormat();
            m_selection.selectCol(col);
        } else if (const int row = rowHeaderAt(pos, m_geometry); row >= 0) {
            ensureStoreFormat();
            m_selection.selectRow(row);
        }
    }
    e->accept();
}

void PlateMap::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    pointerOverWell(wellAtPoint(pos, m_geometry));
    if (!usesBitmap()) {
        const bool header = columnHeaderAt(pos, m_geometry) >= 0 || rowHeaderAt(pos, m_geometry) >= 0;
        if (header != (cursor().shape() == Qt::PointingHandCursor)) {
            setCursor(header ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    }
    e->accept();
}

void PlateMap::mouseReleaseEvent(QMouseEvent* e)
{
    // Shift and Ctrl clicks do not set m_dragging, so their release ends no marquee.
    if (e->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        m_selection.marqueeEnd();
    }
    e->accept();
}

void PlateMap::leaveEvent(QEvent* e)
{
    // Without this reset, coming back in over the same well would look like no change and bring up
    // no card.
    m_wellUnderPointer = -1;
    setHovered(std::nullopt);
    QWidget::leaveEvent(e);
}

void PlateMap::keyPressEvent(QKeyEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    std::optional<FocusDirection> direction;
    switch (e->key()) {
    case Qt::Key_Up: direction = FocusDirection::Up; break;
    case Qt::Key_Down: direction = FocusDirection::Down; break;
    case Qt::Key_Left: direction = FocusDirection::Left; break;
    case Qt::Key_Right: direction = FocusDirection::Right; break;
    default: break;
    }
    if (direction) {
        m_keyboardFocus = true;
        ensureStoreFormat();
        m_selection.moveFocus(*direction, shift);
        update();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_A && (e->modifiers() & Qt::ControlModifier)) {
        m_keyboardFocus = true;
        ensureStoreFormat();
        m_selection.selectAll();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        ensureStoreFormat();
        m_selection.clear();
        e->ignore(); // the enclosing view may use Escape too
        return;
    }
    QWidget::keyPressEvent(e);
}

void PlateMap::focusInEvent(QFocusEvent* e)
{
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) {
        m_keyboardFocus = true;
    }
    updateWell(m_selection.state().focused);
    QWidget::focusInEvent(e);
}

void PlateMap::focusOutEvent(QFocusEvent* e)
{
    updateWell(m_selection.state().focused);
    QWidget::focusOutEvent(e);
}

} // namespace kestrine::ui
