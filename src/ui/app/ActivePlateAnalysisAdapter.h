#pragma once
// Qt face of the active plate's analysis: one signal whenever the outcome
// (or the plate it belongs to) is a new one, so that the heat map, the
// chart, the fit summary, the drawer and the report refresh together.

#include "store/ActivePlateAnalysis.h"

#include <QObject>

namespace kestrine::ui {

class ActivePlateAnalysisAdapter : public QObject {
    Q_OBJECT
public:
    /// `analysis` must outlive the adapter.
    explicit ActivePlateAnalysisAdapter(ActivePlateAnalysis& analysis, QObject* parent = nullptr);

    /// The current outcome (never null; an error text without a plate).
    const ActivePlateOutcome& state() { return m_analysis.state(); }
    ActivePlateAnalysis& analysis() { return m_analysis; }

signals:
    void outcomeChanged();

private:
    ActivePlateAnalysis& m_analysis;
    Subscription m_subscription;
};

} // namespace kestrine::ui
