#pragma once
// The reads an import found, one row each: a check box named by the read's
// label, and its format, shape and confidence. Rows of another format than
// the selected reads are disabled, so one plate gets reads of one format, and
// so are layout tables and the instrument's results, which never become
// reads. An export of several plates lists its reads plate by plate, each
// plate under a check box named by the plate's name.

// moc cannot parse the standard library's concepts that the import records use.
#ifndef Q_MOC_RUN
#include "store/ImportStore.h"
#endif

#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace kestrine::ui {

class Checkbox;
class TextLabel;

class ReadList : public QWidget {
    Q_OBJECT
public:
    explicit ReadList(QWidget* parent = nullptr);

    /// Rebuilds the rows for a new proposal, then shows the selection.
    void setState(const ImportState& state);

signals:
    void toggled(int blockIndex);
    void plateToggled(int plateIndex);

private:
    struct Row {
        QWidget* container = nullptr;
        Checkbox* box = nullptr;
        TextLabel* detail = nullptr;
    };
    struct PlateRow {
        QWidget* container;
        Checkbox* box;
    };
    void rebuild(const ImportProposal& proposal, bool severalPlates);
    void addBlockRow(QWidget* parent, QVBoxLayout* column, const DetectedBlock& block, int index);

    QVBoxLayout* m_column;
    std::shared_ptr<const ImportProposal> m_proposal;
    TextLabel* m_empty = nullptr;
    bool m_severalPlates = false;
    std::vector<Row> m_rows; ///< by block index
    std::vector<PlateRow> m_plates;
    std::vector<QWidget*> m_groups; ///< what rebuild removes
};

} // namespace kestrine::ui
