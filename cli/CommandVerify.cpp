/*
 * Checks that the raw reader data in a workbook file still matches the digests stored beside it.
 * The file's text is parsed twice: once into a workbook for its plates, once into plain JSON for
 * the digests. Each plate gets one line, and the exit code combines these comparisons with the
 * integrity result from opening the file.
 */
#include "CliIo.h"
#include "Commands.h"

#include "util/Error.h"
#include "util/Identity.h"

#include <iostream>

namespace kestrine::cli {

int runVerify(const std::vector<std::string>& argv)
{
    const Command& self = commands()[5];
    Args args = Args::parse(argv, {});
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the workbook file");
    const std::string& path = args.positional()[0];
    std::string text;
    OpenedWorkbook opened;
    // Declared outside the try block because the digest pointers below point into it and are used
    // until the last plate is done.
    Json record;
    try {
        text = readWorkbookFileText(path);
        opened = parseWorkbookFile(text);
        record = parseJson(text); // parses: parseWorkbookFile accepted it
    } catch (const Error& e) {
        throw UnreadableError(path + ": " + e.what());
    }
    // Compare each plate's raw text with the digest the file carries.
    const Json* digests = nullptr;
    // A file without an integrity section leaves digests null, so each plate is then reported as
    // having no digest recorded.
    if (const Json* integrity = jsonMember(record, "integrity")) {
        digests = jsonMember(*integrity, "rawSha256");
    }
    bool allOk = true;
    for (const auto& plate : opened.workbook.plates) {
        const Json* stored = digests ? jsonMember(*digests, plate.id) : nullptr;
        const std::string actual = sha256Hex(plate.source.rawText);
        // A digest that is missing, not a string or different fails the plate; the type is tested
        // before get, which would throw on another type.
        bool ok = stored && stored->is_string() && stored->get<std::string>() == actual;
        allOk = allOk && ok;
        std::cout << (ok ? "ok      " : "FAILED  ") << plate.name << " (" << plate.id << ")";
        if (!ok) {
            std::cout << (stored ? ": raw data does not match its recorded digest" : ": no digest recorded");
        }
        std::cout << "\n";
    }
    for (const auto& warning : opened.warnings) {
        std::cerr << warning << "\n";
    }
    if (opened.workbook.plates.empty()) {
        std::cout << "The workbook holds no plates.\n";
    }
    // With no plates allOk stays true, so the result then rests on integrityOk alone.
    return allOk && opened.integrityOk ? ExitDone : ExitUnreadable;
}

} // namespace kestrine::cli
