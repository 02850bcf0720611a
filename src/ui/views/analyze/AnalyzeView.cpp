/*
 * Shows the active plate's analysis as it stands. The constructor builds the fixed widgets once;
 * refresh() then fills them, at the end of construction and again on each notification from the
 * analysis. It passes the plate to the signal map and the exclusion list, and the fit result, when
 * there is one, to the chart, summary and action buttons. Rows and buttons are pooled: they are
 * added when more are needed and hidden when fewer are, never deleted here. Width is handled apart
 * from content: fitBlocks() picks the arrangement and arrangeBlocks() carries it out. A click on
 * an action button writes an exclusion to the workbook store.
 */
#include "ui/views/analyze/AnalyzeView.h"

#include "analysis/ExclusionText.h"
#include "analysis/ResultCells.h"
#include "store/LayoutEditor.h"
#include "store/WorkbookStore.h"
#include "store/ActivePlateAnalysis.h"
#include "ui/app/ErrorGuard.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/controls/Button.h"
#include "ui/controls/Callout.h"
#include "ui/controls/QtText.h"
#include "ui/controls/TextLabel.h"
#include "ui/frame/Panels.h"
#include "ui/platemap/ExclusionMarks.h"
#include "ui/platemap/PlateMap.h"
#include "ui/views/EmptyState.h"
#include "ui/views/LayoutOnly.h"
#include "ui/views/VisibilityBatch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrine::ui {

namespace {

// Serves as the grid's spacing and as a term of the width sum in fitBlocks(), so the two stay in
// step.
constexpr int kBlockGap = 32;
constexpr int kScrollBarRoom = 16;

/// A block of the main area: its title, then its content.
QWidget* makeBlock(const QString& title, QWidget* parent, QVBoxLayout*& column)
{
    // `column` is an output: it comes back as the block's layout with the heading already in it,
    // so callers append their content below the title.
    auto* block = new QWidget(parent);
    markLayoutOnly(block);
    block->setAccessibleName(title);
    column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeHeading(title, block, TextSize::Base));
    return block;
}

} // namespace

// The advice starts with a space because it follows the error as a second sentence; the error
// brings its own closing punctuation.
QString notEnoughToFitText(const QString& error)
{
    return error
           + QStringLiteral(" You need standards with concentrations and at least as many levels as the model has "
                            "parameters.");
}

