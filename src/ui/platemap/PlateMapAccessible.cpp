#include "ui/platemap/PlateMapAccessible.h"

#include "ui/controls/AccessibleFactory.h"
#include "ui/platemap/PlateMap.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <map>

namespace kestrine::ui {

namespace {

QAccessibleInterface* headerCellOf(PlateMap* map, bool column, int index);

/// A drawn header of the vector renderer: a column header ("5") or a row
/// header ("C"), exposed so screen readers can announce a well's row and
/// column. Clicking it is the pointer's business; it takes no focus.
class HeaderCell : public QAccessibleInterface {
public:
    HeaderCell(PlateMap* map, bool column, int index)
        : m_map(map)
        , m_column(column)
        , m_index(index)
    {
    }

    bool isValid() const override
    {
        return m_map && !m_map->usesBitmap() && m_index < (m_column ? m_map->plate().cols : m_map->plate().rows);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_map ? m_map->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_map.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid()) {
            return {};
        }
        return m_column ? QString::number(m_index + 1) : QString::fromStdString(rowLetters(m_index));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const PlateGeometry& g = m_map->plate();
        const QRect local = (m_column ? columnHeaderRect(m_index, g) : rowHeaderRect(m_index, g)).toAlignedRect();
        return QRect(m_map->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return m_column ? QAccessible::ColumnHeader : QAccessible::RowHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        return s;
    }

private:
    QPointer<PlateMap> m_map;
    bool m_column;
    int m_index;
};

class WellCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    WellCell(PlateMap* map, int well)
        : m_map(map)
        , m_well(well)
    {
    }

