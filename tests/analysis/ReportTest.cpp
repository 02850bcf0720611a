/*
 * Fixes the wording, order and number formats of the report: the methods paragraph, the result and
 * standards tables, the notes, the exclusion lines and the conventions. Most tests skip the
 * analysis: bareResult, level and unknown fill only the fields that a sentence reads, and a test
 * then changes one field to see which words appear or vanish. The tests on the demo workbooks take
 * the full path instead, from analyzeQuant to composeReport, and compare finished text. Sentences
 * are matched whole or with find(), where npos stands for absent and 0 for the start of the text.
 * Plate and result must describe the same run, so a test that edits a demo plate does so before
 * the analysis.
 */
#include "analysis/Quantitation.h"
#include "analysis/Report.h"
#include "model/IntegrityText.h"
#include "analysis/ReportMethods.h"
#include "model/DemoWorkbooks.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

// The level's name, wells and signals stay at their defaults; the series and recovery sentences
// need only a concentration and, where there is one, a recovery.
StandardLevelResult level(double concentration, std::optional<double> recovery = std::nullopt)
{
    StandardLevelResult s;
    s.concentration = concentration;
    s.recoveryPercent = recovery;
    return s;
}

// There is no final concentration and no range flag unless a test sets them. A cv of nullopt
// stands for a sample whose spread could not be computed.
UnknownSample unknown(const std::string& id, double dilution = 1, std::optional<double> cv = std::nullopt)
{
    UnknownSample u;
    u.sampleId = id;
    u.dilutionFactor = dilution;
    u.interp.replicateStats.cv = cv;
    return u;
}

/// A linear result fitted without weighting, R² 0.99871, no standards.
QuantResult bareResult()
{
    QuantResult r;
    r.modelId = "linear";
    // Both units are set to the same text, so no conversion sentence appears until a test changes
    // one of them.
    r.assayUnit = r.displayUnit = "\u00B5g/mL";
    r.fit.weightingScheme = "none";
    r.fit.converged = true;
    // Has one digit more than the text prints, so the expected 0.9987 also checks the rounding to
    // four decimals.
    r.confidence.rSquared = 0.99871;
    return r;
}

// In this table a leading 8 is enough for "an" (80, 800), while after a leading 1 the second digit
// decides: 110 and 1800 take "an", 108 and 12 take "a". Looking at the first digit alone would get
// half of them wrong.
TEST(ReportMethods, IndefiniteArticleFollowsHowTheNumberIsSpoken)
{
    const std::pair<long long, const char*> cases[] = {
        {8, "an"}, {11, "an"}, {18, "an"}, {80, "an"}, {800, "an"}, {110, "an"}, {1800, "an"},
        {6, "a"},  {7, "a"},   {1, "a"},   {10, "a"},  {12, "a"},   {9, "a"},    {108, "a"},
    };
    for (const auto& [number, article] : cases) {
        EXPECT_EQ(indefiniteArticle(number), article) << number;
    }
}

// "none" is a scheme of its own and reads "ordinary least squares". An empty or unknown scheme
// falls back to the bare "least squares", so the text does not claim a weighting it cannot name.
TEST(ReportMethods, PhraseTables)
{
    EXPECT_EQ(modelPhrase("linear"), "linear");
    EXPECT_EQ(modelPhrase("quadratic"), "quadratic");
    EXPECT_EQ(modelPhrase("fourPL"), "four-parameter logistic");
    EXPECT_EQ(modelPhrase("fivePL"), "five-parameter logistic");
    const std::pair<const char*, const char*> weightings[] = {
        {"none", "ordinary least squares"},
        {"1/y", "weighted least squares (weighting 1/y)"},
        {"1/y2", "weighted least squares (weighting 1/y\u00B2)"},
        {"1/yhat2", "iteratively re-weighted least squares (weighting 1/\u0177\u00B2)"},
        {"1/x", "weighted least squares (weighting 1/x)"},
        {"1/x2", "weighted least squares (weighting 1/x\u00B2)"},
        {"replicateVariance", "weighted least squares (weighting by replicate variance)"},
        {"", "least squares"},
        {"1/z", "least squares"},
    };
    for (const auto& [scheme, phrase] : weightings) {
        EXPECT_EQ(weightingPhrase(scheme), phrase) << scheme;
    }
}

TEST(ReportMethods, CalibrationSeriesCountsEveryLevelAndSpansThePositiveOnes)
{
    QuantResult r = bareResult();
    // Nine levels are counted, the zero included, but the span starts at the lowest positive one,
    // 25. A position of 0 in the check below means that the paragraph opens with this sentence.
    for (double c : {0, 25, 125, 250, 500, 750, 1000, 1500, 2000}) {
        r.standards.push_back(level(c));
    }
    EXPECT_EQ(methodsText(r, "0.8.0")
                  .find("Analyte concentrations were determined against a 9-point calibration "
                        "series (25.0\u20132000 \u00B5g/mL). A linear"),
              0u);
    // Dropping the 2000 level changes three things at once: the count to 8, the article to "an"
    // and the upper end to 1500.
    r.standards.pop_back();
    EXPECT_NE(methodsText(r, "0.8.0").find("against an 8-point calibration series (25.0\u20131500 \u00B5g/mL)."),
              std::string::npos);

    // One level, or only zero concentrations: no series sentence.
    r.standards = {level(0), level(0)};
    EXPECT_EQ(methodsText(r, "0.8.0").find("Analyte"), std::string::npos);
    r.standards = {level(5)};
    EXPECT_EQ(methodsText(r, "0.8.0").find("Analyte"), std::string::npos);
}

