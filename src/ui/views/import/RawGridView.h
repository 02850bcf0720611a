#pragma once
// The raw table of an import: a table in small monospaced text that scrolls
// both ways, the row numbers staying in view, the shown read's region
// highlighted. Dragging across cells draws a new region: pressing on a cell
// starts the drag, entering a cell moves its second corner, and a release
// over the table hands the region on (a plain click is a one-cell region).
// A release outside the table does not end the drag. From the keyboard the
// arrows move the current cell; Shift with them draws a region from where
// it started, Enter hands it on and Escape drops it.

// moc cannot parse the standard library's concepts that the import records use.
#ifndef Q_MOC_RUN
#include "model/ImportRecords.h"
#endif

#include <QTableView>

#include <memory>
#include <optional>

namespace kestrine::ui {

class RawGridModel;

class RawGridView : public QTableView {
    Q_OBJECT
public:
    explicit RawGridView(QWidget* parent = nullptr);

    void setGrid(std::shared_ptr<const RawGrid> grid);
    /// The region to highlight while no drag is in progress.
    void setRegion(std::optional<Region> region);
    RawGridModel* gridModel() const { return m_model; }
    bool dragging() const { return m_anchor.has_value(); }

signals:
    void regionDragged(const kestrine::Region& region);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Cell {
        int row;
        int col;
    };
    std::optional<Cell> cellAt(const QPoint& pos) const;
    Region dragRegion() const;
    void applyFonts();
    void fitColumns();

    RawGridModel* m_model;
    std::optional<Region> m_region;
    std::optional<Cell> m_anchor; // set while a drag is in progress
    Cell m_corner{0, 0};
    std::optional<Cell> m_keyAnchor; // set while Shift and the arrows draw a region
    Cell m_keyCorner{0, 0};
};

} // namespace kestrine::ui
