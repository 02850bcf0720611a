#pragma once
// The open workbook and the only way views change it: importing plates,
// recording the analysis settings of the active plate, and editing the active
// plate's layout with undo, redo and previewed paint strokes. Every action
// publishes a new state (published states are never changed) and tells each
// subscriber once; changes that matter are handed to autosave.

#include "model/PlateImport.h"
#include "model/Workbook.h"
#include "util/Observable.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

class AutosaveScheduler;

/// The layout an edit replaced, and the edit's label ("Exclude wells").
struct UndoEntry {
    Layout layout;
    std::string label;
    bool operator==(const UndoEntry&) const = default;
};

struct WorkbookState {
    std::shared_ptr<const Workbook> workbook; ///< null when none is open
    std::optional<std::string> activePlateId;
    std::vector<std::shared_ptr<const UndoEntry>> undoStack; ///< newest last
    std::vector<std::shared_ptr<const UndoEntry>> redoStack; ///< newest last
    /// The active layout as it was before the paint stroke in progress; null
    /// when no stroke is in progress.
    std::shared_ptr<const Layout> strokeBase;
};

/// The history label of applying the layout an export carries.
inline constexpr const char* embeddedLayoutStep = "Apply the export's layout";

/// The plate of the open workbook named by activePlateId, or null.
const Plate* activePlate(const WorkbookState& state);
/// The plate a workbook opens on: the one it remembers (member
/// "activePlateId") when it has that plate, else its first; none without plates.
std::optional<std::string> rememberedPlateId(const Workbook& workbook);
inline bool canUndo(const WorkbookState& state)
{
    return !state.undoStack.empty();
}
inline bool canRedo(const WorkbookState& state)
{
    return !state.redoStack.empty();
}

class WorkbookStore final : public PlateImportTarget {
public:
    /// Receives each workbook to write to the library after the quiet period.
    using AutosaveFn = std::function<void(std::shared_ptr<const Workbook>)>;

    /// Without autosave (tests, the command line).
    WorkbookStore() = default;
    explicit WorkbookStore(AutosaveFn autosave);
    explicit WorkbookStore(AutosaveScheduler& autosave);

    const WorkbookState& state() const { return m_state.get(); }
    StateCell<WorkbookState>::Ptr snapshot() const { return m_state.snapshot(); }
    [[nodiscard]] Subscription subscribe(Listeners<WorkbookState>::Fn fn) { return m_listeners.add(std::move(fn)); }

    /// Opens the workbook unchanged, the plate it remembers (else its first)
    /// active, and schedules its autosave.
    void loadWorkbook(const Workbook& workbook);
    /// Opens a new empty workbook (not autosaved until something is added).
    Workbook newWorkbook(const std::string& name);
    /// Builds a plate from the selected blocks and appends it to the open
    /// workbook (a new one named after the plate when none is open). The file
    /// is hashed here, so nothing can intervene between hashing and appending.
    Plate importPlate(const ImportedFile& file, const ImportProposal& proposal,
                      const std::vector<int>& selectedBlockIndices, const std::string& plateName,
                      bool userCorrected) override;
    /// Every plate in one step: one new state, one autosave.
    std::vector<Plate> importPlates(const ImportedFile& file, const ImportProposal& proposal,
                                    const std::vector<PlateHandover>& plates, const std::string& workbookName,
                                    bool userCorrected) override;
    /// Records the settings as the active plate's quant analysis; does nothing
    /// when they are already recorded.
    void upsertQuantAnalysis(const QuantConfig& config, const std::vector<std::string>& readIds);
    void setActivePlate(const std::optional<std::string>& plateId);
    /// Records the active plate in the open workbook, so that it opens on
    /// that plate again: updatedAt stays, the history stays, and the change
    /// is autosaved. Does nothing when it is the plate the workbook opens on.
    void rememberActivePlate();
    /// Replaces the active layout by edit(copy of it), as one undo step. An
    /// edit that throws leaves everything as it was.
    void editLayout(const std::function<Layout(Layout)>& edit, const std::string& label);
    /// The same edit folded into the newest undo step, which takes `label`
    /// and keeps the layout before it (one step for a whole typed value);
    /// without an undo step, the same as editLayout.
    void amendLayout(const std::function<Layout(Layout)>& edit, const std::string& label);
    void undoLayout();
    void redoLayout();
    /// Shows a paint stroke over `wells` with `role` ("empty" erases) without
    /// history; each preview starts again from the layout before the stroke.
    void previewStroke(const std::vector<int>& wells, const std::string& role);
    /// Ends the stroke: one undo step when it changed something.
    void commitStroke(const std::string& label);

private:
    void publish(WorkbookState next);
    void autosave(const std::shared_ptr<const Workbook>& workbook);
    /// The open workbook with the active plate's layout replaced and
    /// updatedAt now, or null without a workbook or active plate.
    std::shared_ptr<const Workbook> withActiveLayout(const Layout& layout) const;

    AutosaveFn m_autosave;
    StateCell<WorkbookState> m_state;
    Listeners<WorkbookState> m_listeners;
};

} // namespace kestrine
