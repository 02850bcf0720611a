/*
 * Drives one import from file bytes or pasted text to plates handed to the target. A parse result
 * becomes a proposal with a default selection; the toggles and a manual region edit it, and
 * confirm turns it into handovers for the target. Each change is made on a copy of the state and
 * then published, so earlier snapshots stay intact. A generation counter ties a parse to the state
 * that started it, which lets late results be dropped. Failures end up as a sentence in the state.
 */
#include "store/ImportStore.h"

#include "import/FileIntake.h"
#include "import/GridDetection.h"
#include "util/Error.h"
#include "util/Text.h"

#include <algorithm>
#include <exception>
#include <new>

namespace kestrine {

namespace {

/// The one sentence every failed import step is reported with.
std::string failureMessage(std::exception_ptr failure, const char* fallback)
{
    // Rethrowing lets the catch clauses sort the failure by type. bad_alloc must come before
    // std::exception, its base class, or its own sentence would never be used. An empty message
    // gives the fallback.
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::bad_alloc&) {
        return "There is not enough memory to read this file.";
    } catch (const std::exception& e) {
        const std::string message = e.what();
        return message.empty() ? fallback : message;
    } catch (...) {
        return fallback;
    }
}

constexpr const char* kUnreadable = "The file could not be read.";

} // namespace

const char* importKindName(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Idle: return "idle";
    case ImportKind::Parsing: return "parsing";
    case ImportKind::Proposal: return "proposal";
    case ImportKind::Imported: return "imported";
    case ImportKind::Error: return "error";
    }
    return "idle";
}

const DetectedBlock* shownBlock(const ImportState& state)
{
    if (state.kind != ImportKind::Proposal || !state.proposal || state.selection.empty()) {
        return nullptr;
    }
    // A negative index turns into a huge size_t, so the one bound check below covers it too.
    const auto index = static_cast<size_t>(state.selection.front());
    return index < state.proposal->blocks.size() ? &state.proposal->blocks[index] : nullptr;
}

std::optional<PlateFormat> lockedFormat(const ImportState& state)
{
    const DetectedBlock* shown = shownBlock(state);
    return shown ? std::optional<PlateFormat>(shown->format) : std::nullopt;
}

// A missing proposal or an index out of range counts as locked, so toggleBlock needs no check of
// its own. With a 96-well block selected first, an unselected 384-well block is locked, while
// selected blocks stay free to be removed. An empty selection locks no format.
bool blockLocked(const ImportState& state, int index)
{
    if (!state.proposal || index < 0 || static_cast<size_t>(index) >= state.proposal->blocks.size()) {
        return true;
    }
    if (!becomesRead(state.proposal->blocks[static_cast<size_t>(index)])) {
        return true; // a layout table or the instrument's results never becomes a read
    }
    const std::optional<PlateFormat> locked = lockedFormat(state);
    const bool selected = std::find(state.selection.begin(), state.selection.end(), index) != state.selection.end();
    return locked && !selected && state.proposal->blocks[static_cast<size_t>(index)].format != *locked;
}

bool selectionHasLowConfidence(const ImportState& state)
{
    if (!state.proposal) {
        return false;
    }
    return std::any_of(state.selection.begin(), state.selection.end(), [&](int index) {
        return static_cast<size_t>(index) < state.proposal->blocks.size()
               && state.proposal->blocks[static_cast<size_t>(index)].confidence < lowConfidence;
    });
}

// A manual region turns even an export of several plates into a single-plate import.
bool importsSeveralPlates(const ImportState& state)
{
    return state.proposal && state.proposal->plates.size() > 1 && !state.manualRegion;
}