    bool isValid() const override { return m_map && m_well < wellCount(m_map->format()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_map ? m_map->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_map.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_map->wellLabel(m_well) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const PlateGeometry& g = m_map->plate();
        const QPointF c = wellCenter(m_well, g);
        const double r = g.wellRadius;
        const QRect local = QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect();
        return QRect(m_map->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.multiSelectable = true;
        s.focusable = true;
        s.selected = isSelected();
        const SelectionState& sel = m_map->selection().state();
        s.focused = m_map->hasFocus() && sel.format == m_map->format() && sel.focused == m_well;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        const auto& sel = m_map->shownSelection();
        return std::binary_search(sel.begin(), sel.end(), m_well);
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* h = isValid() ? headerCellOf(m_map, true, columnIndex()) : nullptr;
        return h ? QList<QAccessibleInterface*>{h} : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        QAccessibleInterface* h = isValid() ? headerCellOf(m_map, false, rowIndex()) : nullptr;
        return h ? QList<QAccessibleInterface*>{h} : QList<QAccessibleInterface*>{};
    }
    int columnIndex() const override { return isValid() ? m_well % m_map->plate().cols : -1; }
    int rowIndex() const override { return isValid() ? m_well / m_map->plate().cols : -1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<PlateMap> m_map;
    int m_well;
};

class PlateMapAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit PlateMapAccessible(PlateMap* map)
        : QAccessibleWidget(map, QAccessible::Table)
    {
    }
    ~PlateMapAccessible() override
    {
        for (const auto& [well, id] : m_cells) {
            QAccessible::deleteAccessibleInterface(id);
        }
        for (const auto& [key, id] : m_headers) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    /// A header of the vector renderer (none on large plates).
    QAccessibleInterface* header(bool column, int index) const
    {
        const PlateGeometry& g = map()->plate();
        if (map()->usesBitmap() || index < 0 || index >= (column ? g.cols : g.rows)) {
            return nullptr;
        }
        const auto key = std::make_pair(column, index);
        auto it = m_headers.find(key);
        if (it != m_headers.end()) {
            return QAccessible::accessibleInterface(it->second);
        }
        auto* iface = new HeaderCell(map(), column, index);
        m_headers.emplace(key, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    /// Header children after the wells: the invisible header targets of a
    /// large plate, or the drawn column then row headers of a small one.
    int headerCount() const
    {
        if (map()->usesBitmap()) {
            return static_cast<int>(map()->headerTargets().size());
        }
        return map()->plate().cols + map()->plate().rows;
    }

    PlateMap* map() const { return static_cast<PlateMap*>(widget()); }

    QAccessibleInterface* cell(int well) const
    {
        if (well < 0 || well >= wellCount(map()->format())) {
            return nullptr;
        }
        auto it = m_cells.find(well);
        if (it != m_cells.end()) {
            return QAccessible::accessibleInterface(it->second);
        }
        auto* iface = new WellCell(map(), well);
        m_cells.emplace(well, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    int wells() const { return wellCount(map()->format()); }

    // The wells, then the header targets of a large plate.
    int childCount() const override { return wells() + headerCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0) {
            return nullptr;
        }
        if (index < wells()) {
            return cell(index);
        }
        const int h = index - wells();
        if (!map()->usesBitmap()) {
            const int cols = map()->plate().cols;
            return h < cols ? header(true, h) : header(false, h - cols);
        }
        const auto& targets = map()->headerTargets();
        const auto t = static_cast<std::size_t>(h);
        return t < targets.size() ? QAccessible::queryAccessibleInterface(targets[t]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) {
            return -1;
        }
        if (child->role() == QAccessible::Cell) {
            for (const auto& [well, id] : m_cells) {
                if (QAccessible::accessibleInterface(id) == child) {
                    return well;
                }
            }
            return -1;
        }
        for (const auto& [key, id] : m_headers) {
            if (QAccessible::accessibleInterface(id) == child) {
                return wells() + (key.first ? key.second : map()->plate().cols + key.second);
            }
        }
        const auto& targets = map()->headerTargets();
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (child->object() == targets[i]) {
                return wells() + static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = map()->mapFromGlobal(QPoint(x, y));
        for (QAbstractButton* b : map()->headerTargets()) {
            if (b->geometry().contains(local)) {
                return QAccessible::queryAccessibleInterface(b);
            }
        }
        const PlateGeometry& g = map()->plate();
        if (!map()->usesBitmap()) {
            if (const int col = columnHeaderAt(local, g); col >= 0) {
                return header(true, col);
            }
            if (const int row = rowHeaderAt(local, g); row >= 0) {
                return header(false, row);
            }
        }
        return cell(wellAtPoint(local, g));
    }
    QAccessibleInterface* focusChild() const override
    {
        const SelectionState& s = map()->selection().state();
        return map()->hasFocus() && s.format == map()->format() ? cell(s.focused) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // Table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const PlateGeometry& g = map()->plate();
        if (row < 0 || column < 0 || row >= g.rows || column >= g.cols) {
            return nullptr;
        }
        return cell(row * g.cols + column);
    }
    int selectedCellCount() const override { return static_cast<int>(map()->shownSelection().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> out;
        for (int w : map()->shownSelection()) {
            out.append(cell(w));
        }
        return out;
    }
    QString columnDescription(int column) const override { return QString::number(column + 1); }
    QString rowDescription(int row) const override { return QString::fromStdString(rowLetters(row)); }
    int columnCount() const override { return map()->plate().cols; }
    int rowCount() const override { return map()->plate().rows; }
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    QList<int> selectedColumns() const override
    {
        QList<int> out;
        for (int c = 0; c < columnCount(); ++c) {
            if (isColumnSelected(c)) {
                out.append(c);
            }
        }
        return out;
    }
    QList<int> selectedRows() const override
    {
        QList<int> out;
        for (int r = 0; r < rowCount(); ++r) {
            if (isRowSelected(r)) {
                out.append(r);
            }
        }
        return out;
    }
    bool isColumnSelected(int column) const override
    {
        const PlateGeometry& g = map()->plate();
        return allShownSelected(column, g.cols, g.rows);
    }
    bool isRowSelected(int row) const override
    {
        const PlateGeometry& g = map()->plate();
        return allShownSelected(row * g.cols, 1, g.cols);
    }
    /// Whether `count` wells from `start`, `step` apart, are all selected
    /// (false for none).
    bool allShownSelected(int start, int step, int count) const
    {
        const auto& sel = map()->shownSelection();
        for (int i = 0; i < count; ++i) {
            if (!std::binary_search(sel.begin(), sel.end(), start + i * step)) {
                return false;
            }
        }
        return count > 0;
    }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount()) {
            return false;
        }
        map()->selection().selectRow(row);
        return true;
    }
    bool selectColumn(int column) override
    {
        if (column < 0 || column >= columnCount()) {
            return false;
        }
        map()->selection().selectCol(column);
        return true;
    }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    mutable std::map<int, QAccessible::Id> m_cells;
    mutable std::map<std::pair<bool, int>, QAccessible::Id> m_headers;
};

QAccessibleInterface* headerCellOf(PlateMap* map, bool column, int index)
{
    auto* iface = static_cast<PlateMapAccessible*>(QAccessible::queryAccessibleInterface(map));
    return iface ? iface->header(column, index) : nullptr;
}

} // namespace

void installPlateMapAccessibility()
{
    installAccessibleFactory<PlateMap, PlateMapAccessible>();
}

QAccessibleInterface* plateMapWellInterface(PlateMap* map, int well)
{
    auto* iface = static_cast<PlateMapAccessible*>(QAccessible::queryAccessibleInterface(map));
    return iface ? iface->cell(well) : nullptr;
}

} // namespace kestrine::ui
