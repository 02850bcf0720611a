/*
 * Files, workbooks and pasted text take separate routes to a raw table, and buildProposal then
 * turns that table into a proposal. Each route checks its size limit before it decodes or splits
 * anything. readImportFile and readSpreadsheet stop earlier, at the bytes and at the sheets. The
 * parse functions test the size again because they take an ImportedFile or a text as given,
 * whether or not readImportFile loaded it. No state is kept between calls, so the order of steps
 * matters only inside buildProposal.
 */
#include "import/FileIntake.h"

#include "import/BlockCategories.h"
#include "import/CellValue.h"
#include "import/DelimitedText.h"
#include "import/ExportPlates.h"
#include "import/ExportRemarks.h"
#include "import/GridDetection.h"
#include "import/ParserProfiles.h"
#include "import/PlateTables.h"
#include "import/ReadNames.h"
#include "import/TextDecoding.h"
#include "util/Error.h"
#include "util/FileRead.h"
#include "util/Text.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace kestrine {

// The name alone decides, not the content: "Run.XLSX" counts as a spreadsheet, while a workbook
// renamed to "run.csv" takes the text route.
bool isSpreadsheetName(std::string_view name)
{
    return text::endsWith(text::toLower(name), ".xlsx") || text::endsWith(text::toLower(name), ".xls");
}

std::string nameWithoutExtension(std::string_view name)
{
    // The search runs from the end, so only the last dot cuts. A name without a dot comes back
    // whole, and ".csv" gives an empty string.
    size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

namespace {

// A large text file's raw table. Strict UTF-8, the usual case, is split
// straight from the bytes (the split reads CR and CRLF as line ends and
// gives quoted fields LF, as the decoded text would have them), so a file
// of tens of megabytes is not held twice; only the delimiter's sample is
// decoded. Other encodings are decoded first.
RawGrid splitLargeText(std::string_view bytes)
{
    if (!hasUtf16Mark(bytes) && isStrictUtf8(bytes)) {
        // This is a view into the caller's bytes, not a copy, so they must stay alive until the
        // split returns.
        const std::string_view text = withoutUtf8Mark(bytes);
        return splitDelimited(text, detectDelimiter(linesToLfUpTo(text, delimiterSampleBytes)));
    }
    return splitDelimitedAuto(decodeImportText(bytes));
}

} // namespace

ImportedFile readImportFile(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string name = path.filename().string();
    // With an error code, status reports failure through `ec` instead of throwing, so a path that
    // cannot be examined gets the same message as one that is missing. Symbolic links are
    // followed, so a link to a regular file passes the next check.
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        fail("The file " + name + " could not be found.");
    }
    if (!fs::is_regular_file(status)) {
        fail(name + " is not a regular file, so it cannot be imported.");
    }
    const bool spreadsheet = isSpreadsheetName(name);
    const size_t limit = spreadsheet ? maxSpreadsheetBytes : maxTextFileBytes;
    const std::string tooLarge = spreadsheet ? "This file is too large to import: spreadsheets are limited to 64 MiB."
                                             : "This file is too large to import: text files are limited to 64 MiB.";
    ImportedFile file;
    file.name = name;
    // Refuses a file cut short or rewritten while it is read.
    file.bytes = readWholeFile(path, limit, tooLarge);
    // A double holds integers exactly up to 2^53, far above the 64 MiB limit, so no size is
    // rounded.
    file.size = static_cast<double>(file.bytes.size());
    return file;
}

SpreadsheetContents readSpreadsheet(const ImportedFile& file)
{
    if (file.bytes.size() > maxSpreadsheetBytes) {
        fail("This file is too large to import: spreadsheets are limited to 64 MiB.");
    }
    return readSpreadsheetBytes(file.bytes, true);
}

ImportProposal parseFile(const ImportedFile& file)
{
    if (isSpreadsheetName(file.name)) {
        if (file.bytes.size() > maxSpreadsheetBytes) {
            fail("This file is too large to import: spreadsheets are limited to 64 MiB.");
        }
        // Every sheet is examined, later ones below the first. A later sheet
        // that cannot be read leaves the first sheet on its own.
        SpreadsheetContents contents;
        try {
            contents = readSpreadsheetBytes(file.bytes, true);
        } catch (const Error&) {
            // Only an Error leads to this second read; other exceptions leave the function, as
            // does a failure of the second read itself.
            contents = readSpreadsheetBytes(file.bytes, false);
            // The minimum keeps resize from adding a blank sheet when the list is empty.
            contents.sheets.resize(std::min<size_t>(contents.sheets.size(), 1));
        }
        return buildProposal(workbookGrid(std::move(contents)));
    }
    // The limit itself is allowed: 67,108,864 bytes pass and one more is refused.
    if (file.bytes.size() > maxTextFileBytes) {
        fail("This file is too large to import: text files are limited to 64 MiB.");
    }
    // The decoded text is gone before detection starts.
    RawGrid grid = file.bytes.size() > largeFileBytes ? splitLargeText(file.bytes)
                                                      : parseDelimitedText(decodeImportText(file.bytes));
    return buildProposal(std::move(grid));
}