std::vector<PlateHandover> plateHandovers(const ImportState& state, const std::string& singleName)
{
    if (!importsSeveralPlates(state)) {
        if (state.selection.empty()) {
            return {};
        }
        PlateHandover only{singleName, state.selection, std::nullopt, std::nullopt};
        // Layout and instrument results belong to the detected plate, so they are left off when
        // the user drew a region instead.
        if (state.proposal && state.proposal->plates.size() == 1 && !state.manualRegion) {
            only.layout = state.proposal->plates.front().layout;
            only.instrumentResults = state.proposal->plates.front().instrumentResults;
        }
        return {only};
    }
    std::vector<PlateHandover> plates;
    for (int p : state.checkedPlates) {
        const ProposedPlate& proposed = state.proposal->plates[static_cast<size_t>(p)];
        PlateHandover handover{proposed.name, {}, proposed.layout, proposed.instrumentResults};
        for (int index : state.selection) {
            // The binary search needs each plate's block list in ascending order. Looping over the
            // selection keeps the user's order within a plate: with selection {4, 1, 0} and plates
            // owning {0, 1} and {4, 5}, the handovers get {1, 0} and {4}.
            if (std::binary_search(proposed.blocks.begin(), proposed.blocks.end(), index)) {
                handover.blocks.push_back(index);
            }
        }
        if (!handover.blocks.empty()) {
            plates.push_back(std::move(handover));
        }
    }
    return plates;
}

ParsedImport parseImport(ImportedFile file)
{
    ParsedImport parsed;
    try {
        // Parsing comes before the move, since it needs the bytes, and the catch branch still
        // needs the name. On failure just the name is kept.
        parsed.proposal = parseFile(file);
        parsed.file = std::move(file);
    } catch (...) {
        parsed.file.name = file.name;
        parsed.failure = failureMessage(std::current_exception(), kUnreadable);
    }
    return parsed;
}

ParsedImport readAndParseImport(const std::filesystem::path& path)
{
    // parseImport reports its own failures, so this handler is for errors raised while the file is
    // being read. The name then comes from the path, as there is no ImportedFile to take it from.
    try {
        return parseImport(readImportFile(path));
    } catch (...) {
        ParsedImport parsed;
        parsed.file.name = path.filename().string();
        parsed.failure = failureMessage(std::current_exception(), kUnreadable);
        return parsed;
    }
}

// The target is held by reference and must outlive the store.
ImportStore::ImportStore(PlateImportTarget& target)
    : m_target(target)
{
}

void ImportStore::publish(ImportState next)
{
    // The state is replaced before listeners are told, so a listener that calls state() already
    // sees the new value.
    auto before = m_state.replace(std::move(next));
    m_listeners.notify(m_state.get(), *before);
}

ImportState ImportStore::errorState(std::string fileName, std::string message)
{
    // Starting from an empty state drops any proposal, selection and file.
    ImportState next;
    next.kind = ImportKind::Error;
    next.fileName = std::move(fileName);
    next.errorMessage = std::move(message);
    return next;
}

ImportState ImportStore::proposalState(ImportedFile file, ImportProposal proposal) const
{
    ImportState next;
    next.kind = ImportKind::Proposal;
    next.fileName = file.name;
    next.plateNameText = nameWithoutExtension(file.name);
    // The reads of the suggested format, measurements first, so that the
    // first read (the default signal) is a measurement.
    for (const bool measurements : {true, false}) {
        // Two passes over the blocks give the order: if block 0 is a read of another category and
        // blocks 1 and 2 are measurements, all in the suggested format, the selection is {1, 2,
        // 0}.
        for (size_t i = 0; i < proposal.blocks.size(); ++i) {
            const DetectedBlock& block = proposal.blocks[i];
            if (block.format == proposal.suggestedPlateFormat && becomesRead(block)
                && (block.category == BlockCategory::Measurement) == measurements) {
                next.selection.push_back(static_cast<int>(i));
            }
        }
    }
    // Ascending order matters here, because togglePlate searches this list with lower_bound.
    for (size_t p = 0; p < proposal.plates.size(); ++p) {
        next.checkedPlates.push_back(static_cast<int>(p));
    }
    // The table is moved out before the proposal is shared, and then reset explicitly, because a
    // moved-from value need not be empty. confirm puts it back for the target.
    next.raw = std::make_shared<const RawGrid>(std::move(proposal.raw));
    proposal.raw = {};
    next.proposal = std::make_shared<const ImportProposal>(std::move(proposal));
    next.file = std::make_shared<const ImportedFile>(std::move(file));
    return next;
}

