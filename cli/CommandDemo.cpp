/*
 * Writes one of the two built-in demo workbooks to the file named by --out. The demo name and the
 * output path are both checked before anything is built or written.
 */
#include "CliIo.h"
#include "Commands.h"

#include "model/DemoWorkbooks.h"

#include <iostream>

namespace kestrine::cli {

int runDemo(const std::vector<std::string>& argv)
{
    const Command& self = commands()[4];
    Args args = Args::parse(argv, {{"out"}, {}});
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the demo name (bca or elisa)");
    const std::string& which = args.positional()[0];
    if (which != "bca" && which != "elisa") {
        throw UsageError("unknown demo '" + which + "' (choose bca or elisa).");
    }
    auto out = args.value("out");
    if (!out) {
        throw UsageError("option '--out' is required.");
    }
    // Both demos are built together, and the name checked above picks one; anything other than bca
    // means elisa here.
    DemoWorkbooks demos = buildDemoWorkbooks();
    writeWorkbookFile(*out, which == "bca" ? demos.bca : demos.elisa);
    return ExitDone;
}

} // namespace kestrine::cli