TEST(ReportMethods, SignalSentenceUsesTheAnalysedReadsWavelength)
{
    Plate plate;
    Read first;
    first.id = "r1";
    first.wavelengthNm = 562;
    Read second;
    second.id = "r2";
    second.wavelengthNm = 450;
    plate.reads = {first, second};
    QuantConfig config;
    config.primaryReadId = "r2";
    // The wavelength belongs to the read that is analysed. A chosen id wins, while an unknown id
    // or none at all falls back to the first read, as in the analysis itself.
    EXPECT_EQ(analysedWavelength(plate, config), 450);
    config.primaryReadId = "gone";
    EXPECT_EQ(analysedWavelength(plate, config), 562);
    config.primaryReadId.reset();
    EXPECT_EQ(analysedWavelength(plate, config), 562);
    // The first read is still the one analysed, so the answer is none; the 450 of the second read
    // must not stand in for it.
    plate.reads.front().wavelengthNm.reset();
    EXPECT_EQ(analysedWavelength(plate, config), std::nullopt);
    EXPECT_EQ(analysedWavelength(Plate{}, config), std::nullopt);

    QuantResult r = bareResult();
    const std::string fit = "A linear calibration model was fitted by ordinary least squares (R\u00B2 = 0.9987).";
    const std::string last = " Analysis was performed in Kestrine v0.8.0.";
    // Wavelength and blanks share one sentence. Each may be missing: the wavelength alone, the
    // blanks alone, both joined by "and", or no signal sentence at all.
    EXPECT_EQ(methodsText(r, "0.8.0", 450), "Signal was read at 450 nm. " + fit + last);
    EXPECT_EQ(methodsText(r, "0.8.0", 562.5), "Signal was read at 562.5 nm. " + fit + last);
    r.blankN = 4;
    EXPECT_EQ(methodsText(r, "0.8.0"), "Signal was corrected against reagent blanks (n = 4). " + fit + last);
    EXPECT_EQ(methodsText(r, "0.8.0", 450),
              "Signal was read at 450 nm and corrected against reagent blanks (n = 4). " + fit + last);
    r.blankN = 0;
    EXPECT_EQ(methodsText(r, "0.8.0"), fit + last);
}

// The plate adds what was done to it: the reference read subtracted and the
// wells left out, each with its reason; a fit held on a bound says so.
TEST(ReportMethods, ReferenceReadExcludedWellsAndBoundsAreStated)
{
    QuantResult r = bareResult();
    const std::string fit = "A linear calibration model was fitted by ordinary least squares (R\u00B2 = 0.9987).";
    const std::string last = " Analysis was performed in Kestrine v0.8.0.";
    // Without blanks the subtraction sentence ends at "well by well"; the words "before blank
    // correction" come in only once blankN is above zero.
    EXPECT_EQ(methodsText(r, "0.8.0", MethodsPlate{450, "570 nm", {}}),
              "Signal was read at 450 nm. The 570 nm read was subtracted well by well. " + fit + last);
    r.blankN = 3;
    EXPECT_EQ(methodsText(r, "0.8.0", MethodsPlate{450, "570 nm", {"D1 (outlier)"}}),
              "Signal was read at 450 nm and corrected against reagent blanks (n = 3). The 570 nm read was subtracted "
              "well by well before blank correction. Well D1 (outlier) was excluded from the analysis. "
                  + fit + last);
    // With several wells the sentence turns plural and puts "and" before the last. The empty
    // wavelength and reference read leave no trace in the text.
    EXPECT_EQ(methodsText(r, "0.8.0", MethodsPlate{{}, {}, {"A5 (bubble)", "B5 (no reason recorded)", "D1 (outlier)"}}),
              "Signal was corrected against reagent blanks (n = 3). Wells A5 (bubble), B5 (no reason recorded) and D1 "
              "(outlier) were excluded from the analysis. "
                  + fit + last);

    // The plate's part, read off the plate and the configuration.
    Plate plate;
    Read primary{.id = "r450", .label = "A450", .wavelengthNm = 450};
    Read reference{.id = "r570", .label = "A570", .wavelengthNm = 570};
    Read unnamed{.id = "ref", .label = "Background"};
    plate.reads = {primary, reference, unnamed};
    // Index 4 is A5, excluded without a recorded reason; 36 is D1, excluded with one. D2 at 37 is
    // assigned but not excluded and must not be listed.
    plate.layout.assignments[4] = WellSpec{.role = "unknown", .excluded = true};
    plate.layout.assignments[36] = WellSpec{
        .role = "standard", .excluded = true, .exclusion = WellExclusion{"outlier", "2027-01-05T02:51:13.000Z"}};
    plate.layout.assignments[37] = WellSpec{.role = "standard"};
    QuantConfig config;
    config.referenceReadId = "r570";
    MethodsPlate facts = methodsPlate(plate, config);
    EXPECT_EQ(facts.wavelengthNm, 450);
    // The reference read is named by its wavelength when that tells it apart from the analysed
    // read. Without a wavelength, or with the same one, its label is used, as the next cases show.
    EXPECT_EQ(facts.referenceRead, "570 nm");
    EXPECT_EQ(facts.excludedWells, (std::vector<std::string>{"A5 (no reason recorded)", "D1 (outlier)"}));
    config.referenceReadId = "ref";
    EXPECT_EQ(methodsPlate(plate, config).referenceRead, "Background");
    plate.reads[1].wavelengthNm = 450; // the analysed read's wavelength: told by its label
    config.referenceReadId = "r570";
    EXPECT_EQ(methodsPlate(plate, config).referenceRead, "A570");
    config.referenceReadId = "gone"; // names no read: nothing was subtracted
    EXPECT_EQ(methodsPlate(plate, config).referenceRead, "");

    // A logistic fit left on its bounds.
    QuantResult bounded = bareResult();
    bounded.modelId = "fivePL";
    bounded.fit.modelId = "fivePL";
    bounded.fit.paramNames = {"a", "b", "c", "d", "g"};
    // The values pair up with paramNames by position, so g = 10 is the last one. Setting b to 0.1
    // further down puts a second parameter on a bound, and the sentence then lists both in
    // parameter order.
    bounded.fit.params = {0.01, 0.8, 50, 2, 10};
    const std::string fivePL =
        "A five-parameter logistic calibration model was fitted by ordinary least squares (R\u00B2 = 0.9987).";
    EXPECT_EQ(methodsText(bounded, "0.8.0"), fivePL + " The fit was constrained with g at its upper bound 10." + last);
    bounded.fit.params = {0.01, 0.1, 50, 2, 10};
    EXPECT_EQ(methodsText(bounded, "0.8.0"),
              fivePL + " The fit was constrained with b at its lower bound 0.1 and g at its upper bound 10." + last);
    // 9.99 is close to the bound but not on it, so nothing is said about constraints.
    bounded.fit.params = {0.01, 0.8, 50, 2, 9.99};
    EXPECT_EQ(methodsText(bounded, "0.8.0"), fivePL + last);
}