// The order matters at the end: refresh() uses nearly every widget member without a null check, so
// the subscription and the first refresh come after all of them exist.
AnalyzeView::AnalyzeView(ActivePlateAnalysis& analysis, WorkbookStore& workbooks, QWidget* parent)
    : QWidget(parent)
    , m_analysis(analysis)
    , m_workbooks(workbooks)
{
    setAccessibleName(QStringLiteral("Analyse"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_empty = new EmptyState(QStringLiteral("No plate open. Import and lay out a plate, then analyse it here."), this);
    column->addWidget(m_empty);

    m_scroll = makeScrollBody(this);
    m_scroll->setAccessibleName(QStringLiteral("Analysis blocks"));
    // Made without a parent; it is handed to the scroll area once its blocks are in place.
    m_blocks = new QWidget;
    m_blocks->setObjectName(QStringLiteral("analyzeBlocks"));
    markLayoutOnly(m_blocks);
    m_grid = new QGridLayout(m_blocks);
    m_grid->setContentsMargins(24, 20, 24, 24);
    m_grid->setHorizontalSpacing(kBlockGap);
    m_grid->setVerticalSpacing(kBlockGap);

    QVBoxLayout* signalColumn = nullptr;
    m_signalBlock = makeBlock(QStringLiteral("Signal"), m_blocks, signalColumn);
    m_map = new PlateMap(m_selection, m_signalBlock);
    m_map->setMode(PlateMapMode::Heatmap);
    // The overlay looks at m_shownLayout each time it paints, so it is installed once and follows
    // later layout changes. Before the first plate the optional is empty and no marks are drawn.
    m_map->setOverlay([this](QPainter& p, const PlateGeometry& g) {
        if (m_shownLayout) {
            paintExclusionMarks(p, g, *m_shownLayout);
        }
    });
    signalColumn->addWidget(m_map, 0, Qt::AlignLeft);
    signalColumn->addStretch(1);

    QVBoxLayout* curveColumn = nullptr;
    m_curveBlock = makeBlock(QStringLiteral("Standard curve"), m_blocks, curveColumn);
    m_alert = new Callout(Tone::Warn, QString(), m_curveBlock, QStringLiteral("Not enough to fit a curve yet"));
    m_alert->setMaximumWidth(460);
    // In a row of its own: a row gives it its capped width before asking its
    // height, where the column would ask the height of its own full width
    // and cut the wrapped advice short.
    // The alert takes all of the row up to its width, the stretch what is
    // left on the right.
    auto* alertRow = new QHBoxLayout;
    // With equal factors a 600 pixel row would offer the alert about 300; at 1000 to 1 it is
    // offered nearly all 600 and its maximum width of 460 decides.
    alertRow->addWidget(m_alert, 1000);
    alertRow->addStretch(1);
    curveColumn->addLayout(alertRow);
    m_chart = new CalibrationChart(m_curveBlock);
    m_chart->setMaximumWidth(460);
    curveColumn->addWidget(m_chart);
    m_summary = new QWidget(m_curveBlock);
    m_summary->setAccessibleName(QStringLiteral("Fit summary"));
    markLayoutOnly(m_summary);
    m_summaryGrid = new QGridLayout(m_summary);
    m_summaryGrid->setContentsMargins(0, 0, 0, 0);
    m_summaryGrid->setHorizontalSpacing(16);
    m_summaryGrid->setVerticalSpacing(4);
    m_summaryGrid->setColumnStretch(1, 1);
    curveColumn->addWidget(m_summary);
    m_actions = new QWidget(m_curveBlock);
    m_actions->setAccessibleName(QStringLiteral("Diagnosis actions"));
    markLayoutOnly(m_actions);
    auto* actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(8);
    // This stretch stays the last item: showActions() inserts its buttons in front of it, which
    // keeps them to the left.
    actionRow->addStretch(1);
    m_actions->hide();
    curveColumn->addWidget(m_actions);
    m_exclusions = new QWidget(m_curveBlock);
    m_exclusions->setAccessibleName(QStringLiteral("Excluded wells"));
    markLayoutOnly(m_exclusions);
    auto* exclusionColumn = new QVBoxLayout(m_exclusions);
    exclusionColumn->setContentsMargins(0, 8, 0, 0);
    exclusionColumn->setSpacing(6);
    exclusionColumn->addWidget(makeHeading(QStringLiteral("Excluded wells"), m_exclusions, TextSize::Sm));
    // Has no parent until addLayout() below adopts it. The labels put in it later are therefore
    // given m_exclusions as parent explicitly.
    m_exclusionGrid = new QGridLayout;
    m_exclusionGrid->setContentsMargins(0, 0, 0, 0);
    m_exclusionGrid->setHorizontalSpacing(16);
    m_exclusionGrid->setVerticalSpacing(4);
    m_exclusionGrid->setColumnStretch(1, 1);
    exclusionColumn->addLayout(m_exclusionGrid);
    m_exclusions->hide();
    curveColumn->addWidget(m_exclusions);
    curveColumn->addStretch(1);

    // Starts from the side-by-side default of m_sideBySide; the first resize corrects it if the
    // view is too narrow.
    arrangeBlocks();
    setScrollContent(m_scroll, m_blocks);
    column->addWidget(m_scroll);

    // The callback ignores its arguments and reads the state afresh. It captures `this`, so the
    // subscription is held as a member and ends with the view.
    m_analysisSubscription = analysis.subscribe([this](const auto&, const auto&) { refresh(); });
    refresh();
}

// Ends in one of three states: no plate (only the empty message), a plate without a result
// (signal, exclusions and alert), or a plate with a result (the alert gives way to chart and
// summary). Exceptions are reported here instead of passing into the code that sent the
// notification.
void AnalyzeView::refresh()
{
    try {
        const ActivePlateOutcome& state = m_analysis.state();
        const bool hasPlate = state.plate != nullptr;
        m_empty->setVisible(!hasPlate);
        m_scroll->setVisible(hasPlate);
        if (!hasPlate) {
            return;
        }
        // Neither of these depends on a fit, so they are updated before the result is checked and
        // stay current while the alert is up.
        showSignal(*state.plate, state.signal);
        showExclusions(*state.plate);

        // A plate in the state must come with an outcome, as this is not checked. The chart is
        // later given a pointer to the result that shares ownership of the whole outcome, so the
        // result lives as long as the chart holds it.
        const QuantOutcome& outcome = *state.outcome;
        m_alert->setVisible(!outcome.result);
        m_chart->setVisible(outcome.result.has_value());
        m_summary->setVisible(outcome.result.has_value());
        if (!outcome.result) {
            m_actions->hide();
            m_alert->setMessage(notEnoughToFitText(qs(outcome.error)));
            m_chart->clearResult();
            return;
        }
        // The chart shares the outcome's result rather than copying it.
        m_chart->setResult(std::shared_ptr<const QuantResult>(state.outcome, &*outcome.result));
        showSummary(*outcome.result);
        showActions(*outcome.result);
        fitBlocks(); // the fit summary's width may have changed
    } catch (...) {
        ErrorGuard::instance().reportCurrent(this, "AnalyzeView");
    }
}

// Layouts are compared by value, signals by pointer. Keeping the shown signal in m_shownSignal
// also keeps its vector alive, so a new vector can't turn up at the same address and be mistaken
// for the old one. `signal` must not be null when it differs from the one shown.
void AnalyzeView::showSignal(const Plate& plate,
                             const std::shared_ptr<const std::vector<std::optional<double>>>& signal)
{
    // A settings change keeps the plate's layout and, unless the reads
    // changed, the very same signal: the map is then left as it is.
    m_map->setFormat(isPlateFormat(plate.format) ? plate.format : 96); // nothing when it is the same
    if (!m_shownLayout || *m_shownLayout != plate.layout) {
        // Stored before the map is told, since the overlay draws its marks from this copy.
        m_shownLayout = plate.layout;
        m_map->setPlateLayout(plate.layout);
    }
    if (signal != m_shownSignal) {
        m_shownSignal = signal;
        m_map->setValues(*signal);
    }
}

void AnalyzeView::showSummary(const QuantResult& result)
{
    // The rows are kept from result to result; a label whose text stays the
    // same is not laid out again.
    const std::vector<FitSummaryRow> rows = kestrine::fitSummary(result);
    // The pool's size is also the next free grid row: with 4 rows pooled and 6 needed, this adds
    // grid rows 4 and 5.
    while (m_summaryRows.size() < rows.size()) {
        const int row = static_cast<int>(m_summaryRows.size());
        auto* label = new TextLabel(QString(), m_summary, TextSize::Xs, Token::InkMuted);
        auto* value = new TextLabel(QString(), m_summary, TextSize::Xs, Token::Ink, kWeightRegular, FontFamily::Mono);
        value->setWordWrap(true); // a diagnosis is a sentence; the summary keeps the column's width
        // Top alignment keeps the label level with the first line of a value that wraps.
        m_summaryGrid->addWidget(label, row, 0, Qt::AlignTop);
        m_summaryGrid->addWidget(value, row, 1);
        m_summaryRows.emplace_back(label, value);
    }
    // Showing a widget lays out every shown ancestor at once, so rows come
    // and go while the summary is hidden: one layout pass, not one per row.
    VisibilityBatch batch(m_summary);
    // Runs over the pool, not the new rows, so leftovers get hidden: with 6 pooled and 4 in use,
    // rows 4 and 5 disappear.
    for (std::size_t i = 0; i < m_summaryRows.size(); ++i) {
        const bool used = i < rows.size();
        if (used) {
            m_summaryRows[i].first->setText(qs(rows[i].label));
            m_summaryRows[i].second->setText(qs(rows[i].value));
        }
        batch.setVisible(m_summaryRows[i].first, used);
        batch.setVisible(m_summaryRows[i].second, used);
    }
}

void AnalyzeView::showActions(const QuantResult& result)
{
    // Only diagnoses that name both a well and an action get a button. The pointers refer into
    // `result` and are used only within this call.
    std::vector<const FitDiagnosis*> offers;
    for (const FitDiagnosis& diagnosis : result.diagnoses) {
        if (diagnosis.well && diagnosis.action) {
            offers.push_back(&diagnosis);
        }
    }
    // The cast relies on the constructor having given m_actions a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(m_actions->layout());
    while (m_actionButtons.size() < offers.size()) {
        auto* button = new Button(QString(), m_actions, ButtonVariant::Secondary, ControlSize::Sm);
        row->insertWidget(static_cast<int>(m_actionButtons.size()), button);
        // Taken before the push_back below, so it equals the button's own position in the pool and
        // thus its place among the offers.
        const std::size_t index = m_actionButtons.size();
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            // The offer is read again on the click: the result may have changed.
            const QuantOutcome& outcome = *m_analysis.state().outcome;
            if (!outcome.result) {
                return;
            }
            // Counts offers by the same test as above; the && chain raises `seen` only for
            // diagnoses that pass it. With diagnoses [no action, A7, B2], index 0 finds A7 and
            // index 1 finds B2. If fewer offers remain than the index, the click does nothing.
            std::size_t seen = 0;
            for (const FitDiagnosis& diagnosis : outcome.result->diagnoses) {
                if (diagnosis.well && diagnosis.action && seen++ == index) {
                    excludeWells(m_workbooks, {*diagnosis.well}, exclusionReason::outlier, *diagnosis.action);
                    return;
                }
            }
        });
        m_actionButtons.push_back(button);
    }
    for (std::size_t i = 0; i < m_actionButtons.size(); ++i) {
        const bool used = i < offers.size();
        if (used) {
            m_actionButtons[i]->setText(qs(*offers[i]->action));
            m_actionButtons[i]->setAccessibleName(qs(*offers[i]->action));
        }
        m_actionButtons[i]->setVisible(used);
    }
    m_actions->setVisible(!offers.empty());
}

