/*
 * Checks a workbook file against the digests it carries and prints one line per plate, then one
 * for the rest of the record. The text is read once and parsed twice: into plates, and into plain
 * JSON where the recorded digests are looked up. Failures found now and failures stored by an
 * earlier open both count towards the exit code.
 */
#include "CliIo.h"
#include "Commands.h"

#include "util/Error.h"
#include "util/Identity.h"

#include <iostream>

namespace kestrine::cli {

int runVerify(const std::vector<std::string>& argv)
{
    // The index is the position of verify in the table that commands() builds, counted from 0.
    // Adding or moving an entry before it there makes --help print another command's text unless
    // this number changes too.
    const Command& self = commands()[5];
    Args args = Args::parse(argv, {});
    if (args.has("help")) {
        return printHelp(self);
    }
    args.requirePositional(1, "the workbook file");
    const std::string& path = args.positional()[0];
    std::string text;
    OpenedWorkbook opened;
    Json record;
    try {
        text = readWorkbookFileText(path);
        opened = parseWorkbookFile(text);
        record = parseJson(text); // parses: parseWorkbookFile accepted it
    } catch (const Error& e) {
        // main turns this type into ExitUnreadable, the same code that a failed digest gives at
        // the end.
        throw UnreadableError(path + ": " + e.what());
    }
    // Check each plate's raw text and read values against the digests the
    // file carries, and report a failure recorded by an earlier open.
    const Json* integrity = jsonMember(record, "integrity");
    // Stands in for an absent integrity member, so the checks below get an empty object to look
    // in.
    const Json noIntegrity = Json::object();
    const Json& section = integrity ? *integrity : noIntegrity;
    const Json* valueDigests = jsonMember(section, "valuesSha256");
    bool allOk = true;
    for (const auto& plate : opened.workbook.plates) {
        const std::optional<std::string> now = integrityFailureOf(plate, section);
        // A failure found now takes precedence; the stored one is used only when the fresh check
        // passes.
        const std::optional<std::string>& failure = now ? now : plate.source.integrityFailure;
        allOk = allOk && !failure;
        std::cout << (failure ? "FAILED  " : "ok      ") << plate.name << " (" << plate.id << ")";
        if (!failure) {
            // A null member is treated like an absent one: the plate still counts as ok, with a
            // note.
            if (!valueDigests || valueDigests->is_null()) {
                std::cout << ": raw data only; this file records no digest of the read values";
            }
        } else if (!now) {
            std::cout << ": failed an integrity check when the workbook was opened before; import the raw data again";
        } else if (*failure == kDigestMissing) {
            std::cout << ": no digest recorded";
        } else if (*failure == kValuesChanged) {
            std::cout << ": read values do not match their recorded digest";
        } else {
            std::cout << ": raw data does not match its recorded digest";
        }
        std::cout << "\n";
    }
    // Then everything else the record holds: layouts, settings, names.
    const Json* workbook = jsonMember(record, "workbook");
    // Without a workbook member no fresh check runs, and only the stored failure can decide.
    const std::optional<std::string> recordNow = workbook ? recordIntegrityFailureOf(*workbook, section)
                                                          : std::optional<std::string>();
    const std::optional<std::string>& recordFailure = recordNow ? recordNow : opened.workbook.integrityFailure;
    allOk = allOk && !recordFailure;
    std::cout << (recordFailure ? "FAILED  " : "ok      ") << "layouts, settings and names";
    if (!recordFailure) {
        if (!jsonMember(section, "recordSha256")) {
            std::cout << ": not checked; this file records no digest of them";
        }
    } else if (!recordNow) {
        std::cout << ": failed an integrity check when the workbook was opened before";
    } else if (*recordFailure == kDigestMissing) {
        std::cout << ": their recorded digest is damaged";
    } else {
        std::cout << ": do not match their recorded digest";
    }
    std::cout << "\n";
    for (const auto& warning : opened.warnings) {
        std::cerr << warning << "\n";
    }
    if (opened.workbook.plates.empty()) {
        std::cout << "The workbook holds no plates.\n";
    }
    // Both flags must hold. With no plates the loop leaves allOk true, so the record check and
    // integrityOk decide.
    return allOk && opened.integrityOk ? ExitDone : ExitUnreadable;
}

} // namespace kestrine::cli
