// kestrine-cli: the same analysis the desktop application shows, without a
// window. It reads reader exports, layout files and workbook files, and never
// touches the library database.

#include "Commands.h"

#include "fit/CalibrationModel.h"
#include "model/Version.h"

#include <iostream>

namespace kestrine::cli {

namespace {

// Takes the stream from the caller because the overview is a result when asked for, but part of an
// error message after a missing or unknown command.
void printOverview(std::ostream& out)
{
    out << "Usage: kestrine-cli COMMAND [OPTIONS]\n\n"
           "Analyse microplate assays from the command line.\n\nCommands:\n";
    for (const auto& command : commands()) {
        std::string usage = command.usage;
        out << "  " << usage;
        // Summaries start at column 48, counted from 0: two spaces of indent, the usage, then
        // padding up to 46. "detect FILE [--json]" has 20 characters and gets 26 spaces. From 44
        // characters on, the summary moves to its own line, indented by 48. The size covers the
        // whole string, so a usage with line breaks in it also goes that way.
        if (usage.size() < 44) {
            out << std::string(46 - usage.size(), ' ');
        } else {
            out << "\n" << std::string(48, ' ');
        }
        out << command.summary << "\n";
    }
    out << "\nRun 'kestrine-cli COMMAND --help' for the options of a command.\n"
           "Exit codes: 0 done, 1 the analysis or import failed, 2 usage, 3 a file could not be read\n"
           "or failed its integrity check.\n";
}

/// "a, b, c or d".
std::string alternatives(const std::vector<std::string>& ids)
{
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The first id is tested before the last, so a single id comes out without "or". For a, b
        // and c the pieces are "a", ", b" and " or c".
        text += (i == 0 ? "" : i + 1 == ids.size() ? " or " : ", ") + ids[i];
    }
    return text;
}

// Feeds the help of analyze from the registry itself, so a model added there appears under --model
// without a change here. The ids keep the registry's order.
std::vector<std::string> modelIdsInRegistry()
{
    std::vector<std::string> ids;
    for (const ModelRegistryEntry& entry : modelRegistry()) {
        ids.push_back(entry.id);
    }
    return ids;
}

// Does the same for --weighting, from the list of weighting options.
std::vector<std::string> weightingIdsInRegistry()
{
    std::vector<std::string> ids;
    for (const WeightingOption& option : weightingOptions()) {
        ids.push_back(option.id);
    }
    return ids;
}

} // namespace

const std::vector<Command>& commands()
{
    // Built on the first call and kept until the program ends, so the registries are read then and
    // not during static initialization. The order matters twice: the overview prints it, and
    // runVerify finds its own entry by position. Each entry follows the field order of Command:
    // name, usage, summary, help, run.
    static const std::vector<Command> list = {
        {"detect", "detect FILE [--json]", "show what an export file holds",
         "  --json         print the import proposal as JSON (without the raw table)\n", runDetect},
        {"import",
         "import FILE [--blocks 0,2] [--name NAME] [--region r0:r1:c0:c1] [--layout LAYOUT.csv] --out WORKBOOK.kestrine",
         "make a workbook from an export file",
         "  --blocks LIST  positions of the detected blocks to import (default: the suggested ones)\n"
         "  --name NAME    plate name (default: the file name without its extension)\n"
         "  --region R     a region of the raw table to read as one plate, rows and columns from 0\n"
         "  --layout FILE  apply a layout file to the new plate\n"
         "  --out FILE     the workbook file to write\n",
         runImport},
        {"analyze",
         "analyze INPUT [--plate ID|NAME] [--layout LAYOUT.csv] [--model ID] [--weighting ID] [--read ID]\n"
         "        [--reference ID|none] [--unit UNIT|same] [--mw G_PER_MOL] [--extrapolate|--no-extrapolate]\n"
         "        [--format text|json|tsv]",
         "analyse a workbook file or an export",
         std::string("  INPUT              a .kestrine workbook file, or a reader export imported on the fly\n"
                     "  --plate ID|NAME    the plate to analyse (default: the first)\n"
                     "  --layout FILE      apply a layout file before analysing\n")
             + "  --model ID         " + alternatives(modelIdsInRegistry()) + "\n" + "  --weighting ID     "
             + alternatives(weightingIdsInRegistry()) + "\n"
             + "  --read ID          the read to analyse (id or label)\n"
               "  --reference ID     a read subtracted well by well, or 'none'\n"
               "  --unit UNIT        unit of the final concentrations, or 'same' for the standards' unit\n"
               "  --mw G_PER_MOL     molecular weight for mass/molar conversions\n"
               "  --extrapolate      report values outside LLOQ-ULOQ (--no-extrapolate withholds them)\n"
               "  --format F         text (default), json or tsv\n",
         runAnalyze},
        {"layout", "layout LAYOUT.csv [--format 96] [--json]", "check a layout file",
         "  --format N     plate format (6, 12, 24, 48, 96, 384 or 1536; default 96)\n"
         "  --json         print {\"assignments\": {...}, \"errors\": [...]}\n",
         runLayout},
        {"demo", "demo bca|elisa --out FILE.kestrine", "write a demo workbook file",
         "  --out FILE     the workbook file to write\n", runDemo},
        {"verify", "verify FILE.kestrine", "check a workbook file's data and settings against its digests", "",
         runVerify},
        {"report",
         "report INPUT [--plate ID|NAME] [--layout LAYOUT.csv] [analyze's settings options] [--paper a4|letter] "
         "--pdf OUT.pdf",
         "write the printed report of an analysis as a PDF",
         "  INPUT              a .kestrine workbook file, or a reader export imported on the fly\n"
         "  --pdf FILE         the PDF file to write (15 mm margins)\n"
         "  --paper SIZE       a4 (default) or letter\n"
         "  --plate ID|NAME    the plate to report (default: the first)\n"
         "  --layout FILE      apply a layout file before analysing\n"
         "  --model, --weighting, --read, --reference, --unit, --mw, --extrapolate, --no-extrapolate\n"
         "                     the analysis settings, as 'analyze' takes them\n",
         runReport},
        {"selftest", "selftest [--json]", "check that this build computes correctly on this machine",
         "  --json         print the checks and the summary as JSON\n"
         "Runs the NIST StRD regression problems, both demo analyses against their recorded results\n"
         "and a workbook file written and read back. Exit code 0 only when every check passes.\n",
         runSelftest},
    };
    // Callers may keep references into the list, as runVerify does, because it is const and
    // outlives them.
    return list;
}