// Uses the same pooling as the summary, with one pair of labels per excluded well.
void AnalyzeView::showExclusions(const Plate& plate)
{
    const std::vector<ReasonedExclusion> exclusions = reasonedExclusions(plate);
    while (m_exclusionRows.size() < exclusions.size()) {
        const int row = static_cast<int>(m_exclusionRows.size());
        auto* well = new TextLabel(QString(), m_exclusions, TextSize::Xs, Token::Ink, kWeightRegular, FontFamily::Mono);
        auto* detail = new TextLabel(QString(), m_exclusions, TextSize::Xs, Token::InkMuted);
        detail->setWordWrap(true);
        m_exclusionGrid->addWidget(well, row, 0, Qt::AlignTop);
        m_exclusionGrid->addWidget(detail, row, 1);
        m_exclusionRows.emplace_back(well, detail);
    }
    for (std::size_t i = 0; i < m_exclusionRows.size(); ++i) {
        const bool used = i < exclusions.size();
        if (used) {
            m_exclusionRows[i].first->setText(qs(exclusions[i].wellLabel));
            m_exclusionRows[i].second->setText(qs(exclusionDetail(exclusions[i].exclusion)));
        }
        m_exclusionRows[i].first->setVisible(used);
        m_exclusionRows[i].second->setVisible(used);
    }
    // Hides the heading along with the rows when nothing is excluded.
    m_exclusions->setVisible(!exclusions.empty());
}

