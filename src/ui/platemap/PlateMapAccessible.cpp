/*
 * Presents the plate map to assistive technology as a table of wells with row and column headers.
 * The table object creates cell and header objects on demand, keyed by index, and these read the
 * map's current state at each call instead of copying it. Children are numbered wells first, then
 * headers, and child, indexOfChild and childCount must agree on that order. On large plates the
 * header children are the real buttons over the map; on small ones they are HeaderCell objects.
 * Selection and focus are taken from the map's view of the store.
 */
#include "ui/platemap/PlateMapAccessible.h"

#include "ui/controls/AccessibleFactory.h"
#include "ui/controls/AccessiblePart.h"
#include "ui/platemap/PlateMap.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

#include <algorithm>

namespace kestrine::ui {

namespace {

// Declared ahead because WellCell needs it, while the table class it relies on is defined after
// WellCell.
QAccessibleInterface* headerCellOf(PlateMap* map, bool column, int index);

/// A drawn header of the vector renderer: a column header ("5") or a row
/// header ("C"), exposed so screen readers can announce a well's row and
/// column. Clicking it is the pointer's business; it takes no focus.
class HeaderCell : public AccessiblePart<PlateMap> {
public:
    HeaderCell(PlateMap* map, bool column, int index)
        : AccessiblePart(map)
        , m_column(column)
        , m_index(index)
    {
    }

    // A client may hold a header across a format change, so validity is worked out at each call.
    // The header of column 12 is valid on 96 wells and invalid on 24, which has 6 columns.
    bool isValid() const override
    {
        return owner() && !owner()->usesBitmap()
               && m_index < (m_column ? owner()->plate().cols : owner()->plate().rows);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid()) {
            return {};
        }
        return m_column ? QString::number(m_index + 1) : QString::fromStdString(rowLetters(m_index));
    }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const PlateGeometry& g = owner()->plate();
        return onScreen((m_column ? columnHeaderRect(m_index, g) : rowHeaderRect(m_index, g)).toAlignedRect());
    }
    QAccessible::Role role() const override { return m_column ? QAccessible::ColumnHeader : QAccessible::RowHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        return s;
    }

private:
    bool m_column;
    int m_index;
};

// One well as a table cell. It stores only its index; name, place, selection and focus are looked
// up in the map, so a cell stays current while the plate changes.
class WellCell : public AccessiblePart<PlateMap>, public QAccessibleTableCellInterface {
public:
    WellCell(PlateMap* map, int well)
        : AccessiblePart(map)
        , m_well(well)
    {
    }

    // Cells also outlive a change to a smaller plate: well 95 exists on 96 wells but not on 48.
    bool isValid() const override { return owner() && m_well < wellCount(owner()->format()); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? owner()->wellLabel(m_well) : QString();
    }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const PlateGeometry& g = owner()->plate();
        const QPointF c = wellCenter(m_well, g);
        const double r = g.wellRadius;
        return onScreen(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect());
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
        const SelectionState& sel = owner()->selection().state();
        // A well has the focus only while the map itself has it and the store's focused index
        // refers to this format.
        s.focused = owner()->hasFocus() && sel.format == owner()->format() && sel.focused == m_well;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result is a void pointer: with two base classes, the table
        // cell part doesn't lie at the start of the object.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override
    {
        const auto& sel = owner()->shownSelection();
        // Binary search relies on the selection being in ascending order, as do the row and column
        // tests of the table.
        return std::binary_search(sel.begin(), sel.end(), m_well);
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // Large plates have no HeaderCell objects, so the lookup gives null and the list stays
        // empty; a null entry must not be handed to the client.
        QAccessibleInterface* h = isValid() ? headerCellOf(owner(), true, columnIndex()) : nullptr;
        return h ? QList<QAccessibleInterface*>{h} : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        QAccessibleInterface* h = isValid() ? headerCellOf(owner(), false, rowIndex()) : nullptr;
        return h ? QList<QAccessibleInterface*>{h} : QList<QAccessibleInterface*>{};
    }
    // Wells are numbered row by row. On 96 wells, index 27 is column 27 % 12 = 3 and row 27 / 12 =
    // 2, which is C4.
    int columnIndex() const override { return isValid() ? m_well % owner()->plate().cols : -1; }
    int rowIndex() const override { return isValid() ? m_well / owner()->plate().cols : -1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    int m_well;
};

// The table itself, built on Qt's widget interface. Wells are reached both as children by index
// and as cells by row and column, and both ways lead to the same cell through m_cells.
class PlateMapAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit PlateMapAccessible(PlateMap* map)
        : QAccessibleWidget(map, QAccessible::Table)
    {
    }
    /// Headers are kept by column number, rows after them: the same header
    /// whatever the plate's format.
    static constexpr int kRowHeaders = 1 << 16;

