#include "ui/views/analyze/AnalyzeView.h"

#include "analysis/ResultCells.h"
#include "ui/app/ActivePlateAnalysisAdapter.h"
#include "ui/app/ErrorGuard.h"
#include "ui/chart/CalibrationChart.h"
#include "ui/controls/Callout.h"
#include "ui/controls/QtText.h"
#include "ui/controls/TextLabel.h"
#include "ui/frame/Panels.h"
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

constexpr int kBlockGap = 32;
constexpr int kScrollBarRoom = 16;

/// A block of the main area: its title, then its content.
QWidget* makeBlock(const QString& title, QWidget* parent, QVBoxLayout*& column)
{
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

QString notEnoughToFitText(const QString& error)
{
    return error
        + QStringLiteral(" You need standards with concentrations and at least as many levels as the model has "
                         "parameters.");
}

AnalyzeView::AnalyzeView(ActivePlateAnalysisAdapter& analysis, QWidget* parent)
    : QWidget(parent)
    , m_analysis(analysis)
{
    setAccessibleName(QStringLiteral("Analyse"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_empty = new EmptyState(QStringLiteral("No plate open. Import and lay out a plate, then analyse it here."), this);
    column->addWidget(m_empty);

    m_scroll = makeScrollBody(this);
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
    curveColumn->addStretch(1);

    arrangeBlocks();
    setScrollContent(m_scroll, m_blocks);
    column->addWidget(m_scroll);

    connect(&analysis, &ActivePlateAnalysisAdapter::outcomeChanged, this, &AnalyzeView::refresh);
    refresh();
}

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
        showSignal(*state.plate, state.signal);

        const QuantOutcome& outcome = *state.outcome;
        m_alert->setVisible(!outcome.result);
        m_chart->setVisible(outcome.result.has_value());
        m_summary->setVisible(outcome.result.has_value());
        if (!outcome.result) {
            m_alert->setMessage(notEnoughToFitText(qs(outcome.error)));
            m_chart->clearResult();
            return;
        }
        // The chart shares the outcome's result rather than copying it.
        m_chart->setResult(std::shared_ptr<const QuantResult>(state.outcome, &*outcome.result));
        showSummary(*outcome.result);
        fitBlocks(); // the fit summary's width may have changed
    } catch (...) {
        ErrorGuard::instance().reportCurrent(this, "AnalyzeView");
    }
}

void AnalyzeView::showSignal(const Plate& plate, const std::shared_ptr<const std::vector<std::optional<double>>>& signal)
{
    // A settings change keeps the plate's layout and, unless the reads
    // changed, the very same signal: the map is then left as it is.
    m_map->setFormat(isPlateFormat(plate.format) ? plate.format : 96); // nothing when it is the same
    if (!m_shownLayout || *m_shownLayout != plate.layout) {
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
    while (m_summaryRows.size() < rows.size()) {
        const int row = static_cast<int>(m_summaryRows.size());
        auto* label = new TextLabel(QString(), m_summary, TextSize::Xs, Token::InkMuted);
        auto* value = new TextLabel(QString(), m_summary, TextSize::Xs, Token::Ink, kWeightRegular, FontFamily::Mono);
        value->setWordWrap(true); // a diagnosis is a sentence; the summary keeps the column's width
        m_summaryGrid->addWidget(label, row, 0, Qt::AlignTop);
        m_summaryGrid->addWidget(value, row, 1);
        m_summaryRows.push_back({label, value});
    }
    // Showing a widget lays out every shown ancestor at once, so rows come
    // and go while the summary is hidden: one layout pass, not one per row.
    VisibilityBatch batch(m_summary);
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

void AnalyzeView::arrangeBlocks()
{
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
        m_grid->setColumnStretch(1, 0);
    }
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
    const int needed = margins.left() + margins.right() + m_signalBlock->sizeHint().width() + kBlockGap + curve +
        kScrollBarRoom;
    const bool sideBySide = width() >= needed;
    if (sideBySide != m_sideBySide) {
        m_sideBySide = sideBySide;
        arrangeBlocks();
    }
}

} // namespace kestrine::ui
