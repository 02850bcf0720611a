#pragma once
// The subcommands of kestrine-cli. Each parses its own options, writes
// results to standard output and messages to standard error, and returns an
// exit code (see ExitCode).

#include "CliArgs.h"

#include <string>
#include <vector>

namespace kestrine::cli {

struct Command {
    const char* name;
    const char* usage;   // "detect FILE [--json]"
    const char* summary; // one line for the overview
    const char* help;    // the rest of --help: options, one per line
    int (*run)(const std::vector<std::string>& argv);
};

/// Every subcommand, in the order the overview lists them.
const std::vector<Command>& commands();

/// Prints "kestrine-cli: {message}" and the usage line to standard error.
int usageFailure(const Command& command, const std::string& message);
/// Prints the command's usage and help to standard output.
int printHelp(const Command& command);

int runDetect(const std::vector<std::string>& argv);
int runImport(const std::vector<std::string>& argv);
int runAnalyze(const std::vector<std::string>& argv);
int runLayout(const std::vector<std::string>& argv);
int runDemo(const std::vector<std::string>& argv);
int runVerify(const std::vector<std::string>& argv);

} // namespace kestrine::cli
