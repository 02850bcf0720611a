#pragma once
// The analysis settings the Analyze view edits. Each change is published and
// written through to the open workbook as its active plate's quant analysis.

#include "model/Workbook.h"
#include "util/Observable.h"

#include <optional>
#include <string>

namespace kestrine {

class WorkbookStore;
struct WorkbookState;

/// Fields to change; a field left out keeps its value. For the optional
/// fields, an inner nothing removes the value ("Same as standards" clears
/// displayUnit).
struct QuantConfigPatch {
    std::optional<std::string> modelId = {};
    std::optional<std::string> weighting = {};
    std::optional<std::optional<std::string>> primaryReadId = {};
    std::optional<std::optional<std::string>> referenceReadId = {};
    std::optional<bool> extrapolationAllowed = {};
    std::optional<std::optional<std::string>> displayUnit = {};
    std::optional<std::optional<double>> molecularWeightGPerMol = {};
};

/// The config with the patch laid over it.
QuantConfig applyPatch(const QuantConfig& config, const QuantConfigPatch& patch);

class QuantConfigStore {
public:
    /// Writes through to `workbooks`, which must outlive this store.
    explicit QuantConfigStore(WorkbookStore& workbooks);

    const QuantConfig& config() const { return m_config.get(); }
    StateCell<QuantConfig>::Ptr snapshot() const { return m_config.snapshot(); }
    [[nodiscard]] Subscription subscribe(Listeners<QuantConfig>::Fn fn) { return m_listeners.add(std::move(fn)); }

    /// Publishes the patched config, then records it with the read list
    /// (primary, then reference read, each when set) on the active plate.
    void setConfig(const QuantConfigPatch& patch);
    /// Takes the settings of the workbook's first quant analysis, or the
    /// defaults of its active plate (see defaultQuantConfigFor).
    void adoptFromWorkbook(const Workbook& workbook);
    void reset();

private:
    void publish(QuantConfig next);
    /// A qPCR plate that becomes active without settings of its own (a new
    /// import) starts from its defaults: its Ct/Cq read, the line in log
    /// concentration. Other plates keep the settings as they are.
    void activePlateChanged(const WorkbookState& now, const WorkbookState& before);

    WorkbookStore& m_workbooks;
    StateCell<QuantConfig> m_config{defaultQuantConfig};
    Listeners<QuantConfig> m_listeners;
    Subscription m_workbookSubscription;
};

/// The one way views open an existing workbook (library entries, demos,
/// files): loads it, then adopts its analysis settings.
void openWorkbook(WorkbookStore& workbooks, QuantConfigStore& config, const Workbook& workbook);

} // namespace kestrine
