/*
 * Keeps the current analysis settings and passes changes on in one of two ways. `setConfig`
 * publishes the patched settings and then writes them to the workbook store, while
 * `adoptFromWorkbook` and `reset` just publish. `openWorkbook` ties both stores together when a
 * workbook is opened.
 */
#include "store/QuantConfigStore.h"

#include "store/WorkbookStore.h"

namespace kestrine {

QuantConfig applyPatch(const QuantConfig& config, const QuantConfigPatch& patch)
{
    QuantConfig next = config;
    if (patch.modelId) {
        next.modelId = *patch.modelId;
    }
    if (patch.weighting) {
        next.weighting = *patch.weighting;
    }
    // Dereferencing removes the outer optional only: an inner nothing is assigned as such and
    // clears the read, while an absent outer one skips the assignment.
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
}

void QuantConfigStore::publish(QuantConfig next)
{
    auto before = m_config.replace(std::move(next));
    m_listeners.notify(config(), *before);
}

void QuantConfigStore::setConfig(const QuantConfigPatch& patch)
{
    const QuantConfig next = applyPatch(config(), patch);
    publish(next);
    // The order matters, with the primary read first. If just a reference read is set, it becomes
    // the sole entry.
    std::vector<std::string> readIds;
    if (next.primaryReadId) {
        readIds.push_back(*next.primaryReadId);
    }
    if (next.referenceReadId) {
        readIds.push_back(*next.referenceReadId);
    }
    m_workbooks.upsertQuantAnalysis(next, readIds);
}

void QuantConfigStore::adoptFromWorkbook(const Workbook& workbook)
{
    publish(quantConfigFromWorkbook(workbook).value_or(defaultQuantConfig));
}

void QuantConfigStore::reset()
{
    publish(defaultQuantConfig);
}

void openWorkbook(WorkbookStore& workbooks, QuantConfigStore& config, const Workbook& workbook)
{
    // Loading comes first, so listeners told of the adopted settings find the new workbook already
    // in the store.
    workbooks.loadWorkbook(workbook);
    config.adoptFromWorkbook(workbook);
}

} // namespace kestrine