// A standard the weighting left out of the fit is said in the methods and
// among the exclusions.
TEST(ReportMethods, StandardsTheWeightingLeftOutAreStated)
{
    const Workbook bca = buildDemoWorkbooks().bca;
    QuantConfig config = bca.analyses.at(0).config;
    // The 1/x weight of a standard at concentration 0 is 1/0, which is not finite. That takes
    // STD6, the zero standard of this workbook, out of the fit and leaves the other levels in.
    config.weighting = "1/x";
    const QuantResult r = analyzeQuant(bca.plates.at(0), config);
    ASSERT_EQ(r.fit.excludedPoints.size(), 1u);
    const std::string sentence = "STD6 (0.00 \u00B5g/mL) was left out of the fit: its 1/x weight is not finite.";
    EXPECT_EQ(weightExclusionSentences(r), std::vector<std::string>{sentence});
    // The search text includes the end of the fit sentence and the start of the sample sentence,
    // so it fixes the place of the exclusion as well as its wording.
    EXPECT_NE(methodsText(r, "0.8.0")
                  .find("(weighting 1/x) (R\u00B2 = 1.0000; back-calculated recovery 99\u2013101% "
                        "of nominal). "
                        + sentence + " Sample"),
              std::string::npos)
        << methodsText(r, "0.8.0");
    const std::vector<std::string> lines = exclusionLines(bca.plates.at(0), r);
    EXPECT_NE(std::find(lines.begin(), lines.end(), sentence), lines.end());
    // Each scheme's weights as the sentence names them.
    QuantResult named = r;
    // The sentence has two sources: the name of the weight comes from the scheme, and "zero or
    // negative" or "not finite" from the recorded reason. Only the scheme changes within the loop.
    named.fit.excludedPoints[0].reason = "Weight for point 0 (...) is zero or negative and was excluded from the fit.";
    for (const auto& [scheme, weight] : {std::pair<const char*, const char*>{"1/y2", "1/y\u00B2"},
                                         {"1/yhat2", "1/\u0177\u00B2"},
                                         {"replicateVariance", "replicate-variance"}}) {
        named.fit.weightingScheme = scheme;
        EXPECT_EQ(weightExclusionSentences(named).at(0), "STD6 (0.00 \u00B5g/mL) was left out of the fit: its "
                                                             + std::string(weight) + " weight is zero or negative.");
    }
    // A standard dropped by the weighting is an exclusion, so the line stating that nothing was
    // excluded must not stand beside it.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), std::string(kNoExclusionsText)), lines.end());
}

// A display unit other than the standards' is said, with the molecular
// weight when the conversion needs one.
TEST(ReportMethods, ConversionToTheDisplayUnitIsStated)
{
    QuantResult r = bareResult();
    r.unknowns = {unknown("S1")};
    const std::string interpolated = "Sample concentrations were interpolated from the calibration model.";
    EXPECT_EQ(methodsText(r, "0.8.0").find("converted"), std::string::npos);
    // Converting between two mass units needs no molecular weight, so the weight is not mentioned
    // although the plate facts carry one.
    r.displayUnit = "mg/mL";
    EXPECT_NE(methodsText(r, "0.8.0", MethodsPlate{.molecularWeightGPerMol = 66430})
                  .find(interpolated + " Concentrations were converted from \u00B5g/mL to mg/mL. Analysis"),
              std::string::npos);
    // From mass to molar the numbers depend on the molecular weight, so the sentence has to quote
    // it.
    r.displayUnit = "nM";
    EXPECT_NE(methodsText(r, "0.8.0", MethodsPlate{.molecularWeightGPerMol = 66430})
                  .find(" Concentrations were converted from \u00B5g/mL to nM (molecular weight 66430 g/mol)."),
              std::string::npos);
}

// A fit that did not converge says so after the fit's sentence.
TEST(ReportMethods, AFitThatDidNotConvergeSaysSo)
{
    QuantResult r = bareResult();
    // The R² sentence stays in place, and the warning follows it directly, before the closing
    // sentence about the software.
    r.fit.converged = false;
    const std::string fit = "A linear calibration model was fitted by ordinary least squares (R\u00B2 = 0.9987).";
    const std::string last = " Analysis was performed in Kestrine v0.8.0.";
    EXPECT_EQ(methodsText(r, "0.8.0"),
              fit + " The fit did not converge; the curve and every concentration read from it are unreliable." + last);
    // With a number of starts recorded the sentence states it; the case above leaves the field
    // alone and gets the shorter wording.
    r.fit.startsTried = 11;
    EXPECT_EQ(methodsText(r, "0.8.0"), fit
                                           + " The fit did not converge from any of the 11 starts tried; the curve "
                                             "and every concentration read from it are unreliable."
                                           + last);
}

// Values read off the curve beyond the limits are said to be extrapolated.
TEST(ReportMethods, ExtrapolatedSamplesAreStated)
{
    QuantResult r = bareResult();
    // 7.8125 is printed as 7.81, three significant digits, which is the form the expected range
    // uses.
    r.lloq = 7.8125;
    r.uloq = 1000;
    UnknownSample inside = unknown("In");
    inside.interp.finalConcentration = 50;
    UnknownSample beyond = unknown("High");
    // 1500 lies above the upper limit of 1000, but the sentence goes by the extrapolated flag: the
    // sample inside the limits has a concentration as well and is not counted.
    beyond.interp.finalConcentration = 1500;
    beyond.interp.extrapolated = true;
    r.unknowns = {inside, beyond};
    const std::string interpolated = "Sample concentrations were interpolated from the calibration model.";
    EXPECT_NE(methodsText(r, "0.8.0")
                  .find(interpolated
                        + " The concentration of one sample, outside the limits of quantification "
                          "(7.81\u20131000 \u00B5g/mL), was extrapolated from the calibration model. "
                          "Analysis"),
              std::string::npos)
        << methodsText(r, "0.8.0");
    // A second extrapolated sample switches the sentence to the plural and to a figure, "2
    // samples" in place of "one sample".
    r.unknowns.push_back(beyond);
    EXPECT_NE(methodsText(r, "0.8.0")
                  .find(" The concentrations of 2 samples, outside the limits of quantification (7.81\u20131000 "
                        "\u00B5g/mL), were extrapolated from the calibration model."),
              std::string::npos);
    r.unknowns = {inside};
    EXPECT_EQ(methodsText(r, "0.8.0").find("extrapolated"), std::string::npos);
}

TEST(ReportMethods, FitSentenceWithWeightingAndRecoveries)
{
    QuantResult r = bareResult();
    r.fit.weightingScheme = "1/y2";
    EXPECT_EQ(methodsText(r, "0.8.0"), "A linear calibration model was fitted by weighted least squares (weighting "
                                       "1/y\u00B2) (R\u00B2 = 0.9987). Analysis was performed in Kestrine v0.8.0.");
    // Levels without a recovery, such as the zero standard, are passed over. The smallest and
    // largest of the rest, 97.5 and 104.4, are rounded to whole percents, 98 and 104.
    r.standards = {level(0), level(10, 97.5), level(20, 104.4), level(40)};
    EXPECT_NE(methodsText(r, "0.8.0").find("(R\u00B2 = 0.9987; back-calculated recovery 98\u2013104% of nominal)."),
              std::string::npos);
}

