/*
 * Parses a layout file for a given plate format and prints the wells it assigns, as tab-separated
 * lines or JSON. Rows in error do not suppress the good assignments: both are reported, and one
 * error is enough for the failing exit code.
 */
#include "CliIo.h"
#include "Commands.h"

#include "layout/LayoutCsv.h"
#include "model/Workbook.h"
#include "plate/PlateFormat.h"
#include "util/NumberText.h"

#include <fstream>
#include <iostream>

namespace kestrine::cli {

int runLayout(const std::vector<std::string>& argv)
{
    const Command& self = commands()[3];
    Args args = Args::parse(argv, {{"format"}, {"json"}});
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the layout file");
    PlateFormat format = 96;
    if (auto v = args.value("format")) {
        // For 96.5 the cast gives 96, which is a plate format; the final comparison with the
        // uncast number is what rejects it.
        double f = parseNumberOption("format", *v);
        // Out of long long's range the cast would be undefined: the range comes first.
        if (f < 1 || f > 1536 || !isPlateFormat(static_cast<long long>(f)) || f != static_cast<long long>(f)) {
            throw UsageError("option '--format' must be 6, 12, 24, 48, 96, 384 or 1536 (got '" + *v + "').");
        }
        format = static_cast<PlateFormat>(f);
    }
    const std::string& path = args.positional()[0];
    LayoutCsvParse parsed = parseLayoutCsv(readLayoutFileBytes(path), format);

    if (args.has("json")) {
        // Built only to borrow the layout's JSON form, of which the assignments alone are printed.
        Layout layout;
        layout.assignments = parsed.assignments;
        Json out = Json::object();
        out["assignments"] = toJson(layout)["assignments"];
        out["errors"] = parsed.errors;
        std::cout << writeJson(out) << "\n";
    } else {
        for (const auto& [well, spec] : parsed.assignments) {
            // A missing value prints as an empty field, so the columns keep their places.
            std::cout << indexToLabel(well, format) << "\t" << spec.role << "\t" << spec.sampleId.value_or("") << "\t"
                      << (spec.concentration ? plainNumber(*spec.concentration) : "") << "\t" << spec.unit.value_or("")
                      << "\t" << (spec.dilutionFactor ? plainNumber(*spec.dilutionFactor) : "") << "\n";
        }
        for (const auto& message : parsed.errors) {
            std::cerr << message << "\n";
        }
    }
    return parsed.errors.empty() ? ExitDone : ExitFailed;
}

} // namespace kestrine::cli
