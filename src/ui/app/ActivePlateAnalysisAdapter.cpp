/*
 * Turns the analysis's change callbacks into a Qt signal, subscribing on the first connection to
 * outcomeChanged and dropping the subscription at the first change that finds nobody connected.
 */
#include "ui/app/ActivePlateAnalysisAdapter.h"

#include <QMetaMethod>

namespace kestrine::ui {

ActivePlateAnalysisAdapter::ActivePlateAnalysisAdapter(ActivePlateAnalysis& analysis, QObject* parent)
    : QObject(parent)
    , m_analysis(analysis)
{
}

void ActivePlateAnalysisAdapter::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&ActivePlateAnalysisAdapter::outcomeChanged)) {
        follow();
    }
}

void ActivePlateAnalysisAdapter::follow()
{
    // A further connection shares the running subscription, so one change emits the signal once.
    if (m_subscription.active()) {
        return;
    }
    m_subscription = m_analysis.subscribe([this](const ActivePlateOutcome&, const ActivePlateOutcome&) {
        if (!isSignalConnected(QMetaMethod::fromSignal(&ActivePlateAnalysisAdapter::outcomeChanged))) {
            m_subscription.reset(); // the last view has gone
            return;
        }
        emit outcomeChanged();
    });
}

} // namespace kestrine::ui
