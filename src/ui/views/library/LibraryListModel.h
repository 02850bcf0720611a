#pragma once
// The stored workbooks as the Library lists them (newest first, each with
// its summary line) and the one entry whose deletion is being confirmed.

#include "persistence/LibraryListing.h"

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <vector>

namespace kestrine::ui {

class LibraryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SummaryRole = Qt::UserRole + 1, IdRole, ConfirmingRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setEntries(std::vector<LibraryEntry> entries);
    const LibraryEntry& entry(int row) const { return m_entries.at(static_cast<size_t>(row)); }
    /// The row of the entry with that id, or -1.
    int rowOf(const std::string& id) const;

    /// Asks for confirmation on one entry (moving it from any other), or
    /// withdraws it with nothing.
    void setConfirming(std::optional<std::string> id);
    const std::optional<std::string>& confirming() const { return m_confirming; }

private:
    void touch(const std::optional<std::string>& id);

    std::vector<LibraryEntry> m_entries;
    std::optional<std::string> m_confirming;
};

} // namespace kestrine::ui
