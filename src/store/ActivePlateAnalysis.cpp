/*
 * Caches the analysis of the active plate and renews it when a store has changed. A store
 * notification marks the cache stale; with listeners present it is refreshed at once, otherwise
 * the work waits for the next call to state. A refresh compares plate and settings with those of
 * the cached outcome, so unrelated workbook edits cost no new analysis and notify nobody.
 */
#include "store/ActivePlateAnalysis.h"

#include "analysis/PlateSignal.h"

namespace kestrine {

namespace {

// Of the settings, just these two reads decide whether a cached signal is reused, so other changes
// rerun the analyzer but keep the heat map.
bool sameSignalReads(const QuantConfig& a, const QuantConfig& b)
{
    return a.primaryReadId == b.primaryReadId && a.referenceReadId == b.referenceReadId;
}

} // namespace

ActivePlateAnalysis::ActivePlateAnalysis(WorkbookStore& workbooks, QuantConfigStore& config, Analyzer analyzer)
    : m_workbooks(workbooks)
    , m_config(config)
    , m_analyzer(analyzer ? std::move(analyzer) : Analyzer(analyzeQuantOutcome))
{
    // The callbacks capture this, so the object must stay at its address while subscribed.
    m_workbookSubscription =
        workbooks.subscribe([this](const WorkbookState&, const WorkbookState&) { storeChanged(); });
    m_configSubscription = config.subscribe([this](const QuantConfig&, const QuantConfig&) { storeChanged(); });
}

void ActivePlateAnalysis::storeChanged()
{
    m_stale = true;
    if (m_listeners.size() == 0) {
        return; // nobody is looking: compute when asked
    }
    // Taken before refresh replaces the state, so that listeners can be given the previous
    // outcome.
    StateCell<ActivePlateOutcome>::Ptr before = m_state.snapshot();
    if (refresh()) {
        m_listeners.notify(m_state.get(), *before);
    }
}

bool ActivePlateAnalysis::refresh()
{
    if (!m_stale) {
        return false;
    }
    m_stale = false;
    const WorkbookState& workbookState = m_workbooks.state();
    const Plate* plate = activePlate(workbookState);
    StateCell<QuantConfig>::Ptr settings = m_config.snapshot();
    const ActivePlateOutcome& current = m_state.get();

    ActivePlateOutcome next;
    next.workbook = workbookState.workbook;
    next.plate = plate;
    next.settings = settings;
    if (!plate) {
        // On the first call the outcome is still null, so the message is published once; later
        // refreshes without a plate report no change.
        if (current.outcome && !current.plate) {
            return false;
        }
        next.outcome = std::make_shared<const QuantOutcome>(QuantOutcome{std::nullopt, kNoPlateOpenMessage});
        next.signal = std::make_shared<const std::vector<std::optional<double>>>();
        m_state.replace(std::move(next));
        return true;
    }

    // Every change copies the workbook, so compare the plate's value once
    // the workbook itself is a new one.
    const bool samePlate = current.plate && (current.plate == plate || *current.plate == *plate);
    // Pointer equality is tried first to spare the comparison by value.
    const bool sameSettings = current.settings && (current.settings == settings || *current.settings == *settings);
    if (samePlate && sameSettings) {
        // Keep the newest workbook alive, but the outcome is the same one.
        next.outcome = current.outcome;
        next.signal = current.signal;
        m_state.replace(std::move(next));
        return false;
    }
    next.outcome = std::make_shared<const QuantOutcome>(m_analyzer(*plate, *settings));
    // samePlate is tested first: it implies an earlier outcome with a plate, which was stored with
    // its settings, so current.settings can be dereferenced.
    next.signal = samePlate && sameSignalReads(*current.settings, *settings)
                      ? current.signal
                      : std::make_shared<const std::vector<std::optional<double>>>(plateSignal(*plate, *settings));
    m_state.replace(std::move(next));
    return true;
}

const ActivePlateOutcome& ActivePlateAnalysis::state()
{
    refresh();
    return m_state.get();
}

std::shared_ptr<const QuantOutcome> ActivePlateAnalysis::quantResultForActivePlate()
{
    const ActivePlateOutcome& current = state();
    // Without a plate the stored outcome holds the message, so null is returned in its place.
    return current.plate ? current.outcome : nullptr;
}

} // namespace kestrine