// Factors of 1 are ignored. If one other value is left, it is named, so 1, 10, 10 reads "10-fold";
// if several differ, as with 2.5 and 10, the text says "sample-specific" and gives no number.
TEST(ReportMethods, DilutionClause)
{
    const std::pair<std::vector<double>, const char*> cases[] = {
        {{1, 1}, "Sample concentrations were interpolated from the calibration model."},
        {{1, 10, 10},
         "Sample concentrations were interpolated from the calibration model and corrected for a "
         "10-fold dilution."},
        {{2.5},
         "Sample concentrations were interpolated from the calibration model and corrected for a 2.50-fold "
         "dilution."},
        {{2.5, 10},
         "Sample concentrations were interpolated from the calibration model and corrected for "
         "sample-specific dilutions."},
        {{1, 2.5, 10, 1},
         "Sample concentrations were interpolated from the calibration model and corrected for "
         "sample-specific dilutions."},
    };
    for (const auto& [factors, sentence] : cases) {
        QuantResult r = bareResult();
        for (double f : factors) {
            r.unknowns.push_back(unknown("S", f));
        }
        EXPECT_NE(methodsText(r, "0.8.0").find(sentence), std::string::npos) << methodsText(r, "0.8.0");
    }
    // Without any sample there is nothing to interpolate, so the whole sentence is missing and not
    // only its dilution part.
    EXPECT_EQ(methodsText(bareResult(), "0.8.0").find("interpolated"), std::string::npos);
}

TEST(ReportMethods, LargestReplicateCv)
{
    QuantResult r = bareResult();
    // The largest value, 12.06, is printed as 12.1. Sample B has no %CV and does not count as
    // zero; when no sample has one, the sentence is left out.
    r.unknowns = {unknown("A", 1, 3.14), unknown("B", 1), unknown("C", 1, 12.06)};
    EXPECT_NE(
        methodsText(r, "0.8.0")
            .find(
                "model. Replicate coefficients of variation were \u2264 12.1%. Analysis was performed in Kestrine v0.8.0."),
        std::string::npos);
    r.unknowns = {unknown("B", 1)};
    EXPECT_EQ(methodsText(r, "0.8.0").find("coefficients"), std::string::npos);
}

TEST(ReportComposition, ResultRowsWithTheirFinalCells)
{
    QuantResult r = bareResult();
    UnknownSample above = unknown("High", 1, 2.345);
    above.wellLabels = {"B5", "B6"};
    above.interp.replicateStats.mean = 1.23456;
    above.interp.rangeFlag = "aboveULOQ";
    UnknownSample extrapolated = unknown("Low", 2.5);
    extrapolated.wellLabels = {"C1"};
    extrapolated.interp.replicateStats.mean = 0.05;
    // This sample has both a concentration and the flag belowLLOQ. The number wins in the table,
    // whereas the next sample has the flag alone and reads "< LLOQ".
    extrapolated.interp.finalConcentration = 1.2345;
    extrapolated.interp.rangeFlag = "belowLLOQ";
    extrapolated.interp.extrapolated = true;
    UnknownSample below = unknown("Blank-ish");
    below.interp.rangeFlag = "belowLLOQ";
    UnknownSample noFit = unknown("Odd");
    noFit.interp.rangeFlag = "noFit";
    r.unknowns = {above, extrapolated, below, noFit};

    const ReportTable table = reportResultsTable(r);
    std::vector<std::string> headings;
    for (const auto& column : table.columns) {
        headings.push_back(column.heading);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Sample", "Wells", "Mean", "%CV", "Dilution", "Final (\u00B5g/mL)",
                                                  "95 % CI"}));
    ASSERT_EQ(table.rows.size(), 4u);
    // Without an interval the last cell is a dash.
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"High", "B5, B6", "1.235", "2.3%", "1", "> ULOQ", "\u2014"}));
    EXPECT_EQ(table.rows[1],
              (std::vector<std::string>{"Low", "C1", "0.05000", "\u2014", "2.5", "1.23 \u00B5g/mL", "\u2014"}));
    // Column 5 is the final concentration. It is never left empty: without a number it states the
    // reason in brief.
    EXPECT_EQ(table.rows[2][5], "< LLOQ");
    EXPECT_EQ(table.rows[3][5], "no fit");
}

// A sample without a concentration says why under the table; so does an
// interval with an open limit.
TEST(ReportComposition, ResultNotesSayWhyANumberIsMissing)
{
    QuantResult r = bareResult();
    r.modelId = "fourPL";
    // For the logistic model the plateaus are the first and last parameter, printed to three
    // significant digits as 0.00527 and 2.02. The note rewrites the long numbers of the failure
    // reason in this form.
    r.fit.params = {0.005274509381799344, 0.82, 52.9, 2.0238831509107063};
    UnknownSample above = unknown("Sample 3");
    above.interp.rangeFlag = "noFit";
    above.interp.blankCorrectedMean = 2.613620492136265;
    above.interp.failureReason = "Signal is outside the fitted asymptotes (0.005274509381799344 to "
                                 "2.0238831509107063); no concentration is defined here.";
    UnknownSample open = unknown("Sample 2");
    open.interp.finalConcentration = 34.4;
    // An interval without limits but with a note. The sample has a concentration, so the note
    // concerns only its 95 % CI.
    open.interp.interval95 = ConcentrationInterval{};
    open.interp.interval95->note = "The lower limit is unbounded: the band never crosses the signal on that side.";
    UnknownSample low = unknown("Sample 4");
    low.interp.rangeFlag = "belowLLOQ";
    low.interp.failureReason = "Concentration is below the lower limit of quantification.";
    // The open interval stands first in the result, yet its note comes second: notes on missing
    // concentrations precede notes on intervals. Sample 4 is below the limit and gets no note,
    // although it has a failure reason.
    r.unknowns = {open, above, low};
    EXPECT_EQ(resultNotes(r),
              (std::vector<std::string>{
                  "Sample 3: no concentration \u2014 the mean signal 2.614 lies outside the curve's plateaus (0.00527 "
                  "to 2.02).",
                  "Sample 2, 95 % CI: The lower limit is unbounded: the band never crosses the signal on that side."}));
    // One note for every sample it holds for, eight named.
    QuantResult many = r;
    many.unknowns.clear();
    // Ten samples share the same note word for word, so they are merged into one line that names
    // eight and counts the remaining two.
    for (int i = 1; i <= 10; ++i) {
        UnknownSample u = open;
        u.sampleId = "S" + std::to_string(i);
        many.unknowns.push_back(u);
    }
    EXPECT_EQ(resultNotes(many), (std::vector<std::string>{"S1, S2, S3, S4, S5, S6, S7, S8 and 2 more, 95 % CI: The "
                                                           "lower limit is unbounded: the band never crosses the "
                                                           "signal on that side."}));
    many.unknowns.resize(3);
    EXPECT_EQ(resultNotes(many).at(0).substr(0, 24), "S1, S2 and S3, 95 % CI: ");
    // A sample id that contains a comma would blur a comma-separated list, so the separator
    // becomes a semicolon.
    many.unknowns[1].sampleId = "Serum, day 14";
    EXPECT_EQ(resultNotes(many).at(0).substr(0, 35), "S1; Serum, day 14 and S3, 95 % CI: ");
    // With blanks on the plate the quoted mean is a corrected one, and the wording says so. Index
    // 0 is the note on Sample 3.
    r.blankN = 2;
    EXPECT_NE(resultNotes(r).at(0).find("the blank-corrected mean signal 2.614"), std::string::npos);
    // Another model's reason stands as the curve gives it.
    r.modelId = "quadratic";
    // Entry 1 is Sample 3. The reason is quoted as it stands, except that its first letter becomes
    // lower case because it follows a dash within the sentence.
    r.unknowns[1].interp.failureReason = "This signal does not fall on the calibration curve (no real solution).";
    EXPECT_EQ(resultNotes(r).at(0), "Sample 3: no concentration \u2014 this signal does not fall on the calibration "
                                    "curve (no real solution).");
}

