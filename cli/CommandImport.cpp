/*
 * Turns an export into a workbook file, with an optional choice of blocks, region, name and
 * layout. The workbook is built and changed in memory and written last, so an exception in an
 * earlier step leaves the output path untouched.
 */
#include "CliIo.h"
#include "Commands.h"
#include "ExportImport.h"

#include <iostream>

namespace kestrine::cli {

int runImport(const std::vector<std::string>& argv)
{
    const Command& self = commands()[1];
    Args args = Args::parse(argv, {{"blocks", "name", "region", "layout", "out"}, {}});
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the export file");
    auto out = args.value("out");
    if (!out) {
        throw UsageError("option '--out' is required.");
    }
    ExportImportOptions options;
    if (auto v = args.value("blocks")) {
        options.blocks = parseBlockList(*v);
    }
    if (auto v = args.value("region")) {
        options.region = parseRegion(*v);
    }
    options.name = args.value("name");
    Workbook workbook = workbookFromExport(args.positional()[0], options);
    if (auto layoutPath = args.value("layout")) {
        // One layout file goes to every plate, each time with that plate's own format.
        for (Plate& plate : workbook.plates) {
            plate.layout = applyLayoutFile(*layoutPath, plate.format, plate.layout);
        }
    } else {
        for (const Plate& plate : workbook.plates) {
            // Without a layout file, a layout that came with the export is kept, and the notice on
            // stderr says so.
            if (!plate.layout.assignments.empty()) {
                std::cerr << embeddedLayoutNotice(plate) << "\n";
            }
        }
    }
    writeWorkbookFile(*out, workbook);
    return ExitDone;
}

} // namespace kestrine::cli
