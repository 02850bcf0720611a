/*
 * Composes the sentences and summary lines shown for an import out of detected blocks, selected
 * block indexes, counts and file names. The functions keep no state between calls and can be
 * called in any order; each result depends on the arguments alone. Positions and rows come in
 * counted from 0 and are shown counted from 1. readDetail relies on the order in which
 * readDisplayLabel picks its text, so a change to what the label shows has to be made in both.
 */
#include "store/ImportTexts.h"

#include "util/NumberText.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

std::string selectionSummary(const std::string& fileName, const std::vector<DetectedBlock>& blocks,
                             const std::vector<int>& selection)
{
    // Indexes outside the block list are dropped without a message. The sign is tested before the
    // cast because a negative int would become a huge size_t. An index given twice is kept twice
    // and counts as two reads.
    std::vector<const DetectedBlock*> selected;
    for (int index : selection) {
        if (index >= 0 && static_cast<size_t>(index) < blocks.size()) {
            selected.push_back(&blocks[static_cast<size_t>(index)]);
        }
    }
    if (selected.empty()) {
        return blocks.empty() ? "No plate grid was found in " + fileName + "."
                              : "No reads selected from " + fileName + " yet.";
    }
    // The span runs from the smallest r0 to the largest r1, whatever the order of selection:
    // blocks covering rows 2 to 9 and 12 to 19 read as "rows 3–20", gap included. Taking the start
    // values from front() needs the early return above for an empty selection.
    int first = selected.front()->region.r0;
    int last = selected.front()->region.r1;
    for (const DetectedBlock* block : selected) {
        first = std::min(first, block->region.r0);
        last = std::max(last, block->region.r1);
    }
    const size_t n = selected.size();
    // The plate format named is the one of the first selected block, so the order of the selection
    // matters if formats differ.
    return "Found a " + std::to_string(selected.front()->format) + "-well plate with " + std::to_string(n)
           + (n == 1 ? " read" : " reads") + " at rows " + std::to_string(first + 1) + "\u2013"
           + std::to_string(last + 1) + " of " + fileName + ".";
}

std::string readDisplayLabel(const DetectedBlock& block, size_t position)
{
    if (block.label) {
        return *block.label;
    }
    std::string prefix = "Read " + std::to_string(position + 1);
    // Wavelength is tested before time, so a block that has both shows only its wavelength here;
    // readDetail then adds the time.
    if (block.wavelengthNm) {
        return prefix + ": " + plainNumber(*block.wavelengthNm) + " nm";
    }
    if (block.timeSeconds) {
        return prefix + ": t=" + plainNumber(*block.timeSeconds) + "s";
    }
    return prefix;
}

std::string categoryWords(BlockCategory category)
{
    // There is no default case, so a compiler with switch warnings on can point out a category
    // added later. Callers take the empty string to mean that nothing needs saying.
    switch (category) {
    case BlockCategory::Derived: return "derived read";
    case BlockCategory::Layout: return "layout table";
    case BlockCategory::Result: return "instrument results";
    case BlockCategory::Measurement: break;
    }
    return "";
}

std::string readDetail(const DetectedBlock& block)
{
    // Rounds half up to a whole percent: 0.874 becomes 87.4, then 87.9, and floor gives 87, while
    // 0.876 gives 88.
    const double percent = std::floor(block.confidence * 100 + 0.5);
    const std::string what = categoryWords(block.category);
    // The frames of a kinetic read share its name: their times tell them
    // apart, unless the label already shows it.
    const bool timeInLabel = !block.label && !block.wavelengthNm;
    // A block with wavelength 450 and time 30 is labelled "Read 1: 450 nm", so its detail carries
    // "t = 30 s". Without the wavelength the label itself holds the time and this part stays
    // empty.
    const std::string when = block.timeSeconds && !timeInLabel ? "t = " + plainNumber(*block.timeSeconds) + " s \u00b7 "
                                                               : "";
    return std::to_string(block.format) + "-well \u00b7 " + block.shape + " \u00b7 " + when
           + (what.empty() ? "" : what + " \u00b7 ") + plainNumber(percent) + "% confidence";
}

std::string severalPlatesSummary(const std::string& fileName, size_t plates, size_t checked, PlateFormat format,
                                 size_t reads)
{
    // The number checked turns into a word when it equals the number of plates: 2 of 2 gives "both
    // are checked", 3 of 3 "all are checked", 1 of 3 "1 is checked". The verb follows the checked
    // count, not the plate count.
    return "Found " + std::to_string(plates) + " plates of " + std::to_string(format) + " wells with "
           + std::to_string(reads) + (reads == 1 ? " read" : " reads") + " in " + fileName + "; "
           + (checked == plates ? std::string(plates == 2 ? "both" : "all") : std::to_string(checked))
           + (checked == 1 ? " is" : " are") + " checked.";
}

std::string plateDetail(size_t reads, bool hasLayout, bool hasResults)
{
    std::string detail = std::to_string(reads) + (reads == 1 ? " read" : " reads");
    if (hasLayout) {
        detail += " \u00b7 layout from the export";
    }
    if (hasResults) {
        detail += " \u00b7 instrument results";
    }
    return detail;
}

