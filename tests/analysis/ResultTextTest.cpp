/*
 * Checks the wording and rounding of result text: final concentrations, intervals, weighting
 * labels, detection limit units, inverse formulas and the heading above the unknowns. Most tests
 * feed hand-made values through tables of cases. The last one runs a whole analysis on altered
 * demo data and checks that the cells and the calculation trace write a concentration to the same
 * number of figures, which comes from concentrationFigures.
 */
#include "analysis/ResultText.h"
#include "analysis/NumberFormat.h"
#include "analysis/Quantitation.h"
#include "analysis/ResultCells.h"
#include "model/DemoWorkbooks.h"
#include "support/TestSupport.h"

namespace kestrine {
namespace {

TEST(ResultText, FinalCell)
{
    struct Case {
        std::optional<double> final;
        const char* flag;
        bool extrapolated;
        const char* expected;
    };
    // The flag supplies the text only when there is no concentration, and "inRange" without one
    // reads "no fit". With a value the number wins, even under "belowLLOQ", and extrapolation adds
    // the dagger.
    const Case cases[] = {
        {std::nullopt, "aboveULOQ", false, "> ULOQ"}, {std::nullopt, "belowLLOQ", false, "< LLOQ"},
        {std::nullopt, "noFit", false, "no fit"},     {std::nullopt, "inRange", false, "no fit"},
        {431.26, "inRange", false, "431 \u00B5g/mL"}, {0.012345, "belowLLOQ", true, "0.0123 \u00B5g/mL \u2020"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        UnknownSample u;
        u.interp.finalConcentration = c.final;
        u.interp.rangeFlag = c.flag;
        u.interp.extrapolated = c.extrapolated;
        EXPECT_EQ(finalCellText(u, "\u00B5g/mL"), c.expected);
    }
}

TEST(ResultText, FinalAndIntervalCellsShareEnoughFiguresForTheLimitsToDiffer)
{
    struct Case {
        double final;
        double lower;
        double upper;
        const char* finalText;
        const char* intervalText;
    };
    // Figures grow from three until the two limits read differently. 1220.04 and 1220.38 are both
    // 1220 at four figures but 1220.0 and 1220.4 at five, so the concentration also takes five,
    // 1220.3. The last case needs seven, since both limits round to 0.500000 at six.
    const Case cases[] = {
        // Three figures where they already read apart.
        {431.26, 412.2, 448.9, "431 \u00B5g/mL", "412\u2013449 \u00B5g/mL"},
        // A narrow interval of a line: "1220–1220" would say nothing.
        {1220.31, 1218.2, 1222.4, "1220 \u00B5g/mL", "1218\u20131222 \u00B5g/mL"},
        {1220.31, 1220.04, 1220.38, "1220.3 \u00B5g/mL", "1220.0\u20131220.4 \u00B5g/mL"},
        {0.5, 0.49999991, 0.50000009, "0.5000000 \u00B5g/mL", "0.4999999\u20130.5000001 \u00B5g/mL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intervalText);
        UnknownSample u;
        u.interp.finalConcentration = c.final;
        u.interp.displayUnit = "\u00B5g/mL";
        u.interp.interval95 = ConcentrationInterval{c.lower, c.upper, std::nullopt};
        EXPECT_EQ(finalCellText(u, "\u00B5g/mL"), c.finalText);
        EXPECT_EQ(intervalCell(u), c.intervalText);
    }
    // An open limit leaves nothing to tell apart: three figures.
    UnknownSample open;
    open.interp.finalConcentration = 1220.31;
    open.interp.displayUnit = "\u00B5g/mL";
    open.interp.interval95 = ConcentrationInterval{1220.04, std::nullopt, "open"};
    // The side is named apart from the missing number; the cell then keeps the unit with the
    // closed limit and ends in "> ULOQ".
    open.interp.interval95->upperOpen = OpenLimit::aboveHighest;
    EXPECT_EQ(finalCellText(open, "\u00B5g/mL"), "1220 \u00B5g/mL");
    EXPECT_EQ(intervalCell(open), "1220 \u00B5g/mL\u2013> ULOQ");
}

TEST(ResultText, WeightingLabelsAndDetectionLimitUnits)
{
    // Pairs of stored id and shown label. The last id is not a known weighting and comes back
    // unchanged.
    const std::pair<const char*, const char*> labels[] = {
        {"none", "None"},
        {"1/y", "1/y"},
        {"1/y2", "1/y\u00B2"},
        {"1/yhat2", "1/\u0177\u00B2"},
        {"1/x", "1/x"},
        {"1/x2", "1/x\u00B2"},
        {"replicateVariance", "1/s\u00B2"},
        {"custom", "custom"},
    };
    for (const auto& [id, label] : labels) {
        EXPECT_EQ(weightingLabel(id), label) << id;
    }
    // Limits from blanks are signals, so the assay's unit must not be attached to them; limits
    // from the calibration are concentrations.
    EXPECT_EQ(detectionLimitUnit({0.04, 0.05, "blanks"}, "ng/mL"), "(signal)");
    EXPECT_EQ(detectionLimitUnit({0.04, 0.05, "calibration"}, "ng/mL"), "ng/mL");
}

TEST(ResultText, InverseSubstitutionOfEveryModel)
{
    struct Case {
        const char* model;
        std::vector<double> params;
        const char* signal;
        const char* expected;
    };
    // The result "152.7" is passed in and only copied: the second case works out to (−0.1 − 0.5) /
    // 2 = −0.3 and still prints 152.7. Parameters are cut to five significant figures, 201.23456
    // to 201.23, while the signal keeps the digits it was given. Negative numbers get a true minus
    // sign and parentheses, so that a subtraction never shows two signs in a row.
    const Case cases[] = {
        {"linear", {0.0017317, -0.000441}, "0.2640", "x = (0.2640 \u2212 (\u22120.000441)) / 0.0017317 = 152.7"},
        {"linear", {2, 0.5}, "-0.1000", "x = ((\u22120.1000) \u2212 0.5) / 2 = 152.7"},
        {"quadratic",
         {0.001, 0.05, -0.01},
         "0.2640",
         "x: 0.001\u00B7x\u00B2 + 0.05\u00B7x + ((\u22120.01) \u2212 0.2640) = 0, x = 152.7"},
        {"fourPL",
         {0.05, 1.2, 201.23456, 3.4},
         "1.419",
         "x = 201.23 \u00B7 ((0.05 \u2212 3.4)/(1.419 \u2212 3.4) \u2212 1)^(1/1.2) = 152.7"},
        {"fivePL",
         {0.05, 1.2, 200, 3.4, 0.8},
         "1.419",
         "x = 200 \u00B7 (((0.05 \u2212 3.4)/(1.419 \u2212 3.4))^(1/0.8) \u2212 1)^(1/1.2) = 152.7"},
        // The log step; the power of ten follows as a step of its own.
        {"logLinear",
         {-3.9185027, 25.519415},
         "21.53",
         "log\u2081\u2080 x = (21.53 \u2212 25.519) / (\u22123.9185) = 152.7"},
        // Too few parameters or an unknown model: the value alone.
        {"fourPL", {1, 2}, "1.419", "x = 152.7"},
        {"other", {1, 2}, "1.419", "x = 152.7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inverseSubstitution(c.model, c.params, c.signal, "152.7"), c.expected) << c.model;
    }
}

TEST(ResultText, HeadingNamesTheModelAndFourDecimals)
{
    QuantResult r;
    r.modelId = "fourPL";
    r.confidence.rSquared = 0.99876;
    EXPECT_EQ(unknownsHeading(r), "Unknowns \u2014 4-parameter logistic fit, R\u00B2 0.9988");
    r.modelId = "quadratic";
    // A whole number still gets four decimals, so headings of different fits line up in precision.
    r.confidence.rSquared = 1;
    EXPECT_EQ(unknownsHeading(r), "Unknowns \u2014 Quadratic fit, R\u00B2 1.0000");
    EXPECT_EQ(modelDisplayName("linear"), "Linear");
    EXPECT_EQ(modelDisplayName("fivePL"), "5-parameter logistic");
    EXPECT_EQ(modelDisplayName("other"), "other");
}

} // namespace
} // namespace kestrine

namespace kestrine {
namespace {

TEST(ResultText, ATightLineWritesItsConcentrationToTheFiguresItsIntervalNeeds)
{
    // The BCA demo with standards almost exactly on a line: an unknown's
    // interval is so narrow that three figures would read "4260–4260".
    Workbook demo = buildDemoWorkbooks().bca;
    Plate& plate = demo.plates.at(0);
    // Counts only the standards changed, so that the sign of the wobble alternates from one to the
    // next whatever other wells lie between them.
    int n = 0;
    for (const auto& [well, spec] : plate.layout.assignments) {
        if (spec.role == "standard" && spec.concentration) {
            // An offset of 2e-6 on a slope of 0.0008 is 0.0025 in concentration. It keeps the
            // residuals from vanishing, so the interval is narrow but still has a width.
            const double wobble = (n++ % 2 == 0 ? 1 : -1) * 2e-6;
            // A standard at 2000 reads 0.05 + 1.6 = 1.65 before the wobble. Blanks and unknowns
            // keep the demo's readings.
            plate.reads.at(0).values.at(static_cast<std::size_t>(well)) = 0.05 + 0.0008 * *spec.concentration + wobble;
        }
    }
    const QuantResult result = analyzeQuant(plate, demo.analyses.at(0).config);
    ASSERT_FALSE(result.unknowns.empty());
    for (const UnknownSample& unknown : result.unknowns) {
        SCOPED_TRACE(unknown.sampleId);
        // Stops the test before the limits are dereferenced further down; an open or absent
        // interval has nothing to compare.
        ASSERT_TRUE(unknown.interp.interval95 && unknown.interp.interval95->lower && unknown.interp.interval95->upper);
        const int figures = concentrationFigures(unknown);
        EXPECT_GT(figures, 3);
        // The two limits read apart, and the concentration has their figures.
        const std::string cell = intervalCell(unknown);
        const std::string lower = cell.substr(0, cell.find("\u2013"));
        // The en dash takes three bytes in UTF-8, hence the 3 added to its position and taken off
        // the length. The upper limit ends at the first space, the one before the unit.
        const std::string upper = cell.substr(cell.find("\u2013") + 3, cell.find(' ') - cell.find("\u2013") - 3);
        EXPECT_NE(lower, upper) << cell;
        EXPECT_EQ(finalCellText(unknown, result.displayUnit),
                  formatSigFigs(*unknown.interp.finalConcentration, figures) + " " + result.displayUnit);
        // The trace writes the concentration and the limits as the cells do.
        const TraceStep& dilute = unknown.interp.trace.at(3);
        // The step was fetched by its position in the trace, so its label is checked before its
        // figures are relied on.
        ASSERT_EQ(dilute.label, "Apply the dilution factor");
        EXPECT_EQ(dilute.figures, figures);
        EXPECT_EQ("= " + formatSigFigs(*unknown.interp.finalConcentration, figures) + " " + result.displayUnit,
                  traceValueText(dilute));
        // The formula line with the numbers filled in must carry the same rounding as the value
        // under it.
        EXPECT_NE(dilute.substituted.find(formatSigFigs(*unknown.interp.finalConcentration, dilute.figures)),
                  std::string::npos)
            << dilute.substituted;
        // The interval is the last step of the trace, and its lower limit must use the dilution
        // step's figures too.
        const TraceStep& interval = unknown.interp.trace.back();
        EXPECT_NE(interval.substituted.find("C = " + formatSigFigs(*unknown.interp.interval95->lower, dilute.figures)),
                  std::string::npos)
            << interval.substituted;
    }
}

} // namespace
} // namespace kestrine
