/*
 * Turns one quantitation result into the rows a Qt view shows, and reports what a new result
 * altered. Texts are composed into local containers first, and the members are replaced only once
 * that has succeeded, so data() merely looks up ready strings. The row layout is derived from the
 * list of unknowns and the set of unfolded sample ids, and has to be rebuilt whenever either
 * changes. That rebuild emits nothing itself, so its callers wrap it in the matching begin and end
 * calls of the Qt model protocol.
 */
#include "ui/views/results/UnknownsTableModel.h"

#include "analysis/ResultCells.h"
#include "analysis/ResultText.h"
#include "ui/controls/QtText.h"
#include "ui/theme/Theme.h"

#include <algorithm>
#include <iterator>

namespace kestrine::ui {

UnknownsTableModel::UnknownsTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_sans(Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Sans))
    , m_mono(Theme::font(TextSize::Xs, kWeightRegular, FontFamily::Mono))
    , m_monoItalic(Theme::monoItalic(TextSize::Xs))
{
}

bool UnknownsTableModel::UnknownRow::sameCells(const UnknownRow& other) const
{
    // The face counts as well as the text: a final value can keep its digits and still turn
    // italic. The key is left out because setResult compares keys beforehand.
    return italic == other.italic && std::equal(std::begin(cells), std::end(cells), std::begin(other.cells));
}

UnknownsTableModel::Change UnknownsTableModel::setResult(std::shared_ptr<const QuantOutcome> outcome)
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
            row.cells[Interval] = qs(intervalCell(unknown));
            // An extrapolated unknown without a final concentration stays upright.
            row.italic = unknown.interp.finalConcentration && unknown.interp.extrapolated;
            unknowns.push_back(std::move(row));
        }
    }
    // The arithmetic of the unfolded samples, composed before anything is
    // replaced so that a refused number leaves the table as it was.
    std::map<std::string, QString> traceTexts;
    // Ids in m_unfolded that this result lacks are skipped but not dropped, so a sample that
    // returns in a later result comes back unfolded.
    if (outcome && outcome->result) {
        for (const UnknownSample& unknown : outcome->result->unknowns) {
            if (m_unfolded.count(unknown.sampleId) != 0) {
                traceTexts[unknown.sampleId] = qs(traceText(unknown.interp.trace));
            }
        }
    }

    Change change;
    // The sizes are compared first because this form of std::equal reads as many elements from the
    // second range as the first one has. Order matters: the same samples swapped count as
    // different rows. Two empty lists count as the same.
    const bool sameRows = unknowns.size() == m_unknowns.size()
                          && std::equal(unknowns.begin(), unknowns.end(), m_unknowns.begin(),
                                        [](const UnknownRow& a, const UnknownRow& b) { return a.key == b.key; });
    if (!sameRows) {
        beginResetModel();
        m_outcome = std::move(outcome);
        m_unknowns = std::move(unknowns);
        m_traceTexts = std::move(traceTexts);
        m_finalHeading = finalHeading;
        // Reads the new m_unknowns, and must finish before endResetModel, when views ask for the
        // row count again.
        rebuildRows();
        endResetModel();
        change.rows = change.cells = change.traces = true;
        return change;
    }

    // The same samples: keep the rows, announce the changed ones.
    int first = -1;
    // One contiguous range is announced, unchanged rows in between included. With A unfolded, then
    // B and C, the rows are A 0, its arithmetic 1, B 2, C 3. If A and C change, A gives first 0
    // and last 0 + 2 - 1 = 1, then C moves last to 3.
    int last = -1;
    for (std::size_t i = 0; i < unknowns.size(); ++i) {
        // The old row map still holds here, since neither the keys, their order nor the unfolded
        // set has changed.
        const int row = m_rowOfUnknown[i];
        int span = 0; // the unknown's own row, and its arithmetic row when unfolded
        if (!unknowns[i].sameCells(m_unknowns[i])) {
            change.cells = true;
            span = 1;
        }
        if (traceTexts.count(unknowns[i].key) != 0) {
            // The drawing follows the steps themselves, which any new
            // result may change.
            change.traces = true;
            span = 2;
        }
        if (span > 0) {
            first = first < 0 ? row : first;
            last = row + span - 1;
        }
    }
    // Everything is replaced before the signals go out, because directly connected slots read the
    // model back at once.
    m_outcome = std::move(outcome);
    m_unknowns = std::move(unknowns);
    m_traceTexts = std::move(traceTexts);
    if (first >= 0) {
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
    }
    // A new heading is reported as a cell change even when every cell text stayed the same.
    if (finalHeading != m_finalHeading) {
        m_finalHeading = finalHeading;
        change.cells = true;
        emit headerDataChanged(Qt::Horizontal, Final, Final);
    }
    return change;
}

void UnknownsTableModel::composeTrace(int unknown)
{
    const UnknownRow& row = m_unknowns.at(static_cast<std::size_t>(unknown));
    m_traceTexts[row.key] = qs(traceText(trace(unknown)));
}

void UnknownsTableModel::setUnfolded(int unknown, bool unfolded)
{
    // A repeated request must stop here, or it would announce the insertion or removal of a row
    // that does not change.
    if (unknown < 0 || unknown >= unknownCount() || isUnfolded(unknown) == unfolded) {
        return;
    }
    const std::string& key = m_unknowns[static_cast<std::size_t>(unknown)].key;
    // The arithmetic row sits directly below the unknown's own line, so the same number serves for
    // inserting and removing it.
    const int row = rowOf(unknown) + 1;
    if (unfolded) {
        // A throw at this point leaves m_unfolded and the rows untouched, with no beginInsertRows
        // left unmatched.
        composeTrace(unknown); // may refuse a number: before the row exists
        beginInsertRows({}, row, row);
        m_unfolded.insert(key);
        rebuildRows();
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_unfolded.erase(key);
        m_traceTexts.erase(key);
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
    // With unknowns 0, 1, 2 and only 1 unfolded, m_rows refers to 0, 1, 1 (arithmetic), 2, and
    // m_rowOfUnknown becomes 0, 1, 3.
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
    // Needs a valid unknown: at() checks the index, but m_outcome is dereferenced before that and
    // is null until a result arrives. The reference points into the held outcome, so do not keep
    // it across setResult.
    return m_outcome->result->unknowns.at(static_cast<std::size_t>(unknown)).interp.trace;
}

int UnknownsTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: cells have no children.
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
            // Only the first column carries the arithmetic, so assistive tools do not get it once
            // per column.
            if (column != 0) {
                return QString();
            }
            const auto text = m_traceTexts.find(row.key);
            return text == m_traceTexts.end() ? QString() : text->second;
        }
        return row.cells[column];
    case TraceRole: return ref.trace;
    case ItalicRole: return !ref.trace && column == Final && row.italic;
    case Qt::TextAlignmentRole:
        if (ref.trace || column < Mean) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::FontRole:
        if (!ref.trace && column == Final && row.italic) {
            return m_monoItalic;
        }
        return column == Sample && !ref.trace ? m_sans : m_mono;
    default: return {};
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
        case Interval: return QString::fromUtf8(kIntervalColumnHeading);
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        // Splits at Mean as data() does, which keeps headings aligned with their cells.
        return QVariant::fromValue(Qt::Alignment((section < Mean ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
    }
    return {};
}

} // namespace kestrine::ui