    /// A header of the vector renderer (none on large plates).
    QAccessibleInterface* header(bool column, int index) const
    {
        const PlateGeometry& g = map()->plate();
        if (map()->usesBitmap() || index < 0 || index >= (column ? g.cols : g.rows)) {
            return nullptr;
        }
        // Row C has key 65536 + 2 = 65538, far above any column number, so the two kinds share one
        // store without clashing.
        return m_headers.at(column ? index : kRowHeaders + index, [&] { return new HeaderCell(map(), column, index); });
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
        return m_cells.at(well, [&] { return new WellCell(map(), well); });
    }

    int wells() const { return wellCount(map()->format()); }

    // The wells, then the header targets of a large plate.
    int childCount() const override { return wells() + headerCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0) {
            return nullptr;
        }
        // On a 96-well plate, indexes 0 to 95 are wells, 96 to 107 column headers and 108 to 115
        // row headers.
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
        // A cell's key is its well index, which is also its child index, so no offset is added.
        if (child->role() == QAccessible::Cell) {
            return m_cells.indexOf(child);
        }
        if (const int key = m_headers.indexOf(child); key >= 0) {
            // Turns the key back into a child index. On 96 wells, row C's key 65538 gives 96 + 12
            // + 2 = 110, and child(110) leads back to row C.
            return wells() + (key < kRowHeaders ? key : map()->plate().cols + key - kRowHeaders);
        }
        const auto& targets = map()->headerTargets();
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // Header targets are ordinary widgets with interfaces of their own, so they are
            // recognised by the widget behind the interface.
            if (child->object() == targets[i]) {
                return wells() + static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = map()->mapFromGlobal(QPoint(x, y));
        // The targets lie on top of the map and are asked first. On small plates the list is empty
        // and the drawn headers are tested below.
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
        // Gaps between the discs give -1, for which cell returns null.
        return cell(wellAtPoint(local, g));
    }
    QAccessibleInterface* focusChild() const override
    {
        const SelectionState& s = map()->selection().state();
        // The focus stays on the map widget while the arrows move between wells, so the focused
        // well is reported as its child. If the store holds another format, its index means
        // nothing here.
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
        // Both limits are needed: column 12 of row 0 on a 96-well plate would otherwise become
        // index 12, the first well of row B.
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
            // A column counts only when each of its wells is selected, so a partly selected one is
            // left out of the list and of selectedColumnCount.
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
        // The wells of a column lie one row length apart: column index 2 on 96 wells is 2, 14, 26
        // and so on up to 86.
        return allShownSelected(column, g.cols, g.rows);
    }
    bool isRowSelected(int row) const override
    {
        const PlateGeometry& g = map()->plate();
        // The wells of a row are consecutive: row index 2 on 96 wells is 24 to 35.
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
    // Taking a single row or column out of the selection is not offered; false tells the client
    // that nothing changed.
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Counts and cells are read from the map at each call, so there is no copy of the table to
    // bring up to date.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    AccessibleParts m_cells;
    AccessibleParts m_headers;
};

QAccessibleInterface* headerCellOf(PlateMap* map, bool column, int index)
{
    // The cast is unchecked and relies on the factory that the PlateMap constructor installs,
    // which makes this class the interface of a map.
    auto* iface = static_cast<PlateMapAccessible*>(QAccessible::queryAccessibleInterface(map));
    return iface ? iface->header(column, index) : nullptr;
}

} // namespace

// Has to run before a map is first asked for its interface, which is why the PlateMap constructor
// begins with it.
void installPlateMapAccessibility()
{
    installAccessibleFactory<PlateMap, PlateMapAccessible>();
}

// Gives code outside this namespace block a well's interface without exposing the table class. The
// result is null for an index outside the current format.
QAccessibleInterface* plateMapWellInterface(PlateMap* map, int well)
{
    auto* iface = static_cast<PlateMapAccessible*>(QAccessible::queryAccessibleInterface(map));
    return iface ? iface->cell(well) : nullptr;
}

} // namespace kestrine::ui
