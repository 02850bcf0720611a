#pragma once
// The import state behind the Import view: idle, parsing, proposal, imported
// or error, with the block selection, the manual region and the plate-name
// text. It keeps the exact bytes it parsed and hands them, with the chosen
// blocks, to the workbook store on confirmation.

#include "model/ImportRecords.h"
#include "model/PlateImport.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrine {

class ImportState {
public:
    enum class Kind { Idle, Parsing, Proposal, Imported, Error };

    explicit ImportState(PlateImportTarget& target);

    Kind kind() const { return kind_; }
    /// "idle", "parsing", "proposal", "imported" or "error".
    std::string kindName() const;

    // Parsing, proposal and error.
    const std::string& fileName() const { return fileName_; }
    // Proposal.
    const ImportedFile& file() const { return file_; }
    const ImportProposal& proposal() const { return proposal_; }
    const std::vector<int>& selection() const { return selection_; }
    const std::optional<Region>& manualRegion() const { return manualRegion_; }
    const std::string& plateNameText() const { return plateNameText_; }
    /// The last refused manual region or failed confirmation, shown with
    /// the issues; cleared by the next successful action.
    const std::optional<std::string>& actionError() const { return actionError_; }
    // Error.
    const std::string& errorMessage() const { return errorMessage_; }
    // Imported.
    const std::string& importedPlateName() const { return importedPlateName_; }
    PlateFormat importedFormat() const { return importedFormat_; }
    int importedReadCount() const { return importedReadCount_; }

    /// Called after every action that changed the state.
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

    /// Idle → parsing. Returns a ticket for finishParsing, or 0 when the
    /// state is not idle. The caller may let the interface paint before
    /// finishing.
    uint64_t beginParsing(const std::string& fileName);
    /// Parses the file and moves to proposal or error. A ticket that is not
    /// the current one (the state was left or restarted) is ignored.
    void finishParsing(uint64_t ticket, ImportedFile file);
    /// beginParsing and finishParsing in one step.
    void startWithFile(ImportedFile file);
    /// Reads a regular file from disk (with the size limits) and parses it.
    void startWithFilePath(const std::filesystem::path& path);
    /// Idle → proposal with "Pasted data.txt"; returns false (and does
    /// nothing) when the text is blank after trimming.
    bool startWithPastedText(const std::string& text);

    void setPlateNameText(std::string text);
    /// Adds the block at the end of the selection, or removes it. A block of
    /// another format than the selected ones cannot join.
    bool toggleBlock(int index);
    void addManualRegion(const Region& region);
    /// Hands the selection to the workbook store. Returns true when the
    /// plate was created; nothing happens with an empty selection.
    bool confirm();
    void startAgain();
    /// Back to idle from any state, dropping any parse in flight.
    void reset();

private:
    void enterProposal(ImportedFile file, ImportProposal proposal);
    void notify();

    PlateImportTarget& target_;
    Kind kind_ = Kind::Idle;
    uint64_t generation_ = 0;
    std::string fileName_;
    ImportedFile file_;
    ImportProposal proposal_;
    std::vector<int> selection_;
    std::optional<Region> manualRegion_;
    std::string plateNameText_;
    std::optional<std::string> actionError_;
    std::string errorMessage_;
    std::string importedPlateName_;
    PlateFormat importedFormat_ = 96;
    int importedReadCount_ = 0;
    std::function<void()> listener_;
};

} // namespace kestrine
