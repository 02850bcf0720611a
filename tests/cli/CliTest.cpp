/*
 * Runs the built command line program as a separate process and checks its exit codes, standard
 * output, standard error and the files it writes. Each test works in its own temporary folder,
 * mostly making a workbook with demo or import and then passing it to analyze, verify or report.
 * Where possible the expected output is computed in the test process by the same library
 * functions, so the program must add nothing of its own. Several tests edit a saved workbook's
 * JSON to see which changes are noticed.
 */
#include "support/TestSupport.h"

#include "analysis/Quantitation.h"
#include "analysis/UnknownsTsv.h"
#include "import/EmbeddedLayout.h"
#include "import/FileIntake.h"
#include "import/InstrumentResults.h"
#include "persistence/WorkbookFile.h"
#include "util/Text.h"
#include "model/DemoWorkbooks.h"
#include "util/Json.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>

namespace kestrine {
namespace {

namespace fs = std::filesystem;

// Outcome of one run. The exit code starts at -1, which no test expects, so a run that did not end
// normally cannot pass for a success.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        // A quote inside a quoted shell word has to close the word, add an escaped quote and open
        // it again: it's becomes 'it'\''s'.
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs kestrine-cli with the arguments; standard error goes to a file.
CliRun cli(const std::vector<std::string>& args)
{
    // Created on the first call and shared by all later ones. The error file is overwritten by
    // each run, so runs must not overlap.
    static fs::path dir = test::makeTempDir("cli-run");
    fs::path errPath = dir / "stderr.txt";
    std::string command = quote(KESTRINE_CLI_PATH);
    for (const auto& a : args) {
        command += " " + quote(a);
    }
    // Only standard error is redirected; standard output stays on the pipe, which keeps the two
    // streams apart for the checks.
    command += " 2>" + quote(errPath.string());
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n = 0;
    // Reads until the program closes its output. The bytes are appended by count, so zero bytes
    // would survive, and draining the pipe keeps the program from blocking on a full one.
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        run.out.append(buf.data(), n);
    }
    int status = pclose(pipe);
    // The status from pclose is a wait status, not the exit code; a program ended by a signal is
    // reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = test::readFileBytes(errPath);
    return run;
}

const std::string kExport = "exports/generic/absorbance_endpoint_single_plate_example_01.csv";

// Standards S1 to S8 lie in rows A to H, each in columns 1 and 2, from 1000 down to 0 ng/mL. U1
// has two wells, A3 and A4, with dilution factor 2. The plate must therefore have readings in
// columns 1 to 4.
std::string layoutCsv()
{
    std::string csv = "well,role,sample,concentration,unit,dilution\n";
    const char* conc[] = {"1000", "500", "250", "125", "62.5", "31.25", "15.6", "0"};
    for (int r = 0; r < 8; ++r) {
        for (int c = 1; c <= 2; ++c) {
            // The trailing comma leaves the dilution field empty but present, to match the six
            // columns of the header.
            csv += std::string(1, static_cast<char>('A' + r)) + std::to_string(c) + ",standard,S"
                   + std::to_string(r + 1) + "," + conc[r] + ",ng/mL,\n";
        }
    }
    csv += "A3,unknown,U1,,,2\nA4,unknown,U1,,,2\n";
    return csv;
}

TEST(Cli, DemosAnalyseToTheNumbersOfTheCore)
{
    fs::path dir = test::makeTempDir("cli-demo");
    DemoWorkbooks demos = buildDemoWorkbooks();
    for (const auto& [name, workbook] : {std::pair{"bca", demos.bca}, std::pair{"elisa", demos.elisa}}) {
        SCOPED_TRACE(name);
        fs::path file = dir / (std::string(name) + ".kestrine");
        ASSERT_EQ(cli({"demo", name, "--out", file.string()}).exitCode, 0);
        const Plate& plate = workbook.plates.front();
        // Computed from the workbook in memory while the program reads the file it wrote itself,
        // so saving and loading are covered as well. The default settings apply only if the
        // workbook yields none.
        QuantResult expected = analyzeQuant(plate, quantConfigFromWorkbook(workbook).value_or(defaultQuantConfig));

        CliRun json = cli({"analyze", file.string(), "--format", "json"});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        // Compared byte for byte; the program adds just the final line break.
        EXPECT_EQ(json.out, writeJson(toJson(expected)) + "\n");
        EXPECT_NO_THROW(parseJson(json.out));
        EXPECT_EQ(cli({"analyze", file.string(), "--format", "json"}).out, json.out); // stable bytes

        CliRun tsv = cli({"analyze", file.string(), "--format", "tsv"});
        EXPECT_EQ(tsv.out, unknownsTsv(expected) + "\n");
        CliRun text = cli({"analyze", file.string()});
        // The text format is only checked for the quality control headline, not for its full
        // wording.
        EXPECT_NE(text.out.find(expected.qc.headline), std::string::npos);
        EXPECT_EQ(cli({"verify", file.string()}).exitCode, 0);
    }
}

TEST(Cli, AnOverflowingReadingFailsTheAnalysisWithASentenceNamingTheWell)
{
    fs::path dir = test::makeTempDir("cli-overflow");
    test::writeFileBytes(dir / "layout.csv", layoutCsv());
    std::string csv = "Plate 1\n,1,2,3,4,5,6,7,8,9,10,11,12\n";
    for (int r = 0; r < 8; ++r) {
        csv += std::string(1, static_cast<char>('A' + r));
        for (int c = 1; c <= 12; ++c) {
            // Row 1, column 2 is well B2, a standard in this layout. All other wells fall smoothly
            // down the plate, for instance 0.1 + 1.4 + 0.01 = 1.51 in A1, so only one reading can
            // be at fault.
            csv += r == 1 && c == 2 ? ",1E+200" : "," + std::to_string(0.1 + 0.2 * (7 - r) + 0.01 * c);
        }
        csv += "\n";
    }
    test::writeFileBytes(dir / "export.csv", csv);
    // The square of 1e200 is beyond a double's range, while the square of 1e150, the stated limit,
    // still fits. The number is echoed as 1e+200, not as the file spells it.
    const std::string sentence =
        "The signal of well B2 (1e+200) is too large to analyse without overflow; the largest the analysis takes is "
        "1e+150.\n";
    const CliRun direct = cli({"analyze", (dir / "export.csv").string(), "--layout", (dir / "layout.csv").string()});
    EXPECT_EQ(direct.exitCode, 1);
    EXPECT_EQ(direct.err, sentence);
    // A caller that reads standard output must not receive part of a result from a failed run.
    EXPECT_TRUE(direct.out.empty());

    const fs::path out = dir / "plate.kestrine";
    // Importing keeps the huge reading and succeeds; the refusal belongs to the analysis, so it
    // has to come again from the saved workbook.
    ASSERT_EQ(
        cli({"import", (dir / "export.csv").string(), "--layout", (dir / "layout.csv").string(), "--out", out.string()})
            .exitCode,
        0);
    // The output format must not change how a failure is reported.
    for (const char* format : {"text", "json", "tsv"}) {
        const CliRun run = cli({"analyze", out.string(), "--format", format});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, sentence);
    }
}

