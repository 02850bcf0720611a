/*
 * Runs a quantitation on one plate of a workbook file or an export and prints the result as text,
 * JSON or TSV. loadAnalysisInput gathers what the analysis needs: it opens the input, picks the
 * plate, finds the settings for it, then lays the layout file and the command-line options over
 * them. The report command shares that function and analysisOptions, so a change to either reaches
 * both commands.
 */
#include "AnalyzeOutput.h"
#include "CliIo.h"
#include "Commands.h"
#include "ExportImport.h"

#include "analysis/PlateDefaults.h"
#include "analysis/Quantitation.h"
#include "analysis/UnknownsTsv.h"
#include "model/Units.h"

#include <algorithm>
#include <iostream>

namespace kestrine::cli {

namespace {

// The result refers into the workbook, which must outlive it. Names and ids are tried before
// positions, so a plate named "2" wins over the second plate.
const Plate& choosePlate(const Workbook& workbook, const std::optional<std::string>& wanted)
{
    if (workbook.plates.empty()) {
        throw std::runtime_error("The workbook holds no plates.");
    }
    if (!wanted) {
        return workbook.plates.front();
    }
    for (const auto& plate : workbook.plates) {
        if (plate.id == *wanted || plate.name == *wanted) {
            return plate;
        }
    }
    // A 1-based position: "2" is the second plate.
    const std::string_view digits = *wanted;
    // Fewer than six digits keeps std::stoul far from overflow, and the digit test keeps out signs
    // and blanks, which it would accept. With three plates "3" gives plates[2], while "0" and "4"
    // fall through to the error.
    if (!digits.empty() && digits.size() < 6
        && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const size_t position = std::stoul(*wanted);
        if (position >= 1 && position <= workbook.plates.size()) {
            return workbook.plates[position - 1];
        }
    }
    throw UsageError("no plate '" + *wanted + "' in the workbook (give its name, its id or its position from 1 to "
                     + std::to_string(workbook.plates.size()) + ").");
}

// The stored settings of the plate, else the workbook's first quant
// settings (what the application adopts on opening), else the plate's
// defaults (a qPCR plate's are its Ct/Cq read and the line in log quantity).
QuantConfig storedConfig(const Workbook& workbook, const Plate& plate)
{
    for (const auto& analysis : workbook.analyses) {
        if (analysis.kind == "quant" && analysis.plateId == plate.id) {
            return analysis.config;
        }
    }
    return quantConfigFromWorkbook(workbook).value_or(defaultQuantConfigFor(plate));
}

// Takes an id or a label but returns the id, the form the configuration holds. The first match in
// the plate's order wins.
std::string readIdFor(const Plate& plate, const std::string& wanted, const char* option)
{
    for (const auto& read : plate.reads) {
        if (read.id == wanted || read.label == wanted) {
            return read.id;
        }
    }
    throw UsageError(std::string("option '--") + option + "': no read '" + wanted + "' on the plate.");
}

template <size_t N>
void requireOneOf(const std::string& option, const std::string& value, const std::array<std::string_view, N>& allowed)
{
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
        std::string list;
        for (auto a : allowed) {
            list += (list.empty() ? "" : ", ") + std::string(a);
        }
        throw UsageError("option '--" + option + "' must be one of " + list + " (got '" + value + "').");
    }
}

// Works on its own copy of the settings; an option that was not given leaves the stored value as
// it is.
QuantConfig applyOverrides(QuantConfig config, const Args& args, const Plate& plate)
{
    if (auto v = args.value("model")) {
        requireOneOf("model", *v, modelIds);
        config.modelId = *v;
    }
    if (auto v = args.value("weighting")) {
        requireOneOf("weighting", *v, weightingIds);
        config.weighting = *v;
    }
    if (auto v = args.value("read")) {
        config.primaryReadId = readIdFor(plate, *v, "read");
    }
    if (auto v = args.value("reference")) {
        // "none" clears the reference and is tested before the lookup, so it is not searched for
        // among the reads.
        config.referenceReadId = *v == "none" ? std::nullopt : std::optional(readIdFor(plate, *v, "reference"));
    }
    if (auto v = args.value("unit")) {
        if (*v == "same") {
            config.displayUnit.reset();
        } else {
            requireOneOf("unit", *v, concentrationUnits);
            config.displayUnit = *v;
        }
    }
    if (auto v = args.value("mw")) {
        config.molecularWeightGPerMol = parseNumberOption("mw", *v);
    }
    // Args keeps flags in a set, which loses their order, so "the last one wins" could not be
    // decided here. With neither flag the stored choice stays.
    if (args.has("extrapolate") && args.has("no-extrapolate")) {
        throw UsageError("choose one of '--extrapolate' and '--no-extrapolate'.");
    }
    if (args.has("extrapolate")) {
        config.extrapolationAllowed = true;
    }
    if (args.has("no-extrapolate")) {
        config.extrapolationAllowed = false;
    }
    return config;
}

} // namespace

// Each command passes in its own options, such as "format" here, and gets them back joined with
// the shared ones.
OptionSpec analysisOptions(std::set<std::string> valued, std::set<std::string> flags)
{
    valued.insert({"plate", "layout", "model", "weighting", "read", "reference", "unit", "mw"});
    flags.insert({"extrapolate", "no-extrapolate"});
    return {std::move(valued), std::move(flags)};
}

// Takes the first positional argument unchecked, so the caller must have run requirePositional
// before.
AnalysisInput loadAnalysisInput(const Args& args)
{
    const std::string& input = args.positional()[0];
    Workbook workbook;
    if (isWorkbookFilePath(input)) {
        OpenedWorkbook opened = readWorkbookFile(input);
        for (const auto& warning : opened.warnings) {
            std::cerr << warning << "\n";
        }
        workbook = std::move(opened.workbook);
    } else {
        workbook = workbookFromExport(input, ExportImportOptions{});
    }
    // A copy: a layout file changes the plate to be analysed and not its twin in the returned
    // workbook, and moving the workbook out below leaves no dangling reference.
    Plate plate = choosePlate(workbook, args.value("plate"));
    QuantConfig config = storedConfig(workbook, plate);
    if (auto layoutPath = args.value("layout")) {
        plate.layout = applyLayoutFile(*layoutPath, plate.format, plate.layout);
    }
    // Applied last, so that options win over stored settings and defaults.
    config = applyOverrides(config, args, plate);
    return {std::move(workbook), std::move(plate), std::move(config)};
}

int runAnalyze(const std::vector<std::string>& argv)
{
    const Command& self = commands()[2];
    Args args = Args::parse(argv, analysisOptions({"format"}));
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the input file");
    const std::string format = args.value("format").value_or("text");
    // Checked before the input is loaded, so a mistyped format is reported without reading any
    // file.
    if (format != "text" && format != "json" && format != "tsv") {
        throw UsageError("option '--format' must be text, json or tsv (got '" + format + "').");
    }
    const auto [workbook, plate, config] = loadAnalysisInput(args);

    QuantResult result = analyzeQuant(plate, config); // its message reaches main unchanged (exit 1)
    if (format == "json") {
        std::cout << writeJson(toJson(result)) << "\n";
    } else if (format == "tsv") {
        std::cout << unknownsTsv(result) << "\n";
    } else {
        printAnalysisText(std::cout, plate, config, result);
    }
    return ExitDone;
}

} // namespace kestrine::cli
