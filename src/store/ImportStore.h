#pragma once
// The state of one import, behind the Import view and `kestrine-cli`: idle,
// parsing, proposal, imported or error, with the block selection, the manual
// region and the plate-name text. Every action publishes a new state
// (published states are never changed) and tells each subscriber once. The
// store keeps the exact bytes it parsed and hands them, with the chosen
// blocks, to the workbook on confirmation.
//
// Reading and parsing a file may run on another thread: `beginParsing` hands
// out a ticket, `parseImport` (thread-safe, never throws) does the work, and
// `finishParsing` on the store's thread takes the outcome only while its
// ticket is still the current one.

#include "model/ImportRecords.h"
#include "model/PlateImport.h"
#include "util/Observable.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

enum class ImportKind { Idle, Parsing, Proposal, Imported, Error };

/// "idle", "parsing", "proposal", "imported" or "error".
const char* importKindName(ImportKind kind);

struct ImportState {
    ImportKind kind = ImportKind::Idle;
    /// Parsing, proposal and error: the file's name.
    std::string fileName;

    // Proposal. The raw table is held apart from the proposal (whose own
    // `raw` is empty), so that a manual region copies the blocks only.
    std::shared_ptr<const ImportedFile> file;
    std::shared_ptr<const ImportProposal> proposal;
    std::shared_ptr<const RawGrid> raw;
    /// Block indices in the order they were added.
    std::vector<int> selection;
    std::optional<Region> manualRegion;
    std::string plateNameText;
    /// Indices of the proposal's plates to create, ascending; all of them at
    /// first. Only an export of several plates has a choice.
    std::vector<int> checkedPlates;
    /// The last refused manual region or failed confirmation, shown with the
    /// issues; cleared by the next successful action.
    std::optional<std::string> actionError;

    // Error.
    std::string errorMessage;

    // Imported.
    std::string importedPlateName;
    PlateFormat importedFormat = 96;
    int importedReadCount = 0;
    int importedPlateCount = 0;
};

/// The shown read: the first selected block, or null.
const DetectedBlock* shownBlock(const ImportState& state);
/// The format of the shown read: other formats cannot join the selection.
std::optional<PlateFormat> lockedFormat(const ImportState& state);
/// Whether a block cannot be ticked now: another format than the locked one,
/// and not selected itself.
bool blockLocked(const ImportState& state, int index);
/// Whether any selected block is below the low-confidence threshold.
bool selectionHasLowConfidence(const ImportState& state);
/// Whether the proposal makes several plates: an export of several plates
/// and no region drawn by hand.
bool importsSeveralPlates(const ImportState& state);
/// The plates a confirmation creates: one per checked plate of an export of
/// several (named as the export names it) with its selected blocks, plates
/// without any left out; otherwise one plate of the whole selection named
/// `singleName`.
std::vector<PlateHandover> plateHandovers(const ImportState& state, const std::string& singleName);

/// What reading and parsing a file gave: its proposal, or the sentence
/// saying why it could not be read.
struct ParsedImport {
    ImportedFile file;
    ImportProposal proposal;
    std::optional<std::string> failure;
};

/// Parses the file's bytes. Safe on any thread; failures (including running
/// out of memory) come back as `failure`.
ParsedImport parseImport(ImportedFile file);
/// Reads a regular file from disk (with the size limits), then parses it.
ParsedImport readAndParseImport(const std::filesystem::path& path);

/// Thrown by an import target when the user cancelled a question on the way
/// (where the plate goes): confirming then leaves the proposal as it was.
class ImportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The import was cancelled."; }
};

class ImportStore {
public:
    explicit ImportStore(PlateImportTarget& target);

    const ImportState& state() const { return m_state.get(); }
    StateCell<ImportState>::Ptr snapshot() const { return m_state.snapshot(); }
    [[nodiscard]] Subscription subscribe(Listeners<ImportState>::Fn fn) { return m_listeners.add(std::move(fn)); }

    /// Idle → parsing. Returns the ticket for finishParsing, or 0 (and does
    /// nothing) when the state is not idle.
    uint64_t beginParsing(const std::string& fileName);
    /// Parsing → proposal or error. A ticket that is not the current one (the
    /// state was left or restarted meanwhile) is dropped.
    void finishParsing(uint64_t ticket, ParsedImport parsed);
    /// beginParsing, parseImport and finishParsing in one step.
    void startWithFile(ImportedFile file);
    /// The same with the file read from disk first.
    void startWithFilePath(const std::filesystem::path& path);
    /// Idle → proposal with "Pasted data.txt"; returns false (and does
    /// nothing) when not idle or when the text is blank after trimming.
    bool startWithPastedText(const std::string& text);

    void setPlateNameText(std::string text);
    /// Adds the block at the end of the selection, or removes it. A block of
    /// another format than the selected ones cannot join. Returns whether the
    /// selection changed.
    bool toggleBlock(int index);
    /// Checks or unchecks a plate of an export of several. Returns whether it
    /// changed.
    bool togglePlate(int index);
    /// Appends the block read from the region and selects it alone; a region
    /// no plate can hold is refused with `actionError`.
    void addManualRegion(const Region& region);
    /// Hands the selection to the workbook. Returns true when the plate was
    /// created; nothing happens with an empty selection or outside a
    /// proposal, so a second confirm imports nothing.
    bool confirm();
    /// Imported → idle.
    void startAgain();
    /// Back to idle from any state, dropping any parse in flight.
    void reset();

private:
    void publish(ImportState next);
    ImportState proposalState(ImportedFile file, ImportProposal proposal) const;
    static ImportState errorState(std::string fileName, std::string message);

    PlateImportTarget& m_target;
    uint64_t m_generation = 0;
    StateCell<ImportState> m_state;
    Listeners<ImportState> m_listeners;
};

} // namespace kestrine