TEST(Cli, DetectFailsWhenItFindsNoPlate)
{
    fs::path dir = test::makeTempDir("cli-detect-none");
    test::writeFileBytes(dir / "notes.txt", "Operator notes\nnothing measured today\n");
    // Finding nothing is a failure for scripts, yet the explanation goes to standard output as the
    // command's answer.
    const CliRun none = cli({"detect", (dir / "notes.txt").string()});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.out.find("No plate grid was found in this file."), std::string::npos) << none.out;
    // JSON output must keep the same exit code.
    EXPECT_EQ(cli({"detect", (dir / "notes.txt").string(), "--json"}).exitCode, 1);
    EXPECT_EQ(cli({"detect", test::fixturePath(kExport).string()}).exitCode, 0);
}

TEST(Cli, ImportsARealExportWithALayoutAndAnalysesIt)
{
    fs::path dir = test::makeTempDir("cli-import");
    test::writeFileBytes(dir / "layout.csv", layoutCsv());
    fs::path out = dir / "plate.kestrine";
    CliRun imported = cli({"import", test::fixturePath(kExport).string(), "--layout", (dir / "layout.csv").string(),
                           "--name", "Endpoint", "--out", out.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The layout gives its concentrations in ng/mL, so this also asks for a result in a unit other
    // than the file's own.
    CliRun text = cli({"analyze", out.string(), "--model", "fourPL", "--unit", "\u00B5g/mL"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Plate:     Endpoint (96 wells)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("U1"), std::string::npos);
    EXPECT_NE(text.out.find("\u00B5g/mL"), std::string::npos);
    // The export analysed directly gives the same result as the saved workbook.
    CliRun direct = cli({"analyze", test::fixturePath(kExport).string(), "--layout", (dir / "layout.csv").string(),
                         "--model", "fourPL", "--format", "tsv"});
    EXPECT_EQ(direct.out, cli({"analyze", out.string(), "--model", "fourPL", "--format", "tsv"}).out);

    CliRun detect = cli({"detect", test::fixturePath(kExport).string(), "--json"});
    ASSERT_EQ(detect.exitCode, 0);
    Json proposal = parseJson(detect.out);
    EXPECT_EQ(proposal["parserId"], "generic");
    // The proposal leaves out the raw grid, which would repeat the whole input file.
    EXPECT_FALSE(proposal.contains("raw"));
    EXPECT_EQ(proposal["blocks"][0]["format"], 96);
}

// The first plate of the Gen5 export as the file alone lays it out: its raw
// read, its Layout table and its [Concentration] values.
Workbook gen5Workbook()
{
    const RawGrid grid =
        parseFile(readImportFile(test::fixturePath("exports/gen5/endpoint_stdcurve_multiplate.txt"))).raw;
    // Returns the first row whose first cell, trimmed, equals the title. In an export of several
    // plates that is the first plate's table. A title that is not found gives -1, which is no
    // usable start for a region.
    auto rowOf = [&](std::string_view title) {
        for (int r = 0; r < static_cast<int>(grid.size()); ++r) {
            if (text::trimView(cellAt(grid, r, 0)) == title) {
                return r;
            }
        }
        return -1;
    };
    // Each region starts at its title's row and spans a fixed number of rows below it, so the
    // offsets belong to this fixture's tables.
    const Region layout{rowOf("Layout"), rowOf("Layout") + 18, 0, 14};
    const Region results{rowOf("Results"), rowOf("Results") + 25, 0, 14};
    Workbook wb;
    wb.id = "wb";
    wb.name = "BCA";
    Plate plate;
    plate.id = "p1";
    plate.name = "Plate 1";
    Read read;
    read.id = "r1";
    read.label = "630 nm";
    // Naming a data set picks that table's values out of the results, here the 630 nm absorbances
    // that serve as the signal. The call without a name, further down, supplies the instrument's
    // own figures for the comparison.
    read.values = gen5ResultsFromTable(grid, results, 96, "630nmAbsRead:630")->values;
    plate.reads = {read};
    plate.layout = gen5LayoutFromTable(grid, layout, 96);
    plate.instrumentResults = gen5ResultsFromTable(grid, results, 96);
    plate.source.fileName = "endpoint_stdcurve_multiplate.txt";
    plate.source.sha256 = std::string(64, '0');
    wb.plates = {plate};
    return wb;
}

TEST(Cli, AnalyzeReportsTheAgreementWithTheInstrumentLast)
{
    fs::path dir = test::makeTempDir("cli-agreement");
    const Workbook wb = gen5Workbook();
    fs::path file = dir / "bca.kestrine";
    // Written through the library's own workbook text, so the file has the structure the program
    // expects to open.
    test::writeFileBytes(file, workbookFileText(wb));
    CliRun json = cli({"analyze", file.string(), "--model", "linear", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json result = parseJson(json.out);
    // Items come in document order, so the loop ends on the key written last. With sorted keys
    // modelId would come after instrumentAgreement and the check would fail.
    std::string last;
    for (const auto& item : result.items()) {
        last = item.key();
    }
    EXPECT_EQ(last, "instrumentAgreement");
    EXPECT_EQ(result["instrumentAgreement"]["samples"].size(), 24u);
    EXPECT_EQ(result["instrumentAgreement"]["worstSample"], "SPL6:4");
    // A relative difference, so 0.005 means 0.5 %; the text output below gives the same worst
    // sample as 0.15%.
    EXPECT_LT(result["instrumentAgreement"]["worstRelativeDifference"].get<double>(), 0.005);
    // The key is present with a null value when there is nothing to warn about.
    EXPECT_TRUE(result["instrumentAgreement"]["warning"].is_null());

    CliRun text = cli({"analyze", file.string(), "--model", "linear"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Agreement with the instrument: median 0.01%, worst 0.15% (SPL6:4), 24 samples.\n"),
              std::string::npos)
        << text.out;
}

TEST(Cli, AnEmptyLayoutFileLeavesThePlatesLayoutAsItWas)
{
    fs::path dir = test::makeTempDir("cli-empty-layout");
    test::writeFileBytes(dir / "layout.csv", layoutCsv());
    // A valid header without any wells. It must count as no layout given rather than as an order
    // to clear the plate's assignments.
    test::writeFileBytes(dir / "header-only.csv", "well,role,sample,concentration,unit,dilution\n");
    fs::path out = dir / "plate.kestrine";
    ASSERT_EQ(cli({"import", test::fixturePath(kExport).string(), "--layout", (dir / "layout.csv").string(), "--out",
                   out.string()})
                  .exitCode,
              0);
    CliRun before = cli({"analyze", out.string(), "--format", "tsv"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    // Compared with the run before, which used the layout stored at import; had the stored layout
    // been replaced, the standards would be gone.
    CliRun after = cli({"analyze", out.string(), "--layout", (dir / "header-only.csv").string(), "--format", "tsv"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
}

TEST(Cli, AMissingBlockIsNamedByNumber)
{
    fs::path dir = test::makeTempDir("cli-blocks");
    std::string csv;
    // Builds two plates under their own titles, parted by an empty line, which makes blocks 0 and
    // 1. Every row reads 0.10 to 0.21 from left to right.
    for (int plate = 0; plate < 2; ++plate) {
        csv += "Plate " + std::to_string(plate + 1) + "\n,1,2,3,4,5,6,7,8,9,10,11,12\n";
        for (char row = 'A'; row <= 'H'; ++row) {
            csv += std::string(1, row);
            for (int c = 0; c < 12; ++c) {
                csv += ",0." + std::to_string(c + 10);
            }
            csv += "\n";
        }
        csv += "\n";
    }
    test::writeFileBytes(dir / "multi.csv", csv);
    fs::path out = dir / "plate.kestrine";
    // Block 0 exists and block 7 does not. One bad number refuses the whole import, so no file
    // with only the valid plate may be left behind.
    CliRun run = cli({"import", (dir / "multi.csv").string(), "--blocks", "0,7", "--out", out.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Block 7 does not exist in multi.csv; its blocks are 0 to 1."), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(out));
    // The same output path works now, and the blocks may be listed in any order.
    EXPECT_EQ(cli({"import", (dir / "multi.csv").string(), "--blocks", "1,0", "--out", out.string()}).exitCode, 0);
}

TEST(Cli, LayoutCommand)
{
    fs::path dir = test::makeTempDir("cli-layout");
    test::writeFileBytes(dir / "good.csv", layoutCsv());
    CliRun good = cli({"layout", (dir / "good.csv").string(), "--json"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    Json parsed = parseJson(good.out);
    // Assignments are keyed by the well's index written as text, so "0" is A1.
    EXPECT_EQ(parsed["assignments"]["0"]["role"], "standard");
    EXPECT_EQ(parsed["assignments"]["0"]["concentration"], 1000);
    EXPECT_TRUE(parsed["errors"].empty());
    // Row Z, column 99 lies outside a 96-well plate. The line is otherwise well formed, so the
    // well name alone causes the error.
    test::writeFileBytes(dir / "bad.csv", "well,role,sample,concentration,unit,dilution\nZ99,standard,S1,1,ng/mL,\n");
    CliRun bad = cli({"layout", (dir / "bad.csv").string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(bad.err.empty());
    // Formats far outside long long's range are refused like any other (the
    // sanitizer build stops on a cast that overflows).
    for (const char* format : {"1e30", "-1e30", "9.3e18", "96.5", "97", "0"}) {
        SCOPED_TRACE(format);
        CliRun run = cli({"layout", (dir / "good.csv").string(), "--format", format});
        // A bad option value is a usage error with code 2, unlike the faulty layout file above
        // with code 1. The message repeats the value as typed, even for 1e30.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("option '--format' must be 6, 12, 24, 48, 96, 384 or 1536 (got '" + std::string(format)
                               + "')."),
                  std::string::npos)
            << run.err;
    }
    // The same file with a supported format passes, so the refusals came from the option.
    EXPECT_EQ(cli({"layout", (dir / "good.csv").string(), "--format", "96"}).exitCode, 0);
}

// One command line and the exit code it must give, shared by two tests. A test that declares its
// own Case inside its body hides this one.
struct Case {
    std::vector<std::string> args;
    int code;
};

TEST(Cli, ExitCodes)
{
    fs::path dir = test::makeTempDir("cli-exit");
    fs::path file = dir / "bca.kestrine";
    ASSERT_EQ(cli({"demo", "bca", "--out", file.string()}).exitCode, 0);

    // Shows the scheme of the codes: 2 for a command line that cannot be carried out as written, 3
    // for a workbook that cannot be read, 0 for success. Asking for help succeeds even beside
    // other arguments. Code 1, for work that was understood but failed, is checked after the loop.
    const Case cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"analyze"}, 2},
        {{"analyze", file.string(), "--model", "cubic"}, 2},
        {{"analyze", file.string(), "--bogus"}, 2},
        {{"demo", "bca"}, 2},
        {{"analyze", (dir / "missing.kestrine").string()}, 3},
        {{"verify", (dir / "missing.kestrine").string()}, 3},
        {{"analyze", file.string(), "--weighting", "replicateVariance"}, 0},
        {{"analyze", file.string(), "--help"}, 0},
        {{"--help"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(cli(c.args).exitCode, c.code);
    }
    // An analysis that fails prints its message unchanged and nothing on stdout.
    CliRun failed = cli({"analyze", file.string(), "--unit", "nM", "--format", "json"});
    // Molar units need a molecular weight to convert from mass, and none is given here. The option
    // itself is valid, so the code is 1 and not 2.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_NE(failed.err.find("requires a molecular weight (g/mol)."), std::string::npos) << failed.err;
}

// The ids analyze's help offers are the registries' own, written out as a
// sentence's list.
TEST(Cli, AnalyzeHelpListsTheModelsAndWeightings)
{
    const CliRun run = cli({"analyze", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The expected text runs from one option's line to the start of the third, so an id added to
    // or dropped from either list fails the test, as does a change in their order.
    EXPECT_NE(run.out.find("\n  --model ID         linear, quadratic, fourPL, fivePL or logLinear\n"
                           "  --weighting ID     none, 1/y, 1/y2, 1/yhat2, 1/x, 1/x2 or replicateVariance\n"
                           "  --read ID"),
              std::string::npos)
        << run.out;
}

TEST(Cli, VerifyFailsOnATamperedFile)
{
    fs::path dir = test::makeTempDir("cli-verify");
    fs::path file = dir / "elisa.kestrine";
    ASSERT_EQ(cli({"demo", "elisa", "--out", file.string()}).exitCode, 0);
    std::string text = test::readFileBytes(file);
    // Twelve is the length of the searched text, key, colon, space and opening quote, so pos lands
    // on the first character of the raw data. The space after the colon must match how the
    // workbook is written.
    auto pos = text.find("\"rawText\": \"") + 12;
    // Swaps in a digit that is sure to differ from the one there: a 1 becomes 2, and anything else
    // becomes 1. The length stays the same, so only the digest can tell.
    text[pos + 2] = text[pos + 2] == '1' ? '2' : '1';
    test::writeFileBytes(file, text);
    CliRun run = cli({"verify", file.string()});
    EXPECT_EQ(run.exitCode, 3);
    // The list of checks goes to standard output even when the command fails.
    EXPECT_NE(run.out.find("FAILED"), std::string::npos);
}

TEST(Cli, VerifyCoversValuesMissingDigestsAndEarlierFailures)
{
    fs::path dir = test::makeTempDir("cli-verify-table");
    fs::path demo = dir / "bca.kestrine";
    ASSERT_EQ(cli({"demo", "bca", "--out", demo.string()}).exitCode, 0);
    const Json good = parseJson(test::readFileBytes(demo));
    // Both digest maps, for the raw data and for the read values, are keyed by the plate's id.
    const std::string plateId = good["workbook"]["plates"][0]["id"];
    // Each case edits the parsed file and names the expected code and the end of the plate's line.
    // A missing digest is excused only if the record digest is gone too, as in files written
    // before both existed. Removing just the values map is a failure, since otherwise deleting a
    // digest would be enough to hide an edit.
    struct Tamper {
        const char* name;
        std::function<void(Json&)> change;
        int code;
        std::string line; // after the plate's name and id
    } cases[] = {
        {"untouched", [](Json&) {}, 0, "\n"},
        {"value edited", [](Json& j) { j["workbook"]["plates"][0]["reads"][0]["values"][10] = 0.9; }, 3,
         ": read values do not match their recorded digest\n"},
        {"raw hash removed", [&](Json& j) { j["integrity"]["rawSha256"].erase(plateId); }, 3, ": no digest recorded\n"},
        {"values hash removed", [&](Json& j) { j["integrity"]["valuesSha256"].erase(plateId); }, 3,
         ": no digest recorded\n"},
        // What a save writes after a failed open: fresh digests, the failure kept.
        {"saved after a failed check",
         [](Json& j) { j["workbook"]["plates"][0]["source"]["integrityFailure"] = "valuesChanged"; }, 3,
         ": failed an integrity check when the workbook was opened before; import the raw data again\n"},
        {"written before the values digest",
         [](Json& j) {
             j["integrity"].erase("valuesSha256");
             j["integrity"].erase("recordSha256");
         },
         0, ": raw data only; this file records no digest of the read values\n"},
        {"values map removed", [](Json& j) { j["integrity"].erase("valuesSha256"); }, 3, ": no digest recorded\n"},
    };
    for (const Tamper& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy, so edits do not add up, although all cases write to
        // the same file name.
        Json j = good;
        c.change(j);
        const fs::path file = dir / "tampered.kestrine";
        test::writeFileBytes(file, writeJson(j));
        const CliRun run = cli({"verify", file.string()});
        EXPECT_EQ(run.exitCode, c.code) << run.out << run.err;
        // Both verdicts are padded to eight characters, which keeps the plate names in one column.
        // The line break ending each expected line makes sure that no further remark follows.
        EXPECT_NE(run.out.find(std::string(c.code == 0 ? "ok      " : "FAILED  ") + "BCA standards + serum (" + plateId
                               + ")" + c.line),
                  std::string::npos)
            << run.out;
        // The analysis still runs on a failed file and repeats the warning.
        const CliRun analyzed = cli({"analyze", file.string()});
        EXPECT_EQ(analyzed.exitCode, 0) << analyzed.err;
        // Compares two truth values: the warning must appear exactly when verify failed. An intact
        // file, or one from before the values digest, must give none.
        EXPECT_EQ(analyzed.err.find("Integrity check failed") != std::string::npos, c.code != 0) << analyzed.err;
    }
}

TEST(Cli, VerifyCoversLayoutsAndSettings)
{
    fs::path dir = test::makeTempDir("cli-verify-record");
    fs::path demo = dir / "elisa.kestrine";
    ASSERT_EQ(cli({"demo", "elisa", "--out", demo.string()}).exitCode, 0);
    const Json good = parseJson(test::readFileBytes(demo));
    // The change returns the text of the file and not just an edited object, so a case can also
    // choose how the JSON is written. Compact output passes, because the digest covers the content
    // and not the spacing.
    struct Tamper {
        const char* name;
        std::function<std::string(Json&)> text;
        int code;
        std::string line;
    } cases[] = {
        {"reindented", [](Json& j) { return writeJsonCompact(j); }, 0, "ok      layouts, settings and names\n"},
        {"concentration edited",
         [](Json& j) {
             j["workbook"]["plates"][0]["layout"]["assignments"]["0"]["concentration"] = 2000;
             return writeJson(j);
         },
         3, "FAILED  layouts, settings and names: do not match their recorded digest\n"},
        {"model edited",
         [](Json& j) {
             j["workbook"]["analyses"][0]["config"]["modelId"] = "linear";
             return writeJson(j);
         },
         3, "FAILED  layouts, settings and names: do not match their recorded digest\n"},
        {"written before the record digest",
         [](Json& j) {
             j["integrity"].erase("recordSha256");
             return writeJson(j);
         },
         0, "ok      layouts, settings and names: not checked; this file records no digest of them\n"},
        {"saved after a failed check",
         [](Json& j) {
             j["workbook"]["integrityFailure"] = "recordChanged";
             j["integrity"]["recordSha256"] = workbookRecordSha256(j["workbook"]);
             return writeJson(j);
         },
         3, "FAILED  layouts, settings and names: failed an integrity check when the workbook was opened before\n"},
    };
    for (const Tamper& c : cases) {
        SCOPED_TRACE(c.name);
        Json j = good;
        const fs::path file = dir / "tampered.kestrine";
        // The edit happens inside this call, which changes the copy and returns what is to be
        // written.
        test::writeFileBytes(file, c.text(j));
        const CliRun run = cli({"verify", file.string()});
        EXPECT_EQ(run.exitCode, c.code) << run.out << run.err;
        // Searches for the line about the workbook as a whole. In the last case the digest was
        // recomputed and matches, so only the stored integrityFailure mark can make it fail.
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        // The warning on standard error must appear in just the failing cases. It names the
        // workbook here, where the table for plates checks a line with the plate's name.
        EXPECT_EQ(run.err.find("Integrity check failed for workbook \"Demo") != std::string::npos, c.code != 0)
            << run.err;
    }
}

TEST(Cli, UnknownModelOrWeightingRefusesTheFile)
{
    fs::path dir = test::makeTempDir("cli-unknown-model");
    fs::path demo = dir / "bca.kestrine";
    ASSERT_EQ(cli({"demo", "bca", "--out", demo.string()}).exitCode, 0);
    const Json good = parseJson(test::readFileBytes(demo));
    // A key in the analysis settings, the value to put there and the reason expected in the
    // message. The values cover an unknown name as well as a number, an array and null in place of
    // text.
    struct Setting {
        const char* key;
        Json value;
        std::string message;
    } cases[] = {
        {"modelId", "sixPL", "analyses[0].config.modelId \"sixPL\" is not a model this version knows"},
        {"modelId", 4, "analyses[0].config.modelId is not a text"},
        {"weighting", "1/x3", "analyses[0].config.weighting \"1/x3\" is not a weighting this version knows"},
        {"weighting", Json::array(), "analyses[0].config.weighting is not a text"},
        {"modelId", nullptr, "analyses[0].config.modelId is not a text"},
    };
    for (const Setting& c : cases) {
        SCOPED_TRACE(c.message);
        Json j = good;
        // The digest is left as it was, so the record no longer matches it either. The message
        // must still name the unusable setting.
        j["workbook"]["analyses"][0]["config"][c.key] = c.value;
        const fs::path file = dir / "odd.kestrine";
        test::writeFileBytes(file, writeJson(j));
        // Both commands have to open the file and so refuse it alike with code 3. An unknown model
        // given by --model is a usage error with code 2 instead.
        for (const char* command : {"analyze", "verify"}) {
            const CliRun run = cli({command, file.string()});
            EXPECT_EQ(run.exitCode, 3);
            EXPECT_NE(run.err.find("This file's workbook record is incomplete or damaged (" + c.message
                                   + "); cannot open this file."),
                      std::string::npos)
                << run.err;
        }
    }
}

TEST(Cli, ReportWritesAPdfWithoutADisplay)
{
    fs::path dir = test::makeTempDir("cli-report");
    fs::path file = dir / "elisa.kestrine";
    ASSERT_EQ(cli({"demo", "elisa", "--out", file.string()}).exitCode, 0);
    fs::path pdf = dir / "elisa.pdf";
    CliRun run = cli({"report", file.string(), "--pdf", pdf.string()});
    // A build without the interface cannot make reports. This is checked before the exit code is
    // asserted, so such a build skips the test and any other failure still shows.
    if (run.exitCode == 1 && run.err.find("without the user interface") != std::string::npos) {
        GTEST_SKIP() << "built without the interface";
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The confirmation goes to standard error, which leaves standard output empty on success.
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err, "Wrote " + pdf.string() + " (2 pages).\n");
    const std::string bytes = test::readFileBytes(pdf);
    // A PDF file starts with this signature, so an empty or foreign file fails here first.
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("/FontFile2"), std::string::npos);                            // fonts embedded
    EXPECT_NE(bytes.find("/MediaBox [0 0 595.000000 842.000000]"), std::string::npos); // A4 unless told

    // Letter paper, shorter than A4: the exclusions and the signatures go
    // over to a third page.
    fs::path letter = dir / "elisa-letter.pdf";
    run = cli({"report", file.string(), "--paper", "letter", "--pdf", letter.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Wrote " + letter.string() + " (3 pages).\n");
    // Letter is 612 by 792 points, against 595 by 842 for A4 above.
    EXPECT_NE(test::readFileBytes(letter).find("/MediaBox [0 0 612.000000 792.000000]"), std::string::npos);

    // The codes follow the scheme of the other commands: 2 for a missing --pdf or an unknown paper
    // size, 1 when the output folder does not exist or the analysis fails, 3 for a workbook that
    // is not there.
    const Case cases[] = {
        {{"report", file.string()}, 2},
        {{"report", file.string(), "--pdf", (dir / "missing" / "x.pdf").string()}, 1},
        {{"report", (dir / "missing.kestrine").string(), "--pdf", pdf.string()}, 3},
        {{"report", file.string(), "--model", "fivePL", "--unit", "nM", "--pdf", pdf.string()}, 1},
        {{"report", file.string(), "--paper", "a5", "--pdf", pdf.string()}, 2},
        {{"report", "--help"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(cli(c.args).exitCode, c.code);
    }
}

// The instrument's own [Concentration] of every sample well (columns 4 to 12,
// rows A to H) of the three plates of the Gen5 export, as the file writes
// them; each row's Conc/Dil fraction is 1, 0.5, 0.25, 0.125 (rows A-D, E-H).
const double kGen5Concentrations[3][8][9] = {
    {
        1230.953, 1209.038, 1217.546, 1649.111, 1677.497, 1649.190, 1662.099, 1705.671, 1700.595, 615.476,  604.519,
        608.773,  824.555,  838.748,  824.595,  831.049,  852.836,  850.298,  307.738,  302.259,  304.386,  412.278,
        419.374,  412.297,  415.525,  426.418,  425.149,  153.869,  151.130,  152.193,  206.139,  209.687,  206.149,
        207.762,  213.209,  212.574,  1606.718, 1569.322, 1577.522, 1369.957, 1344.180, 1362.872, 1191.336, 1199.137,
        1227.458, 803.359,  784.661,  788.761,  684.979,  672.090,  681.436,  595.668,  599.568,  613.729,  401.680,
        392.331,  394.380,  342.489,  336.045,  340.718,  297.834,  299.784,  306.865,  200.840,  196.165,  197.190,
        171.245,  168.022,  170.359,  148.917,  149.892,  153.432,
    },
    {
        1618.425, 1595.738, 1587.594, 1548.272, 1574.796, 1565.506, 1351.155, 1328.233, 1330.832, 809.212,  797.869,
        793.797,  774.135,  787.398,  782.753,  675.577,  664.116,  665.416,  404.606,  398.934,  396.898,  387.067,
        393.698,  391.376,  337.788,  332.058,  332.707,  202.302,  199.467,  198.449,  193.533,  196.849,  195.688,
        168.894,  166.029,  166.353,  1406.904, 1453.438, 1446.623, 1402.282, 1434.802, 1425.004, 1451.057, 1416.155,
        1445.637, 703.452,  726.719,  723.311,  701.140,  717.400,  712.502,  725.528,  708.077,  722.818,  351.725,
        363.359,  361.655,  350.570,  358.700,  356.251,  362.764,  354.038,  361.409,  175.862,  181.679,  180.827,
        175.285,  179.350,  178.125,  181.381,  177.019,  180.704,
    },
    {
        1736.746, 1736.960, 1813.515, 1417.507, 1373.636, 1375.905, 1659.703, 1618.911, 1627.016, 868.373,  868.480,
        906.758,  708.754,  686.818,  687.953,  829.852,  809.456,  813.508,  434.187,  434.240,  453.379,  354.377,
        343.410,  343.977,  414.926,  404.728,  406.754,  217.094,  217.121,  226.690,  177.189,  171.705,  171.989,
        207.463,  202.364,  203.378,  1715.758, 1698.860, 1772.900, 1637.941, 1631.254, 1581.708, 1162.121, 1125.754,
        1128.738, 857.879,  849.430,  886.450,  818.971,  815.627,  790.854,  581.061,  562.877,  564.369,  428.940,
        424.715,  443.225,  409.486,  407.814,  395.427,  290.531,  281.439,  282.185,  214.470,  212.358,  221.613,
        204.743,  203.907,  197.714,  145.266,  140.720,  141.093,
    },
};

TEST(Cli, TheLayoutNoticeCountsEachRoleInWordsForOneOrMany)
{
    fs::path dir = test::makeTempDir("cli-qpcr");
    fs::path out = dir / "run.kestrine";
    CliRun imported = cli(
        {"import",
         test::fixturePath("exports/quantstudio/appbio_quantstudio_designandanalysis_Diomni_v4.3_Presence_Absence.xlsx")
             .string(),
         "--out", out.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The four wells give one role with two wells and two roles with one, so both the plural and
    // the singular wording are exercised.
    EXPECT_NE(
        imported.err.find("the layout written in the export was applied (4 wells: 2 unknowns, 1 positive control, "
                          "1 negative control); give --layout FILE to use another."),
        std::string::npos)
        << imported.err;
}

TEST(Cli, AGen5ExportIsAnalysedOnTheInstrumentsReadWithItsCurveByDefault)
{
    // The export names the data set its concentrations came from (the line
    // above each "[Concentration]" line) and its curve formula: those are the
    // defaults, so the instrument's figures come back with nothing but the file.
    struct Case {
        const char* file;
        const char* model;
        // Empty where no parameters are compared; the loop over them then does nothing, and the
        // model and the agreement are still checked.
        std::vector<double> params; // Gen5's own, as written
    };
    const Case cases[] = {
        {"exports/gen5/Kinetic_Analysis_Mean_Slope_and_Standard_Curve_tab.txt", "fourPL", {1.23, 3.52, 14.8, 34.9}},
        {"exports/gen5/endpoint_stdcurve_multiplate.txt", "linear", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CliRun run = cli({"analyze", test::fixturePath(c.file).string(), "--format", "json"});
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err; // 1: the run's own QC fails
        const Json result = parseJson(run.out);
        EXPECT_EQ(result["modelId"], c.model);
        // Parameters are compared by position, so the fit must list them in the instrument's
        // order.
        for (std::size_t i = 0; i < c.params.size(); ++i) {
            const double fitted = result["fit"]["params"][i].get<double>();
            // The instrument's parameters have three figures, and rounding 1.23 alone can hide
            // 0.005, about 0.4 %. The 0.6 % allowed covers that: 34.9 may differ by about 0.21.
            EXPECT_NEAR(fitted, c.params[i], 0.006 * std::abs(c.params[i])) << i;
        }
        // The median may differ by 0.1 % at most, a tighter test than the one on the rounded
        // parameters.
        EXPECT_LT(result["instrumentAgreement"]["medianRelativeDifference"].get<double>(), 0.001);
    }
    // What the import keeps: the read and the model, beside the values.
    fs::path dir = test::makeTempDir("cli-gen5-defaults");
    fs::path out = dir / "kinetic.kestrine";
    ASSERT_EQ(cli({"import", test::fixturePath(cases[0].file).string(), "--out", out.string()}).exitCode, 0);
    const Json file = parseJson(test::readFileBytes(out));
    const Json& results = file["workbook"]["plates"][0]["instrumentResults"];
    // The label names the read that the instrument took its concentrations from, which a later
    // analysis needs to pick the same signal.
    EXPECT_EQ(results["readLabel"], "Mean V [420]");
    EXPECT_EQ(results["modelId"], "fourPL");
}

TEST(Cli, AGen5ExportOfThreePlatesAgreesWithTheInstrumentWithNothingButTheFile)
{
    fs::path dir = test::makeTempDir("cli-gen5");
    fs::path out = dir / "run.kestrine";
    CliRun imported = cli(
        {"import", test::fixturePath("exports/gen5/endpoint_stdcurve_multiplate.txt").string(), "--out", out.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The counts add up to the whole plate, 21 + 72 + 3 = 96, so no well was left without a role.
    EXPECT_NE(imported.err.find("Plate 2: the layout written in the export was applied (96 wells: 21 standards, 72 "
                                "unknowns, 3 blanks); give --layout FILE to use another."),
              std::string::npos)
        << imported.err;
    // detect says what each block is, in text and in JSON, and the plates.
    const std::string exportPath = test::fixturePath("exports/gen5/endpoint_stdcurve_multiplate.txt").string();
    CliRun text = cli({"detect", exportPath});
    EXPECT_NE(text.out.find("  [0] layout, 96-well matrix"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  [2] derived, 96-well matrix"), std::string::npos);
    EXPECT_NE(text.out.find("  3. Plate 3: blocks 8, 9, 10, 11"), std::string::npos);
    Json detected = parseJson(cli({"detect", exportPath, "--json"}).out);
    const char* categories[] = {"layout", "measurement", "derived", "result"};
    for (int i = 0; i < 12; ++i) {
        // Each plate contributes four blocks in the same order, so the remainder gives the kind:
        // block 8 starts the third plate and is a layout again.
        EXPECT_EQ(detected["blocks"][static_cast<size_t>(i)]["category"], categories[i % 4]) << i;
    }
    EXPECT_EQ(detected["plates"][1]["name"], "Plate 2");

    // Indexed by row, A to H; the series of dilutions starts again at row E.
    const double fractions[8] = {1, 0.5, 0.25, 0.125, 1, 0.5, 0.25, 0.125};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE("plate " + std::to_string(p + 1));
        // By position, and by the name the export gives the plate.
        const std::string plateArg = p == 1 ? std::string("Plate 2") : std::to_string(p + 1);
        // No layout is given, so each plate is analysed with the one taken from the export.
        CliRun run = cli({"analyze", out.string(), "--plate", plateArg, "--model", "linear", "--format", "json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Json result = parseJson(run.out);
        std::vector<int> covered;
        for (const Json& unknown : result["unknowns"]) {
            // The instrument reports the concentration in the diluted well. Dividing by the
            // fraction gives the undiluted sample: on plate 1, B4 is well 15, row 1 and column 3,
            // and 615.476 / 0.5 = 1230.952, close to A4 with 1230.953.
            double expected = 0;
            int n = 0;
            for (const Json& well : unknown["wells"]) {
                const int w = well.get<int>();
                const int row = w / 12;
                const int col = w % 12;
                // The table starts at the fourth column, so a smaller index would read before its
                // row. The first three columns hold the 24 standards and blanks.
                ASSERT_GE(col, 3);
                expected += kGen5Concentrations[p][row][col - 3] / fractions[row];
                covered.push_back(w);
                ++n;
            }
            // Averages the undiluted values over the sample's wells, to compare with the one
            // concentration the analysis gives for it.
            expected /= n;
            const double neat = unknown["interp"]["finalConcentration"].get<double>();
            // Works on the ratio, so the 0.5 % allowed is the same for low and high
            // concentrations.
            EXPECT_NEAR(neat / expected, 1.0, 0.005) << unknown["sampleId"].get<std::string>();
        }
        // Sorting brings equal wells together, which adjacent_find needs since it compares only
        // neighbours. With 72 entries, none repeated and none from the first three columns, each
        // of the 9 * 8 sample wells was used exactly once.
        std::sort(covered.begin(), covered.end());
        ASSERT_EQ(covered.size(), 72u);
        EXPECT_EQ(std::adjacent_find(covered.begin(), covered.end()), covered.end());
    }
}

} // namespace
} // namespace kestrine
