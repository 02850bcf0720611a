/*
 * Switches between three panes, for no plate, no result and a report, and prints the report. Each
 * change of the analysis or the workbook calls refresh, which compares the new state with the one
 * shown, picks the pane and composes the report when there is a result. The composed content is
 * held here as well as given to the page, and printTo works from that copy and the outcome, not
 * from the screen layout.
 */
#include "ui/views/report/ReportView.h"

#include "store/ActivePlateAnalysis.h"
#include "ui/app/AppNotices.h"
#include "ui/app/WindowBack.h"
#include "store/WorkbookStore.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/report/ReportPainter.h"
#include "ui/views/EmptyState.h"
#include "ui/views/report/ReportPage.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrine::ui {

namespace {

constexpr const char* kNoPlateText = "Open and analyse a workbook to generate its report.";

} // namespace

ReportView::ReportView(ActivePlateAnalysis& analysis, WorkbookStore& workbooks, AppNotices& notices, QWidget* parent)
    : QWidget(parent)
    , m_analysis(analysis)
    , m_notices(notices)
    , m_empty(new EmptyState(QString::fromUtf8(kNoPlateText), this))
    , m_callout(new Callout(Tone::Warn, {}, nullptr, QStringLiteral("No result to report yet")))
    , m_calloutBox(new QWidget(this))
    , m_reportBox(new QWidget(this))
    , m_printButton(new Button(QStringLiteral("Print / Save PDF"), nullptr, ButtonVariant::Primary))
    , m_scroll(new QScrollArea)
    , m_page(new ReportPage)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_calloutBox, 1);
    layout->addWidget(m_reportBox, 1);
    auto* calloutLayout = new QVBoxLayout(m_calloutBox);
    calloutLayout->setContentsMargins(24, 24, 24, 24);
    calloutLayout->addWidget(m_callout);
    calloutLayout->addStretch(1);

    // The bar above the page: never printed.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(24, 16, 24, 0);
    bar->addStretch(1);
    bar->addWidget(m_printButton);
    // The scroll area takes ownership of the page, as the layouts give the button, the callout and
    // the scroll area their parents; that is why these were created without one.
    m_scroll->setWidget(m_page);
    // The page follows the viewport's width, and so lays itself out again when the window is
    // resized.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The sheet lies on the view's canvas, in either theme.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_page->setAutoFillBackground(false);
    m_scroll->setAccessibleName(QStringLiteral("Report page"));
    auto* reportLayout = new QVBoxLayout(m_reportBox);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    reportLayout->setSpacing(0);
    reportLayout->addLayout(bar);
    reportLayout->addWidget(m_scroll, 1);
    connect(m_printButton, &Button::clicked, this, &ReportView::print);

    // The app-wide outcome, the one the Analyse view and the drawer show.
    // The workbook is followed too: its name and date are in the header,
    // and a rename gives no new outcome.
    m_analysisSubscription = analysis.subscribe([this](const auto&, const auto&) { refresh(); });
    m_workbookSubscription = workbooks.subscribe([this](const auto&, const auto&) { refresh(); });
    // Fills the view from the present state instead of waiting for the first change.
    refresh();
}

ReportView::~ReportView() = default;

void ReportView::refresh()
{
    const ActivePlateOutcome& current = m_analysis.state();
    const Plate* plate = current.plate;
    // One change can arrive both as a new outcome and as a new workbook:
    // the page is composed once for each state.
    if (m_shownWorkbook == current.workbook && m_outcome == current.outcome && m_shownSettings == current.settings) {
        return;
    }
    m_shownWorkbook = current.workbook;
    m_shownSettings = current.settings;
    m_outcome = plate ? current.outcome : nullptr;
    // Cleared before the state is chosen, so that printTo finds no content unless a report is
    // composed below.
    m_content.reset();
    if (!plate || !current.workbook) {
        m_state = State::NoPlate;
    } else if (!m_outcome || !m_outcome->result) {
        m_state = State::NoResult;
        // An analysis that failed with a message shows that message. No outcome, or one with
        // neither result nor message, shows the general prompt.
        const bool message = m_outcome && !m_outcome->error.empty();
        m_callout->setMessage(message ? QString::fromStdString(m_outcome->error)
                                      : QStringLiteral("Analyse the plate first."));
    } else {
        m_state = State::Report;
        // Reached only with a workbook, a plate and a result, which are dereferenced here.
        m_content = composeReport(*current.workbook, *plate, *current.settings, *m_outcome->result);
        m_page->setReport(*m_content, *m_outcome->result);
    }
    // The three tests exclude one another, so just one pane is visible.
    m_empty->setVisible(m_state == State::NoPlate);
    m_calloutBox->setVisible(m_state == State::NoResult);
    m_reportBox->setVisible(m_state == State::Report);
}

int ReportView::printTo(QPagedPaintDevice& device) const
{
    // With no report held the device is left untouched and the answer is 0.
    if (!m_content || !m_outcome || !m_outcome->result) {
        return 0;
    }
    return printReport(device, *m_content, *m_outcome->result);
}

void ReportView::print()
{
    // The Report state also guarantees the content that the document name is taken from.
    if (m_state != State::Report) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(reportDocumentTitle(*m_content));
    printer.setCreator(QStringLiteral("Kestrine"));
    const WindowBack back(this); // the keyboard returns here once the dialog closes
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print report"));
    // The dialog runs its own event loop, so a refresh can replace or clear the report while it is
    // open. What is printed is the content held after it closes, which is why printTo tests it
    // again.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Exceptions must not pass from a slot into Qt's event handling, so a failure while printing
    // ends here as a notice with its message.
    try {
        printTo(printer);
    } catch (const std::exception& e) {
        m_notices.showNotice({Tone::Danger, QStringLiteral("The report was not printed"), QString::fromUtf8(e.what())});
    }
}

} // namespace kestrine::ui