// Each check that did not pass says what to do under the verdict, with the
// wells it names.
TEST(ReportComposition, VerdictRemediesForTheChecksThatDidNotPass)
{
    // Has a remedy too, so its absence from the expected lines shows that the level decides and
    // not whether there is advice to give.
    QcCheck pass{.id = "standard-cv",
                 .label = "Standard replicate precision (%CV)",
                 .level = "pass",
                 .remedy = "Re-pipette the flagged standards."};
    QcCheck accuracy{.id = "standard-accuracy",
                     .label = "Standard accuracy (back-calculated recovery)",
                     .level = "warn",
                     .affected = {36, 37, 84, 85},
                     .remedy = "Exclude a failing calibrator and refit; if many fail, the model is wrong for this "
                               "assay."};
    QcCheck rSquared{.id = "r-squared", .label = "Calibration fit (R\u00B2)", .level = "fail", .remedy = "Check."};
    QcCheck saturated{.id = "saturation", .label = "Saturated wells", .level = "fail", .remedy = "Dilute."};
    // Fourteen wells, two more than a line names, so the list stops at A12 and adds "and 2 more".
    for (int well = 0; well < 14; ++well) {
        saturated.affected.push_back(well);
    }
    const QcResult qc{
        .overall = "fail", .headline = "Do not report these numbers.", .checks = {pass, accuracy, rSquared, saturated}};
    // The plate format of 96 turns indices into labels, such as 36 into D1 and 84 into H1. A check
    // without wells, like the one on R², goes straight from its label to the remedy.
    EXPECT_EQ(verdictRemedies(qc, 96),
              (std::vector<std::string>{
                  "Standard accuracy (back-calculated recovery) \u2014 D1, D2, H1, H2: Exclude a failing calibrator "
                  "and refit; if many fail, the model is wrong for this assay.",
                  "Calibration fit (R\u00B2): Check.",
                  "Saturated wells \u2014 A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11, A12 and 2 more: Dilute."}));
}

TEST(ReportComposition, ExclusionLines)
{
    Plate plate;
    QuantResult r = bareResult();
    // With no exclusions and no warnings the list stays empty; the sentence that nothing was
    // excluded is not added on its own here.
    EXPECT_TRUE(exclusionLines(plate, r).empty());

    // Index 3 is A4, excluded without a record, and 4 is A5 with a reason and a time, which is
    // printed to the minute in UTC. The assigned but included well at 5 must not be counted.
    plate.layout.assignments[3] = WellSpec{.role = "standard", .excluded = true};
    plate.layout.assignments[4] =
        WellSpec{.role = "unknown", .excluded = true, .exclusion = WellExclusion{"bubble", "2027-01-05T02:52:40.000Z"}};
    plate.layout.assignments[5] = WellSpec{.role = "unknown"};
    QcCheck accuracy;
    accuracy.id = "standard-accuracy";
    // These wells missed the accuracy criterion but were not excluded, so they are counted in a
    // line of their own, which stays when the assignments are cleared below.
    accuracy.affected = {12, 13, 14};
    r.qc.checks = {QcCheck{.id = "r-squared"}, accuracy};
    // Every excluded well is named, with its reason or without one.
    EXPECT_EQ(
        exclusionLines(plate, r),
        (std::vector<std::string>{"2 well(s) manually excluded from analysis.", "A4 excluded: no reason recorded.",
                                  "A5 excluded: bubble (2027-01-05 02:52 UTC).",
                                  "3 standard well(s) fell outside the accuracy criterion."}));
    plate.layout.assignments.clear();
    EXPECT_EQ(exclusionLines(plate, r),
              (std::vector<std::string>{"3 standard well(s) fell outside the accuracy criterion."}));

    // The analysis' warnings follow; with nothing excluded they come after
    // the statement that nothing was, and a fit that did not converge is
    // told once, by its diagnosis.
    r.qc.checks.clear();
    const std::string noBlanks = "No blank wells \u2014 signals are treated as already blank-corrected.";
    r.warnings = {noBlanks, std::string(kNoConvergenceWarning) + "Too many iterations. The curve is drawn dashed.",
                  "The fit did not converge, so its curve and every number read from it are unreliable."};
    // Without a diagnosis all three warnings are kept, including the two about convergence.
    EXPECT_EQ(exclusionLines(plate, r),
              (std::vector<std::string>{kNoExclusionsText, noBlanks, r.warnings[1], r.warnings[2]}));
    // The diagnosis carries the same sentence as the last warning. The warning that starts with
    // kNoConvergenceWarning is then dropped and the sentence appears once.
    r.diagnoses = {FitDiagnosis{.kind = "no-convergence", .sentence = r.warnings[2]}};
    EXPECT_EQ(exclusionLines(plate, r), (std::vector<std::string>{kNoExclusionsText, noBlanks, r.warnings[2]}));
}