ImportProposal parsePastedText(std::string_view pasted)
{
    if (pasted.size() > maxPastedTextBytes) {
        fail("The pasted text is too large to import: pasted text is limited to 64 MiB.");
    }
    // Pasted text is already decoded, so it is only normalised. It goes through parseDelimitedText
    // at any size, without the large-file route that parseFile has.
    return buildProposal(parseDelimitedText(normalizeText(pasted)));
}

ImportProposal buildProposal(RawGrid grid)
{
    const size_t widest = widestRow(grid);
    // The limit applies to the full rectangle, not to the cells present: 1,000 rows of which one
    // has 500 cells count as 500,000. Both factors are widened first so that the product is
    // computed in 64 bits.
    if (static_cast<long long>(grid.size()) * static_cast<long long>(widest) > maxGridCells) {
        fail(tableTooLargeMessage);
    }
    // The profile works on the detected blocks and hands back its own list, so everything below
    // must use `profiled.blocks` and not the first detection.
    ProfiledBlocks profiled = applyParserProfileForImport(detectBlocksForImport(grid), grid);
    ImportProposal proposal;
    proposal.parserId = profiled.profile->id;
    proposal.parserVersion = profiled.profile->version;
    proposal.blocks = std::move(profiled.blocks);
    nameReadsByMeasurement(proposal.blocks, grid);
    nameReadsBySection(proposal.blocks, grid);
    classifyBlocks(proposal.blocks, grid);
    proposal.suggestedPlateFormat = suggestPlateFormat(proposal.blocks);
    // Plates are proposed from the blocks, and readPlateTables needs both, so these two calls
    // cannot change places.
    proposal.plates = proposePlates(grid, proposal.blocks);
    proposal.fileIssues = readPlateTables(grid, proposal.blocks, proposal.plates);
    // This takes the whole proposal, so it runs once blocks, plates and the first file issues are
    // in place.
    const std::vector<ImportIssue> remarks = fileIssuesOf(grid, proposal);
    proposal.fileIssues.insert(proposal.fileIssues.end(), remarks.begin(), remarks.end());
    // Block issues come first, then the file issues, which therefore stand both in `fileIssues`
    // and in `warnings`.
    proposal.warnings = collectIssues(proposal.blocks);
    proposal.warnings.insert(proposal.warnings.end(), proposal.fileIssues.begin(), proposal.fileIssues.end());
    // The table is moved only here because the steps above still read it.
    proposal.raw = std::move(grid);
    return proposal;
}

std::vector<ImportIssue> collectIssues(const std::vector<DetectedBlock>& blocks)
{
    std::vector<ImportIssue> issues;
    // Without blocks this error is the only entry, and buildProposal still appends the file issues
    // after it.
    if (blocks.empty()) {
        issues.push_back({"no-plate-found", "No plate grid was found in this file.",
                          "Drag to select the data region manually in the raw view.", "error"});
        return issues;
    }
    for (const auto& block : blocks) {
        // The comparison is strict: a confidence of 0.6 gives no warning, 0.59 does. The row in
        // the message is counted from 1, so a block with r0 = 4 is reported at row 5.
        if (block.confidence < lowConfidence) {
            issues.push_back({"low-confidence",
                              "Low-confidence detection for a " + std::to_string(block.format) + "-well " + block.shape
                                  + " block at row " + std::to_string(block.region.r0 + 1) + ".",
                              "Confirm or drag to correct the highlighted region before importing.", "warning"});
        }
        for (const auto& note : block.notes) {
            issues.push_back({"block-note", note, std::nullopt, "info"});
        }
    }
    return issues;
}

// Picks the format that most blocks becoming reads have, or 96 when there are none. Formats are
// visited in ascending order and only a higher count replaces the best, so two 96-well and two
// 384-well blocks give 96.
PlateFormat suggestPlateFormat(const std::vector<DetectedBlock>& blocks)
{
    std::map<PlateFormat, int> counts; // ascending formats
    for (const auto& block : blocks) {
        if (becomesRead(block)) {
            ++counts[block.format];
        }
    }
    PlateFormat best = 96;
    int bestCount = 0;
    for (const auto& [format, count] : counts) {
        if (count > bestCount) {
            best = format;
            bestCount = count;
        }
    }
    return best;
}

std::string redactGrid(const RawGrid& grid)
{
    std::string out;
    for (size_t r = 0; r < grid.size(); ++r) {
        if (r > 0) {
            out.push_back('\n');
        }
        const auto& row = grid[r];
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) {
                out.push_back(',');
            }
            // Only cells that parse to a value are masked; headings, labels and other text are
            // copied as they stand. A row of "A1" and "12.5" becomes "A1,X".
            out += parseCellValue(row[c]).value ? std::string("X") : row[c];
        }
    }
    return out;
}

} // namespace kestrine
