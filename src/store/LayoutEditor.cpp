/*
 * Turns user actions on the layout into edits of the active plate, handing the workbook store a
 * function from the old layout to the new one together with an undo label. LayoutEditor's
 * selection edits start from selectionForActivePlate and stop when it is empty, while whole-layout
 * operations need only an active plate. Typed edits also remember the undo entry they made, so
 * that the next keystroke can amend it instead of adding another. BrushPainter works from
 * selection changes instead: it previews while a drag lasts and commits once when the drag ends.
 */
#include "store/LayoutEditor.h"

#include "layout/LayoutCsv.h"
#include "persistence/Downloads.h"
#include "util/Error.h"
#include "util/Identity.h"

#include <charconv>

namespace kestrine {

LayoutEditor::LayoutEditor(WorkbookStore& workbook, const SelectionStore& selection)
    : m_workbook(workbook)
    , m_selection(selection)
{
}

std::vector<int> LayoutEditor::selectionForActivePlate() const
{
    // The plate is looked up afresh on each call instead of being kept, because an edit replaces
    // the plate record.
    const Plate* plate = activePlate(m_workbook.state());
    const SelectionState& selection = m_selection.state();
    // A selection made on a plate map of another format does not name wells
    // of this plate.
    if (plate == nullptr || selection.format != plate->format) {
        return {};
    }
    return selection.selected; // ascending
}

void LayoutEditor::setSelectionRole(std::string_view role)
{
    std::vector<int> wells = selectionForActivePlate();
    if (wells.empty()) {
        return;
    }
    const std::string label = roleEditLabel(role, wells.size());
    // The lambda holds wells and role by reference, so it depends on editLayout running it before
    // returning. The same goes for the other edits in this class.
    m_workbook.editLayout([&](Layout layout) { return layoutWithRole(std::move(layout), wells, role); }, label);
}

void LayoutEditor::setSelectionProperty(WellField field, const WellFieldValue& value, const std::string& label)
{
    std::vector<int> wells = selectionForActivePlate();
    if (wells.empty()) {
        return;
    }
    m_workbook.editLayout([&](Layout layout) { return layoutWithProperty(std::move(layout), wells, field, value); },
                          label);
}

void LayoutEditor::setSelectionProperty(WellField field, const WellFieldValue& value)
{
    setSelectionProperty(field, value, propertyLabel(field, value));
}

void LayoutEditor::excludeSelection(const std::string& reason)
{
    // No test for an empty selection is needed here, since excludeWells returns without an edit
    // when no well is left.
    excludeWells(m_workbook, selectionForActivePlate(), reason, propertyLabel(WellField::Excluded, true));
}

void excludeWells(WorkbookStore& workbook, const std::vector<int>& wells, const std::string& reason,
                  const std::string& label)
{
    const Plate* plate = activePlate(workbook.state());
    if (plate == nullptr) {
        return;
    }
    // Wells come from any caller, so they are checked against this plate's format: on a 96-well
    // plate 0 to 95 are kept and 96 is dropped. The remaining wells are still excluded.
    std::vector<int> onPlate;
    for (int well : wells) {
        if (well >= 0 && well < wellCount(plate->format)) {
            onPlate.push_back(well);
        }
    }
    if (onPlate.empty()) {
        return;
    }
    // The timestamp is taken once, before the edit, so all wells excluded in one step carry the
    // same time.
    const WellExclusion exclusion{reason, nowIsoTimestamp()};
    workbook.editLayout([&](Layout layout) { return layoutWithExclusion(std::move(layout), onPlate, exclusion); },
                        label);
}

void LayoutEditor::editSelectionField(WellField field, const WellFieldValue& value)
{
    std::vector<int> wells = selectionForActivePlate();
    const Plate* plate = activePlate(m_workbook.state());
    if (wells.empty() || plate == nullptr) {
        return;
    }
    const std::string plateId = plate->id; // the plate record is replaced by the edit
    const auto& undo = m_workbook.state().undoStack;
    // A keystroke joins the open edit only if field, wells and plate are unchanged and the newest
    // undo entry is still the one that edit left. Comparing the entry by pointer notices an undo
    // or another edit in between. Because m_openEdit shares ownership of the entry, its address
    // cannot be reused by a newer one.
    const bool continues = m_openEdit && m_openEdit->field == field && m_openEdit->wells == wells
                           && m_openEdit->plateId == plateId && !undo.empty() && undo.back() == m_openEdit->step;
    const auto edit = [&](Layout layout) { return layoutWithProperty(std::move(layout), wells, field, value); };
    if (continues) {
        // The label is rebuilt from the current value, so typing "S", "SP", "SPL" leaves one step
        // named "Set sample name to SPL".
        m_workbook.amendLayout(edit, fieldEditLabel(field, value));
    } else {
        m_workbook.editLayout(edit, fieldEditLabel(field, value));
    }
    // The stack is read again because the entry to compare with next time is the one on top after
    // this edit. With an empty stack there is nothing to join, so the next keystroke starts a new
    // step.
    const auto& after = m_workbook.state().undoStack;
    if (after.empty()) {
        m_openEdit.reset();
        return;
    }
    // Moving wells out is possible only now, after the edit that refers to them has run.
    m_openEdit = OpenFieldEdit{field, std::move(wells), plateId, after.back()};
}

std::string fieldEditLabel(WellField field, const WellFieldValue& value)
{
    const char* name = "";
    switch (field) {
    case WellField::SampleId: name = "sample name"; break;
    case WellField::Concentration: name = "concentration"; break;
    case WellField::Unit: name = "unit"; break;
    case WellField::DilutionFactor: name = "dilution"; break;
    case WellField::Group: name = "group"; break;
    // Exclusion is not a typed value, so it takes the label used by the other property edits and
    // skips the "Set … to" wording.
    case WellField::Excluded: return propertyLabel(field, value);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return "Set " + std::string(name) + " to " + *text;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        // to_chars without a precision writes the shortest text that reads back as the same
        // double, independent of locale: 250.0 becomes "250". That takes at most 24 characters, so
        // 32 are enough and the error code is not looked at.
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
        return "Set " + std::string(name) + " to " + std::string(digits, end);
    }
    // Reached when the value holds neither text nor a number, which stands for clearing the field.
    return "Clear " + std::string(name);
}

void LayoutEditor::applySerialDilution(const SerialDilutionParams& params)
{
    std::vector<int> wells = selectionForActivePlate();
    if (wells.empty()) {
        return;
    }
    SerialDilutionParams withWells = params;
    // The caller's wells and format are overwritten so that the series always fits the active
    // plate. A non-empty selection already proves that there is a plate, hence no null test below.
    withWells.wells = std::move(wells);
    withWells.format = activePlate(m_workbook.state())->format;
    // Computed before editLayout is called, so parameters that fail leave the layout and the undo
    // history untouched.
    const SerialDilutionResult series = computeSerialDilution(withWells);
    m_workbook.editLayout([&](Layout layout) { return layoutWithSeries(std::move(layout), series); },
                          serialDilutionLabel(series.levels.size()));
}

void LayoutEditor::duplicateToNextColumns()
{
    std::vector<int> wells = selectionForActivePlate();
    if (wells.empty()) {
        return;
    }
    // The selection's format equals the plate's here, because selectionForActivePlate returns no
    // wells otherwise.
    const PlateFormat format = m_selection.state().format;
    m_workbook.editLayout([&](Layout layout) { return layoutWithDuplicates(std::move(layout), wells, format); },
                          duplicateLabel(wells.size()));
}

void LayoutEditor::replaceLayout(const std::map<int, WellSpec>& assignments, const std::string& label,
                                 const std::optional<std::string>& templateId)
{
    const Plate* plate = activePlate(m_workbook.state());
    if (plate == nullptr) {
        return;
    }
    const int count = wellCount(plate->format);
    // Every well is checked before the edit, so one bad index rejects the whole replacement
    // instead of applying part of it. Unlike excludeWells, which skips such wells, this reports
    // the index.
    for (const auto& [well, spec] : assignments) {
        if (well < 0 || well >= count) {
            fail("replaceLayout: well index " + std::to_string(well) + " is not on a " + std::to_string(plate->format)
                 + "-well plate.");
        }
    }
    m_workbook.editLayout([&](const Layout&) { return replacedLayout(assignments, templateId); }, label);
}

void LayoutEditor::applyBuiltInTemplate(const BuiltInTemplate& layoutTemplate)
{
    const Plate* plate = activePlate(m_workbook.state());
    if (plate == nullptr) {
        return;
    }
    // The old layout is ignored: the template alone, fitted to the plate's format, decides the new
    // one.
    m_workbook.editLayout([&](const Layout&) { return templateLayout(layoutTemplate, plate->format); },
                          appliedTemplateLabel(layoutTemplate.name));
}

void LayoutEditor::applyUserTemplate(const LayoutTemplate& layoutTemplate)
{
    const Plate* plate = activePlate(m_workbook.state());
    if (plate == nullptr) {
        return;
    }
    m_workbook.editLayout([&](const Layout&) { return templateLayout(layoutTemplate, plate->format); },
                          appliedTemplateLabel(layoutTemplate.name));
}

std::optional<LayoutTemplate> LayoutEditor::saveActiveLayoutAsTemplate(TemplateStore& templates, std::string_view name)
{
    const Plate* plate = activePlate(m_workbook.state());
    if (plate == nullptr) {
        return std::nullopt;
    }
    return templates.saveTemplate(name, plate->format, templatableAssignments(plate->layout));
}

std::vector<std::string> LayoutEditor::importLayoutCsv(std::string_view text, std::string_view fileName,
                                                       std::size_t* problemLines)
{
    const Plate* plate = activePlate(m_workbook.state());
    if (plate == nullptr) {
        return {};
    }
    LayoutCsvParse parsed = parseLayoutCsv(text, plate->format);
    if (problemLines) {
        *problemLines = parsed.problemLines;
    }
    // Lines that could be read are applied even if others gave errors, and the errors are still
    // returned. A file that yields no wells leaves the current layout alone instead of emptying
    // it.
    if (!parsed.assignments.empty()) {
        replaceLayout(parsed.assignments, importedLayoutLabel(fileName));
    }
    // The explicit move is needed because a member of a local object is not moved from
    // automatically on return.
    return std::move(parsed.errors);
}

std::optional<std::string> LayoutEditor::exportLayoutCsv() const
{
    const Plate* plate = activePlate(m_workbook.state());
    if (plate == nullptr) {
        return std::nullopt;
    }
    return layoutToCsv(plate->layout, plate->format);
}

std::optional<std::string> LayoutEditor::exportLayoutFileName() const
{
    const Plate* plate = activePlate(m_workbook.state());
    if (plate == nullptr) {
        return std::nullopt;
    }
    return safeDownloadName(plate->name + "-layout.csv");
}

std::vector<LayoutIssue> LayoutEditor::validateActivePlate() const
{
    const Plate* plate = activePlate(m_workbook.state());
    if (plate == nullptr) {
        return {};
    }
    return validateLayout(plate->layout, validationOptionsFor(*plate));
}

// The callback captures this. m_subscription is the last member declared, so it is set up after
// the members the callback uses and destroyed before them.
BrushPainter::BrushPainter(WorkbookStore& workbook, SelectionStore& selection, const LayoutBrushStore& brush)
    : m_workbook(workbook)
    , m_brush(brush)
    , m_subscription(selection.subscribe(
          [this](const SelectionState& now, const SelectionState& before) { onSelection(now, before); }))
{
}

void BrushPainter::onSelection(const SelectionState& now, const SelectionState& before)
{
    // A set anchor means the drag is still going on. Each change previews the full current
    // selection again, and m_strokeRole follows the brush last used. With no brush or another
    // plate format nothing is previewed, so a drag that stays that way ends without a commit.
    if (now.marqueeAnchor) {
        const Plate* plate = activePlate(m_workbook.state());
        const auto& brush = m_brush.state().brush;
        if (brush && plate != nullptr && plate->format == now.format) {
            m_workbook.previewStroke(now.selected, *brush);
            m_strokeRole = *brush;
        }
        return;
    }
    if (before.marqueeAnchor && m_strokeRole) {
        // The drag ended. A stroke that was previewed is committed under the
        // role it painted, even if the brush was put down mid-drag, so the
        // preview never stays without an undo step.
        const std::string role = *std::exchange(m_strokeRole, std::nullopt);
        m_workbook.commitStroke(strokeLabel(role));
    }
}

} // namespace kestrine
