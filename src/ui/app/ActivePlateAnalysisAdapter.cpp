#include "ui/app/ActivePlateAnalysisAdapter.h"

namespace kestrine::ui {

ActivePlateAnalysisAdapter::ActivePlateAnalysisAdapter(ActivePlateAnalysis& analysis, QObject* parent)
    : QObject(parent)
    , m_analysis(analysis)
{
    m_subscription = m_analysis.subscribe(
        [this](const ActivePlateOutcome&, const ActivePlateOutcome&) { emit outcomeChanged(); });
}

} // namespace kestrine::ui
