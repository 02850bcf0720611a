#pragma once
// The raw table of an import as a model: one row per raw row, the raw row
// number in the vertical header, cells as text with their white space kept
// (an empty cell is a non-breaking space), and the weak signal background on
// the cells of the highlighted rectangle. Nothing is copied: the model reads
// the shared table. A cell longer than a screen's width of text shows its
// first kMaxShownCharacters and "…", so no cell, however long, is laid out
// whole.

// moc cannot parse the standard library's concepts that the import records use.
#ifndef Q_MOC_RUN
#include "model/ImportRecords.h"
#endif

#include <QAbstractTableModel>

#include <memory>
#include <optional>

namespace kestrine::ui {

class RawGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    /// More characters than any screen shows in one cell.
    static constexpr qsizetype kMaxShownCharacters = 512;
    /// The text a cell shows: all of it, or its start and "…".
    static QString shownText(const std::string& cell);

    void setGrid(std::shared_ptr<const RawGrid> grid);
    const RawGrid* grid() const { return m_grid.get(); }
    void setHighlight(std::optional<Region> region);
    const std::optional<Region>& highlight() const { return m_highlight; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void touch(const std::optional<Region>& region);

    std::shared_ptr<const RawGrid> m_grid;
    int m_columns = 0;
    std::optional<Region> m_highlight;
};

} // namespace kestrine::ui