std::string importedMessage(const std::string& plateName, PlateFormat format, int readCount)
{
    return "\"" + plateName + "\" \u2014 " + std::to_string(format) + "-well, " + std::to_string(readCount)
           + (readCount == 1 ? " read" : " reads") + ". The plate and its reads are saved. Next: lay out the plate.";
}

std::string importedPlatesMessage(int plateCount, PlateFormat format, int readCount)
{
    return std::to_string(plateCount) + " plates \u2014 " + std::to_string(format) + "-well, "
           + std::to_string(readCount) + (readCount == 1 ? " read" : " reads")
           + " in all. The plates and their reads are saved. Next: lay out the plates.";
}

std::string readingCaption(const std::string& fileName)
{
    return "Reading " + fileName + "\u2026";
}

std::string readFailureTitle(const std::string& fileName)
{
    return "Couldn't read " + fileName;
}

std::string redactedCopyName(const std::string& fileName)
{
    return fileName + ".redacted.txt";
}

std::string instrumentName(const std::string& parserId)
{
    static const std::pair<const char*, const char*> names[] = {
        {"gen5", "BioTek Gen5"},
        {"softmax", "SoftMax Pro"},
        {"magellan", "Tecan Magellan / i-control"},
        {"skanit", "Thermo SkanIt"},
        {"clariostar", "BMG LABTECH (CLARIOstar, MARS)"},
        {"cfx", "Bio-Rad CFX"},
        {"quantstudio", "QuantStudio"},
        {"generic", "Generic table"},
    };
    // The id has to match exactly, including case. An id missing from the table is returned as it
    // came, so a new parser still shows something before it gets a name here.
    for (const auto& [id, name] : names) {
        if (parserId == id) {
            return name;
        }
    }
    return parserId;
}

std::vector<ProposalSummaryLine> proposalSummary(const std::string& fileName, const ImportProposal& proposal,
                                                 const std::vector<int>& selection)
{
    // Plates by format, in ascending format: "1 × 96-well", "2 × 96-well, 1 × 384-well".
    std::vector<std::pair<PlateFormat, int>> formats;
    // Collects each format once, however many blocks share it; the linear search is enough for
    // such a short list.
    for (const DetectedBlock& block : proposal.blocks) {
        auto it = std::find_if(formats.begin(), formats.end(), [&](const auto& f) { return f.first == block.format; });
        if (it == formats.end()) {
            formats.emplace_back(block.format, 0);
        }
    }
    // Pairs compare by their first member, so this orders by format and 96 comes before 384.
    std::sort(formats.begin(), formats.end());
    std::string plates;
    for (const auto& [format, unused] : formats) {
        (void)unused;
        plates += (plates.empty() ? "" : ", ") + std::to_string(format) + "-well";
    }
    if (plates.empty()) {
        plates = "none found";
    }
    const std::size_t reads = proposal.blocks.size();
    std::size_t selected = 0;
    // Uses the same range test as selectionSummary, so the two texts agree on how many reads are
    // selected, repeated indexes included.
    for (int index : selection) {
        selected += index >= 0 && static_cast<std::size_t>(index) < reads ? 1 : 0;
    }
    return {
        {"File", fileName},
        {"Instrument", instrumentName(proposal.parserId)},
        {"Plate format", plates},
        {"Reads", std::to_string(selected) + " of " + std::to_string(reads) + " selected"},
    };
}

std::string noticesSummary(const std::vector<ImportIssue>& issues)
{
    // The pointers refer to elements of the caller's list and are used only within this call. Two
    // issues are the same when severity, message and fix all match; a different fix alone keeps
    // both.
    std::vector<const ImportIssue*> distinct;
    for (const ImportIssue& issue : issues) {
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const ImportIssue* other) {
            return other->severity == issue.severity && other->message == issue.message && other->fix == issue.fix;
        });
        if (!seen) {
            distinct.push_back(&issue);
        }
    }
    if (distinct.empty()) {
        return {};
    }
    int errors = 0, warnings = 0, notes = 0;
    // A severity other than "error" or "warning" counts as a note, so the three counts always add
    // up to the number of distinct issues.
    for (const ImportIssue* issue : distinct) {
        (issue->severity == "error" ? errors : issue->severity == "warning" ? warnings : notes) += 1;
    }
    const auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::vector<std::string> parts;
    if (errors > 0) parts.push_back(count(errors, "error", "errors"));
    if (warnings > 0) parts.push_back(count(warnings, "warning", "warnings"));
    if (notes > 0) parts.push_back(count(notes, "note", "notes"));
    std::string joined;
    for (const auto& part : parts) {
        joined += (joined.empty() ? "" : ", ") + part;
    }
    // Two identical warnings and two different notes give "3 notices about this file (1 warning, 2
    // notes)"; kinds with a count of zero are left out.
    return count(static_cast<int>(distinct.size()), "notice", "notices") + " about this file (" + joined + ")";
}

} // namespace kestrine