TEST(ReportComposition, ExcludedWellsStandApartInTheWellsColumns)
{
    const Workbook demo = buildDemoWorkbooks().elisa;
    // A copy, because the workbook is const and its own plate has to stay as it was. The edited
    // copy goes to both analyzeQuant and composeReport, so result and page describe the same
    // wells.
    Plate plate = demo.plates.at(0);
    const QuantConfig& config = demo.analyses.at(0).config;
    plate.layout.assignments.at(4).excluded = true;  // A5, the second well of Sample 1
    plate.layout.assignments.at(36).excluded = true; // D1, the first well of STD4
    plate.layout.assignments.at(36).exclusion = WellExclusion{"outlier", "2027-01-05T02:51:13.000Z"};
    const QuantResult r = analyzeQuant(plate, config);
    const ReportContent report = composeReport(demo, plate, config, r);
    // The wells that counted come first, then the excluded ones after a semicolon. The result
    // lists the wells of a level or sample without that distinction, so the split has to come from
    // the plate.
    EXPECT_EQ(report.results.rows.at(0).at(1), "A4; A5 excluded");
    EXPECT_EQ(report.results.rows.at(1).at(1), "B4, B5");
    EXPECT_EQ(report.standards.rows.at(4).at(2), "D2; D1 excluded");
    // The excluded standard well, for the chart: its own signal, blank-corrected
    // as the standards are (the demo has no blanks).
    ASSERT_EQ(report.excludedStandards.size(), 1u);
    EXPECT_EQ(report.excludedStandards[0].level, "STD4");
    EXPECT_EQ(report.excludedStandards[0].wellLabel, "D1");
    EXPECT_EQ(report.excludedStandards[0].concentration, 125);
    // Nothing is subtracted because the blank mean is 0, so the charted signal equals the raw
    // reading of D1.
    EXPECT_EQ(report.excludedStandards[0].signal, *plate.reads.at(0).values.at(36));
    EXPECT_EQ(report.excludedStandardsNote, "\u00D7 marks the standard well excluded from the analysis: D1.");
    // Without the plate the column lists the wells as the result holds them.
    EXPECT_EQ(reportResultsTable(r).rows.at(0).at(1), "A4, A5");

    // A sample or a level whose every well is excluded keeps its row, in
    // its place, with nothing measured.
    plate.layout.assignments.at(3).excluded = true;  // A4
    plate.layout.assignments.at(37).excluded = true; // D2
    // Sample 1 and STD4 now have no well left, and the analysis drops the sample: two unknowns
    // remain. The page still shows three rows, so the missing one is filled in from the plate's
    // layout.
    const QuantResult without = analyzeQuant(plate, config);
    ASSERT_EQ(without.unknowns.size(), 2u);
    const ReportContent page = composeReport(demo, plate, config, without);
    ASSERT_EQ(page.results.rows.size(), 3u);
    EXPECT_EQ(page.results.rows[0],
              (std::vector<std::string>{"Sample 1", "A4, A5 excluded", "\u2014", "\u2014", "1", "excluded", "\u2014"}));
    EXPECT_EQ(page.results.rows[1].at(0), "Sample 2");
    ASSERT_EQ(page.standards.rows.size(), 8u);
    // Concentration and wells are still known from the layout, while the measured cells hold
    // dashes. The row keeps its place between the neighbouring levels and is not moved to the end.
    EXPECT_EQ(page.standards.rows[4],
              (std::vector<std::string>{"STD4", "125", "D1, D2 excluded", "\u2014", "\u2014", "\u2014", "\u2014"}));
    EXPECT_EQ(page.standards.rows[5].at(0), "STD3");
}

TEST(ReportComposition, HeaderAndVerdict)
{
    Workbook workbook;
    workbook.name = "Run 7";
    workbook.updatedAt = "2026-03-04T05:06:07.890Z";
    Plate plate;
    plate.name = "IL-6 plate 2";
    plate.source.fileName = "run7.csv";
    // The header prints the first 12 characters followed by an ellipsis, enough to compare at a
    // glance; the row is set in a monospaced font.
    plate.source.sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    Read read;
    read.id = "r1";
    read.label = "Read 1:450";
    read.wavelengthNm = 450;
    plate.reads.push_back(read);
    QuantResult r = bareResult();
    r.modelId = "fourPL";
    r.qc.headline = "Passes with a warning";
    r.qc.checks = {QcCheck{
        .id = "r-squared", .label = "R\u00B2", .level = "warn", .measured = "0.9871", .threshold = "\u2265 0.99"}};
    // The default config names no read, so the header describes the first one, with its label and
    // its wavelength.
    const ReportContent report = composeReport(workbook, plate, QuantConfig{}, r);
    EXPECT_EQ(report.title, "Run 7");
    EXPECT_EQ(report.plateName, "IL-6 plate 2");
    ASSERT_EQ(report.header.size(), 7u);
    // The order of the rows is part of what is checked. The date is the day taken from updatedAt,
    // with the time left off.
    const std::pair<const char*, const char*> expected[] = {
        {"Assay: ", "IL-6 plate 2"}, {"Read: ", "Read 1:450, 450 nm"},    {"Date: ", "2026-03-04"},
        {"Source: ", "run7.csv"},    {"SHA-256: ", "ba7816bf8f01\u2026"}, {"App: ", "Kestrine v0.8.0"},
        {"Engine: ", "v0.8.0"},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(report.header[i].label, expected[i].first);
        EXPECT_EQ(report.header[i].value, expected[i].second);
    }
    EXPECT_TRUE(report.header[4].monospace);
    EXPECT_EQ(report.verdictHeadline, "Passes with a warning");
    ASSERT_EQ(report.verdict.rows.size(), 1u);
    // The row holds label, measured value, threshold and level, with the level in capitals; the
    // headline is passed on as it stands.
    EXPECT_EQ(report.verdict.rows[0], (std::vector<std::string>{"R\u00B2", "0.9871", "\u2265 0.99", "WARN"}));
    EXPECT_TRUE(report.exclusions.empty());
}

