#include "ui/views/results/UnknownsTableModel.h"

#include "analysis/ResultCells.h"
#include "analysis/ResultText.h"
#include "ui/theme/Theme.h"

namespace kestrine::ui {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

UnknownsTableModel::UnknownsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void UnknownsTableModel::setResult(std::shared_ptr<const QuantOutcome> outcome)
{
    std::vector<UnknownRow> unknowns;
    QString finalHeading = QStringLiteral("Final");
    if (outcome && outcome->result) {
        const QuantResult& result = *outcome->result;
        finalHeading = qs(finalColumnHeading(result));
        unknowns.reserve(result.unknowns.size());
        for (const UnknownSample& unknown : result.unknowns) {
            UnknownRow row;
            row.key = unknown.sampleId;
            row.cells[Sample] = qs(unknown.sampleId);
            row.cells[Wells] = qs(wellsCellText(unknown));
            row.cells[Mean] = qs(meanCellText(unknown));
            row.cells[Cv] = qs(cvCellText(unknown));
            row.cells[Dilution] = qs(dilutionCellText(unknown));
            row.cells[Final] = qs(finalCellText(unknown, result.displayUnit));
            row.italic = unknown.interp.finalConcentration && unknown.interp.extrapolated;
            row.trace = qs(traceText(unknown.interp.trace));
            unknowns.push_back(std::move(row));
        }
    }
    beginResetModel();
    m_outcome = std::move(outcome);
    m_unknowns = std::move(unknowns);
    m_finalHeading = finalHeading;
    rebuildRows();
    endResetModel();
}

void UnknownsTableModel::setUnfolded(int unknown, bool unfolded)
{
    if (unknown < 0 || unknown >= unknownCount() || isUnfolded(unknown) == unfolded) {
        return;
    }
    const std::string& key = m_unknowns[static_cast<std::size_t>(unknown)].key;
    const int row = rowOf(unknown) + 1;
    if (unfolded) {
        beginInsertRows({}, row, row);
        m_unfolded.insert(key);
        rebuildRows();
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_unfolded.erase(key);
        rebuildRows();
        endRemoveRows();
    }
}

bool UnknownsTableModel::isUnfolded(int unknown) const
{
    return unknown >= 0 && unknown < unknownCount()
        && m_unfolded.count(m_unknowns[static_cast<std::size_t>(unknown)].key) != 0;
}

void UnknownsTableModel::rebuildRows()
{
    m_rows.clear();
    m_rowOfUnknown.assign(m_unknowns.size(), -1);
    for (std::size_t i = 0; i < m_unknowns.size(); ++i) {
        m_rowOfUnknown[i] = static_cast<int>(m_rows.size());
        m_rows.push_back({static_cast<int>(i), false});
        if (m_unfolded.count(m_unknowns[i].key) != 0) {
            m_rows.push_back({static_cast<int>(i), true});
        }
    }
}

int UnknownsTableModel::unknownAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(row)].unknown : -1;
}

bool UnknownsTableModel::isTraceRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) && m_rows[static_cast<std::size_t>(row)].trace;
}

int UnknownsTableModel::rowOf(int unknown) const
{
    return unknown >= 0 && unknown < static_cast<int>(m_rowOfUnknown.size())
        ? m_rowOfUnknown[static_cast<std::size_t>(unknown)]
        : -1;
}

const std::vector<TraceStep>& UnknownsTableModel::trace(int unknown) const
{
    return m_outcome->result->unknowns.at(static_cast<std::size_t>(unknown)).interp.trace;
}

int UnknownsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int UnknownsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UnknownsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size())) {
        return {};
    }
    const RowRef& ref = m_rows[static_cast<std::size_t>(index.row())];
    const UnknownRow& row = m_unknowns[static_cast<std::size_t>(ref.unknown)];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (ref.trace) {
            return column == 0 ? row.trace : QString();
        }
        return row.cells[column];
    case TraceRole:
        return ref.trace;
    case ItalicRole:
        return !ref.trace && column == Final && row.italic;
    case Qt::TextAlignmentRole:
        if (ref.trace || column < Mean) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::FontRole:
        if (!ref.trace && column == Final && row.italic) {
            return Theme::monoItalic(TextSize::Xs);
        }
        return Theme::font(TextSize::Xs, kWeightRegular,
                           column == Sample && !ref.trace ? FontFamily::Sans : FontFamily::Mono);
    default:
        return {};
    }
}

QVariant UnknownsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (section) {
        case Sample: return QStringLiteral("Sample");
        case Wells: return QStringLiteral("Wells");
        case Mean: return QStringLiteral("Mean");
        case Cv: return QStringLiteral("%CV");
        case Dilution: return QStringLiteral("Dil.");
        case Final: return m_finalHeading;
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment((section < Mean ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
    }
    return {};
}

} // namespace kestrine::ui
