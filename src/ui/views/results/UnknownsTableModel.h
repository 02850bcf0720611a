#pragma once
// The unknowns of one result as table rows: one row per unknown sample and,
// after each unfolded one, a row holding its arithmetic. Every cell text is
// composed when the result arrives (an arithmetic text when its row
// unfolds), so a number the formatters refuse fails there, inside the
// panel's guard, never while Qt asks for a cell.

#include "analysis/Quantitation.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrine::ui {

class UnknownsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Sample, Wells, Mean, Cv, Dilution, Final, Interval, ColumnCount };
    enum Role {
        TraceRole = Qt::UserRole + 1, ///< true on an arithmetic row
        ItalicRole,                   ///< true on an extrapolated final cell
    };

    explicit UnknownsTableModel(QObject* parent = nullptr);

    /// What a new result changed.
    struct Change {
        bool rows = false;   ///< other samples: the rows were rebuilt
        bool cells = false;  ///< some cell text or face changed in place
        bool traces = false; ///< an unfolded sample's arithmetic changed
    };

    /// Takes the unknowns of `result` (kept alive by `outcome`). When the
    /// samples are the same ones in the same order (a settings change), the
    /// rows stay and only the cells that changed are announced.
    Change setResult(std::shared_ptr<const QuantOutcome> outcome);
    /// Shows or hides an unknown's arithmetic row; the set of unfolded
    /// samples is kept across results.
    void setUnfolded(int unknown, bool unfolded);
    bool isUnfolded(int unknown) const;

    int unknownCount() const { return static_cast<int>(m_unknowns.size()); }
    /// The unknown shown on a row (its arithmetic row included), or -1.
    int unknownAt(int row) const;
    bool isTraceRow(int row) const;
    /// The row of an unknown's own line, or -1.
    int rowOf(int unknown) const;
    const QString& sampleId(int unknown) const { return cell(unknown, Sample); }
    /// An unknown's cell text, and whether its final cell is set in italics.
    const QString& cell(int unknown, int column) const
    {
        return m_unknowns.at(static_cast<std::size_t>(unknown)).cells[column];
    }
    bool isItalic(int unknown) const { return m_unknowns.at(static_cast<std::size_t>(unknown)).italic; }
    /// The trace steps of an unknown (for the arithmetic row's drawing).
    const std::vector<TraceStep>& trace(int unknown) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct UnknownRow {
        QString cells[ColumnCount];
        bool italic = false;
        std::string key;
        bool sameCells(const UnknownRow& other) const;
    };
    struct RowRef {
        int unknown;
        bool trace;
    };
    void rebuildRows();
    /// The whole arithmetic of an unknown as plain text (for assistive
    /// tools), composed when its row is unfolded.
    void composeTrace(int unknown);

    std::shared_ptr<const QuantOutcome> m_outcome;
    std::vector<UnknownRow> m_unknowns;
    std::vector<RowRef> m_rows;
    std::vector<int> m_rowOfUnknown;
    std::set<std::string> m_unfolded;
    std::map<std::string, QString> m_traceTexts; ///< of the unfolded samples
    QString m_finalHeading;
    QFont m_sans;
    QFont m_mono;
    QFont m_monoItalic;
};

} // namespace kestrine::ui
