/*
 * Pins the exact texts that numbers are shown as: significant figures, fixed decimals, percentages
 * and p-values, plus the number of figures needed to tell two values apart. Values that can't be
 * shown honestly, such as NaN and infinities, must throw instead of producing text.
 */
#include "analysis/NumberFormat.h"
#include "support/TestSupport.h"

#include <limits>

namespace kestrine {
namespace {

TEST(NumberFormat, SignificantFigures)
{
    struct Case {
        double value;
        int figures;
        const char* text;
    };
    // Ties round away from zero: 12.5 gives 13 and −2.5 gives −3. Rounding up to a new digit keeps
    // the count of figures, so 0.99995 at four becomes 1.000. Large and small values are written
    // out without an exponent, and negative zero loses its sign.
    const Case cases[] = {
        {0, 1, "0"},
        {0, 3, "0.00"},
        {-0.0, 4, "0.000"},
        {-0.000123456, 2, "-0.00012"},
        {12.5, 2, "13"},
        {0.125, 2, "0.13"},
        {2000, 4, "2000"},
        {2000, 6, "2000.00"},
        {1e21, 2, "1000000000000000000000"},
        {1.5, 3, "1.50"},
        {123456, 3, "123000"},
        {999999, 3, "1000000"},
        {1.23e-7, 3, "0.000000123"},
        {430, 3, "430"},
        {0.99995, 4, "1.000"},
        {-2.5, 1, "-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatSigFigs(c.value, c.figures), c.text);
    }
    EXPECT_EQ(formatWithUnit(430.2, "\u00B5g/mL"), "430 \u00B5g/mL");
    EXPECT_EQ(formatWithUnit(1.23456, "nM", 4), "1.235 nM");
}

TEST(NumberFormat, DistinguishingFigures)
{
    struct Case {
        double a;
        double b;
        int minimum;
        int expected;
    };
    // At three figures 1218 and 1223 both read 1220, so four are needed. The search starts at the
    // minimum and stops at 7, which is also the answer for equal values.
    const Case cases[] = {
        {1190, 1250, 3, 3},       {1218, 1223, 3, 4},     {1220.04, 1220.38, 3, 5},
        {1220.04, 1220.38, 6, 6}, {0.0123, 0.0124, 3, 3}, {-1.5, 1.5, 3, 3},
        {99.96, 100.04, 3, 4},    {5, 5, 3, 7},           {1, 1.00000001, 3, 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(distinguishingFigures(c.a, c.b, c.minimum), c.expected) << c.a << " " << c.b;
    }
    EXPECT_THROW(distinguishingFigures(std::numeric_limits<double>::quiet_NaN(), 1), std::exception);
}

TEST(NumberFormat, FixedDecimals)
{
    EXPECT_EQ(formatRSquared(0.99874), "0.9987");
    // Unlike negative zero above, a small negative value keeps its sign after rounding to zero.
    EXPECT_EQ(formatRSquared(-0.00001), "-0.0000");
    EXPECT_EQ(formatRSquared(1), "1.0000");
    EXPECT_EQ(formatPValue(0.0001), "p = 0.0001");
    // The limit is strict: exactly 0.0001 is still written as a value.
    EXPECT_EQ(formatPValue(0.00009), "p < 0.0001");
    EXPECT_EQ(formatPValue(0), "p < 0.0001");
    EXPECT_EQ(formatPValue(0.03124), "p = 0.0312");
    // The double nearest to 9.95 lies slightly below it, so this is not a tie and rounds down.
    EXPECT_EQ(formatPercent(9.95), "9.9%");
    EXPECT_EQ(formatPercent(12.34), "12.3%");
    EXPECT_EQ(formatPercent(12.345, 2), "12.35%"); // 12.3450000000000006394884621840901672840118408203125
    EXPECT_EQ(formatPercent(-4.25), "-4.3%");
    EXPECT_EQ(formatFixed(3.14159, 2), "3.14");
}

TEST(NumberFormat, GuardsAndProgrammingErrors)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string tail =
        " received NaN \u2014 a NaN must never reach the UI (docs/06 \u00A7Numerical honesty rules).";
    EXPECT_THROW_MSG(formatSigFigs(nan, 3), "formatSigFigs" + tail);
    EXPECT_THROW_MSG(formatRSquared(nan), "formatRSquared" + tail);
    EXPECT_THROW_MSG(formatPValue(nan), "formatPValue" + tail);
    EXPECT_THROW_MSG(formatPercent(nan), "formatPercent" + tail);
    // The message names formatSigFigs because formatWithUnit leaves the number to it.
    EXPECT_THROW_MSG(formatWithUnit(nan, "nM"), "formatSigFigs" + tail);
    EXPECT_THROW_MSG(formatSigFigs(inf, 3), "formatSigFigs received a non-finite value (Infinity).");
    EXPECT_THROW_MSG(formatPercent(-inf), "formatPercent received a non-finite value (-Infinity).");
    EXPECT_THROW_MSG(formatSigFigs(1, 0), "formatSigFigs requires sigFigs >= 1");
    EXPECT_THROW_MSG(formatPValue(-0.5), "formatPValue received a negative value");
}

} // namespace
} // namespace kestrine