// Returns the exit code so that a caller can report and leave in one statement, as main does for a
// UsageError.
int usageFailure(const Command& command, const std::string& message)
{
    std::cerr << "kestrine-cli " << command.name << ": " << message << "\n"
              << "Usage: kestrine-cli " << command.usage << "\n";
    return ExitUsage;
}

int printHelp(const Command& command)
{
    std::cout << "Usage: kestrine-cli " << command.usage << "\n\n" << command.summary << ".\n";
    // An empty help text, as verify has, leaves just the usage and the summary, without a stray
    // blank line.
    if (!command.help.empty()) {
        std::cout << "\n" << command.help;
    }
    return ExitDone;
}

} // namespace kestrine::cli

// Picks the subcommand by its name and is the one place where the exceptions of a command become
// exit codes. Commands can therefore throw from any depth and need no handling of their own for
// usage or unreadable files.
int main(int argc, char** argv)
{
    using namespace kestrine::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Must come before args.front(), which needs at least one element. A missing command is a
    // usage error, so the overview goes to standard error here and to standard output when help
    // was asked for.
    if (args.empty()) {
        printOverview(std::cerr);
        return ExitUsage;
    }
    const std::string& name = args.front();
    // The words handled here and below are tested before the table, so a subcommand with one of
    // these names would never run.
    if (name == "--help" || name == "-h" || name == "help") {
        printOverview(std::cout);
        return ExitDone;
    }
    if (name == "--version") {
        std::cout << "kestrine-cli " << kestrine::APP_VERSION << "\n";
        return ExitDone;
    }
    for (const auto& command : commands()) {
        if (name == command.name) {
            try {
                // The command name is dropped, so the first element a command sees is its own
                // first argument. For "verify a.kestrine" runVerify gets just "a.kestrine".
                return command.run({args.begin() + 1, args.end()});
            } catch (const UsageError& e) {
                // Handlers are tried in order, so the two specific types have to stand before
                // std::exception. This one also needs the matched command, to print its usage
                // line.
                return usageFailure(command, e.what());
            } catch (const UnreadableError& e) {
                std::cerr << e.what() << "\n";
                return ExitUnreadable;
            } catch (const std::exception& e) {
                // Whatever else derives from std::exception ends here, including the runtime
                // errors that workbookFromExport throws when nothing can be imported.
                std::cerr << e.what() << "\n";
                return ExitFailed;
            }
        }
    }
    // Reached only when no entry matched, since each path inside the match returns.
    std::cerr << "kestrine-cli: unknown command '" << name << "'.\n";
    printOverview(std::cerr);
    return ExitUsage;
}
