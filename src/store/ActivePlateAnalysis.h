#pragma once
// The one analysis outcome every view shows (Analyze view, results drawer,
// chart, report): the quantitation of the active plate under the current
// settings, recomputed only when the active plate's value or the settings
// change, and published with the plate's heat-map signal.

#include "analysis/Quantitation.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrine {

/// The text every view shows for the analysis when no plate is active.
inline constexpr const char* kNoPlateOpenMessage = "No plate open. Import and lay out a plate first.";

/// What the views of the active plate show, as one immutable value.
struct ActivePlateOutcome {
    std::shared_ptr<const Workbook> workbook; ///< keeps `plate` alive
    const Plate* plate = nullptr;             ///< null when no plate is active
    StateCell<QuantConfig>::Ptr settings;     ///< the settings the outcome was computed with
    /// A result or the message to show; never null (without a plate, the
    /// error kNoPlateOpenMessage).
    std::shared_ptr<const QuantOutcome> outcome;
    /// Every well's signal for the heat map (primary minus reference, no
    /// blank subtraction), whether or not the analysis succeeded; empty
    /// without a plate.
    std::shared_ptr<const std::vector<std::optional<double>>> signal;
};

class ActivePlateAnalysis {
public:
    using Analyzer = std::function<QuantOutcome(const Plate&, const QuantConfig&)>;

    /// Both stores must outlive this object. The analyzer defaults to
    /// analyzeQuantOutcome.
    ActivePlateAnalysis(WorkbookStore& workbooks, QuantConfigStore& config, Analyzer analyzer = {});

    /// The outcome for the active plate, or null when no plate is active.
    std::shared_ptr<const QuantOutcome> quantResultForActivePlate();

    /// The current outcome, brought up to date first.
    const ActivePlateOutcome& state();

    /// Subscribers are told once after each change of the plate or the
    /// settings that gives a new outcome; while any is subscribed, the
    /// analysis runs as soon as a store changes.
    [[nodiscard]] Subscription subscribe(Listeners<ActivePlateOutcome>::Fn fn)
    {
        return m_listeners.add(std::move(fn));
    }

private:
    /// Recomputes what changed; true when the outcome is a new one.
    bool refresh();
    void storeChanged();

    const WorkbookStore& m_workbooks;
    const QuantConfigStore& m_config;
    Analyzer m_analyzer;
    StateCell<ActivePlateOutcome> m_state;
    bool m_stale = true;
    Listeners<ActivePlateOutcome> m_listeners;
    Subscription m_workbookSubscription;
    Subscription m_configSubscription;
};

} // namespace kestrine
