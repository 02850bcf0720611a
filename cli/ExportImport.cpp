/*
 * Turns a reader export into a one-plate workbook and applies layout files for the command line.
 * The text options are parsed first into indexes and regions, and bad text raises UsageError. The
 * import then drives an ImportStore through its steps: load the file, add a region, choose blocks,
 * name the plate, confirm. The store reports most refusals through its state rather than by
 * throwing, so the state is checked between steps and its message is thrown as a runtime error.
 */
#include "ExportImport.h"

#include "CliArgs.h"
#include "CliIo.h"

#include "import/FileIntake.h"
#include "layout/LayoutCsv.h"
#include "store/ImportStore.h"
#include "store/WorkbookStore.h"
#include "util/Error.h"
#include "util/Text.h"

#include <charconv>
#include <map>
#include <fstream>
#include <iostream>
#include <sstream>

namespace kestrine::cli {

namespace {

// Accepts only a whole number that fills the trimmed text. "7x" stops std::from_chars before the
// end, "-1" parses but is negative, and a number too large for int sets ec; each of them raises
// UsageError naming the option.
int parseIndex(const std::string& text, const char* option)
{
    int value = 0;
    auto t = kestrine::text::trim(text);
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size() || value < 0) {
        throw UsageError(std::string("option '--") + option + "' needs whole numbers from 0 (got '" + text + "').");
    }
    return value;
}

// "Block 7 does not exist in multi.csv; its blocks are 0 to 3."
std::string missingBlockMessage(int index, int count, const std::string& fileName)
{
    std::string message = "Block " + std::to_string(index) + " does not exist in " + fileName + "; ";
    if (count == 0) {
        return message + "no block was found in it.";
    }
    if (count == 1) {
        return message + "its only block is 0.";
    }
    return message + "its blocks are 0 to " + std::to_string(count - 1) + ".";
}

// The error of the last action is preferred; errorMessage serves when no action error is set.
std::string stateMessage(const ImportState& state)
{
    return state.actionError ? *state.actionError : state.errorMessage;
}

} // namespace

std::vector<int> parseBlockList(const std::string& text)
{
    std::vector<int> out;
    for (const auto& part : kestrine::text::split(text, ',')) {
        out.push_back(parseIndex(part, "blocks"));
    }
    return out;
}

// Both ends are inclusive, so "2:9:1:12" means rows 2 to 9 and columns 1 to 12, 8 by 12 cells, and
// equal ends give a single row or column. Only the order of the ends is checked here, as the table
// is not known yet.
Region parseRegion(const std::string& text)
{
    auto parts = kestrine::text::split(text, ':');
    if (parts.size() != 4) {
        throw UsageError("option '--region' needs r0:r1:c0:c1 (got '" + text + "').");
    }
    Region r{parseIndex(parts[0], "region"), parseIndex(parts[1], "region"), parseIndex(parts[2], "region"),
             parseIndex(parts[3], "region")};
    if (r.r1 < r.r0 || r.c1 < r.c0) {
        throw UsageError("option '--region': the last row and column must not come before the first.");
    }
    return r;
}

