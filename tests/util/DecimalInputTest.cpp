/*
 * Runs readDecimalInput over a table of typed texts with three outcomes: a number gives its value,
 * an unfinished text such as "1e-" is acceptable without one, and anything else is refused.
 */
#include "util/DecimalInput.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

TEST(DecimalInput, TypedTextsAreValuesStepsOrRefused)
{
    struct Case {
        const char* text;
        bool acceptable;
        // Empty for unfinished and for refused texts alike, so only the flag tells those two
        // apart.
        std::optional<double> value;
    };
    const Case cases[] = {
        {"", true, std::nullopt},
        {"-", true, std::nullopt},
        {"+", true, std::nullopt},
        {".", true, std::nullopt},
        {"1e", true, std::nullopt},
        {"1e-", true, std::nullopt},
        {"-.", true, std::nullopt},
        {"7.", true, 7.0},
        {".5", true, 0.5},
        {"+2", true, 2.0},
        {"-2.5e3", true, -2500.0},
        {"1E+2", true, 100.0},
        {"e5", false, std::nullopt},
        {"1e999", false, std::nullopt},
        {"0x10", false, std::nullopt},
        {"Infinity", false, std::nullopt},
        {"1,5", false, std::nullopt},
        {" 1", false, std::nullopt},
        {"1e5.", false, std::nullopt},
        {"--1", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const DecimalInputReading r = readDecimalInput(c.text);
        // The text is printed with a failure, as the loop alone would not show which case it was.
        EXPECT_EQ(r.acceptable, c.acceptable) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
    }
}

} // namespace
} // namespace kestrine
