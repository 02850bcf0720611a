#pragma once
// The plate map: one microplate as a grid of wells under a header band,
// coloured by role or by value, with pointer and keyboard selection through
// the shared selection store (its only outlet) and a hover card. Plates of
// 384 wells and more are painted from one cached bitmap with invisible
// header targets; smaller plates are drawn as vectors.

#include "store/SelectionStore.h"
#include "ui/platemap/PlateGeometry.h"
#include "ui/platemap/PlateMapPainter.h"
#include "ui/platemap/WellAppearance.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace kestrine::ui {

class PlateMap : public QWidget {
    Q_OBJECT
public:
    explicit PlateMap(SelectionStore& selection, QWidget* parent = nullptr);
    ~PlateMap() override;

    void setFormat(PlateFormat format);
    /// The room the map may fill: plates of 384 and 1536 wells grow into it
    /// (see plateGeometryFitting); an empty size keeps the format's own size.
    void fitTo(QSize room);
    PlateFormat format() const { return m_geometry.format; }
    void setMode(PlateMapMode mode);
    PlateMapMode mode() const { return m_mode; }
    /// Values by well index; missing entries and non-finite numbers are none.
    void setValues(std::vector<std::optional<double>> values);
    void setPlateLayout(std::optional<Layout> layout);

    const PlateGeometry& plate() const { return m_geometry; }
    bool usesBitmap() const { return m_geometry.format >= 384; }
    const std::vector<WellAppearance>& appearances() const { return m_appearances; }
    const HeatmapRange& range() const { return m_range; }
    std::optional<double> valueOf(int well) const { return wellValue(m_values, well); }
    SelectionStore& selection() const { return m_selection; }
    /// The selection as this map shows it (empty while the store holds
    /// another format).
    const std::vector<int>& shownSelection() const;

    std::optional<int> hoveredWell() const { return m_hovered; }
    /// The hover card's lines, empty while no well is hovered.
    std::vector<std::string> hoverCard() const;
    QString wellLabel(int well) const;
    /// True while the focused well shows the keyboard focus ring.
    bool focusRingVisible() const;

    /// The invisible header targets of the bitmap renderer.
    const std::vector<QAbstractButton*>& headerTargets() const { return m_headerTargets; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// Draws over the wells with the map's geometry, under the focus ring and
    /// the hover card. What it draws takes no pointer input and is not seen
    /// by assistive technology (the outlines and rings of the Layout view).
    using Overlay = std::function<void(QPainter& painter, const PlateGeometry& geometry)>;
    void setOverlay(Overlay overlay);

    /// Repaints of the bitmap surface so far (for tests and benchmarks).
    int surfaceRenders() const { return m_surfaceRenders; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void rebuildAppearances();
    void rebuildHeaderTargets();
    /// Takes a new geometry of the same format (the map grew or shrank).
    void applyGeometry(const PlateGeometry& geometry);
    void ensureStoreFormat();
    void onSelection(const SelectionState& now, const SelectionState& before);
    void setHovered(std::optional<int> well);
    void pointerOverWell(int well);
    void invalidateSurface();
    QColor color(Token token, int percent) const;
    void updateWell(int well);
    void scrollToWell(int well);

    SelectionStore& m_selection;
    Subscription m_subscription;
    PlateGeometry m_geometry;
    QSize m_room;
    PlateMapMode m_mode = PlateMapMode::Role;
    std::vector<std::optional<double>> m_values;
    std::optional<Layout> m_layout;
    HeatmapRange m_range;
    std::vector<WellAppearance> m_appearances;

    std::optional<int> m_hovered;
    int m_wellUnderPointer = -1;
    bool m_dragging = false;
    bool m_keyboardFocus = false;
    bool m_formatApplied = false;

    PlateSurface m_surface;
    bool m_surfaceDirty = true;
    qreal m_surfaceDpr = 0;
    int m_surfaceRenders = 0;
    std::vector<QAbstractButton*> m_headerTargets;
    Overlay m_overlay;
};

} // namespace kestrine::ui
