/*
 * Pins how the text of a single grid cell is understood: as a number, as a reading that was too
 * high or too low, or as no number at all. The meaning of a comma depends on a setting that
 * parseCellValue and isValueCell take as an argument, while detectDecimalComma answers the same
 * question for a whole list of cells. Time labels follow a grammar of their own and come out in
 * seconds. Apart from a few direct checks of isValueCell, the tests walk tables of inputs, and a
 * new rule is pinned by adding a row.
 */
#include "import/CellValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestrine {
namespace {

// One input with its expected outcome. In each row exactly one of value and flag is set: a cell is
// either a number or flagged with the reason why it is none.
struct CellCase {
    std::string text;
    bool decimalComma;
    std::optional<double> value;
    std::optional<std::string> flag;
};

TEST(CellValue, ParsesReadingsTokensAndNumberForms)
{
    // Some rows mark a border. With a decimal point, commas are simply dropped, so "1.234,5" reads
    // as 1.2345, while the comma setting makes it 1234.5. A number too large for a double is
    // refused, but one too small becomes 0. Three asterisks are not yet an overflow mark.
    const CellCase cases[] = {
        {"", false, std::nullopt, "nonNumeric"},
        {"   ", false, std::nullopt, "nonNumeric"},
        {"over", false, std::nullopt, "saturated"},
        {"Over", false, std::nullopt, "saturated"},
        {" OVER ", false, std::nullopt, "saturated"},
        {"OVRFLW", false, std::nullopt, "saturated"},
        {"overflow", false, std::nullopt, "saturated"},
        {"sat", false, std::nullopt, "saturated"},
        {"*****", false, std::nullopt, "saturated"},
        {"####", false, std::nullopt, "saturated"},
        {"***", false, std::nullopt, "nonNumeric"},
        {">3.5", false, std::nullopt, "saturated"},
        {"> 3.5", false, std::nullopt, "saturated"},
        {">.", false, std::nullopt, "saturated"},
        {"<LOD", false, std::nullopt, "nonNumeric"},
        {"<0.01", false, std::nullopt, "underflow"},
        {"under", false, std::nullopt, "underflow"},
        {"n/a", false, std::nullopt, "nonNumeric"},
        {"nan", false, std::nullopt, "nonNumeric"},
        {"NA", false, std::nullopt, "nonNumeric"},
        {"-", false, std::nullopt, "nonNumeric"},
        {"Undetermined", false, std::nullopt, "nonNumeric"},
        {"+", false, std::nullopt, "nonNumeric"},
        {"1,234", false, 1234, std::nullopt},
        {"1,234.5", false, 1234.5, std::nullopt},
        {"1.234,5", false, 1.2345, std::nullopt},
        {"1,234", true, 1.234, std::nullopt},
        {"1.234,5", true, 1234.5, std::nullopt},
        {"0,5", true, 0.5, std::nullopt},
        {"1,2,3", true, std::nullopt, "nonNumeric"},
        {"1e3", false, 1000, std::nullopt},
        {"-2.5E-3", false, -0.0025, std::nullopt},
        {"+7", false, 7, std::nullopt},
        {"1e400", false, std::nullopt, "nonNumeric"},
        {"1e-400", false, 0, std::nullopt},
        {".5", false, std::nullopt, "nonNumeric"},
        {"5.", false, std::nullopt, "nonNumeric"},
        {"Infinity", false, std::nullopt, "nonNumeric"},
        {"0x1A", false, std::nullopt, "nonNumeric"},
        {"1 000", false, std::nullopt, "nonNumeric"},
        {"\xC2\xA0"
         "0.25\t",
         false, 0.25, std::nullopt},                     // no-break space trims
        {"\xD9\xA3", false, std::nullopt, "nonNumeric"}, // Arabic-Indic three is not a digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: [" + c.text + "] comma " + std::to_string(c.decimalComma));
        ParsedCell parsed = parseCellValue(c.text, {c.decimalComma});
        EXPECT_EQ(parsed.value, c.value);
        EXPECT_EQ(parsed.flagKind, c.flag);
    }
}

// The flag of parseCellValue does not settle this: "" and "<LOD" are both flagged nonNumeric
// there, yet the blank counts as a value cell and "<LOD" does not.
TEST(CellValue, ValueCellsIncludeBlanksAndTokensButNotWords)
{
    EXPECT_TRUE(isValueCell(""));
    EXPECT_TRUE(isValueCell("OVER"));
    EXPECT_TRUE(isValueCell("N/A"));
    EXPECT_TRUE(isValueCell("0.123"));
    EXPECT_FALSE(isValueCell("Sample"));
    EXPECT_FALSE(isValueCell("<LOD"));
    EXPECT_FALSE(isValueCell("1,5,5", {true}));
}

// The cells are weighed against each other. "1,5" speaks for a decimal comma and "1,500" for a
// thousands group, and one against one gives false. In "12,500", "3,25", "4,75" two stand against
// one, which gives true.
TEST(CellValue, DecimalCommaVote)
{
    struct Case {
        std::vector<std::string> cells;
        bool expected;
    };
    const Case cases[] = {
        {{"0,5", "1,25", "2,125"}, true},
        {{"1,234"}, false},
        {{"1,5", "1,500"}, false},
        {{"0.5", "1.5"}, false},
        {{}, false},
        {{"1.234,5"}, true},
        {{"1,234.5"}, false},
        {{"1,234,567", "0,5"}, false},
        {{"-0,5"}, true},
        {{"0,125"}, true}, // leading zero: not a thousands group
        {{"1,2345"}, true},
        {{"1,23456"}, false}, // no vote, but a comma was seen
        {{"12,500", "3,25", "4,75"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.cells));
        EXPECT_EQ(detectDecimalComma(c.cells), c.expected);
    }
}

// Two parts are minutes and seconds, three are hours, minutes and seconds: "0:30:15" is 30 x 60 +
// 15 = 1815. Seconds have two digits and may carry one to three decimals. A bare "30" is refused,
// as it needs a unit or the word Time. The results are compared exactly.
TEST(CellValue, TimeLabels)
{
    struct Case {
        std::string text;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {"0:30", 30},
        {"12:05", 725},
        {"1:00:00", 3600},
        {"0:30:15", 1815},
        {"0:01.890", 1.89}, // Gen5's fast kinetic reads: seconds with decimals
        {"0:00.210", 0.21},
        {"1:00:00.5", 3600.5},
        {"0:01.", std::nullopt},
        {"0:01.8901", std::nullopt},
        {"0:01.8x", std::nullopt},
        {"0:3", std::nullopt},
        {"1234:00", std::nullopt},
        {"30", std::nullopt},
        {"30 s", 30},
        {"30s", 30},
        {"2.5 sec", 2.5},
        {"30 Seconds", 30},
        {"Time 45", 45},
        {"time 12", 12},
        {" 0:30 ", 30},
        {"Time", std::nullopt},
        {"30 min", std::nullopt},
        {"1.2.3 s", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTimeLabel(c.text), c.seconds);
    }
}

} // namespace
} // namespace kestrine
