/*
 * Pins the JSON form of a quantitation result by running the full analysis on demo workbooks and
 * inspecting what toJson returns. One test fixes member names and their order for a result with
 * most parts present; the other drives the analysis into withheld, open-ended and degenerate
 * results to fix which members disappear and which turn null. Some checks go through writeJson,
 * because the text can differ from the value in memory.
 */
#include "analysis/Quantitation.h"
#include "model/DemoWorkbooks.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// Names come back in iteration order and are compared as vectors, so a member that moves fails the
// test just as a renamed one does.
std::vector<std::string> keys(const Json& object)
{
    std::vector<std::string> names;
    for (auto it = object.begin(); it != object.end(); ++it) {
        names.push_back(it.key());
    }
    return names;
}

using Keys = std::vector<std::string>;

TEST(QuantResultJson, FieldNamesInRecordOrder)
{
    const Workbook bca = buildDemoWorkbooks().bca;
    const Json json = toJson(analyzeQuant(bca.plates[0], bca.analyses[0].config));
    // The list is exact: members that do not apply to this result, such as the diagnoses seen in
    // the next test, are left out and not written as null.
    EXPECT_EQ(keys(json), (Keys{"modelId", "assayUnit", "displayUnit", "blankMean", "blankN", "signalByWell", "fit",
                                "confidence", "calibratedRange", "lloq", "uloq", "standards", "unknowns", "band",
                                "curve", "limits", "qc", "warnings", "precisionProfile"}));
    EXPECT_EQ(keys(json["fit"]),
              (Keys{"modelId", "paramNames", "params", "converged", "reason", "iterations", "xs", "ys", "weights",
                    "excludedPoints", "residuals", "chiSquare", "covariance", "weightingScheme"}));
    EXPECT_EQ(keys(json["confidence"]), (Keys{"rSquared", "adjustedRSquared", "residualStandardError",
                                              "degreesOfFreedom", "parameterSE", "parameterCI", "aicc", "runsTest"}));
    EXPECT_EQ(keys(json["confidence"]["runsTest"]),
              (Keys{"numRuns", "expectedRuns", "zStatistic", "pValue", "significant"}));
    EXPECT_EQ(keys(json["confidence"]["parameterCI"][0]), (Keys{"lower", "upper"}));
    // The zero calibrator has no recovery: the field is left out.
    EXPECT_EQ(keys(json["standards"][0]), (Keys{"level", "concentration", "wells", "meanSignal", "blankCorrectedSignal",
                                                "cvPercent", "isLimitLevel"}));
    // An optional member keeps its fixed place when present: recoveryPercent stands before
    // isLimitLevel, not at the end.
    EXPECT_EQ(keys(json["standards"][1]), (Keys{"level", "concentration", "wells", "meanSignal", "blankCorrectedSignal",
                                                "cvPercent", "recoveryPercent", "isLimitLevel"}));
    const Json& unknown = json["unknowns"][0];
    EXPECT_EQ(keys(unknown), (Keys{"sampleId", "wells", "wellLabels", "dilutionFactor", "interp"}));
    EXPECT_EQ(keys(unknown["interp"]),
              (Keys{"replicateStats", "blankCorrectedMean", "interpolatedAssayUnit", "finalConcentration",
                    "displayUnit", "rangeFlag", "extrapolated", "trace", "interval95"}));
    EXPECT_EQ(keys(unknown["interp"]["replicateStats"]), (Keys{"n", "mean", "sd", "sem", "cv"}));
    // Unit and source are optional within a trace: this first step has no unit but names the
    // source of its input, while the third step has a unit and an input without a source.
    EXPECT_EQ(keys(unknown["interp"]["trace"][0]), (Keys{"label", "formula", "substituted", "value", "inputs"}));
    EXPECT_EQ(keys(unknown["interp"]["trace"][2]),
              (Keys{"label", "formula", "substituted", "value", "unit", "inputs"}));
    EXPECT_EQ(keys(unknown["interp"]["trace"][2]["inputs"][0]), (Keys{"label", "value"}));
    EXPECT_EQ(keys(unknown["interp"]["trace"][0]["inputs"][0]), (Keys{"label", "value", "source"}));
    EXPECT_EQ(keys(json["band"][0]), (Keys{"x", "y", "lower", "upper"}));
    EXPECT_EQ(keys(json["curve"][0]), (Keys{"x", "y"}));
    EXPECT_EQ(keys(json["limits"]), (Keys{"lod", "loq", "source"}));
    EXPECT_EQ(keys(json["qc"]), (Keys{"overall", "headline", "checks"}));
    // Both limits are numbers: no note.
    EXPECT_EQ(keys(unknown["interp"]["interval95"]), (Keys{"lower", "upper"}));
    EXPECT_EQ(keys(json["precisionProfile"]), (Keys{"replicates", "points", "low", "high"}));
    EXPECT_EQ(keys(json["precisionProfile"]["points"][0]), (Keys{"x", "cvPercent"}));
    EXPECT_EQ(json["precisionProfile"]["points"].size(), 60u);

    // Numbers are written as plain number text, wells without a signal as null.
    const std::string text = writeJson(json);
    EXPECT_NE(text.find("\"blankMean\": 0.04116762126007055,"), std::string::npos);
    // The range is written as a two-element array, low then high, and whole numbers carry no
    // decimal point.
    EXPECT_NE(text.find("\"calibratedRange\": [\n    0,\n    2000\n  ],"), std::string::npos);
    EXPECT_TRUE(json["signalByWell"][3].is_null());
    // One entry per well of the plate, so the position in the array is the well index; nulls must
    // stay in place to keep that true.
    EXPECT_EQ(json["signalByWell"].size(), 96u);
}

