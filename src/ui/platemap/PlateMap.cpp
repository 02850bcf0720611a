/*
 * Keeps a plate's geometry, well appearances and cached surface in step, and repaints from them.
 * Setters rebuild the appearances, and the surface is marked dirty only when something drawn on it
 * changed; the next paint event then renders it once. Selection lives in the shared store, which
 * may hold another format, so the map compares formats before it shows or changes anything there.
 * Store changes come back through onSelection, which redraws, moves the focus and tells assistive
 * technology.
 */
#include "ui/platemap/PlateMap.h"

#include "ui/app/ErrorGuard.h"
#include "ui/platemap/HeaderTarget.h"
#include "ui/platemap/PlateMapAccessible.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace kestrine::ui {

namespace {

// Lets shownSelection return a reference even when there is nothing to show; the static vector
// outlives each caller.
const std::vector<int>& noWells()
{
    static const std::vector<int> none;
    return none;
}

} // namespace

PlateMap::PlateMap(SelectionStore& selection, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
{
    installPlateMapAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_subscription = m_selection.subscribe(
        [this](const SelectionState& now, const SelectionState& before) { onSelection(now, before); });
    // A new theme need not alter the appearances, and rebuildAppearances would then leave the
    // surface as it is, so it is marked dirty here.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        m_surface.dropSprites();
        invalidateSurface();
    });
    // Setting the geometry first makes the call below see an unchanged format. It still runs once,
    // because m_formatApplied is false, and sets the size, name and header targets without
    // touching the store.
    m_geometry = ui::plateGeometry(96);
    setFormat(96);
    rebuildAppearances();
}

PlateMap::~PlateMap() = default;

void PlateMap::setFormat(PlateFormat format)
{
    const PlateGeometry next = m_room.isEmpty() ? ui::plateGeometry(format) // fails for an unknown format
                                                : plateGeometryFitting(format, QSizeF(m_room));
    const bool changed = next.format != m_geometry.format;
    if (!changed && m_formatApplied) {
        return;
    }
    m_formatApplied = true;
    // A running marquee belongs to the old plate's wells, so it ends while m_geometry still
    // describes them.
    if (m_dragging) {
        m_dragging = false;
        m_selection.marqueeEnd();
    }
    m_geometry = next;
    setFixedSize(m_geometry.width, m_geometry.height);
    setAccessibleName(QStringLiteral("Plate, %1 wells").arg(format));
    m_hovered.reset();
    m_wellUnderPointer = -1;
    rebuildHeaderTargets();
    rebuildAppearances();
    // The store learns the format only after the map has its new geometry, because onSelection
    // compares the two. A hidden map leaves the store alone until showEvent passes its format on.
    if (changed && isVisible()) {
        m_selection.setFormat(format);
        setFocus(Qt::OtherFocusReason);
    }
}

void PlateMap::fitTo(QSize room)
{
    if (room == m_room) {
        return;
    }
    m_room = room;
    const PlateGeometry next = room.isEmpty() ? ui::plateGeometry(m_geometry.format)
                                              : plateGeometryFitting(m_geometry.format, QSizeF(room));
    // Different rooms can give the same cell size, and then nothing is redrawn. The format stays
    // the same, so appearances and selection remain valid and only positions change.
    if (next != m_geometry) {
        applyGeometry(next);
    }
}

void PlateMap::applyGeometry(const PlateGeometry& geometry)
{
    m_geometry = geometry;
    setFixedSize(m_geometry.width, m_geometry.height);
    m_hovered.reset();
    m_wellUnderPointer = -1;
    // The same targets move with their headers (one may hold the focus).
    std::size_t i = 0;
    // This must walk the headers in the order rebuildHeaderTargets created them, columns before
    // rows, as the targets carry no index. Small plates have no targets, so both loops end at
    // once.
    for (int n = 0; n < geometry.cols && i < m_headerTargets.size(); n += geometry.headerEvery) {
        m_headerTargets[i++]->setGeometry(columnHeaderRect(n, geometry).toRect());
    }
    for (int n = 0; n < geometry.rows && i < m_headerTargets.size(); n += geometry.headerEvery) {
        m_headerTargets[i++]->setGeometry(rowHeaderRect(n, geometry).toRect());
    }
    invalidateSurface();
}

void PlateMap::setMode(PlateMapMode mode)
{
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    rebuildAppearances();
}

void PlateMap::setValues(std::vector<std::optional<double>> values)
{
    m_values = std::move(values);
    m_range = heatmapRange(m_values);
    rebuildAppearances();
}

