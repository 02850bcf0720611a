#pragma once
// The reads an import found, one row each: a check box named by the read's
// label, and its format, shape and confidence. Rows of another format than
// the selected reads are disabled, so one plate gets reads of one format.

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

private:
    struct Row {
        QWidget* container;
        Checkbox* box;
        TextLabel* detail;
    };
    void rebuild(const ImportProposal& proposal);

    QVBoxLayout* m_column;
    std::shared_ptr<const ImportProposal> m_proposal;
    TextLabel* m_empty = nullptr;
    std::vector<Row> m_rows;
};

} // namespace kestrine::ui
