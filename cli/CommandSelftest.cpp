// kestrine-cli selftest: shows that this build computes correctly on this
// machine. The NIST StRD regression problems (built into the program), both
// demo analyses against their recorded results and a workbook file written
// and read back; one line per check and a summary, exit 0 only when every
// check meets its threshold.

#include "Commands.h"

#include "analysis/Quantitation.h"
#include "fit/CalibrationModel.h"
#include "fit/NistReference.h"
#include "model/DemoWorkbooks.h"
#include "model/Version.h"
#include "persistence/WorkbookFile.h"
#include "util/Error.h"
#include "util/Json.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

// The reference files, compiled in by cmake/EmbedFiles.cmake.
const std::vector<std::pair<std::string_view, std::string_view>>& nistReferenceFiles();

namespace kestrine::cli {

namespace {

// One line of the self-test's output. Digits and threshold are set together or not at all:
// printText reads the threshold whenever digits is present.
struct Check {
    std::string group;
    std::string name;
    std::optional<double> digits; ///< significant digits of agreement, where the check measures them
    std::optional<double> threshold;
    // Starts as false, so a check that stops early counts as failed without further steps.
    bool passed = false;
    std::string detail; ///< what went wrong, or what the check compared
};

// Digits the first solver run must reach from each certified start. The problems any
// sound solver handles are held to a fixed number; the ones that defeat an
// unbounded solver with default options and a numeric Jacobian (most rated
// "higher", the Lanczos and Hahn1 sets) are held to what this solver reaches,
// so that a change that loses digits fails here; 0 marks a start it does not solve.
const std::map<std::string, std::pair<double, double>>& nonlinearThresholds()
{
    static const std::map<std::string, std::pair<double, double>> thresholds = {
        {"Misra1a", {6, 6}},
        {"Chwirut2", {6, 6}},
        {"Chwirut1", {6, 6}},
        {"DanWood", {6, 6}},
        {"Misra1b", {6, 6}},
        {"Misra1c", {6, 6}},
        {"Misra1d", {6, 6}},
        {"Kirby2", {4, 4}},
        {"Nelson", {6, 6}},
        {"Gauss1", {8, 8}},
        {"Gauss2", {8, 8}},
        {"Gauss3", {8, 8}},
        {"Roszman1", {5, 5}},
        // Held to what this solver reaches, less a digit for other compilers.
        {"Rat42", {8, 7}},
        {"Rat43", {5, 6}},
        {"Thurber", {5, 5}},
        {"ENSO", {3, 4}},
        {"BoxBOD", {0, 6}},
        {"Eckerle4", {0, 6}},
        {"MGH17", {0, 6}},
        {"MGH09", {0, 3}},
        {"Bennett5", {0, 0}},
        {"Hahn1", {0, 0}},
        {"Lanczos1", {0, 0}},
        {"Lanczos2", {0, 0}},
        {"Lanczos3", {0, 0}},
        {"MGH10", {0, 0}},
    };
    return thresholds;
}

// Digits every problem reaches once the fit goes on from where the first run stopped.
constexpr double kRefinedDigits = 6;

std::string fixed(double value, int decimals)
{
    // snprintf never writes past the buffer and cuts longer text short. With one decimal, 9.26
    // becomes "9.3".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Looks up an embedded file by its exact name. It also serves as the callback through which
// loadProblems gets the files it needs.
std::string nistFile(const std::string& name)
{
    for (const auto& [file, bytes] : nistReferenceFiles()) {
        if (file == name) {
            return std::string(bytes);
        }
    }
    kestrine::fail("The NIST reference file " + name + " is not built into this program.");
}

void nistChecks(std::vector<Check>& checks)
{
    const std::vector<nist::Problem> problems = nist::loadProblems(nistFile("index.json"), nistFile);
    for (const nist::Problem& problem : problems) {
        if (problem.start1.empty()) {
            continue; // the linear problems, below
        }
        const auto threshold = nonlinearThresholds().find(problem.name);
        for (int start = 1; start <= 2; ++start) {
            Check check;
            check.group = "NIST nonlinear";
            check.name = problem.name + " (" + problem.difficulty + "), start " + std::to_string(start);
            const nist::NonlinearOutcome outcome = nist::solveNonlinearRefined(problem, start == 1 ? problem.start1
                                                                                                   : problem.start2);
            const double firstThreshold = threshold != nonlinearThresholds().end()
                                              ? (start == 1 ? threshold->second.first : threshold->second.second)
                                              : 11;
            // The digits are those the engine reaches when it goes on from
            // where the first run stopped: 6 from the second start; from the
            // first, 6 or a fit that says it did not converge. The first run
            // itself is still held to what it reaches.
            check.digits = outcome.refinedDigits;
            check.threshold = kRefinedDigits;
            const bool reached = outcome.refinedDigits >= kRefinedDigits;
            const bool explained = start == 1 && !outcome.refined->converged;
            const bool firstHeld = outcome.digits >= firstThreshold;
            check.passed = (reached || explained) && firstHeld;
            check.detail = "first run " + fixed(outcome.digits, 1) + " digits (threshold " + fixed(firstThreshold, 0)
                           + "); "
                           + (reached || outcome.refined->converged ? outcome.refined->reason
                                                                    : "did not converge: " + outcome.refined->reason);
            checks.push_back(std::move(check));
        }
    }

    auto points = [&](const std::string& name) {
        for (const nist::Problem& problem : problems) {
            if (problem.name == name) {
                std::vector<DataPoint> out;
                for (const nist::Row& row : problem.rows) {
                    out.push_back({row.at(1), row.at(0)});
                }
                return std::pair(out, problem.certified);
            }
        }
        kestrine::fail("The NIST reference index lacks " + name + ".");
    };
    auto linearCheck = [&](const std::string& name, const Vector& estimate, const Vector& certified, double threshold) {
        Check check;
        check.group = "NIST linear";
        check.name = name;
        double digits = 15;
        for (std::size_t i = 0; i < certified.size() && i < estimate.size(); ++i) {
            digits = std::min(digits, nist::agreementDigits(estimate[i], certified[i], 15));
        }
        check.digits = digits;
        check.threshold = threshold;
        check.passed = digits >= threshold;
        checks.push_back(std::move(check));
    };
    // Norris: y = B0 + B1·x; Pontius: y = B0 + B1·x + B2·x², with ill-conditioned normal equations.
    const auto [norrisPoints, norrisCertified] = points("Norris");
    const LinearCoefficients line = linearRegression(norrisPoints);
    linearCheck("Norris (straight line)", {line.intercept, line.slope}, norrisCertified, 10);
    const auto [pontiusPoints, pontiusCertified] = points("Pontius");
    const QuadraticCoefficients parabola = quadraticRegression(pontiusPoints);
    linearCheck("Pontius (quadratic)", {parabola.c, parabola.b, parabola.a}, pontiusCertified, 5);
}

/// The numbers of a demo analysis that the self-test holds to their recorded values.
std::vector<double> demoNumbers(const QuantResult& result)
{
    // The order built here is the order of the recorded lists: fit parameters, R², then
    // concentration and limits for each unknown, then the profile range. Changing it means
    // recording both lists again.
    std::vector<double> numbers = result.fit.params;
    numbers.push_back(result.confidence.rSquared);
    for (const UnknownSample& unknown : result.unknowns) {
        numbers.push_back(unknown.interp.finalConcentration.value_or(NAN));
        if (const auto& ci = unknown.interp.interval95) {
            // An open limit is stored as -1 so that the values after it keep their positions. An
            // absent interval adds nothing, which shortens the list and shows up in demoCheck as a
            // different count.
            numbers.push_back(ci->lower.value_or(-1));
            numbers.push_back(ci->upper.value_or(-1));
        }
    }
    if (const auto& profile = result.precisionProfile) {
        numbers.push_back(profile->low.value_or(-1));
        numbers.push_back(profile->high.value_or(-1));
    }
    return numbers;
}

// Runs the demo's first plate with its first analysis settings and scores the worst agreement over
// all the numbers. A wrong count or a wrong verdict sets the score to 0, below the threshold of 9,
// however well the numbers agree.
void demoCheck(std::vector<Check>& checks, const std::string& name, const Workbook& demo,
               const std::vector<double>& recorded, const std::string& verdict)
{
    Check check;
    check.group = "demo analysis";
    check.name = name;
    check.threshold = 9;
    const QuantResult result = analyzeQuant(demo.plates.at(0), demo.analyses.at(0).config);
    const std::vector<double> numbers = demoNumbers(result);
    double digits = 15;
    if (numbers.size() != recorded.size()) {
        digits = 0;
        check.detail = "the analysis gives " + std::to_string(numbers.size()) + " numbers, not "
                       + std::to_string(recorded.size());
    }
    // Runs up to the shorter list, so a difference in count cannot read past the end; the score
    // stays at 0 in that case because min never raises it.
    for (std::size_t i = 0; i < numbers.size() && i < recorded.size(); ++i) {
        digits = std::min(digits, nist::agreementDigits(numbers[i], recorded[i], 15));
    }
    // When both the count and the verdict differ, the verdict's message replaces the one about the
    // count.
    if (result.qc.overall != verdict) {
        digits = 0;
        check.detail = "verdict " + result.qc.overall + ", recorded " + verdict;
    }
    check.digits = digits;
    check.passed = digits >= *check.threshold;
    checks.push_back(std::move(check));
}

// Recorded from this engine's own analysis of the demos (the 95 % limits
// agree with an independent computation to about nine digits).
const std::vector<double> kBcaRecorded = {
    0.0008452476991267242, 0.007952673359209239,
    0.9999955860760503,    4263.291457868076,
    4228.020202540134,     4298.525369143891,
    8776.984406530539,     8741.68429551697,
    8812.323964553496,     1464.6697040364147,
    1427.0255908500117,    1502.2288604650385,
    33.898305084745765,    2000.0,
};
const std::vector<double> kElisaRecorded = {
    -0.05553084992673257, 1.0563683085783375,
    201.2104477842633,    3.427652785198393,
    0.9877445335003988,   150.21687073447305,
    90.75843086063037,    244.66711033522193,
    34.40846893769116,    -1.0,
    73.90205752535515,    619.2448658371788,
    342.4743538561165,    -1.0,
    99.99266653484283,    316.21617057772806,
};

void demoChecks(std::vector<Check>& checks)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    // Fit parameters, R², each unknown's concentration and 95 % limits (−1
    // for an open one), the precision profile's range.
    demoCheck(checks, "BCA (linear)", demos.bca, kBcaRecorded, "pass");
    // The recorded verdict for this demo is "warn", so a result of "pass" would fail the check
    // just as a worse one would.
    demoCheck(checks, "ELISA (4-parameter logistic)", demos.elisa, kElisaRecorded, "warn");
}

// Writes both demos to a temporary folder and reads them back. It measures no digits, so its
// detail text takes their place in the printed line.
void roundTripCheck(std::vector<Check>& checks)
{
    Check check;
    check.group = "workbook file";
    check.name = "write and read back both demos";
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "kestrine-selftest-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the path
    // may be taken from it only after the call.
    if (!mkdtemp(folderTemplate.data())) {
        check.detail = "could not make a temporary folder";
        checks.push_back(std::move(check));
        return;
    }
    const std::filesystem::path folder = folderTemplate;
    // An exception from building, writing or reading becomes this check's detail. The folder is
    // still removed and the other checks are still reported.
    try {
        const DemoWorkbooks demos = buildDemoWorkbooks();
        bool same = true;
        for (const Workbook* workbook : {&demos.bca, &demos.elisa}) {
            const std::filesystem::path file = folder / suggestedWorkbookFileName(*workbook);
            const std::string text = workbookFileText(*workbook);
            writeFileAtomically(file, text);
            const OpenedWorkbook opened = parseWorkbookFile(readWorkbookFileText(file));
            // Equal workbooks are not enough: the integrity check must hold, no warnings may
            // appear, and writing the reopened workbook must give the same text byte for byte.
            if (!(opened.workbook == *workbook) || !opened.integrityOk || !opened.warnings.empty()
                || workbookFileText(opened.workbook) != text) {
                same = false;
                check.detail = workbook->name + " came back different";
            }
        }
        // Set only after both files were compared, so an exception on the way leaves the check
        // failed.
        check.passed = same;
        if (same) {
            check.detail = "identical, integrity confirmed";
        }
    } catch (const std::exception& e) {
        check.detail = e.what();
    }
    // This overload reports through the error code instead of throwing, so a folder that cannot be
    // removed does not change the outcome.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    checks.push_back(std::move(check));
}

std::string machineText()
{
    utsname name{};
    if (uname(&name) != 0) {
        return "unknown machine";
    }
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

void printText(const std::vector<Check>& checks, int passed)
{
    std::cout << "Kestrine self-test\n";
    for (const Check& check : checks) {
        std::string line = "  " + check.group;
        line.resize(18, ' ');
        line += check.name;
        line.resize(std::max<std::size_t>(line.size() + 1, 60), ' ');
        if (check.digits) {
            line += "digits " + fixed(*check.digits, 1) + "  threshold " + fixed(*check.threshold, 0);
        } else {
            line += check.detail;
        }
        line.resize(std::max<std::size_t>(line.size() + 1, 96), ' ');
        line += check.passed ? "pass" : "FAIL";
        if ((!check.passed || check.group == "NIST nonlinear") && check.digits && !check.detail.empty()) {
            line += " (" + check.detail + ")";
        }
        std::cout << line << "\n";
    }
    std::cout << "\n"
              << passed << " of " << checks.size() << " checks passed \u2014 kestrine-cli " << APP_VERSION
              << ", engine " << ENGINE_VERSION << ", " << machineText() << "\n";
}

void printJson(const std::vector<Check>& checks, int passed)
{
    Json out = Json::object();
    out["program"] = std::string("kestrine-cli ") + APP_VERSION;
    out["engineVersion"] = ENGINE_VERSION;
    out["machine"] = machineText();
    out["checks"] = Json::array();
    for (const Check& check : checks) {
        Json item = Json::object();
        item["group"] = check.group;
        item["name"] = check.name;
        // Absent digits and thresholds are passed through nullable, so each item has the same keys
        // whether or not the check measures digits.
        item["digits"] = nullable(check.digits);
        item["threshold"] = nullable(check.threshold);
        item["passed"] = check.passed;
        item["detail"] = check.detail;
        out["checks"].push_back(std::move(item));
    }
    out["passed"] = passed;
    out["total"] = checks.size();
    std::cout << writeJson(out) << "\n";
}

} // namespace

int runSelftest(const std::vector<std::string>& argv)
{
    // Finds its entry by name, so its place in the command table does not matter. The result is
    // dereferenced without a test, so the table must hold a command called "selftest".
    const Command& self = *std::find_if(commands().begin(), commands().end(),
                                        [](const Command& c) { return std::string_view(c.name) == "selftest"; });
    Args args = Args::parse(argv, {{}, {"json"}});
    if (args.has("help")) {
        return printHelp(self);
    }
    // The order of these calls is the order of the output lines.
    std::vector<Check> checks;
    nistChecks(checks);
    demoChecks(checks);
    roundTripCheck(checks);
    int passed = 0;
    for (const Check& check : checks) {
        passed += check.passed ? 1 : 0;
    }
    if (args.has("json")) {
        printJson(checks, passed);
    } else {
        printText(checks, passed);
    }
    // One failed check is enough for the failure code, in text and JSON mode alike.
    return passed == static_cast<int>(checks.size()) ? ExitDone : ExitFailed;
}

} // namespace kestrine::cli