void PlateMap::setPlateLayout(std::optional<Layout> layout)
{
    m_layout = std::move(layout);
    rebuildAppearances();
}

void PlateMap::rebuildAppearances()
{
    auto next = wellAppearances(m_geometry.format, m_mode, m_values, m_layout, m_range);
    // Comparing first avoids rendering the surface again when new values or a new layout leave
    // each well looking the same.
    if (next != m_appearances) {
        m_appearances = std::move(next);
        invalidateSurface();
    }
    update(); // values also show in the hover card
}

void PlateMap::rebuildHeaderTargets()
{
    for (QAbstractButton* b : m_headerTargets) {
        delete b;
    }
    m_headerTargets.clear();
    // Reads the format from m_geometry, which therefore has to be set before this call. A 384-well
    // plate gets 12 column and 8 row targets, one for every second header.
    if (!usesBitmap()) {
        return;
    }
    const PlateGeometry& g = m_geometry;
    for (int n = 0; n < g.cols; n += g.headerEvery) {
        auto* b = new HeaderTarget(QStringLiteral("Select column %1").arg(n + 1), this);
        b->setGeometry(columnHeaderRect(n, g).toRect());
        connect(b, &QAbstractButton::clicked, this, [this, b, n] {
            // Set before the selection call, which can move the focus to the map; focusRingVisible
            // then already knows whether the keyboard was used. The store must also hold this
            // format first, or column n would be taken on another plate.
            m_keyboardFocus = b->fromKeyboard();
            ensureStoreFormat();
            m_selection.selectCol(n);
        });
        m_headerTargets.push_back(b);
    }
    for (int n = 0; n < g.rows; n += g.headerEvery) {
        auto* b = new HeaderTarget(QStringLiteral("Select row %1").arg(QString::fromStdString(rowLetters(n))), this);
        b->setGeometry(rowHeaderRect(n, g).toRect());
        connect(b, &QAbstractButton::clicked, this, [this, b, n] {
            m_keyboardFocus = b->fromKeyboard();
            ensureStoreFormat();
            m_selection.selectRow(n);
        });
        m_headerTargets.push_back(b);
    }
    // The header targets come before the wells (the map itself) in the tab
    // order.
    QWidget* previous = nullptr;
    // Each target is chained to the one before it, so the tab order follows the list: columns,
    // then rows, then the map.
    for (QAbstractButton* b : m_headerTargets) {
        b->show();
        if (previous) {
            QWidget::setTabOrder(previous, b);
        }
        previous = b;
    }
    QWidget::setTabOrder(m_headerTargets.back(), this);
}

void PlateMap::ensureStoreFormat()
{
    if (m_selection.state().format != m_geometry.format) {
        m_selection.setFormat(m_geometry.format);
    }
}

const std::vector<int>& PlateMap::shownSelection() const
{
    const SelectionState& s = m_selection.state();
    // Well indexes mean different places on different formats, so a selection made on another
    // plate is shown as empty.
    return s.format == m_geometry.format ? s.selected : noWells();
}

void PlateMap::onSelection(const SelectionState& now, const SelectionState& before)
{
    const PlateFormat mine = m_geometry.format;
    // A change matters if this format is on either side of it. When the store leaves this format,
    // the selection drawn here has to be cleared as well.
    if (now.format != mine && before.format != mine) {
        return;
    }
    if (now.format != before.format || now.selected != before.selected) {
        invalidateSurface();
        if (QAccessible::isActive()) {
            QAccessibleEvent ev(this, QAccessible::SelectionWithin);
            QAccessible::updateAccessibility(&ev);
        }
    }
    if (now.format == mine && (now.focused != before.focused || now.format != before.format)) {
        // The focus ring is painted over the cached surface, so repainting the two wells is
        // enough. The earlier index may come from a larger plate; updateWell ignores it if it is
        // out of range.
        updateWell(before.focused);
        updateWell(now.focused);
        if (isVisible()) {
            setFocus(Qt::OtherFocusReason);
            scrollToWell(now.focused);
        }
        if (QAccessible::isActive() && hasFocus()) {
            QAccessibleEvent ev(this, QAccessible::Focus);
            ev.setChild(now.focused);
            QAccessible::updateAccessibility(&ev);
        }
    }
}