void AnalyzeView::arrangeBlocks()
{
    // Both blocks leave the grid before either is placed again, so neither keeps its old cell.
    // removeWidget() only drops the layout item: the widgets keep their parent and state, and on
    // the first call there is nothing to drop.
    m_grid->removeWidget(m_signalBlock);
    m_grid->removeWidget(m_curveBlock);
    if (m_sideBySide) {
        m_grid->addWidget(m_signalBlock, 0, 0, Qt::AlignTop);
        m_grid->addWidget(m_curveBlock, 0, 1, Qt::AlignTop);
        m_grid->setColumnStretch(0, 0);
        m_grid->setColumnStretch(1, 1);
    } else {
        m_grid->addWidget(m_signalBlock, 0, 0, Qt::AlignTop);
        m_grid->addWidget(m_curveBlock, 1, 0, Qt::AlignTop);
        // Undoes the stretch of the side-by-side arrangement; otherwise the now empty second
        // column would go on claiming spare width.
        m_grid->setColumnStretch(1, 0);
    }
    // Row 2 holds no block in either arrangement; it takes the spare height so the blocks stay at
    // the top.
    m_grid->setRowStretch(2, 1);
}

void AnalyzeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitBlocks();
}

void AnalyzeView::fitBlocks()
{
    // Side by side when both fit, one above the other on narrow windows.
    const QMargins margins = m_grid->contentsMargins();
    // The curve's column may shrink to its least width (the chart scales, the
    // fit summary does not wrap); room is kept for the vertical scroll bar.
    const int curve = std::max(360, m_curveBlock->minimumSizeHint().width());
    // Margins of 24 + 24, the gap of 32 and 16 for the scroll bar make 96. With a signal block 500
    // wide and the curve at its floor of 360, the sum is 956: a view 956 wide shows them side by
    // side, one of 955 stacks them.
    const int needed = margins.left() + margins.right() + m_signalBlock->sizeHint().width() + kBlockGap + curve
                       + kScrollBarRoom;
    const bool sideBySide = width() >= needed;
    // The grid is rebuilt only when the choice flips, not on each resize step.
    if (sideBySide != m_sideBySide) {
        m_sideBySide = sideBySide;
        arrangeBlocks();
    }
}

} // namespace kestrine::ui