Workbook workbookFromExport(const std::string& path, const ExportImportOptions& options)
{
    ImportedFile file;
    try {
        file = readImportFile(path);
    } catch (const Error& e) {
        // Only reading the file raises UnreadableError; later failures are runtime errors, which
        // main reports with a different exit code.
        throw UnreadableError(path + ": " + e.what());
    }
    WorkbookStore workbooks; // no autosave: the command line never touches the library
    ImportStore store(workbooks);
    store.startWithFile(std::move(file));
    if (store.state().kind != ImportKind::Proposal) {
        throw std::runtime_error(stateMessage(store.state()));
    }
    if (options.region) {
        // Added before the block list is handled, so the block count below is taken with the
        // region already in the store.
        store.addManualRegion(*options.region);
        if (store.state().actionError) {
            throw std::runtime_error(*store.state().actionError);
        }
    }
    if (options.blocks) {
        // Replace the preselection by exactly the blocks asked for.
        for (int index : std::vector<int>(store.state().selection)) {
            // The loop walks a copy of the selection because each toggle changes the one held in
            // the state.
            store.toggleBlock(index);
        }
        for (int index : *options.blocks) {
            const auto count = static_cast<int>(store.state().proposal->blocks.size());
            // Must come before the lookups below, which index the blocks directly. With 4 blocks,
            // index 4 is refused.
            if (index >= count) {
                throw std::runtime_error(missingBlockMessage(index, count, store.state().fileName));
            }
            if (!becomesRead(store.state().proposal->blocks[static_cast<size_t>(index)])) {
                const BlockCategory category = store.state().proposal->blocks[static_cast<size_t>(index)].category;
                throw std::runtime_error(
                    "Block " + std::to_string(index) + " of " + store.state().fileName + " is "
                    + (category == BlockCategory::Layout ? "a layout table" : "the instrument's own results")
                    + ", which never becomes a read.");
            }
            // With the range and the category already checked, a refused toggle is reported as a
            // plate format that differs from the blocks selected so far.
            if (!store.toggleBlock(index)) {
                throw std::runtime_error(
                    "importPlate: all selected blocks must share the same plate format to become one Plate.");
            }
        }
    }
    // Tells two cases apart: no block exists, so a region is needed, or blocks exist but none is
    // selected.
    if (store.state().selection.empty()) {
        throw std::runtime_error(store.state().proposal->blocks.empty()
                                     ? "No plate was found in " + store.state().fileName
                                           + "; give a region with --region."
                                     : "No block is selected; choose blocks with --blocks.");
    }
    if (options.name) {
        store.setPlateNameText(*options.name);
    }
    if (!store.confirm()) {
        throw std::runtime_error(stateMessage(store.state()));
    }
    // Returned as a copy, since the store that holds the workbook ends with this function.
    return *workbooks.state().workbook;
}

std::string embeddedLayoutNotice(const Plate& plate)
{
    std::map<std::string, int> roles;
    for (const auto& [well, spec] : plate.layout.assignments) {
        ++roles[spec.role];
    }
    struct RoleWords {
        const char* role;
        const char* one;
        const char* many;
    };
    // The order here is the order of the counts in the notice. A role that is not listed still
    // counts in the total number of wells but gets no count of its own.
    const RoleWords names[] = {{"standard", "standard", "standards"},
                               {"unknown", "unknown", "unknowns"},
                               {"blank", "blank", "blanks"},
                               {"positiveControl", "positive control", "positive controls"},
                               {"negativeControl", "negative control", "negative controls"},
                               {"vehicle", "vehicle well", "vehicle wells"},
                               {"reference", "reference well", "reference wells"}};
    std::string counts;
    for (const RoleWords& words : names) {
        if (auto it = roles.find(words.role); it != roles.end()) {
            // The first count opens with a colon and later ones with a comma: 8 standards and 1
            // blank give ": 8 standards, 1 blank".
            counts += (counts.empty() ? ": " : ", ") + std::to_string(it->second) + " "
                      + (it->second == 1 ? words.one : words.many);
        }
    }
    const size_t wells = plate.layout.assignments.size();
    return plate.name + ": the layout written in the export was applied (" + std::to_string(wells)
           + (wells == 1 ? " well" : " wells") + counts + "); give --layout FILE to use another.";
}

Layout applyLayoutFile(const std::string& path, PlateFormat format, const Layout& current)
{
    LayoutCsvParse parsed = parseLayoutCsv(readLayoutFileBytes(path), format);
    for (const auto& message : parsed.errors) {
        std::cerr << message << "\n";
    }
    // Lines that failed do not discard the others; the current layout stays only when no
    // assignment was parsed at all.
    if (parsed.assignments.empty()) {
        return current;
    }
    // Starts from an empty layout, so nothing of the current one is merged in: wells that the file
    // does not name lose their assignment.
    Layout layout;
    layout.assignments = std::move(parsed.assignments);
    return layout;
}

} // namespace kestrine::cli
