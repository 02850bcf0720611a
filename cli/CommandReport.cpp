/*
 * Analyses a plate and writes the result as a PDF report. The input and settings go through the
 * same loader as the analyze command, then through analyzeQuant, composeReport and the PDF writer.
 * Printing needs the user interface code, so a build without it still checks the arguments but
 * then ends with a failure code.
 */
#include "Commands.h"

#include "analysis/Quantitation.h"
#include "analysis/Report.h"

#ifdef KESTRINE_CLI_WITH_REPORT
#include "ui/report/ReportPainter.h"
#endif

#include <iostream>

namespace kestrine::cli {

int runReport(const std::vector<std::string>& argv)
{
    const Command& self = commands()[6];
    Args args = Args::parse(argv, analysisOptions({"pdf"}));
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the input file");
    const auto out = args.value("pdf");
    // An empty path is refused along with a missing one, and before the build check, so usage
    // errors read the same in both builds.
    if (!out || out->empty()) {
        throw UsageError("option '--pdf' is required: the PDF file to write.");
    }
#ifndef KESTRINE_CLI_WITH_REPORT
    std::cerr << "kestrine-cli report: this build has no report printing (it was built without the user "
                 "interface).\n";
    return ExitFailed;
#else
    const auto [workbook, plate, config] = loadAnalysisInput(args);
    const QuantResult result = analyzeQuant(plate, config); // its message reaches main unchanged (exit 1)
    const ReportContent content = composeReport(workbook, plate, config, result);
    const int pages = ui::writeReportPdf(*out, content, result);
    // The confirmation goes to standard error, which leaves standard output empty.
    std::cerr << "Wrote " << *out << " (" << pages << (pages == 1 ? " page" : " pages") << ").\n";
    return ExitDone;
#endif
}

} // namespace kestrine::cli
