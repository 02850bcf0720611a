/*
 * Shows what the import would make of an export file without writing a workbook. runDetect reads
 * the file, has parseFile propose blocks and plates, and prints the proposal as JSON or through
 * printProposal. The exit code follows the blocks alone: warnings do not change it, and a proposal
 * without blocks is still printed before the command reports failure.
 */
#include "CliIo.h"
#include "Commands.h"

#include "import/FileIntake.h"
#include "util/Error.h"
#include "analysis/NumberFormat.h"
#include "util/NumberText.h"
#include "util/Text.h"

#include <iostream>

namespace kestrine::cli {

namespace {

void printProposal(std::ostream& out, const ImportProposal& p)
{
    out << "Parser:    " << p.parserId << " " << p.parserVersion << "\n";
    out << "Suggested: " << p.suggestedPlateFormat << "-well plate\n";
    out << "Blocks:    " << p.blocks.size() << "\n";
    // Blocks are numbered from 0 in brackets, whereas the plates further down are numbered from 1.
    for (size_t i = 0; i < p.blocks.size(); ++i) {
        const auto& b = p.blocks[i];
        out << "  [" << i << "] " << categoryName(b.category) << ", " << b.format << "-well " << b.shape
            << ", confidence " << formatFixed(b.confidence, 2) << ", rows " << b.region.r0 << "\u2013" << b.region.r1
            << ", columns " << b.region.c0 << "\u2013" << b.region.c1;
        // These fields are optional and add their own leading comma, so a block with none of them
        // ends its line after the columns.
        if (b.label) out << ", label \"" << *b.label << "\"";
        if (b.wavelengthNm) out << ", " << plainNumber(*b.wavelengthNm) << " nm";
        if (b.timeSeconds) out << ", t = " << plainNumber(*b.timeSeconds) << " s";
        if (b.temperatureC) out << ", " << plainNumber(*b.temperatureC) << " \u00B0C";
        out << "\n";
        for (const auto& note : b.notes) {
            out << "      " << note << "\n";
        }
    }
    // A single plate gets no list of its own, since the block lines already cover it.
    if (p.plates.size() > 1) {
        out << "Plates:    " << p.plates.size() << "\n";
        for (size_t i = 0; i < p.plates.size(); ++i) {
            out << "  " << (i + 1) << ". " << p.plates[i].name << ": blocks";
            for (size_t k = 0; k < p.plates[i].blocks.size(); ++k) {
                // The separator goes before each number, so blocks 0 and 2 print as "blocks 0, 2".
                out << (k == 0 ? " " : ", ") << p.plates[i].blocks[k];
            }
            out << "\n";
        }
    }
    if (!p.warnings.empty()) {
        out << "Issues:\n";
        for (const auto& issue : p.warnings) {
            out << "  " << issue.severity << ": " << issue.message;
            if (issue.fix) out << " (" << *issue.fix << ")";
            out << "\n";
        }
    }
}

} // namespace

int runDetect(const std::vector<std::string>& argv)
{
    const Command& self = commands()[0];
    Args args = Args::parse(argv, {{}, {"json"}});
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the export file");
    const std::string& path = args.positional()[0];
    ImportedFile file;
    // Only the reading is inside the try: a file that cannot be read becomes an UnreadableError,
    // while a parsing failure keeps its own type.
    try {
        file = readImportFile(path);
    } catch (const Error& e) {
        throw UnreadableError(path + ": " + e.what());
    }
    ImportProposal proposal = parseFile(file); // a failure's message reaches main (exit 1)
    if (args.has("json")) {
        std::cout << writeJson(toJson(proposal, false)) << "\n";
    } else {
        printProposal(std::cout, proposal);
    }
    // No plate found is a failed detection, as it is a failed import.
    return proposal.blocks.empty() ? ExitFailed : ExitDone;
}

} // namespace kestrine::cli