TEST(ReportComposition, APageOverDataThatMayHaveBeenEditedSaysSoFirst)
{
    Workbook workbook;
    workbook.name = "Run 7";
    workbook.integrityFailure = std::string(kRecordChanged);
    Plate plate;
    plate.name = "IL-6 plate 2";
    plate.source.integrityFailure = std::string(kValuesChanged);
    const ReportContent report = composeReport(workbook, plate, QuantConfig{}, bareResult());
    // At least two lines are required, since others may follow. The workbook's failure comes
    // before the plate's, and both come ahead of any exclusion.
    ASSERT_GE(report.exclusions.size(), 2u);
    EXPECT_EQ(report.exclusions[0], "Integrity check failed for workbook \"Run 7\" \u2014 its layouts, analysis "
                                    "settings or other details do not match their recorded digest and may have been "
                                    "edited.");
    EXPECT_EQ(report.exclusions[1], "Integrity check failed for plate \"IL-6 plate 2\" \u2014 its read values do not "
                                    "match their recorded digest and may have been edited.");
}

TEST(ReportComposition, TheReadAsThePageNamesIt)
{
    Plate plate;
    QuantConfig config;
    // A plate without reads still has to give some text, so the page shows a dash.
    EXPECT_EQ(analysedReadText(plate, config), "\u2014");
    Read first;
    first.id = "r1";
    first.label = "562";
    first.wavelengthNm = 562;
    Read second;
    second.id = "r2";
    second.label = "Fluorescence";
    plate.reads = {first, second};
    EXPECT_EQ(analysedReadText(plate, config), "562 nm"); // the label is the wavelength: said once
    config.primaryReadId = "r2";
    EXPECT_EQ(analysedReadText(plate, config), "Fluorescence");
    plate.reads[1].wavelengthNm = 485.5;
    EXPECT_EQ(analysedReadText(plate, config), "Fluorescence, 485.5 nm");
    // An id that matches no read falls back to the first, as the analysis does, so the page names
    // the read that was really used.
    config.primaryReadId = "missing";
    EXPECT_EQ(analysedReadText(plate, config), "562 nm");
    // A reference read subtracted from it.
    config.referenceReadId = "r2";
    EXPECT_EQ(analysedReadText(plate, config), "562 nm \u2212 Fluorescence, 485.5 nm");
    // An unknown reference id subtracts nothing in the analysis, and so the text shows no minus
    // either.
    config.referenceReadId = "gone";
    EXPECT_EQ(analysedReadText(plate, config), "562 nm");
}

// Uses the first plate with the first analysis of the workbook. Plate and config are references
// into the workbook and are needed only during the call, so a temporary workbook will do, provided
// that the returned content holds its own text.
ReportContent demoReport(const Workbook& demo)
{
    const Plate& plate = demo.plates.at(0);
    const QuantConfig& config = demo.analyses.at(0).config;
    return composeReport(demo, plate, config, analyzeQuant(plate, config));
}

// Whole paragraphs are compared, which fixes the order of the sentences: series, signal, fit,
// samples, replicates, software. The first demo has blanks and a common dilution; the second has
// neither, so those clauses are missing there.
TEST(ReportComposition, DemoMethodsParagraphs)
{
    const DemoWorkbooks demos = buildDemoWorkbooks();
    EXPECT_EQ(demoReport(demos.bca).methods,
              "Analyte concentrations were determined against a 6-point calibration series (125\u20132000 \u00B5g/mL). "
              "Signal was read at 562 nm and corrected against reagent blanks (n = 3). A linear calibration model was "
              "fitted by ordinary least squares (R\u00B2 = 1.0000; back-calculated recovery 99\u2013101% of nominal). "
              "Sample concentrations were interpolated from the calibration model and corrected for a 10-fold "
              "dilution. Replicate coefficients of variation were \u2264 1.3%. Analysis was performed in Kestrine "
              "v0.8.0.");
    EXPECT_EQ(demoReport(demos.elisa).methods,
              "Analyte concentrations were determined against an 8-point calibration series (7.81\u20131000 ng/mL). "
              "Signal was read at 450 nm. A four-parameter logistic calibration model was fitted by ordinary least "
              "squares (R\u00B2 = 0.9877; back-calculated recovery 80\u2013145% of nominal). Sample concentrations "
              "were interpolated from the calibration model. Replicate coefficients of variation were \u2264 2.9%. "
              "Analysis was performed in Kestrine v0.8.0.");
}

TEST(ReportComposition, DemoIntervalsAndPrecisionProfile)
{
    const ReportContent elisa = demoReport(buildDemoWorkbooks().elisa);
    std::vector<std::string> intervals;
    for (const auto& row : elisa.results.rows) {
        // The interval is the last column of each row, so back() finds it without a fixed index.
        intervals.push_back(row.back());
    }
    // The last column: the interval as the core writes it, open limits named.
    EXPECT_EQ(intervals,
              (std::vector<std::string>{"90.8\u2013245 ng/mL", "< LLOQ\u201373.9 ng/mL", "342 ng/mL\u2013> ULOQ"}));
    EXPECT_EQ(elisa.precisionProfile, "Precision profile: 100\u2013316 ng/mL (%CV \u2264 20 %, 2 replicates)");
}

TEST(ReportComposition, StandardsWithTheirBackCalculatedRecovery)
{
    const Workbook demo = buildDemoWorkbooks().elisa;
    const ReportContent report = demoReport(demo);
    std::vector<std::string> headings;
    for (const auto& column : report.standards.columns) {
        headings.push_back(column.heading);
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Level", "Concentration (ng/mL)", "Wells", "Mean signal", "%CV",
                                                  "Back-calculated (ng/mL)", "Recovery"}));
    ASSERT_EQ(report.standards.rows.size(), 8u);
    // Ascending concentration; the back-calculated value is recovery × nominal.
    EXPECT_EQ(report.standards.rows[3],
              (std::vector<std::string>{"STD5", "62.5", "E1, E2", "0.5972", "2.0%", "50.2", "80.3%"}));
    EXPECT_EQ(report.standards.rows[4],
              (std::vector<std::string>{"STD4", "125", "D1, D2", "1.506", "0.7%", "165", "132.3%"}));
    EXPECT_EQ(report.standards.rows[0].back(), "144.7%");
    // A level without a recovery or %CV reads "—".
    QuantResult bare = analyzeQuant(demo.plates.at(0), demo.analyses.at(0).config);
    // Cuts the result down to its lowest level, so that one row shows what happens when the
    // optional values are missing.
    bare.standards.resize(1);
    bare.standards[0].recoveryPercent.reset();
    bare.standards[0].cvPercent.reset();
    const std::vector<std::string> row = reportStandardsTable(demo.plates.at(0), bare).rows.at(0);
    // The last three cells are %CV, back-calculated value and recovery. Only two fields were
    // reset: the back-calculated value is derived from the recovery and disappears with it.
    EXPECT_EQ(std::vector<std::string>(row.end() - 3, row.end()),
              (std::vector<std::string>{"\u2014", "\u2014", "\u2014"}));
}

