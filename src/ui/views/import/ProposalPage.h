#pragma once
// The Import view's proposal: the summary sentence, the plate name, the
// redacted copy and the confirm button; the issues; the low-confidence
// callout; the raw table beside the plate preview and the read list.

// moc cannot parse the standard library's concepts that the import records use.
#ifndef Q_MOC_RUN
#include "store/ImportStore.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace kestrine::ui {

class Button;
class Callout;
class ImportPreview;
class PlateMap;
class RawGridView;
class ReadList;
class TextInput;
class TextLabel;

class ProposalPage : public QWidget {
    Q_OBJECT
public:
    explicit ProposalPage(ImportStore& store, QWidget* parent = nullptr);
    ~ProposalPage() override;

    /// Shows the state (a proposal).
    void setState(const ImportState& state);

    RawGridView* rawGrid() const { return m_grid; }
    PlateMap* preview() const;
    ImportPreview* previewPanel() const { return m_preview; }

    /// Whether the file's notices are unfolded under their summary line.
    bool noticesExpanded() const;

signals:
    void saveRedactedCopy();
    /// "Choose another file" on a file without a plate grid.
    void chooseAnotherFile();

private:
    void showIssues(const ImportState& state);
    void foldNotices();

    ImportStore& m_store;
    TextLabel* m_summary;
    TextInput* m_plateName;
    Button* m_redact;
    Button* m_confirm;
    Button* m_another;
    Button* m_noticesToggle; ///< the notices' one summary line; unfolds them
    QScrollArea* m_issuesArea;
    QVBoxLayout* m_issues;
    std::vector<QWidget*> m_issueWidgets;
    int m_noticeCount = 0; ///< of m_issueWidgets, the file's notices (after an action's error)
    std::shared_ptr<const ImportProposal> m_issuesOf;
    std::optional<std::string> m_actionErrorShown;
    Callout* m_lowConfidence;
    RawGridView* m_grid;
    ImportPreview* m_preview;
    QWidget* m_side; ///< the preview and the read list, beside the raw table
    ReadList* m_reads;
};

} // namespace kestrine::ui