uint64_t ImportStore::beginParsing(const std::string& fileName)
{
    if (state().kind != ImportKind::Idle) {
        return 0;
    }
    // The counter starts at 0 and is raised first, so the first ticket is 1 and 0 is free to mean
    // refused.
    ++m_generation;
    ImportState next;
    next.kind = ImportKind::Parsing;
    next.fileName = fileName;
    publish(std::move(next));
    return m_generation;
}

void ImportStore::finishParsing(uint64_t ticket, ParsedImport parsed)
{
    // The state alone is not enough: after ticket 1, a reset (2) and a new start (3), the state is
    // parsing again, yet the result for ticket 1 must not be taken.
    if (state().kind != ImportKind::Parsing || ticket != m_generation) {
        return; // a parse for a state that was left meanwhile
    }
    if (parsed.failure) {
        publish(errorState(state().fileName, std::move(*parsed.failure)));
        return;
    }
    // Building the proposal can itself fail, for instance for lack of memory; the import then ends
    // in the error state instead of staying in parsing.
    try {
        publish(proposalState(std::move(parsed.file), std::move(parsed.proposal)));
    } catch (...) {
        publish(errorState(state().fileName, failureMessage(std::current_exception(), kUnreadable)));
    }
}

void ImportStore::startWithFile(ImportedFile file)
{
    // The name is read before the file is moved into parseImport. All steps run on the calling
    // thread.
    const uint64_t ticket = beginParsing(file.name);
    if (ticket != 0) {
        finishParsing(ticket, parseImport(std::move(file)));
    }
}

void ImportStore::startWithFilePath(const std::filesystem::path& path)
{
    const uint64_t ticket = beginParsing(path.filename().string());
    if (ticket != 0) {
        finishParsing(ticket, readAndParseImport(path));
    }
}

// Goes straight to proposal or error without a parsing state. True means that the text was taken
// up, even if parsing it failed and left an error.
bool ImportStore::startWithPastedText(const std::string& pasted)
{
    if (state().kind != ImportKind::Idle || text::trimView(pasted).empty()) {
        return false;
    }
    ++m_generation;
    try {
        // The pasted "file" is the UTF-8 bytes of the text as pasted.
        ImportProposal proposal = parsePastedText(pasted);
        publish(proposalState({pastedFileName, static_cast<double>(pasted.size()), pasted}, std::move(proposal)));
    } catch (...) {
        publish(errorState(pastedFileName, failureMessage(std::current_exception(), kUnreadable)));
    }
    return true;
}

void ImportStore::setPlateNameText(std::string text)
{
    // Unchanged text publishes nothing, which spares listeners a needless update.
    if (state().kind != ImportKind::Proposal || state().plateNameText == text) {
        return;
    }
    ImportState next = state();
    next.plateNameText = std::move(text);
    publish(std::move(next));
}

bool ImportStore::togglePlate(int index)
{
    const ImportState& now = state();
    // importsSeveralPlates comes first because it also establishes that the proposal exists.
    if (!importsSeveralPlates(now) || index < 0 || static_cast<size_t>(index) >= now.proposal->plates.size()) {
        return false;
    }
    ImportState next = now;
    // Inserting at the lower bound keeps the list sorted: toggling 1 in {0, 2} gives {0, 1, 2},
    // and toggling it again restores {0, 2}. The block selection is left alone; plateHandovers
    // ignores blocks of unchecked plates.
    auto it = std::lower_bound(next.checkedPlates.begin(), next.checkedPlates.end(), index);
    if (it != next.checkedPlates.end() && *it == index) {
        next.checkedPlates.erase(it);
    } else {
        next.checkedPlates.insert(it, index);
    }
    next.actionError.reset();
    publish(std::move(next));
    return true;
}

bool ImportStore::toggleBlock(int index)
{
    const ImportState& now = state();
    if (now.kind != ImportKind::Proposal || blockLocked(now, index)) {
        return false;
    }
    ImportState next = now;
    // Removing the first block makes the next one the shown read. Removing the last remaining one
    // lifts the format lock.
    auto it = std::find(next.selection.begin(), next.selection.end(), index);
    if (it != next.selection.end()) {
        next.selection.erase(it);
    } else {
        next.selection.push_back(index);
    }
    next.actionError.reset();
    publish(std::move(next));
    return true;
}

