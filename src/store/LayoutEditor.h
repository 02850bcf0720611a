#pragma once
// The layout editing operations as the Layout view calls them: each reads
// the current selection, builds the active plate's new layout with the pure
// edits of the layout module and hands it to the workbook store, which
// publishes it as one undoable step with its label and schedules autosave. With no
// workbook or active plate, or (except for replacing the whole layout) with
// an empty selection, an operation does nothing at all.

#include "layout/LayoutOperations.h"
#include "layout/LayoutTemplates.h"
#include "layout/LayoutValidation.h"
#include "store/LayoutBrushStore.h"
#include "store/SelectionStore.h"
#include "store/TemplateStore.h"
#include "store/WorkbookStore.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrine {

class LayoutEditor {
public:
    LayoutEditor(WorkbookStore& workbook, const SelectionStore& selection);

    /// "{role label} · {n} well(s)"; "empty" removes the wells' specs.
    void setSelectionRole(std::string_view role);
    /// One field on every selected well, with the given undo label.
    void setSelectionProperty(WellField field, const WellFieldValue& value, const std::string& label);
    /// The same with the field's own label ("Set concentration", "Exclude wells", …).
    void setSelectionProperty(WellField field, const WellFieldValue& value);
    /// Excludes every selected well with the reason, stamped with the time
    /// now, as one step "Exclude wells".
    void excludeSelection(const std::string& reason);
    /// One keystroke's worth of a typed field: it changes the wells at once,
    /// and every call until endFieldEdit() for the same field and wells is
    /// folded into one undo step labelled with the value reached
    /// ("Set sample name to SPL6:4"). Another field, another selection or
    /// any other edit in between starts a new step.
    void editSelectionField(WellField field, const WellFieldValue& value);
    /// Ends the typed edit in progress (Enter, focus leaving, a pause).
    void endFieldEdit() { m_openEdit.reset(); }
    /// A series over the selection with the plate's format; the wells and
    /// format of `params` are ignored. Fails, changing nothing, when the
    /// parameters do.
    void applySerialDilution(const SerialDilutionParams& params);
    void duplicateToNextColumns();
    /// The whole layout replaced by copies of `assignments` (no selection
    /// needed). Fails for a well that is not on the active plate.
    void replaceLayout(const std::map<int, WellSpec>& assignments, const std::string& label,
                       const std::optional<std::string>& templateId = std::nullopt);

    /// "Applied template · {name}", the built-in's id kept as the template id.
    void applyBuiltInTemplate(const BuiltInTemplate& layoutTemplate);
    /// "Applied template · {name}", no template id.
    void applyUserTemplate(const LayoutTemplate& layoutTemplate);
    /// Saves the active layout's templatable assignments under the trimmed
    /// name; returns the new template, or none without an active plate.
    std::optional<LayoutTemplate> saveActiveLayoutAsTemplate(TemplateStore& templates, std::string_view name);

    /// Reads a layout file for the active plate and, when at least one well
    /// was read, replaces the layout ("Imported layout · {file name}").
    /// Returns the reader's messages (none without an active plate).
    std::vector<std::string> importLayoutCsv(std::string_view text, std::string_view fileName,
                                             std::size_t* problemLines = nullptr);
    /// The active layout as a layout file, or none without an active plate.
    std::optional<std::string> exportLayoutCsv() const;
    /// "{plate name}-layout.csv", made safe as a file name, or none without
    /// an active plate.
    std::optional<std::string> exportLayoutFileName() const;
    /// The findings for the active plate (format and first read), or none.
    std::vector<LayoutIssue> validateActivePlate() const;

private:
    /// The selection when it refers to a plate of the active plate's format.
    std::vector<int> selectionForActivePlate() const;

    /// The typed edit whose undo step later keystrokes join.
    struct OpenFieldEdit {
        WellField field;
        std::vector<int> wells;
        std::string plateId;
        std::shared_ptr<const UndoEntry> step;
    };

    WorkbookStore& m_workbook;
    const SelectionStore& m_selection;
    std::optional<OpenFieldEdit> m_openEdit;
};

/// Excludes these wells of the active plate with the reason, stamped with
/// the time now, as one undoable step with the label given; does nothing
/// without an active plate or wells, and skips wells not on the plate.
void excludeWells(WorkbookStore& workbook, const std::vector<int>& wells, const std::string& reason,
                  const std::string& label);

/// "Set sample name to SPL6:4", "Set concentration to 250", "Clear group":
/// the history label of a whole typed value.
std::string fieldEditLabel(WellField field, const WellFieldValue& value);

/// Brush painting: while it lives, every selection change during a drag
/// previews the brush role over the dragged rectangle, and the end of the
/// drag commits the stroke as one undo step ("{role label} painted").
class BrushPainter {
public:
    BrushPainter(WorkbookStore& workbook, SelectionStore& selection, const LayoutBrushStore& brush);
    BrushPainter(const BrushPainter&) = delete;
    BrushPainter& operator=(const BrushPainter&) = delete;

private:
    void onSelection(const SelectionState& now, const SelectionState& before);

    WorkbookStore& m_workbook;
    const LayoutBrushStore& m_brush;
    std::optional<std::string> m_strokeRole; // the role previewed in the drag in progress
    Subscription m_subscription;
};

} // namespace kestrine
