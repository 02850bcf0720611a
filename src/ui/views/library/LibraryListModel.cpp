/*
 * Serves the stored entries to views as a flat list and remembers which entry, if any, awaits
 * confirmation. That entry is kept by id and not by row, so it survives a new list in another
 * order. Replacing the entries resets the views, while moving the confirmation reports only the
 * rows it touches.
 */
#include "ui/views/library/LibraryListModel.h"

namespace kestrine::ui {

int LibraryListModel::rowCount(const QModelIndex& parent) const
{
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant LibraryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const LibraryEntry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return QString::fromStdString(e.name);
    case SummaryRole:
    case Qt::AccessibleDescriptionRole: return QString::fromStdString(e.summary);
    case IdRole: return QString::fromStdString(e.id);
    case ConfirmingRole: return m_confirming && *m_confirming == e.id;
    default: return {};
    }
}

void LibraryListModel::setEntries(std::vector<LibraryEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    // A confirmation outlives a re-read only while its entry is still listed.
    if (m_confirming && rowOf(*m_confirming) < 0) {
        m_confirming.reset();
    }
    endResetModel();
}

int LibraryListModel::rowOf(const std::string& id) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void LibraryListModel::setConfirming(std::optional<std::string> id)
{
    if (id == m_confirming) {
        return;
    }
    // The old id is set aside and the new one stored before either signal, so a view that reads
    // back during the first already sees the final state. Moving from "a" to "b" reports a's row,
    // then b's.
    const std::optional<std::string> before = std::move(m_confirming);
    m_confirming = std::move(id);
    touch(before);
    touch(m_confirming);
}

void LibraryListModel::touch(const std::optional<std::string>& id)
{
    const int row = id ? rowOf(*id) : -1;
    // No id, or one that is not listed, reports nothing.
    if (row >= 0) {
        emit dataChanged(index(row), index(row), {ConfirmingRole});
    }
}

} // namespace kestrine::ui
