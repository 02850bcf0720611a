// The report command. It is built twice: into kestrine-cli, which loads no
// graphics library and hands a valid command line to kestrine-cli-report
// beside it; and into kestrine-cli-report (KESTRINE_CLI_WITH_REPORT), the
// same program linked with the report's painting, which writes the PDF.

#include "Commands.h"

#include "analysis/Quantitation.h"
#include "analysis/Report.h"

#ifdef KESTRINE_CLI_WITH_REPORT
#include "ui/report/ReportPainter.h"
#else
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#endif

#include <iostream>

namespace kestrine::cli {

namespace {

#ifdef KESTRINE_CLI_WITH_REPORT

int writeReport(const Args& args, const std::vector<std::string>&)
{
    const auto [workbook, plate, config] = loadAnalysisInput(args);
    const QuantResult result = analyzeQuant(plate, config); // its message reaches main unchanged (exit 1)
    const ReportContent content = composeReport(workbook, plate, config, result);
    const std::string out = *args.value("pdf");
    const bool letter = args.value("paper") == std::optional<std::string>("letter");
    const int pages = ui::writeReportPdf(out, content, result, letter ? ui::ReportPaper::Letter : ui::ReportPaper::A4);
    std::cerr << "Wrote " << out << " (" << pages << (pages == 1 ? " page" : " pages") << ").\n";
    return ExitDone;
}

#else

/// Where kestrine-cli-report belongs: the folder of this program.
std::filesystem::path reportHelper()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("kestrine-cli-report") : self.parent_path() / "kestrine-cli-report";
}

/// Runs the report in kestrine-cli-report in place of this process, so its
/// output and exit code are the command's.
int writeReport(const Args&, const std::vector<std::string>& argv)
{
    const std::filesystem::path helper = reportHelper();
    if (access(helper.c_str(), X_OK) != 0) {
        std::cerr << "kestrine-cli report: this build has no report printing (it was built without the user "
                     "interface, or "
                  << helper.string() << " is missing).\n";
        return ExitFailed;
    }
    std::vector<std::string> words = {"kestrine-cli-report", "report"};
    words.insert(words.end(), argv.begin(), argv.end());
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    std::cout.flush();
    std::cerr.flush();
    execv(helper.c_str(), pointers.data());
    std::cerr << "kestrine-cli report: could not start " << helper.string() << ": " << std::strerror(errno) << ".\n";
    return ExitFailed;
}

#endif

} // namespace

int runReport(const std::vector<std::string>& argv)
{
    const Command& self = commands()[6];
    Args args = Args::parse(argv, analysisOptions({"pdf", "paper"}));
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the input file");
    const auto out = args.value("pdf");
    if (!out || out->empty()) {
        throw UsageError("option '--pdf' is required: the PDF file to write.");
    }
    if (const auto paper = args.value("paper"); paper && *paper != "a4" && *paper != "letter") {
        throw UsageError("option '--paper' must be a4 or letter, not '" + *paper + "'.");
    }
    return writeReport(args, argv);
}

} // namespace kestrine::cli
