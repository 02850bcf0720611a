/*
 * Keeps the open workbook as a series of immutable states and carries out every change to it. An
 * action copies the workbook, alters the copy and publishes it in a new WorkbookState; changes to
 * be kept then go to autosave, while a new empty workbook, a plate switch and a stroke preview are
 * only published. Layout edits share withActiveLayout and record the replaced layout as an undo
 * entry. A paint stroke runs through previewStroke calls that redraw from one saved base, until
 * commitStroke turns the result into a single undo step.
 */
#include "store/WorkbookStore.h"

#include "layout/LayoutOperations.h"
#include "model/ReadLabels.h"
#include "model/Version.h"
#include "persistence/Autosave.h"
#include "util/Error.h"
#include "util/Identity.h"

#include <algorithm>
#include <iterator>

namespace kestrine {

// Also null when the id names no plate of the workbook, so callers need just this one check. The
// pointer reaches into the state's workbook and is valid only as long as that workbook lives.
const Plate* activePlate(const WorkbookState& state)
{
    if (!state.workbook || !state.activePlateId) {
        return nullptr;
    }
    for (const auto& plate : state.workbook->plates) {
        if (plate.id == *state.activePlateId) {
            return &plate;
        }
    }
    return nullptr;
}

namespace {

const char* const kRememberedPlate = "activePlateId";

} // namespace

std::optional<std::string> rememberedPlateId(const Workbook& workbook)
{
    if (workbook.plates.empty()) {
        return std::nullopt;
    }
    // The remembered id comes from members kept as loose JSON, so its type is tested and the plate
    // looked up; an id whose plate is gone falls back to the first plate.
    if (workbook.otherMembers.is_object()) {
        auto found = workbook.otherMembers.find(kRememberedPlate);
        if (found != workbook.otherMembers.end() && found->is_string()) {
            const std::string id = found->get<std::string>();
            for (const Plate& plate : workbook.plates) {
                if (plate.id == id) {
                    return id;
                }
            }
        }
    }
    return workbook.plates.front().id;
}

WorkbookStore::WorkbookStore(AutosaveFn autosave)
    : m_autosave(std::move(autosave))
{
}

WorkbookStore::WorkbookStore(AutosaveScheduler& autosave)
    : m_autosave(
        [&autosave](std::shared_ptr<const Workbook> workbook) { autosave.scheduleAutosave(std::move(workbook)); })
{
}

void WorkbookStore::publish(WorkbookState next)
{
    // The old state is held until every listener has returned, because they receive a reference to
    // it.
    auto before = m_state.replace(std::move(next));
    m_listeners.notify(state(), *before);
}

void WorkbookStore::autosave(const std::shared_ptr<const Workbook>& workbook)
{
    if (m_autosave && workbook) {
        m_autosave(workbook);
    }
}

// Builds the workbook without publishing it; the caller places it in its next state. Only the
// layout of the active plate differs, apart from what touchWorkbook updates.
std::shared_ptr<const Workbook> WorkbookStore::withActiveLayout(const Layout& layout) const
{
    const WorkbookState& s = state();
    if (!activePlate(s)) {
        return nullptr;
    }
    Workbook copy = touchWorkbook(*s.workbook);
    for (auto& plate : copy.plates) {
        if (plate.id == *s.activePlateId) {
            plate.layout = cloneLayout(layout);
            break;
        }
    }
    return std::make_shared<const Workbook>(std::move(copy));
}

void WorkbookStore::loadWorkbook(const Workbook& workbook)
{
    WorkbookState next;
    next.workbook = std::make_shared<const Workbook>(workbook);
    next.activePlateId = rememberedPlateId(workbook);
    // publish takes the state by move, so the workbook pointer is kept for autosave. The other
    // actions do the same.
    auto opened = next.workbook;
    publish(std::move(next));
    autosave(opened);
}

namespace {

Workbook makeNewWorkbook(const std::string& name)
{
    Workbook wb;
    wb.schemaVersion = SCHEMA_VERSION;
    wb.id = newUuid();
    wb.name = name;
    wb.createdAt = nowIsoTimestamp();
    wb.updatedAt = wb.createdAt;
    wb.appVersion = APP_VERSION;
    return wb;
}

} // namespace

// Publishes with no active plate and empty history, and returns a copy of the new workbook.
Workbook WorkbookStore::newWorkbook(const std::string& name)
{
    Workbook wb = makeNewWorkbook(name);
    WorkbookState next;
    next.workbook = std::make_shared<const Workbook>(wb);
    publish(std::move(next));
    return wb;
}

namespace {

// Joins cells with commas and rows with newlines, with none at the end: rows {a, b} and {c} become
// "a,b", newline, "c".
std::string rawTextOf(const RawGrid& raw)
{
    std::string text;
    for (size_t r = 0; r < raw.size(); ++r) {
        if (r > 0) {
            text += '\n';
        }
        for (size_t c = 0; c < raw[r].size(); ++c) {
            if (c > 0) {
                text += ',';
            }
            text += raw[r][c];
        }
    }
    return text;
}

} // namespace

Plate WorkbookStore::importPlate(const ImportedFile& file, const ImportProposal& proposal,
                                 const std::vector<int>& selectedBlockIndices, const std::string& plateName,
                                 bool userCorrected)
{
    // The braces build a single handover with no layout of its own, and the plate name also serves
    // as the workbook name. One handover yields exactly one plate, so front() is valid.
    return importPlates(file, proposal, {{plateName, selectedBlockIndices}}, plateName, userCorrected).front();
}

namespace {

// Builds one plate without touching the store, so a failure here leaves the open workbook as it
// was.
Plate plateFromHandover(const ImportedFile& file, const std::string& sha256, const ImportProposal& proposal,
                        const PlateHandover& handover, bool userCorrected)
{
    if (handover.blocks.empty()) {
        fail("importPlate requires at least one selected block.");
    }
    std::vector<const DetectedBlock*> blocks;
    // Indices outside the proposal are skipped: with two blocks, {1, 5} imports only block 1. It
    // fails only when nothing remains.
    for (int index : handover.blocks) {
        if (index >= 0 && static_cast<size_t>(index) < proposal.blocks.size()) {
            blocks.push_back(&proposal.blocks[static_cast<size_t>(index)]);
        }
    }
    if (blocks.empty()) {
        fail("importPlate: none of the selected block indices exist on this proposal.");
    }
    const PlateFormat format = blocks.front()->format;
    for (const DetectedBlock* block : blocks) {
        if (block->format != format) {
            fail("importPlate: all selected blocks must share the same plate format to become one Plate.");
        }
    }

    Plate plate;
    plate.id = newUuid();
    plate.name = handover.name;
    plate.format = format;
    // Reads are numbered by position among the kept blocks, not by their index in the proposal.
    // Labels are made distinct only once all reads are present.
    for (size_t i = 0; i < blocks.size(); ++i) {
        plate.reads.push_back(readFromBlock(*blocks[i], static_cast<int>(i)));
    }
    distinguishReadLabels(plate.reads);
    plate.layout = handover.layout ? cloneLayout(*handover.layout) : emptyLayout();
    plate.instrumentResults = handover.instrumentResults;
    plate.source.fileName = file.name;
    plate.source.fileSize = file.size;
    plate.source.sha256 = sha256;
    plate.source.importedAt = nowIsoTimestamp();
    plate.source.parserId = proposal.parserId;
    plate.source.parserVersion = proposal.parserVersion;
    plate.source.rawText = rawTextOf(proposal.raw);
    // The recorded region is that of the first kept block, even when the plate has several reads.
    const Region& region = blocks.front()->region;
    plate.source.detectedRegion = {region.r0, region.r1, region.c0, region.c1};
    plate.source.userCorrected = userCorrected;
    return plate;
}

} // namespace

std::vector<Plate> WorkbookStore::importPlates(const ImportedFile& file, const ImportProposal& proposal,
                                               const std::vector<PlateHandover>& handovers,
                                               const std::string& workbookName, bool userCorrected)
{
    if (handovers.empty()) {
        fail("importPlate requires at least one selected block.");
    }
    // The bytes are hashed once and the result is shared by every plate from the file.
    const std::string sha256 = sha256Hex(file.bytes);
    std::vector<Plate> plates;
    plates.reserve(handovers.size());
    // All plates are built before the workbook is copied, so if one handover is refused none of
    // them is added.
    for (const PlateHandover& handover : handovers) {
        plates.push_back(plateFromHandover(file, sha256, proposal, handover, userCorrected));
    }
    Workbook copy = state().workbook ? touchWorkbook(*state().workbook) : makeNewWorkbook(workbookName);
    copy.plates.insert(copy.plates.end(), plates.begin(), plates.end());
    // The fresh state drops undo, redo and any stroke of the previously active plate, because
    // those entries hold layouts of that plate alone.
    WorkbookState next;
    next.workbook = std::make_shared<const Workbook>(std::move(copy));
    next.activePlateId = plates.front().id;
    // Undoing this step returns the first plate to an empty layout. The other plates get no such
    // entry, since history covers only the active plate.
    if (!plates.front().layout.assignments.empty()) {
        // The export's layout is one step of the active plate's history.
        next.undoStack.push_back(std::make_shared<const UndoEntry>(UndoEntry{emptyLayout(), embeddedLayoutStep}));
    }
    auto imported = next.workbook;
    publish(std::move(next));
    autosave(imported);
    return plates;
}

void WorkbookStore::upsertQuantAnalysis(const QuantConfig& config, const std::vector<std::string>& readIds)
{
    const WorkbookState& s = state();
    const Plate* plate = activePlate(s);
    if (!plate) {
        return;
    }
    const auto& analyses = s.workbook->analyses;
    // The first quant analysis of this plate is the one updated; those of other plates stay
    // untouched.
    auto found = std::find_if(analyses.begin(), analyses.end(),
                              [&](const Analysis& a) { return a.kind == "quant" && a.plateId == plate->id; });
    // An existing entry keeps its id and whatever members a newer version gave it.
    Analysis candidate = found != analyses.end() ? *found : Analysis{};
    candidate.id = found != analyses.end() ? found->id : newUuid();
    candidate.kind = "quant";
    candidate.plateId = plate->id;
    candidate.readIds = readIds;
    candidate.config = config;
    candidate.engineVersion = ENGINE_VERSION;
    // The candidate carries the current engine version, so identical settings recorded by another
    // engine version still count as a change. Returning here avoids a new updatedAt and a needless
    // autosave.
    if (found != analyses.end() && *found == candidate) {
        return;
    }
    Workbook copy = touchWorkbook(*s.workbook);
    if (found != analyses.end()) {
        copy.analyses[static_cast<size_t>(found - analyses.begin())] = std::move(candidate);
    } else {
        copy.analyses.push_back(std::move(candidate));
    }
    // Copying the whole state keeps the undo history, which settings do not affect.
    WorkbookState next = s;
    next.workbook = std::make_shared<const Workbook>(std::move(copy));
    auto changed = next.workbook;
    publish(std::move(next));
    autosave(changed);
}

void WorkbookStore::setActivePlate(const std::optional<std::string>& plateId)
{
    if (plateId == state().activePlateId) {
        return;
    }
    // History belongs to the plate being left, so only the workbook pointer is carried over. The
    // id is not checked here: an unknown one makes activePlate return null, and layout edits then
    // do nothing.
    WorkbookState next;
    next.workbook = state().workbook;
    next.activePlateId = plateId;
    publish(std::move(next));
}

void WorkbookStore::rememberActivePlate()
{
    const WorkbookState& s = state();
    const Plate* plate = activePlate(s);
    // A first plate needs no record when nothing else is remembered: with plates A and B,
    // activating A writes nothing, activating B does.
    if (!plate || rememberedPlateId(*s.workbook) == plate->id) {
        return;
    }
    // A plain copy instead of touchWorkbook keeps updatedAt as it is.
    Workbook copy = *s.workbook;
    // A member can be set by name only on an object, so any other value is replaced by an empty
    // one.
    if (!copy.otherMembers.is_object()) {
        copy.otherMembers = Json::object();
    }
    copy.otherMembers[kRememberedPlate] = plate->id;
    WorkbookState next = s;
    next.workbook = std::make_shared<const Workbook>(std::move(copy));
    auto changed = next.workbook;
    publish(std::move(next));
    autosave(changed);
}

void WorkbookStore::editLayout(const std::function<Layout(Layout)>& edit, const std::string& label)
{
    const Plate* plate = activePlate(state());
    if (!plate) {
        return;
    }
    const Layout before = plate->layout;
    // The edit works on a clone and runs before anything is published, so an exception leaves the
    // state intact.
    Layout after = edit(cloneLayout(before));
    WorkbookState next = state();
    next.workbook = withActiveLayout(after);
    next.undoStack.push_back(std::make_shared<const UndoEntry>(UndoEntry{before, label}));
    // Redo entries continue from the layout just replaced and no longer fit once a new edit is
    // made.
    next.redoStack.clear();
    auto changed = next.workbook;
    publish(std::move(next));
    autosave(changed);
}

// Typing 120 could call editLayout for "1" and this for "12" and "120"; a single undo then returns
// to the layout before the "1".
void WorkbookStore::amendLayout(const std::function<Layout(Layout)>& edit, const std::string& label)
{
    const Plate* plate = activePlate(state());
    if (!plate) {
        return;
    }
    if (state().undoStack.empty()) {
        editLayout(edit, label);
        return;
    }
    Layout after = edit(cloneLayout(plate->layout));
    WorkbookState next = state();
    next.workbook = withActiveLayout(after);
    // Entries are shared with earlier published states, so a new one takes the place of the newest
    // instead of being altered.
    next.undoStack.back() = std::make_shared<const UndoEntry>(UndoEntry{next.undoStack.back()->layout, label});
    next.redoStack.clear();
    auto changed = next.workbook;
    publish(std::move(next));
    autosave(changed);
}

void WorkbookStore::undoLayout()
{
    const Plate* plate = activePlate(state());
    if (!plate || state().undoStack.empty()) {
        return;
    }
    WorkbookState next = state();
    std::shared_ptr<const UndoEntry> entry = next.undoStack.back();
    next.undoStack.pop_back();
    // The current layout moves to the redo stack under the same label. If "Exclude wells" turned A
    // into B, undo shows A and keeps B for redoLayout.
    next.redoStack.push_back(std::make_shared<const UndoEntry>(UndoEntry{plate->layout, entry->label}));
    next.workbook = withActiveLayout(entry->layout);
    auto changed = next.workbook;
    publish(std::move(next));
    autosave(changed);
}

void WorkbookStore::redoLayout()
{
    const Plate* plate = activePlate(state());
    if (!plate || state().redoStack.empty()) {
        return;
    }
    WorkbookState next = state();
    std::shared_ptr<const UndoEntry> entry = next.redoStack.back();
    next.redoStack.pop_back();
    // Mirror of undoLayout: the layout being replaced goes back on the undo stack, so the two can
    // alternate without loss.
    next.undoStack.push_back(std::make_shared<const UndoEntry>(UndoEntry{plate->layout, entry->label}));
    next.workbook = withActiveLayout(entry->layout);
    auto changed = next.workbook;
    publish(std::move(next));
    autosave(changed);
}

void WorkbookStore::previewStroke(const std::vector<int>& wells, const std::string& role)
{
    const Plate* plate = activePlate(state());
    if (!plate) {
        return;
    }
    // The first preview saves the layout as the base and later ones reuse it. If a drag covers
    // wells 0 and 1 and then only 0, well 1 regains its earlier role.
    std::shared_ptr<const Layout> base = state().strokeBase ? state().strokeBase
                                                            : std::make_shared<const Layout>(plate->layout);
    // The stroke is the role edit over the wells on this plate, applied to a
    // whole copy of the base so members this build does not know survive.
    const int count = wellCount(plate->format);
    std::vector<int> onPlate;
    onPlate.reserve(wells.size());
    std::copy_if(wells.begin(), wells.end(), std::back_inserter(onPlate),
                 [count](int well) { return well >= 0 && well < count; });
    const Layout preview = layoutWithRole(*base, onPlate, role);
    WorkbookState next = state();
    next.workbook = withActiveLayout(preview);
    // Keeping the base in the state marks the stroke as in progress for commitStroke.
    next.strokeBase = std::move(base);
    publish(std::move(next));
}

void WorkbookStore::commitStroke(const std::string& label)
{
    const WorkbookState& s = state();
    if (!s.strokeBase) {
        return;
    }
    const Plate* plate = activePlate(s);
    WorkbookState next = s;
    next.strokeBase.reset();
    // A stroke that left the assignments equal to the base adds no undo step and is not autosaved,
    // but the state is still published to end the stroke.
    if (!plate || s.strokeBase->assignments == plate->layout.assignments) {
        publish(std::move(next));
        return;
    }
    // The last preview already put the painted layout in the workbook, so only the layout from
    // before the stroke has to be recorded.
    next.undoStack.push_back(std::make_shared<const UndoEntry>(UndoEntry{*s.strokeBase, label}));
    next.redoStack.clear();
    auto changed = next.workbook;
    publish(std::move(next));
    autosave(changed);
}

} // namespace kestrine
