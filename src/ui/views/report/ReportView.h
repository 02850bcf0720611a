#pragma once
// The Report view: the active plate's report page, composed afresh from the
// workbook, the plate and the shared analysis outcome, with "Print / Save
// PDF" above it (never printed). Without a plate it says how to get one;
// when the analysis fails it shows why.

#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "store/ActivePlateAnalysis.h"
#include "util/Observable.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QScrollArea;

namespace kestrine {
class WorkbookStore;
}

namespace kestrine::ui {

class Button;
class Callout;
class EmptyState;
class ReportPage;
class AppNotices;

class ReportView : public QWidget {
    Q_OBJECT
public:
    /// Every argument must outlive the view.
    ReportView(ActivePlateAnalysis& analysis, WorkbookStore& workbooks, AppNotices& notices, QWidget* parent = nullptr);
    ~ReportView() override;

    enum class State { NoPlate, NoResult, Report };
    State state() const { return m_state; }
    ReportPage* page() const { return m_page; }

    /// Opens the platform's print dialog and prints the page when accepted.
    void print();
    /// Prints the page onto a printer or PDF writer; returns the page count
    /// (0 when there is no report).
    int printTo(QPagedPaintDevice& device) const;

private:
    void refresh();

    ActivePlateAnalysis& m_analysis;
    AppNotices& m_notices;
    Subscription m_analysisSubscription;
    Subscription m_workbookSubscription;
    State m_state = State::NoPlate;
    std::shared_ptr<const Workbook> m_shownWorkbook;
    StateCell<QuantConfig>::Ptr m_shownSettings;
    std::shared_ptr<const QuantOutcome> m_outcome;
    std::optional<ReportContent> m_content;

    EmptyState* m_empty;
    Callout* m_callout;
    QWidget* m_calloutBox;
    QWidget* m_reportBox;
    Button* m_printButton;
    QScrollArea* m_scroll;
    ReportPage* m_page;
};

} // namespace kestrine::ui
