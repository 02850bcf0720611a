/*
 * Pins, as exact strings, the text that results take in their cells, summary rows and calculation
 * trace. Results come from two sources: the demo workbooks run through analyzeQuant, and records
 * filled by hand for states the demos do not reach. Summaries are flattened to "label | value"
 * lines and compared as whole vectors, so a missing, added or reordered row fails as surely as a
 * wrong digit.
 */
#include "analysis/ResultCells.h"

#include "analysis/Quantitation.h"
#include "model/DemoWorkbooks.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// Pairs the demo's first plate with its first stored analysis; at() throws on a demo that has
// neither, where operator[] would be undefined.
QuantResult analysed(const Workbook& demo)
{
    return analyzeQuant(demo.plates.at(0), demo.analyses.at(0).config);
}

std::vector<std::string> summaryLines(const QuantResult& result)
{
    std::vector<std::string> lines;
    for (const FitSummaryRow& row : fitSummary(result)) {
        lines.push_back(row.label + " | " + row.value);
    }
    return lines;
}

TEST(ResultCells, FitSummaryOfBothDemos)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    EXPECT_EQ(summaryLines(analysed(demos.bca)),
              (std::vector<std::string>{
                  "Model | Linear", "R\u00B2 | 1.0000", "Weighting | None", "m | 0.0008452 \u00B1 0.00000089",
                  "b | 0.007953 \u00B1 0.00084", "AICc | -72.52", "Residual trend | none",
                  "LLOQ\u2013ULOQ | 125\u20132000 \u00B5g/mL", "LOD / LOQ (blanks) | 0.0427 / 0.0464 (signal)",
                  "Precision profile | 33.9\u20132000 \u00B5g/mL (%CV \u2264 20 %, 3 replicates)"}));
    // No detection limits without three blanks and a line; the precision
    // profile's range last.
    EXPECT_EQ(
        summaryLines(analysed(demos.elisa)),
        (std::vector<std::string>{
            "Model | 4-parameter logistic", "R\u00B2 | 0.9877", "Weighting | None", "a | -0.05553 \u00B1 0.23",
            "b | 1.056 \u00B1 0.36", "c | 201.2 \u00B1 72", "d | 3.428 \u00B1 0.63", "AICc | -13.58",
            "Residual trend | none", "LLOQ\u2013ULOQ | 7.81\u20131000 ng/mL",
            "Precision profile | 100\u2013316 ng/mL (%CV \u2264 20 %, 2 replicates)",
            "Diagnosis | The standard at 125 ng/mL lies far from the curve (studentized residual 94.8, beyond \u00B16.9 for 8 levels); if well D1, the farthest of its replicates, was mis-pipetted, exclude it and refit \u2014 nothing is excluded automatically."}));
}

TEST(ResultCells, NonConvergenceTrendAndMissingStatistics)
{
    // No analysis runs here, so the rows show what the summary does with absent data: the AICc,
    // detection limit and precision rows drop out, while R² stays and reads 0.0000.
    QuantResult result;
    result.modelId = "fivePL";
    result.fit.converged = false;
    result.fit.weightingScheme = "1/yhat2";
    result.fit.paramNames = {"a", "b"};
    result.fit.params = {1.23456, 2};
    // The first parameter has no standard error and loses its ± part, giving "a | 1.235"; the
    // second gives "2.000 ± 0.50". The list runs parallel to paramNames and params.
    result.confidence.parameterSE = {std::nullopt, 0.5};
    result.confidence.runsTest.significant = true;
    result.confidence.runsTest.pValue = 0.01234;
    result.lloq = 0.5;
    result.uloq = 200;
    result.assayUnit = "ng/mL";
    EXPECT_EQ(summaryLines(result),
              (std::vector<std::string>{"Model | 5-parameter logistic (did not converge)", "R\u00B2 | 0.0000",
                                        "Weighting | 1/\u0177\u00B2", "a | 1.235", "b | 2.000 \u00B1 0.50",
                                        "Residual trend | yes (p = 0.0123)", "LLOQ\u2013ULOQ | 0.500\u2013200 ng/mL"}));
}

TEST(ResultCells, UnknownRowAndTrace)
{
    UnknownSample unknown;
    unknown.sampleId = "S1";
    unknown.wellLabels = {"B5", "B6"};
    unknown.dilutionFactor = 2.5;
    // Rounds to four significant figures, 0.1235. The CV is still unset at this point, which the
    // dash below depends on; 4.26 then shows as 4.3%.
    unknown.interp.replicateStats.mean = 0.123456;
    EXPECT_EQ(wellsCellText(unknown), "B5, B6");
    EXPECT_EQ(meanCellText(unknown), "0.1235");
    EXPECT_EQ(cvCellText(unknown), "\u2014");
    unknown.interp.replicateStats.cv = 4.26;
    EXPECT_EQ(cvCellText(unknown), "4.3%");
    EXPECT_EQ(dilutionCellText(unknown), "2.5");

    // The mean is a signal without a unit, so its value text ends at the number, while the
    // dilution step appends ng/mL.
    TraceStep mean{"Mean the replicates", "\u0233 = \u03A3y/n", "\u0233 = (1 + 2)/2 = 1.500", 1.5, std::nullopt, {}};
    TraceStep dilution{"Apply the dilution factor", "C = x \u00D7 dilution", "C = 3 \u00D7 2 = 6.000", 6, "ng/mL", {}};
    EXPECT_EQ(traceValueText(mean), "= 1.500");
    EXPECT_EQ(traceValueText(dilution), "= 6.000 ng/mL");
    // Steps are numbered from 1 and joined by line breaks, with none after the last step.
    EXPECT_EQ(traceText({mean, dilution}),
              "1. Mean the replicates\n\u0233 = \u03A3y/n\n\u0233 = (1 + 2)/2 = 1.500\n= 1.500\n"
              "2. Apply the dilution factor\nC = x \u00D7 dilution\nC = 3 \u00D7 2 = 6.000\n= 6.000 ng/mL");
}

TEST(ResultCells, QcLinesCarryTheRemedyOnlyWhenNotPassing)
{
    // The fields are filled by position: the third is the level, and the last is the remedy that
    // only a check that is not passing shows.
    QcCheck check{"r2", "R\u00B2", "pass", "0.9990", "\u2265 0.98", {}, "", "Refit."};
    EXPECT_EQ(qcCheckText(check), "R\u00B2: 0.9990 (\u2265 0.98)");
    // Only the level changes, so the added remedy can come from nothing else.
    check.level = "warn";
    EXPECT_EQ(qcCheckText(check), "R\u00B2: 0.9990 (\u2265 0.98) \u2014 Refit.");
}

} // namespace
} // namespace kestrine
