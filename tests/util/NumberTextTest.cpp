#include "util/ExactDecimal.h"
#include "util/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrine {
namespace {

TEST(NumberText, MatchesEcmaScriptNumberToString)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {1e-7, "1e-7"},
        {1.5e-10, "1.5e-10"},
        {123456789012345680000.0, "123456789012345680000"},
        {5e-324, "5e-324"},
        {9007199254740992.0, "9007199254740992"},
        {-0.0, "0"},
        {0.0, "0"},
        {100, "100"},
        {-2.5, "-2.5"},
        {1e-6, "0.000001"},
        {0.000123, "0.000123"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {123.456, "123.456"},
        {1e20, "100000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plainNumber(c.value), c.text);
    }
}

TEST(ExactDecimal, ExpandsTheWholeBinaryValue)
{
    EXPECT_EQ(exactDecimal(0.125).digits, "125");
    EXPECT_EQ(exactDecimal(0.125).pointPosition, 0);
    // 0.1 is 0.1000000000000000055511151231257827021181583404541015625
    EXPECT_EQ(exactDecimal(0.1).digits, "1000000000000000055511151231257827021181583404541015625");
    EXPECT_EQ(exactDecimal(1e21).digits, "1");
    EXPECT_EQ(exactDecimal(1e21).pointPosition, 22);
}

TEST(ExactDecimal, RoundsTiesToTheLargerMagnitude)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {9.95, 1, "9.9"},   // the double lies just below 9.95
        {0.125, 2, "0.13"}, // exact tie
        {2.5, 0, "3"},
        {0.0004, 2, "0.00"},
        {0.005, 2, "0.01"},  // 0.005000000000000000104…
        {99.996, 2, "100.00"},
        {0, 4, "0.0000"},
        {0.99987, 4, "0.9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(roundFixedMagnitude(c.value, c.decimals), c.text);
    }
    auto r = roundSignificant(999999, 3);
    EXPECT_EQ(r.digits, "100");
    EXPECT_EQ(r.exponent, 6);
    r = roundSignificant(12.5, 2);
    EXPECT_EQ(r.digits, "13");
}

} // namespace
} // namespace kestrine
