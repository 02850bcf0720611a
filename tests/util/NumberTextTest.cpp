/*
 * Checks how doubles become text: the shortest form that reads back as the same value, the exact
 * decimal expansion, and rounding to fixed decimals or significant figures with ties going up in
 * magnitude. Small tables pin hand-worked results first. A sweep over many values then compares
 * both rounding functions with a slow digit-by-digit reference, which itself rests on
 * exactDecimal.
 */
#include "util/ExactDecimal.h"
#include "util/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kestrine {
namespace {

TEST(NumberText, MatchesEcmaScriptNumberToString)
{
    struct Case {
        double value;
        const char* text;
    };
    // ECMAScript changes to exponent form at 1e21 and below 1e-6, so 1e20 and 1e-6 are the last
    // values written out in full on either side. Negative zero loses its sign.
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
    // The value equals 0.digits times ten to the pointPosition: 0.125 has position 0, and 1e21 is
    // 0.1 times 10^22, hence position 22. Trailing zeros are not kept among the digits.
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
        {9.95, 1, "9.9"},                                               // the double lies just below 9.95
        {0.125, 2, "0.13"},                                             // exact tie
        {2.5, 0, "3"},         {0.0004, 2, "0.00"}, {0.005, 2, "0.01"}, // 0.005000000000000000104…
        {99.996, 2, "100.00"}, {0, 4, "0.0000"},    {0.99987, 4, "0.9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(roundFixedMagnitude(c.value, c.decimals), c.text);
    }
    // 999|999 rounds up and the carry runs through all three kept digits, so they become 100 and
    // the exponent moves from 5 to 6.
    auto r = roundSignificant(999999, 3);
    EXPECT_EQ(r.digits, "100");
    EXPECT_EQ(r.exponent, 6);
    // 12.5 is exact in binary and so a true tie; rounding half to even would give 12.
    r = roundSignificant(12.5, 2);
    EXPECT_EQ(r.digits, "13");
}

} // namespace
} // namespace kestrine

namespace kestrine {
namespace {

// Rounding read straight off the exact expansion, for comparison.
std::string referenceSignificant(double v, int figures)
{
    // pointPosition counts from in front of the first digit, so the exponent of that digit is one
    // less: 12.5 has digits 125, position 2 and exponent 1.
    ExactDecimal e = exactDecimal(v);
    std::string d = e.digits;
    // The first dropped digit decides alone, because the expansion is exact and 5 or more means at
    // least half. It has to be read before the resize cuts it off.
    bool up = d.size() > static_cast<size_t>(figures) && d[static_cast<size_t>(figures)] >= '5';
    d.resize(static_cast<size_t>(figures), '0');
    int exponent = e.pointPosition - 1;
    if (up) {
        size_t i = d.size();
        // The carry turns trailing nines into zeros until it meets a digit that can be raised.
        while (i > 0 && d[i - 1] == '9') {
            d[--i] = '0';
        }
        if (i == 0) {
            // All kept digits were nines: 999 became 000 and now 100, with one zero dropped to
            // keep the number of figures.
            d = "1" + d.substr(0, d.size() - 1);
            ++exponent;
        } else {
            ++d[i - 1];
        }
    }
    return d + "e" + std::to_string(exponent);
}

TEST(ExactDecimal, FastPathAgreesWithTheFullExpansion)
{
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-12, 12);
    std::vector<double> values = {
        0.125, 12.5, 2.5, 0.5, 1.5, 9.95, 0.0005, 99.995, 1e21, 5e-324, 1.7976931348623157e308};
    for (int i = 0; i < 20000; ++i) {
        // Short decimals make ties and near-ties common.
        double v = std::round(mantissa(rng) * 1000) / 1000 * std::pow(10.0, exponent(rng));
        values.push_back(v);
    }
    for (double v : values) {
        for (int f : {1, 2, 3, 4, 6}) {
            auto r = roundSignificant(v, f);
            ASSERT_EQ(r.digits + "e" + std::to_string(r.exponent), referenceSignificant(v, f)) << v << " " << f;
        }
        for (int d : {0, 1, 2, 4}) {
            // The larger values in the list, 1e21 and the greatest double, take part only in the
            // significant-figure comparison.
            if (std::fabs(v) < 1e17) {
                // Reference: shift the exact digits and round once.
                ExactDecimal e = exactDecimal(v);
                // Number of digits up to the last wanted decimal: 12.5 at 0 decimals keeps 2, and
                // the next digit, 5, raises 12 to 13.
                int keep = e.pointPosition + d;
                std::string ref;
                if (keep <= 0) {
                    // At keep 0 the first digit stands just behind the last wanted place, so 0.5
                    // at 0 decimals gives 1. Below 0 at least one zero lies between, and the value
                    // is too small to round up.
                    bool up = keep == 0 && e.digits[0] >= '5';
                    ref = up ? "1" : "0";
                } else {
                    std::string k = e.digits.substr(0, std::min<size_t>(static_cast<size_t>(keep), e.digits.size()));
                    k.resize(static_cast<size_t>(keep), '0');
                    bool up = e.digits.size() > static_cast<size_t>(keep) && e.digits[static_cast<size_t>(keep)] >= '5';
                    if (up) {
                        size_t i = k.size();
                        while (i > 0 && k[i - 1] == '9') {
                            k[--i] = '0';
                        }
                        if (i == 0) {
                            // Here the text may grow, as fixed decimals do not limit the figures:
                            // 9.95 at 0 decimals keeps "9" and becomes "10".
                            k = "1" + k;
                        } else {
                            ++k[i - 1];
                        }
                    }
                    ref = k;
                }
                // Leading zeros secure one digit before the point: "1" at 2 decimals becomes "001"
                // and then "0.01".
                if (ref.size() <= static_cast<size_t>(d)) {
                    ref.insert(ref.begin(), static_cast<size_t>(d) + 1 - ref.size(), '0');
                }
                if (d > 0) {
                    ref.insert(ref.end() - d, '.');
                }
                ASSERT_EQ(roundFixedMagnitude(v, d), ref) << v << " " << d;
            }
        }
    }
}

} // namespace
} // namespace kestrine
