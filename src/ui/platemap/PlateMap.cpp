#include "ui/platemap/PlateMap.h"

#include "ui/app/ErrorGuard.h"
#include "ui/platemap/PlateMapAccessible.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kestrine::ui {

namespace {

const std::vector<int>& noWells()
{
    static const std::vector<int> none;
    return none;
}

/// An invisible button over a header cell of a large plate: in the tab
/// order, named for what it does, showing only the focus ring.
class HeaderTarget : public QAbstractButton {
public:
    HeaderTarget(const QString& name, QWidget* parent)
        : QAbstractButton(parent)
    {
        setAccessibleName(name);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus() || !m_keyboard) {
            return;
        }
        guardPaint(this, "PlateMap", [&] {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(tok(Token::Signal), 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadiusChip, kRadiusChip);
        });
    }
    void focusInEvent(QFocusEvent* e) override
    {
        m_keyboard = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        m_keyboard = true;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click(); // Enter activates like Space
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_keyboard = false;
        QAbstractButton::mousePressEvent(e);
    }

public:
    /// True when the last activation came from the keyboard.
    bool fromKeyboard() const { return m_keyboard; }

private:
    bool m_keyboard = false;
};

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
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        m_surface.dropSprites();
        invalidateSurface();
    });
    m_geometry = ui::plateGeometry(96);
    setFormat(96);
    rebuildAppearances();
}

PlateMap::~PlateMap() = default;

void PlateMap::setFormat(PlateFormat format)
{
    const PlateGeometry next = ui::plateGeometry(format); // fails for an unknown format
    const bool changed = next.format != m_geometry.format;
    m_geometry = next;
    setFixedSize(m_geometry.width, m_geometry.height);
    setAccessibleName(QStringLiteral("Plate, %1 wells").arg(format));
    m_hovered.reset();
    m_wellUnderPointer = -1;
    rebuildHeaderTargets();
    rebuildAppearances();
    if (changed && isVisible()) {
        m_selection.setFormat(format);
        setFocus(Qt::OtherFocusReason);
    }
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
    if (!usesBitmap()) {
        return;
    }
    const PlateGeometry& g = m_geometry;
    for (int n = 0; n < g.cols; n += g.headerEvery) {
        auto* b = new HeaderTarget(QStringLiteral("Select column %1").arg(n + 1), this);
        b->setGeometry(columnHeaderRect(n, g).toRect());
        connect(b, &QAbstractButton::clicked, this, [this, b, n] {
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
    // The header targets come before the wells in the tab order.
    QWidget* previous = nullptr;
    for (QAbstractButton* b : m_headerTargets) {
        b->show();
        if (previous) {
            QWidget::setTabOrder(previous, b);
        }
        previous = b;
    }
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
    return s.format == m_geometry.format ? s.selected : noWells();
}

void PlateMap::onSelection(const SelectionState& now, const SelectionState& before)
{
    const PlateFormat mine = m_geometry.format;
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
        updateWell(before.focused);
        updateWell(now.focused);
        if (isVisible()) {
            setFocus(Qt::OtherFocusReason);
        }
        if (QAccessible::isActive() && hasFocus()) {
            QAccessibleEvent ev(this, QAccessible::Focus);
            ev.setChild(now.focused);
            QAccessible::updateAccessibility(&ev);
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
    return QString::fromStdString(wellAccessibleLabel(well, m_geometry.format,
                                                      m_appearances[static_cast<std::size_t>(well)].spec,
                                                      valueOf(well)));
}

bool PlateMap::focusRingVisible() const
{
    return hasFocus() && m_keyboardFocus && m_selection.state().format == m_geometry.format;
}

QSize PlateMap::sizeHint() const
{
    return {m_geometry.width, m_geometry.height};
}

void PlateMap::setHovered(std::optional<int> well)
{
    if (well == m_hovered) {
        return;
    }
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
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool ctrlA = key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Escape:
            e->accept();
            return true;
        default:
            if (ctrlA) {
                e->accept();
                return true;
            }
        }
    }
    return QWidget::event(e);
}

void PlateMap::paintEvent(QPaintEvent*)
{
    guardPaint(this, "PlateMap", [&] {
        QPainter p(this);
        const TokenColors colors = [this](Token t, int pct) { return color(t, pct); };
        const PlateScene scene{&m_geometry, &m_appearances, &shownSelection()};
        const qreal dpr = devicePixelRatioF();
        if (m_surfaceDirty || dpr != m_surfaceDpr) {
            m_surface.render(scene, dpr, !usesBitmap(), colors);
            m_surfaceDirty = false;
            m_surfaceDpr = dpr;
            ++m_surfaceRenders;
        }
        p.drawImage(QPointF(0, 0), m_surface.image());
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
    if (!e->spontaneous()) {
        m_selection.setFormat(m_geometry.format);
        setFocus(Qt::OtherFocusReason);
    }
}

void PlateMap::hideEvent(QHideEvent* e)
{
    if (m_dragging) {
        m_dragging = false;
        m_selection.marqueeEnd();
    }
    m_wellUnderPointer = -1;
    setHovered(std::nullopt);
    QWidget::hideEvent(e);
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
    if (e->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        m_selection.marqueeEnd();
    }
    e->accept();
}

void PlateMap::leaveEvent(QEvent* e)
{
    m_wellUnderPointer = -1;
    setHovered(std::nullopt);
    QWidget::leaveEvent(e);
}

void PlateMap::keyPressEvent(QKeyEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    std::optional<FocusDirection> direction;
    switch (e->key()) {
    case Qt::Key_Up:
        direction = FocusDirection::Up;
        break;
    case Qt::Key_Down:
        direction = FocusDirection::Down;
        break;
    case Qt::Key_Left:
        direction = FocusDirection::Left;
        break;
    case Qt::Key_Right:
        direction = FocusDirection::Right;
        break;
    default:
        break;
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
