#pragma once
// The results drawer of the Analyze view: the QC verdict with each check,
// the analysis warnings, the unknowns heading with "Copy TSV", and the
// unknowns table with its unfolding arithmetic, all from the active plate's
// one analysis outcome. An analysis error is the panel's only text.

#include "analysis/Quantitation.h"
#include "util/Observable.h"

#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace kestrine {
class ActivePlateAnalysis;
}

namespace kestrine::ui {

class Button;
class Callout;
class CheckLine;
class TextLabel;
class UnknownsTable;
class VisibilityBatch;

class ResultsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPanel(ActivePlateAnalysis& analysis, QWidget* parent = nullptr);

    /// Shows an outcome (the panel follows the analysis on its own).
    void setOutcome(std::shared_ptr<const QuantOutcome> outcome);
    /// Writes the unknowns as tab-separated text to the system clipboard; a
    /// number the formatters refuse leaves the clipboard unchanged.
    void copyTsv();

    UnknownsTable* table() const { return m_table; }

private:
    void refresh();
    void showResult(const QuantResult& result);
    void showChecks(const QcResult& qc, VisibilityBatch& batch);

    ActivePlateAnalysis& m_analysis;
    Subscription m_analysisSubscription;
    std::shared_ptr<const QuantOutcome> m_outcome;
    TextLabel* m_message;
    QWidget* m_content;
    TextLabel* m_headline;
    QWidget* m_checks;
    QVBoxLayout* m_checkColumn;
    std::vector<CheckLine*> m_checkLines; ///< reused from result to result
    Callout* m_warnings;
    TextLabel* m_heading;
    Button* m_copy;
    TextLabel* m_noUnknowns;
    UnknownsTable* m_table;
};

} // namespace kestrine::ui