void ImportStore::addManualRegion(const Region& region)
{
    const ImportState& now = state();
    if (now.kind != ImportKind::Proposal) {
        return;
    }
    ImportState next = now;
    try {
        // The shared proposal is const, so the new block goes into a copy. Blocks from earlier
        // regions stay in the list.
        ImportProposal proposal = *now.proposal;
        proposal.blocks.push_back(blockFromRegion(*now.raw, region));
        // The issues are collected afresh for the whole block list, which would lose those of the
        // file itself, so they are appended again.
        proposal.warnings = collectIssues(proposal.blocks);
        proposal.warnings.insert(proposal.warnings.end(), proposal.fileIssues.begin(), proposal.fileIssues.end());
        // The new block is the last one: with three blocks before, its index is 3 and the
        // selection becomes {3}.
        next.selection = {static_cast<int>(proposal.blocks.size() - 1)};
        next.proposal = std::make_shared<const ImportProposal>(std::move(proposal));
        next.manualRegion = region;
        next.actionError.reset();
    } catch (...) {
        // The failure may come after some fields were changed, so the copy starts over from the
        // published state before the error is set.
        next = now;
        next.actionError = failureMessage(std::current_exception(), "This region could not be read.");
    }
    publish(std::move(next));
}

bool ImportStore::confirm()
{
    const ImportState& now = state();
    if (now.kind != ImportKind::Proposal || now.selection.empty()) {
        return false;
    }
    std::string name = text::trim(now.plateNameText);
    // A name that is blank after trimming falls back to the file name without its extension.
    if (name.empty()) {
        name = nameWithoutExtension(now.fileName);
    }
    const std::vector<PlateHandover> plates = plateHandovers(now, name);
    // Selected blocks may all belong to unchecked plates; then there is nothing to hand over and
    // the proposal stays.
    if (plates.empty()) {
        return false;
    }
    try {
        ImportProposal handover = *now.proposal;
        // The published proposal carries an empty table, so the target gets a copy with the real
        // one restored.
        handover.raw = *now.raw;
        std::vector<Plate> made;
        // importPlate has no argument for a layout or instrument results, so a plate with either
        // goes through importPlates. So does an export of several plates with just one left
        // checked.
        if (plates.size() == 1 && !importsSeveralPlates(now) && !plates.front().layout
            && !plates.front().instrumentResults) {
            made.push_back(m_target.importPlate(*now.file, handover, plates.front().blocks, plates.front().name,
                                                now.manualRegion.has_value()));
        } else {
            made = m_target.importPlates(*now.file, handover, plates, name, now.manualRegion.has_value());
        }
        // A fresh state releases the file and the proposal. As its kind is no longer Proposal, a
        // second confirm returns false. The target must have returned at least one plate, as the
        // first supplies name and format, while the read count is summed over all of them.
        ImportState next;
        next.kind = ImportKind::Imported;
        next.importedPlateName = made.front().name;
        next.importedFormat = made.front().format;
        next.importedPlateCount = static_cast<int>(made.size());
        for (const Plate& plate : made) {
            next.importedReadCount += static_cast<int>(plate.reads.size());
        }
        publish(std::move(next));
        return true;
    } catch (const ImportCancelled&) {
        return false; // the proposal stays as it was, with nothing to say
    } catch (...) {
        // The proposal stays; the view shows the sentence with the issues.
        ImportState next = state();
        next.actionError = failureMessage(std::current_exception(), "The plate could not be created.");
        publish(std::move(next));
        return false;
    }
}

void ImportStore::startAgain()
{
    // Outside the imported state this does nothing, so it cannot discard an open proposal.
    if (state().kind == ImportKind::Imported) {
        reset();
    }
}

void ImportStore::reset()
{
    // Raised even when already idle, so tickets handed out earlier no longer match. Listeners are
    // told just when the state really changes.
    ++m_generation;
    if (state().kind != ImportKind::Idle) {
        publish(ImportState{});
    }
}

} // namespace kestrine
