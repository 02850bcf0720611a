#pragma once
// The subcommands of kestrine-cli. Each parses its own options, writes
// results to standard output and messages to standard error, and returns an
// exit code (see ExitCode).

#include "CliArgs.h"

#include "model/Workbook.h"

#include <string>
#include <vector>

namespace kestrine::cli {

struct Command {
    const char* name;
    const char* usage;   // "detect FILE [--json]"
    const char* summary; // one line for the overview
    std::string help;    // the rest of --help: options, one per line
    int (*run)(const std::vector<std::string>& argv);
};

/// Every subcommand, in the order the overview lists them.
const std::vector<Command>& commands();

/// Prints "kestrine-cli: {message}" and the usage line to standard error.
int usageFailure(const Command& command, const std::string& message);
/// Prints the command's usage and help to standard output.
int printHelp(const Command& command);

/// The options every analysing command takes beside its own: --plate,
/// --layout and the analysis settings.
OptionSpec analysisOptions(std::set<std::string> valued, std::set<std::string> flags = {});

/// What an analysing command works on: the workbook of INPUT (a workbook file,
/// or a reader export imported on the fly), the chosen plate with --layout
/// applied, and its stored settings with the options' overrides.
struct AnalysisInput {
    Workbook workbook;
    Plate plate;
    QuantConfig config;
};
AnalysisInput loadAnalysisInput(const Args& args);

int runDetect(const std::vector<std::string>& argv);
int runImport(const std::vector<std::string>& argv);
int runAnalyze(const std::vector<std::string>& argv);
int runLayout(const std::vector<std::string>& argv);
int runDemo(const std::vector<std::string>& argv);
int runVerify(const std::vector<std::string>& argv);
int runReport(const std::vector<std::string>& argv);
int runSelftest(const std::vector<std::string>& argv);

} // namespace kestrine::cli
