#pragma once
// Qt face of the active plate's analysis: one signal whenever the outcome
// (or the plate it belongs to) is a new one, so that the heat map, the
// chart, the fit summary, the drawer and the report refresh together.
// While nothing listens, the analysis waits until it is asked.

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

protected:
    /// The analysis follows every store change only while a view listens.
    void connectNotify(const QMetaMethod& signal) override;

private:
    void follow();

    ActivePlateAnalysis& m_analysis;
    Subscription m_subscription;
};

} // namespace kestrine::ui
