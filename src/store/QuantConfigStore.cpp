/*
 * Keeps the current quantification settings and tells listeners about each change, through
 * publish. Edits made with setConfig are also written to the workbook as a quant analysis, while
 * settings adopted from a workbook, taken from a plate's defaults or reset are only published. A
 * subscription to the workbook store brings in the defaults of a newly active plate.
 */
#include "store/QuantConfigStore.h"

#include "analysis/PlateDefaults.h"
#include "store/WorkbookStore.h"

#include <algorithm>

namespace kestrine {

QuantConfig applyPatch(const QuantConfig& config, const QuantConfigPatch& patch)
{
    // Works on a copy, and a field absent from the patch keeps its present value.
    QuantConfig next = config;
    if (patch.modelId) {
        next.modelId = *patch.modelId;
    }
    if (patch.weighting) {
        next.weighting = *patch.weighting;
    }
    if (patch.primaryReadId) {
        next.primaryReadId = *patch.primaryReadId;
    }
    if (patch.referenceReadId) {
        next.referenceReadId = *patch.referenceReadId;
    }
    if (patch.extrapolationAllowed) {
        next.extrapolationAllowed = *patch.extrapolationAllowed;
    }
    if (patch.displayUnit) {
        next.displayUnit = *patch.displayUnit;
    }
    if (patch.molecularWeightGPerMol) {
        next.molecularWeightGPerMol = *patch.molecularWeightGPerMol;
    }
    return next;
}

QuantConfigStore::QuantConfigStore(WorkbookStore& workbooks)
    : m_workbooks(workbooks)
{
    m_workbookSubscription = workbooks.subscribe(
        [this](const WorkbookState& now, const WorkbookState& before) { activePlateChanged(now, before); });
}

namespace {

bool hasOwnQuantAnalysis(const Workbook& workbook, const std::string& plateId)
{
    return std::any_of(workbook.analyses.begin(), workbook.analyses.end(),
                       [&](const Analysis& a) { return a.kind == "quant" && a.plateId == plateId; });
}

} // namespace

void QuantConfigStore::activePlateChanged(const WorkbookState& now, const WorkbookState& before)
{
    const Plate* plate = activePlate(now);
    const Plate* was = activePlate(before);
    // The null test must come first, as the later conditions use the plate. Settings stay as they
    // are if the active plate is the same, its defaults are the general ones, or it has a quant
    // analysis of its own.
    if (!plate || (was && was->id == plate->id) || defaultQuantConfigFor(*plate) == defaultQuantConfig
        || hasOwnQuantAnalysis(*now.workbook, plate->id)) {
        return;
    }
    publish(defaultQuantConfigFor(*plate));
}

void QuantConfigStore::publish(QuantConfig next)
{
    // replace hands back the previous settings, and listeners run once config() already returns
    // the new ones.
    auto before = m_config.replace(std::move(next));
    m_listeners.notify(config(), *before);
}

void QuantConfigStore::setConfig(const QuantConfigPatch& patch)
{
    const QuantConfig next = applyPatch(config(), patch);
    publish(next);
    std::vector<std::string> readIds;
    if (next.primaryReadId) {
        readIds.push_back(*next.primaryReadId);
    }
    if (next.referenceReadId) {
        readIds.push_back(*next.referenceReadId);
    }
    // A workbook notification caused by this leaves the active plate's id unchanged, so
    // activePlateChanged does not overwrite the settings just made.
    m_workbooks.upsertQuantAnalysis(next, readIds);
}

void QuantConfigStore::adoptFromWorkbook(const Workbook& workbook)
{
    if (std::optional<QuantConfig> stored = quantConfigFromWorkbook(workbook)) {
        publish(*stored);
        return;
    }
    // The active plate is known only for the workbook that is open; for another one its first
    // plate decides.
    const Plate* plate = m_workbooks.state().workbook && m_workbooks.state().workbook->id == workbook.id
                             ? activePlate(m_workbooks.state())
                             : (workbook.plates.empty() ? nullptr : &workbook.plates.front());
    publish(plate ? defaultQuantConfigFor(*plate) : defaultQuantConfig);
}

void QuantConfigStore::reset()
{
    publish(defaultQuantConfig);
}

void openWorkbook(WorkbookStore& workbooks, QuantConfigStore& config, const Workbook& workbook)
{
    // Loading comes first so that adoptFromWorkbook finds this workbook open and has the last word
    // over defaults published during the load.
    workbooks.loadWorkbook(workbook);
    config.adoptFromWorkbook(workbook);
}

} // namespace kestrine