void PlateMap::scrollToWell(int well)
{
    if (well < 0 || well >= wellCount(m_geometry.format)) {
        return;
    }
    // On a plate larger than its room the arrows never move the focused
    // well out of sight: its own scrolling area first, then any around it
    // (the frame's main view, when the window is too small for the view).
    const QPoint centre = wellCenter(well, m_geometry).toPoint();
    // Half a disc plus 8 units keeps the whole well in view with some space around it: 16 + 8 = 24
    // on a 96-well plate at its own size.
    const int margin = static_cast<int>(std::ceil(m_geometry.wellRadius)) + 8;
    for (QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (area && area->widget() && area->widget()->isAncestorOf(this)) {
            const QPoint at = mapTo(area->widget(), centre);
            area->ensureVisible(at.x(), at.y(), margin, margin);
        }
    }
}

void PlateMap::invalidateSurface()
{
    m_surfaceDirty = true;
    update();
}

void PlateMap::updateWell(int well)
{
    if (well < 0 || well >= wellCount(m_geometry.format)) {
        return;
    }
    const QPointF c = wellCenter(well, m_geometry);
    // The extra 5 units cover what is drawn around the disc. At 96 wells the square is about 42
    // wide, so it reaches a little into the neighbouring cells.
    const double r = m_geometry.wellRadius + 5;
    update(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect());
}

QColor PlateMap::color(Token token, int percent) const
{
    return Theme::instance().color(token, percent);
}

std::vector<std::string> PlateMap::hoverCard() const
{
    if (!m_hovered || *m_hovered >= static_cast<int>(m_appearances.size())) {
        return {};
    }
    const int w = *m_hovered;
    return hoverCardLines(w, m_geometry.format, m_appearances[static_cast<std::size_t>(w)].spec, valueOf(w));
}

QString PlateMap::wellLabel(int well) const
{
    if (well < 0 || well >= static_cast<int>(m_appearances.size())) {
        return {};
    }
    return QString::fromStdString(wellAccessibleLabel(
        well, m_geometry.format, m_appearances[static_cast<std::size_t>(well)].spec, valueOf(well)));
}

bool PlateMap::focusRingVisible() const
{
    // After a mouse click the map can have the focus without showing a ring, and a store on
    // another format has no focused well here.
    return hasFocus() && m_keyboardFocus && m_selection.state().format == m_geometry.format;
}

void PlateMap::setOverlay(Overlay overlay)
{
    m_overlay = std::move(overlay);
    update();
}

QSize PlateMap::sizeHint() const
{
    return {m_geometry.width, m_geometry.height};
}

void PlateMap::paintEvent(QPaintEvent*)
{
    guardPaint(this, "PlateMap", [&] {
        QPainter p(this);
        const TokenColors colors = [this](Token t, int pct) { return color(t, pct); };
        // The scene only points at the map's own data, so it must not be kept beyond this paint.
        const PlateScene scene{&m_geometry, &m_appearances, &shownSelection()};
        const qreal dpr = devicePixelRatioF();
        // Moving to a screen with another pixel ratio needs a new image even if no well has
        // changed.
        if (m_surfaceDirty || dpr != m_surfaceDpr) {
            m_surface.render(scene, dpr, !usesBitmap(), colors);
            m_surfaceDirty = false;
            m_surfaceDpr = dpr;
            ++m_surfaceRenders;
        }
        // The layers go from bottom to top: wells, overlay, focus ring, hover card. The overlay
        // runs between save and restore so that its pen and hints don't reach the later layers.
        p.drawImage(QPointF(0, 0), m_surface.image());
        if (m_overlay) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            m_overlay(p, m_geometry);
            p.restore();
        }
        if (focusRingVisible()) {
            const int f = m_selection.state().focused;
            paintWellFocusRing(p, wellCenter(f, m_geometry), m_geometry.wellRadius, color(Token::Signal, 100));
        }
        paintHoverCard(p, hoverCard(), m_geometry, colors);
    });
}

void PlateMap::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Spontaneous events come from the window system, for instance when a window is restored; they
    // must not take the focus or switch the store. When the application shows the map, its format
    // becomes the store's.
    if (!e->spontaneous()) {
        m_selection.setFormat(m_geometry.format);
        setFocus(Qt::OtherFocusReason);
    }
}

void PlateMap::hideEvent(QHideEvent* e)
{
    // The marquee is closed here so that hiding the map in mid-drag doesn't leave it open in the
    // store.
    if (m_dragging) {
        m_dragging = false;
        m_selection.marqueeEnd();
    }
    m_wellUnderPointer = -1;
    setHovered(std::nullopt);
    QWidget::hideEvent(e);
}

} // namespace kestrine::ui
