#pragma once
// The Analyze view's main area: the plate's signal as a heat map beside the
// standard curve with its fit summary, or the alert that says why there is
// no curve yet. Both blocks follow the active plate's one analysis outcome.
// Under the summary: a button for each diagnosis that offers to exclude a
// well ("Exclude A7 (outlier)", one undoable step), and the wells excluded
// with a reason, each with its reason and time.

#include "analysis/Quantitation.h"
#include "store/SelectionStore.h"
#include "util/Observable.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QScrollArea;

namespace kestrine {
class ActivePlateAnalysis;
class WorkbookStore;
} // namespace kestrine

namespace kestrine::ui {

class Button;
class CalibrationChart;
class Callout;
class EmptyState;
class PlateMap;
class TextLabel;

class AnalyzeView : public QWidget {
    Q_OBJECT
public:
    /// A diagnosis's offered exclusion is written into `workbooks`.
    AnalyzeView(ActivePlateAnalysis& analysis, WorkbookStore& workbooks, QWidget* parent = nullptr);

    PlateMap* heatMap() const { return m_map; }
    CalibrationChart* chart() const { return m_chart; }
    Callout* alert() const { return m_alert; }
    QWidget* fitSummary() const { return m_summary; }
    /// The wells excluded with a reason ("Excluded wells"); hidden when none is.
    QWidget* exclusions() const { return m_exclusions; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showSignal(const Plate& plate, const std::shared_ptr<const std::vector<std::optional<double>>>& signal);
    void showSummary(const QuantResult& result);
    void showActions(const QuantResult& result);
    void showExclusions(const Plate& plate);
    void arrangeBlocks();
    /// Side by side or stacked, whichever the view's width allows.
    void fitBlocks();

    ActivePlateAnalysis& m_analysis;
    Subscription m_analysisSubscription;
    // The heat map selects nothing here; a store of its own keeps it apart
    // from the Layout view's selection.
    SelectionStore m_selection;
    EmptyState* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_blocks;
    QGridLayout* m_grid;
    QWidget* m_signalBlock;
    QWidget* m_curveBlock;
    PlateMap* m_map;
    Callout* m_alert;
    CalibrationChart* m_chart;
    QWidget* m_summary;
    QGridLayout* m_summaryGrid;
    std::vector<std::pair<TextLabel*, TextLabel*>> m_summaryRows; ///< label and value, reused
    WorkbookStore& m_workbooks;
    QWidget* m_actions;
    std::vector<Button*> m_actionButtons;
    QWidget* m_exclusions;
    QGridLayout* m_exclusionGrid;
    std::vector<std::pair<TextLabel*, TextLabel*>> m_exclusionRows;
    std::optional<Layout> m_shownLayout;
    std::shared_ptr<const std::vector<std::optional<double>>> m_shownSignal;
    bool m_sideBySide = true;
};

/// The alert's text: the analysis error, then the advice sentence.
QString notEnoughToFitText(const QString& error);

} // namespace kestrine::ui
