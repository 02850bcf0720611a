/*
 * Serves a shared raw table to a view cell by cell, turning bytes into text only when a cell is
 * asked for. setGrid swaps the table inside a model reset and caches its width, which columnCount
 * and the clamping in touch then rely on. A new highlight resets nothing: touch reports the old
 * and the new rectangle as changed, and data works out the colour from the indexes.
 */
#include "ui/views/import/RawGridModel.h"

#include "ui/theme/Theme.h"

#include <QColor>

#include <algorithm>
#include <utility>

namespace kestrine::ui {

QString RawGridModel::shownText(const std::string& cell)
{
    // Four bytes a character at most: this many bytes hold every character shown.
    const size_t enough = static_cast<size_t>(kMaxShownCharacters) * 4 + 4;
    if (cell.size() <= enough) {
        QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        if (text.size() > kMaxShownCharacters) {
            // Sizes here count UTF-16 units. If unit 511 is the first half of a surrogate pair,
            // the text is cut to 511 units instead of 512, so no half character stands before the
            // ellipsis.
            text.truncate(kMaxShownCharacters - (text[kMaxShownCharacters - 1].isHighSurrogate() ? 1 : 0));
            text += QChar(0x2026);
        }
        return text;
    }
    // The byte at cut is the first one left out; while it continues a character, the cut moves
    // back. In valid UTF-8 that is at most three bytes from 2052, which still leaves more than 512
    // units.
    size_t cut = enough;
    while (cut > 0 && (static_cast<unsigned char>(cell[cut]) & 0xC0) == 0x80) {
        --cut; // not inside a character
    }
    QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cut));
    if (text.size() > kMaxShownCharacters) {
        text.truncate(kMaxShownCharacters - (text[kMaxShownCharacters - 1].isHighSurrogate() ? 1 : 0));
    }
    return text + QChar(0x2026);
}

void RawGridModel::setGrid(std::shared_ptr<const RawGrid> grid)
{
    if (grid == m_grid) {
        return;
    }
    beginResetModel();
    m_grid = std::move(grid);
    // Capped at 1,048,576 before the narrowing to int; without a table the width is 0.
    m_columns = m_grid ? static_cast<int>(std::min<size_t>(widestRow(*m_grid), 1u << 20)) : 0;
    endResetModel();
}

void RawGridModel::setHighlight(std::optional<Region> region)
{
    if (region == m_highlight) {
        return;
    }
    const std::optional<Region> before = std::exchange(m_highlight, region);
    // The old rectangle is reported too, or its cells could keep the colour until something else
    // repainted them.
    touch(before);
    touch(m_highlight);
}

void RawGridModel::touch(const std::optional<Region>& region)
{
    // std::clamp needs its low bound no greater than its high one, so an empty table must leave
    // before the bound becomes -1.
    if (!region || rowCount() == 0 || columnCount() == 0) {
        return;
    }
    const int r0 = std::clamp(region->r0, 0, rowCount() - 1);
    const int r1 = std::clamp(region->r1, 0, rowCount() - 1);
    const int c0 = std::clamp(region->c0, 0, columnCount() - 1);
    const int c1 = std::clamp(region->c1, 0, columnCount() - 1);
    emit dataChanged(index(r0, c0), index(r1, c1), {Qt::BackgroundRole});
}

int RawGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_grid ? 0 : static_cast<int>(m_grid->size());
}

int RawGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant RawGridModel::data(const QModelIndex& index, int role) const
{
    if (!m_grid || !index.isValid()) {
        return {};
    }
    const RawRow& row = (*m_grid)[static_cast<size_t>(index.row())];
    const bool inRow = static_cast<size_t>(index.column()) < row.size();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        if (!inRow) {
            return {}; // rows of different lengths show different numbers of cells
        }
        const std::string& cell = row[static_cast<size_t>(index.column())];
        return cell.empty() ? QStringLiteral("\u00a0") : shownText(cell);
    }
    case Qt::BackgroundRole:
        // Does not depend on inRow: positions that a short row lacks are coloured as well, so the
        // rectangle has no gaps.
        if (m_highlight && index.row() >= m_highlight->r0 && index.row() <= m_highlight->r1
            && index.column() >= m_highlight->c0 && index.column() <= m_highlight->c1) {
            return tok(Token::SignalWeak);
        }
        return {};
    default: return {};
    }
}

QVariant RawGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Vertical) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::number(section + 1);
    }
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags RawGridModel::flags(const QModelIndex& index) const
{
    // Cells can be pointed at but neither selected nor edited.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace kestrine::ui
