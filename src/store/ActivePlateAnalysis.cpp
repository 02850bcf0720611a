#include "store/ActivePlateAnalysis.h"

namespace kestrine {

ActivePlateAnalysis::ActivePlateAnalysis(const WorkbookStore& workbooks, const QuantConfigStore& config,
                                         Analyzer analyzer)
    : m_workbooks(workbooks)
    , m_config(config)
    , m_analyzer(analyzer ? std::move(analyzer) : Analyzer(analyzeQuantOutcome))
{
}

std::shared_ptr<const QuantOutcome> ActivePlateAnalysis::quantResultForActivePlate()
{
    const WorkbookState& state = m_workbooks.state();
    const Plate* plate = activePlate(state);
    if (!plate) {
        return nullptr;
    }
    StateCell<QuantConfig>::Ptr settings = m_config.snapshot();
    const bool sameSettings = m_settings && (m_settings == settings || *m_settings == *settings);
    // Every change copies the workbook, so compare the plate's value once
    // the workbook itself is a new one.
    const bool samePlate = m_plate && (m_plate == plate || *m_plate == *plate);
    if (m_outcome && sameSettings && samePlate) {
        m_workbook = state.workbook;
        m_plate = plate;
        m_settings = settings;
        return m_outcome;
    }
    m_outcome = std::make_shared<const QuantOutcome>(m_analyzer(*plate, *settings));
    m_workbook = state.workbook;
    m_plate = plate;
    m_settings = settings;
    return m_outcome;
}

} // namespace kestrine