TEST(QuantResultJson, AbsentValuesAndWithheldConcentrations)
{
    Workbook elisa = buildDemoWorkbooks().elisa;
    QuantConfig config = elisa.analyses[0].config;
    Plate plate = elisa.plates[0];
    // An unknown far below the lowest standard, with extrapolation off.
    WellSpec low;
    low.role = "unknown";
    low.sampleId = "Low";
    // 95 is the last index of a 96-well plate, which puts this sample after the three existing
    // unknowns, at index 3 below.
    plate.layout.assignments[95] = low;
    plate.reads[0].values[95] = 0.05;
    const Json json = toJson(analyzeQuant(plate, config));
    EXPECT_FALSE(json.contains("limits"));
    const Json& interp = json["unknowns"][3]["interp"];
    EXPECT_EQ(interp["rangeFlag"], "belowLLOQ");
    // Only the final concentration is withheld. The value read off the curve stays available,
    // along with the flag and the reason.
    EXPECT_TRUE(interp["interpolatedAssayUnit"].is_number());
    EXPECT_TRUE(interp["finalConcentration"].is_null());
    EXPECT_EQ(interp["failureReason"], "Concentration is below the lower limit of quantification.");
    EXPECT_FALSE(interp.contains("interval95"));
    // Low has a single well, and one replicate has no spread: sd, sem and cv are left out.
    EXPECT_EQ(keys(interp["replicateStats"]), (Keys{"n", "mean"}));
    // An open limit is null and the note says why.
    const Json& open = json["unknowns"][1]["interp"]["interval95"];
    EXPECT_TRUE(open["lower"].is_null());
    EXPECT_TRUE(open["upper"].is_number());
    EXPECT_EQ(open["note"], "The lower limit is unbounded: the band never crosses the signal on that side.");
    // No blank wells: the blank input names no source.
    EXPECT_EQ(keys(interp["trace"][1]["inputs"][0]), (Keys{"label", "value"}));
    // The whole array is compared, so an extra warning or another order fails. The second entry is
    // the sentence of the first diagnosis, taken from the same JSON, so its wording is not fixed
    // here.
    EXPECT_EQ(json["warnings"], Json::array({"No blank wells \u2014 signals are treated as already blank-corrected.",
                                             json["diagnoses"][0]["sentence"]}));
    EXPECT_EQ(json["diagnoses"][0]["kind"], "outlier");
    // The well is a zero-based index counted along rows of 12: 36 = 3·12 + 0, the first well of
    // the fourth row, D1.
    EXPECT_EQ(json["diagnoses"][0]["well"], 36);
    EXPECT_EQ(json["diagnoses"][0]["action"], "Exclude D1 (outlier)");

    // A flat fit: no covariance, no band, no AICc; non-finite statistics are written as null.
    Plate flat = plate;
    // Iterating by reference changes the copy's readings in place. Empty wells stay empty, so the
    // same wells enter the fit, now all with one signal.
    for (auto& value : flat.reads[0].values) {
        if (value) {
            value = 1.0;
        }
    }
    const Json flatJson = toJson(analyzeQuant(flat, config));
    EXPECT_FALSE(flatJson["fit"].contains("covariance"));
    EXPECT_FALSE(flatJson.contains("band"));
    EXPECT_FALSE(flatJson.contains("precisionProfile"));
    EXPECT_FALSE(flatJson["confidence"].contains("aicc"));
    EXPECT_TRUE(flatJson["confidence"]["parameterSE"][0].is_null());
    // The interval as a whole is null, not an object with two null limits.
    EXPECT_TRUE(flatJson["confidence"]["parameterCI"][0].is_null());
    EXPECT_TRUE(flatJson["confidence"]["runsTest"]["zStatistic"].is_number()); // −∞ as a double in memory
    // The infinity becomes null only when the text is written, which is why the value and the text
    // are checked separately.
    EXPECT_NE(writeJson(flatJson).find("\"zStatistic\": null"), std::string::npos);
}

} // namespace
} // namespace kestrine