TEST(ReportComposition, ConventionsStateTheFittedModel)
{
    const ReportContent report = demoReport(buildDemoWorkbooks().elisa);
    // The five lines come in a fixed order: model, direction, weighting, replicates and range. The
    // tests below pick single lines by that index, so a line added in between would shift them.
    ASSERT_EQ(report.conventions.size(), 5u);
    EXPECT_EQ(report.conventions[0].find("Model: y = d + (a \u2212 d)/(1 + (x/c)^b)"), 0u);
    // The fitted parameters are written with their names and to four significant digits, in the
    // order in which the model lists them.
    EXPECT_NE(report.conventions[0].find("Fitted: a = -0.05553, b = 1.056, c = 201.2, d = 3.428."), std::string::npos);
    EXPECT_EQ(report.conventions[1], "Direction: the signal rises as the concentration increases over the calibrated "
                                     "range.");
    EXPECT_NE(report.conventions[2].find("w = 1 for every level."), std::string::npos);
    EXPECT_NE(report.conventions[3].find("(x = c \u00B7 ((a \u2212 d)/(y \u2212 d) \u2212 1)^(1/b))"),
              std::string::npos);
    EXPECT_EQ(report.conventions[4], "Range: values outside the limits of quantification (7.81\u20131000 ng/mL) are "
                                     "not reported; they read \"< LLOQ\" or \"> ULOQ\".");
}

// The conventions' model line writes each model's formula and, for the
// logistic models, what its parameters mean; an unknown id stands as it is.
TEST(ReportComposition, ConventionsWriteEachModelsFormula)
{
    const std::string rest = "; y is the blank-corrected signal and x the concentration in \u00B5g/mL.";
    const std::pair<const char*, std::string> cases[] = {
        {"linear", "Model: y = m\u00B7x + b"},
        {"quadratic", "Model: y = a\u00B7x\u00B2 + b\u00B7x + c"},
        {"fourPL", "Model: y = d + (a \u2212 d)/(1 + (x/c)^b), where a is the signal at zero concentration, d the "
                   "signal at infinite concentration, c the concentration at the inflection point and b the slope "
                   "factor"},
        {"fivePL", "Model: y = d + (a \u2212 d)\u00B7(1 + (x/c)^b)^(\u2212g), where a is the signal at zero "
                   "concentration, d the signal at infinite concentration, c the inflection concentration, b the "
                   "slope factor and g the asymmetry"},
        {"sixPL", "Model: sixPL"},
    };
    for (const auto& [id, model] : cases) {
        SCOPED_TRACE(id);
        QuantResult result = bareResult();
        result.modelId = id;
        // With blanks present the line ends in "blank-corrected signal". The bare result holds no
        // fitted parameters, so the line also has no "Fitted" part and can be compared whole.
        result.blankN = 3;
        EXPECT_EQ(conventionLines(result, QuantConfig{}).at(0), model + rest);
    }
}

// The conventions' weighting line writes each scheme's weight formula; an
// unknown scheme is named as it is.
TEST(ReportComposition, ConventionsWriteEachSchemesWeights)
{
    // The part before the weight is the same for every scheme. It says that a level enters the fit
    // as one point, so replicates do not add points of their own.
    const std::string fitted = "Weighting: the fit minimises \u03A3 w\u00B7(y \u2212 f(x))\u00B2 over one point per "
                               "standard level (its mean blank-corrected signal), with ";
    const std::pair<const char*, std::string> cases[] = {
        {"none", "w = 1 for every level."},
        {"1/y", "w = 1/y."},
        {"1/y2", "w = 1/y\u00B2."},
        {"1/yhat2", "w = 1/\u0177\u00B2, \u0177 the fitted signal, updated at each iteration."},
        {"1/x", "w = 1/x."},
        {"1/x2", "w = 1/x\u00B2."},
        {"replicateVariance", "w = 1/s\u00B2, s the standard deviation of the level's replicates."},
        {"1/z", "the weighting \"1/z\"."},
    };
    for (const auto& [scheme, weights] : cases) {
        SCOPED_TRACE(scheme);
        QuantResult result = bareResult();
        result.fit.weightingScheme = scheme;
        // A count above zero selects the wording with the blank-corrected mean, which the shared
        // sentence start expects.
        result.blankN = 3;
        EXPECT_EQ(conventionLines(result, QuantConfig{}).at(2), fitted + weights);
    }
}

// Without blank wells nothing is subtracted, and the conventions do not say
// otherwise.
TEST(ReportComposition, ConventionsOfAPlateWithoutBlanks)
{
    QuantResult result = bareResult();
    result.modelId = "linear";
    const std::vector<std::string> lines = conventionLines(result, QuantConfig{});
    // The same fact changes three lines: what y stands for, what is averaged for a level, and what
    // happens to a sample before the inversion. Each has its own wording without blanks.
    EXPECT_EQ(lines.at(0), "Model: y = m\u00B7x + b; y is the signal, taken as already blank-corrected (the plate "
                           "has no blank wells), and x the concentration in \u00B5g/mL.");
    EXPECT_EQ(lines.at(2), "Weighting: the fit minimises \u03A3 w\u00B7(y \u2212 f(x))\u00B2 over one point per "
                           "standard level (its mean signal), with w = 1 for every level.");
    EXPECT_EQ(lines.at(3),
              "Replicates: the signals of a sample's wells are averaged (the plate has no blank wells, so "
              "nothing is subtracted) and that one mean is inverted through the curve (x = (y \u2212 b)/m); "
              "the concentration is then multiplied by the dilution factor.");
    // Only the end of the sentence changes when the display unit differs from the assay unit; the
    // conversion is named last, after the dilution.
    result.displayUnit = "mg/mL";
    EXPECT_TRUE(
        conventionLines(result, QuantConfig{})
            .at(3)
            .ends_with("; the concentration is then multiplied by the dilution factor and converted to mg/mL."));
    // Put back before the blanks are changed, so that the next comparison differs from the first
    // one by the blank correction alone.
    result.displayUnit = result.assayUnit;
    result.blankN = 2;
    EXPECT_EQ(conventionLines(result, QuantConfig{}).at(3),
              "Replicates: the signals of a sample's wells are averaged, the blank mean is subtracted, and that one "
              "mean is inverted through the curve (x = (y \u2212 b)/m); the concentration is then multiplied by the "
              "dilution factor.");
}

} // namespace
} // namespace kestrine
