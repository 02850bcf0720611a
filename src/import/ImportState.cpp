/*
 * Drives one import at a time from idle through parsing to a proposal, and from there to imported,
 * with failures to read or parse ending in the error state. The parsing step is guarded by a
 * ticket taken from a generation counter, so a result that arrives after a reset is discarded.
 * While a proposal is open, the selection holds indices into its blocks, and all selected blocks
 * share one plate format. Actions change the fields first and notify the listener last, so it sees
 * a finished state.
 */
#include "import/ImportState.h"

#include "import/FileIntake.h"
#include "import/GridDetection.h"
#include "util/Error.h"
#include "util/Text.h"

#include <algorithm>
#include <exception>

namespace kestrine {

ImportState::ImportState(PlateImportTarget& target) : target_(target) {}

std::string ImportState::kindName() const
{
    switch (kind_) {
    case Kind::Idle: return "idle";
    case Kind::Parsing: return "parsing";
    case Kind::Proposal: return "proposal";
    case Kind::Imported: return "imported";
    case Kind::Error: return "error";
    }
    return "idle";
}

void ImportState::notify()
{
    if (listener_) {
        listener_();
    }
}

uint64_t ImportState::beginParsing(const std::string& fileName)
{
    if (kind_ != Kind::Idle) {
        return 0;
    }
    kind_ = Kind::Parsing;
    fileName_ = fileName;
    // Raised before it is returned, so the first ticket is 1 and 0 stays free to mean refused.
    ++generation_;
    notify();
    return generation_;
}

void ImportState::finishParsing(uint64_t ticket, ImportedFile file)
{
    // If a parse started with ticket 1 and a reset raised the counter to 2, the next start gets 3,
    // and the late result with ticket 1 is dropped even though the state is parsing again.
    if (kind_ != Kind::Parsing || ticket != generation_) {
        return; // a parse for a state that was left meanwhile
    }
    try {
        ImportProposal proposal = parseFile(file);
        enterProposal(std::move(file), std::move(proposal));
    } catch (const Error& e) {
        kind_ = Kind::Error;
        errorMessage_ = e.what();
    } catch (const std::bad_alloc&) {
        // Must come before the handler for std::exception, which is a base of bad_alloc and would
        // take it.
        kind_ = Kind::Error;
        errorMessage_ = "There is not enough memory to read this file.";
    } catch (const std::exception& e) {
        kind_ = Kind::Error;
        errorMessage_ = e.what();
    }
    notify();
}

void ImportState::startWithFile(ImportedFile file)
{
    uint64_t ticket = beginParsing(file.name);
    if (ticket != 0) {
        finishParsing(ticket, std::move(file));
    }
}

void ImportState::startWithFilePath(const std::filesystem::path& path)
{
    // Parsing is entered before the file is read, so that a read failure also has a state to leave
    // and a file name to show.
    uint64_t ticket = beginParsing(path.filename().string());
    if (ticket == 0) {
        return;
    }
    try {
        ImportedFile file = readImportFile(path);
        finishParsing(ticket, std::move(file));
    } catch (const Error& e) {
        kind_ = Kind::Error;
        errorMessage_ = e.what();
        notify();
    }
}

bool ImportState::startWithPastedText(const std::string& pasted)
{
    if (kind_ != Kind::Idle || text::trimView(pasted).empty()) {
        return false;
    }
    // The pasted "file" is the UTF-8 bytes of the text as pasted.
    ImportedFile file{pastedFileName, static_cast<double>(pasted.size()), pasted};
    // This path runs in one go and needs no ticket. The name is set before parsing so that the
    // error state has it too.
    fileName_ = pastedFileName;
    try {
        ImportProposal proposal = parsePastedText(pasted);
        enterProposal(std::move(file), std::move(proposal));
    } catch (const Error& e) {
        kind_ = Kind::Error;
        errorMessage_ = e.what();
    }
    notify();
    return true;
}

// Does not notify; both callers do so once the state is complete.
void ImportState::enterProposal(ImportedFile file, ImportProposal proposal)
{
    kind_ = Kind::Proposal;
    fileName_ = file.name;
    file_ = std::move(file);
    proposal_ = std::move(proposal);
    selection_.clear();
    for (size_t i = 0; i < proposal_.blocks.size(); ++i) {
        // Preselects the blocks of the suggested format, which establishes the rule that a
        // selection has one format.
        if (proposal_.blocks[i].format == proposal_.suggestedPlateFormat) {
            selection_.push_back(static_cast<int>(i));
        }
    }
    manualRegion_.reset();
    actionError_.reset();
    plateNameText_ = nameWithoutExtension(fileName_);
}

void ImportState::setPlateNameText(std::string text)
{
    plateNameText_ = std::move(text);
    notify();
}

bool ImportState::toggleBlock(int index)
{
    if (kind_ != Kind::Proposal || index < 0 || static_cast<size_t>(index) >= proposal_.blocks.size()) {
        return false;
    }
    auto it = std::find(selection_.begin(), selection_.end(), index);
    if (it != selection_.end()) {
        selection_.erase(it);
    } else {
        // Comparing with the first selected block is enough because the others already share its
        // format. Removing a block needs no such check.
        if (!selection_.empty() &&
            proposal_.blocks[static_cast<size_t>(selection_.front())].format != proposal_.blocks[static_cast<size_t>(index)].format) {
            return false;
        }
        selection_.push_back(index);
    }
    notify();
    return true;
}

void ImportState::addManualRegion(const Region& region)
{
    if (kind_ != Kind::Proposal) {
        return;
    }
    try {
        // This can fail, and it runs before any field changes, so a refused region leaves blocks
        // and selection as they were.
        DetectedBlock block = blockFromRegion(proposal_.raw, region);
        proposal_.blocks.push_back(std::move(block));
        proposal_.warnings = collectIssues(proposal_.blocks);
        manualRegion_ = region;
        // The new block replaces the selection because its format may differ. It was appended at
        // the end, so the existing indices keep their meaning.
        selection_ = {static_cast<int>(proposal_.blocks.size() - 1)};
        actionError_.reset();
    } catch (const Error& e) {
        actionError_ = e.what();
    }
    notify();
}

bool ImportState::confirm()
{
    if (kind_ != Kind::Proposal || selection_.empty()) {
        return false;
    }
    std::string name = text::trim(plateNameText_);
    if (name.empty()) {
        name = nameWithoutExtension(fileName_);
    }
    try {
        // If this fails, the file, proposal and selection are still held, so the user can correct
        // something and confirm again.
        Plate plate = target_.importPlate(file_, proposal_, selection_, name, manualRegion_.has_value());
        kind_ = Kind::Imported;
        importedPlateName_ = plate.name;
        importedFormat_ = plate.format;
        importedReadCount_ = static_cast<int>(plate.reads.size());
        // The proposal and the file's bytes are released once the plate exists; the results shown
        // afterwards were copied above.
        proposal_ = {};
        file_ = {};
        selection_.clear();
        actionError_.reset();
    } catch (const Error& e) {
        actionError_ = e.what(); // stays in proposal; the view shows it
        notify();
        return false;
    }
    notify();
    return true;
}

void ImportState::startAgain()
{
    if (kind_ != Kind::Imported) {
        return;
    }
    reset();
}

void ImportState::reset()
{
    kind_ = Kind::Idle;
    // Makes every ticket handed out so far stale, which is how a parse in flight is dropped.
    ++generation_;
    fileName_.clear();
    file_ = {};
    proposal_ = {};
    selection_.clear();
    manualRegion_.reset();
    plateNameText_.clear();
    actionError_.reset();
    errorMessage_.clear();
    notify();
}

} // namespace kestrine
