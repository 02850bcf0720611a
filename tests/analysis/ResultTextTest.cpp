/*
 * Checks the display strings built from analysis results: the final-concentration cell of an
 * unknown, the heading over the unknowns, and the model names. The inputs are filled in by hand,
 * so no fit has to run.
 */
#include "analysis/ResultText.h"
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
    // The flag decides the text when there is no number, and an empty value flagged inRange still
    // reads "no fit". With a number the flag is ignored: 0.012345 flagged belowLLOQ prints as
    // 0.0123, three significant digits, and the dagger comes from extrapolated.
    const Case cases[] = {
        {std::nullopt, "aboveULOQ", false, "> ULOQ"},
        {std::nullopt, "belowLLOQ", false, "< LLOQ"},
        {std::nullopt, "noFit", false, "no fit"},
        {std::nullopt, "inRange", false, "no fit"},
        {431.26, "inRange", false, "431 \u00B5g/mL"},
        {0.012345, "belowLLOQ", true, "0.0123 \u00B5g/mL \u2020"},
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

TEST(ResultText, HeadingNamesTheModelAndFourDecimals)
{
    QuantResult r;
    r.modelId = "fourPL";
    r.confidence.rSquared = 0.99876;
    EXPECT_EQ(unknownsHeading(r), "Unknowns \u2014 4-parameter logistic fit, R\u00B2 0.9988");
    r.modelId = "quadratic";
    r.confidence.rSquared = 1;
    EXPECT_EQ(unknownsHeading(r), "Unknowns \u2014 Quadratic fit, R\u00B2 1.0000");
    EXPECT_EQ(modelDisplayName("linear"), "Linear");
    EXPECT_EQ(modelDisplayName("fivePL"), "5-parameter logistic");
    EXPECT_EQ(modelDisplayName("other"), "other");
}

} // namespace
} // namespace kestrine
