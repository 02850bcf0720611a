#pragma once
// The one analysis outcome every view shows (Analyze view, results drawer,
// chart, report): the quantitation of the active plate under the current
// settings, recomputed only when the active plate's value or the settings
// change.

#include "analysis/Quantitation.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"

#include <functional>
#include <memory>

namespace kestrine {

class ActivePlateAnalysis {
public:
    using Analyzer = std::function<QuantOutcome(const Plate&, const QuantConfig&)>;

    /// Both stores must outlive this object. The analyzer defaults to
    /// analyzeQuantOutcome.
    ActivePlateAnalysis(const WorkbookStore& workbooks, const QuantConfigStore& config, Analyzer analyzer = {});

    /// The outcome for the active plate, or null when no plate is active.
    std::shared_ptr<const QuantOutcome> quantResultForActivePlate();

private:
    const WorkbookStore& m_workbooks;
    const QuantConfigStore& m_config;
    Analyzer m_analyzer;
    // What the cached outcome was computed from; m_plate points into
    // m_workbook, which keeps it alive.
    std::shared_ptr<const Workbook> m_workbook;
    const Plate* m_plate = nullptr;
    StateCell<QuantConfig>::Ptr m_settings;
    std::shared_ptr<const QuantOutcome> m_outcome;
};

} // namespace kestrine
