// qPCR exports analysed by the command line with nothing but the file, held
// against the quantities, slope, intercept and efficiency the instrument
// wrote into it.

#include "support/TestSupport.h"

#include "util/Json.h"

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace kestrine {
namespace {

// What `kestrine-cli analyze FILE ARGS…` writes to standard output.
std::string analyzeOutput(const std::string& fixture, const std::vector<std::string>& args)
{
    std::string command = std::string("'") + KESTRINE_CLI_PATH + "' analyze '"
                          + test::fixturePath("exports/" + fixture).string() + "'";
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    for (size_t n = 0; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) {
        out.append(buf.data(), n);
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return out;
}

Json analyzeJson(const std::string& fixture, std::vector<std::string> args = {})
{
    args.insert(args.end(), {"--format", "json"});
    return Json::parse(analyzeOutput(fixture, args));
}

const Json& sample(const Json& agreement, const std::string& id)
{
    for (const Json& s : agreement["samples"]) {
        if (s["sampleId"] == id) {
            return s;
        }
    }
    ADD_FAILURE() << "no sample " << id;
    return agreement;
}

} // namespace

TEST(QpcrCli, TheGapdhExportAgreesWithTheInstrumentOnItsOwnLine)
{
    // QuantStudio 3, one target; 22 standard wells, 24 unknowns in triplicate.
    // The export: Slope −3.918, Y-Intercept 25.519, Efficiency 79.973 %.
    // Without --model the plate's defaults are the CT read and the log-linear line.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--model", "logLinear"}}) {
        const Json r = analyzeJson("quantstudio/2019-04-25_124559-GAPDH.csv", args);
        EXPECT_EQ(r["modelId"], "logLinear");
        EXPECT_NEAR(r["fit"]["params"][0].get<double>(), -3.918, 0.001);
        EXPECT_NEAR(r["fit"]["params"][1].get<double>(), 25.519, 0.0005);
        EXPECT_NEAR(r["amplificationEfficiencyPercent"].get<double>(), 79.973, 0.005);
        EXPECT_NEAR(r["confidence"]["rSquared"].get<double>(), 0.998, 0.0005); // R(superscript 2)

        const Json& agreement = r["instrumentAgreement"];
        EXPECT_EQ(agreement["label"], "Quantity");
        EXPECT_EQ(agreement["samples"].size(), 24U);
        // AiW001-2-IPSC, wells A1–A3 at Quantity 9.451, 10.832, 11.160:
        // their geometric mean, as the CTs are averaged.
        const Json& first = sample(agreement, "AiW001-2-IPSC");
        EXPECT_NEAR(first["instrumentConcentration"].get<double>(), std::cbrt(9.451 * 10.832 * 11.160), 1e-9);
        EXPECT_NEAR(first["concentration"].get<double>(), 10.454, 0.0005);
        // Every sample within the rounding of the export's three decimals.
        EXPECT_LT(agreement["medianRelativeDifference"].get<double>(), 0.0001);
        EXPECT_LT(agreement["worstRelativeDifference"].get<double>(), 0.0003);
        EXPECT_TRUE(agreement["warning"].is_null());
    }
    // The text output says it under the range.
    const std::string text = analyzeOutput("quantstudio/2019-04-25_124559-GAPDH.csv", {});
    EXPECT_NE(text.find("\nAmplification efficiency: 80.0 %.\nAgreement with the instrument: median 0.00%, worst "
                        "0.02% (AiW002-2-IPSC), 24 samples.\n"),
              std::string::npos)
        << text;
    // The same wells read on a straight line in the quantity itself are far off.
    const Json line = analyzeJson("quantstudio/2019-04-25_124559-GAPDH.csv", {"--model", "linear"});
    EXPECT_GT(line["instrumentAgreement"]["medianRelativeDifference"].get<double>(), 2);
    EXPECT_FALSE(line.contains("amplificationEfficiencyPercent"));
}

TEST(QpcrCli, TheResultsOnlyExportHoldsTwoOfTheInstrumentsStandards)
{
    // QuantStudio 7 Flex: the export keeps the wells of rows A and B only,
    // two standards (1e8, 1e7) in triplicate, while its Slope −3.196,
    // Y-Intercept 41.924 and Efficiency 105.533 % come from the run's full
    // curve. The line through the two levels kept is steeper, and the
    // quantities read off it lie within 10 % of the instrument's.
    const Json r = analyzeJson("quantstudio/example_quantsudio_results_only.txt");
    EXPECT_EQ(r["modelId"], "logLinear");
    // Through the level means: CT 16.461 at 1e8 and 19.597 at 1e7 (Ct Mean).
    EXPECT_NEAR(r["fit"]["params"][0].get<double>(), 16.461 - 19.597, 0.001);
    EXPECT_NEAR(r["amplificationEfficiencyPercent"].get<double>(), 108.4, 0.1);
    const Json& agreement = r["instrumentAgreement"];
    EXPECT_EQ(agreement["samples"].size(), 6U);
    EXPECT_NEAR(agreement["medianRelativeDifference"].get<double>(), 0.0556, 0.0005);
    EXPECT_NEAR(agreement["worstRelativeDifference"].get<double>(), 0.0954, 0.0005);
    EXPECT_EQ(agreement["worstSample"], "5000018696652");
    // Its quantities read on the instrument's own line (10^((25.612 − 41.924)/−3.196)
    // for 5000018696625) and on this one.
    const Json& first = sample(agreement, "5000018696625");
    EXPECT_NEAR(first["instrumentConcentration"].get<double>(), std::cbrt(118248.2 * 134125.92 * 129093.73), 1e-6);
    EXPECT_NEAR(std::pow(10.0, (25.612 - 41.924) / -3.196) / first["instrumentConcentration"].get<double>(), 1, 0.005);
}

TEST(QpcrCli, ACfxPlateOfElevenTargetsIsOneCurveAndNamesNoAgreement)
{
    // CFX Cq results: standards 5, 1, 0.2, 0.04 of eleven targets and no
    // unknown, so nothing of the instrument's to compare; all targets are
    // fitted as one line, which fits them badly.
    const Json r = analyzeJson("cfx/admin_2021-02-19 09-57-01_BR002605 -  Quantification Cq Results_0.csv");
    EXPECT_EQ(r["modelId"], "logLinear");
    EXPECT_TRUE(r["unknowns"].empty());
    EXPECT_FALSE(r.contains("instrumentAgreement"));
    EXPECT_LT(r["confidence"]["rSquared"].get<double>(), 0.5);
}

} // namespace kestrine
