/*
 * Checks how computeSerialDilution turns a selection into levels and well specs. The direction
 * decides which wells share a level; level k, counted from 0, then gets the top concentration
 * divided k times by the factor, and each well of that level gets a matching spec in assignments.
 * The later tests cover the naming defaults, the order in which bad parameters are refused, and a
 * series that grows beyond what a double can hold.
 */
#include "layout/SerialDilution.h"

#include "LayoutTestHelpers.h"
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

namespace kestrine {
namespace {

using test::labels;
using test::well;

// The block has 8 rows and 3 columns, so the level count tells the directions apart: 8 for Down, 3
// for Across and 24 for Serpentine.
SerialDilutionParams a1ToH3(DilutionDirection direction)
{
    SerialDilutionParams p;
    p.wells = wellsInRectangle(well("A1"), well("H3"), 96);
    p.topConcentration = 2000;
    p.dilutionFactor = 2;
    p.unit = "\u00B5g/mL";
    p.direction = direction;
    return p;
}

TEST(SerialDilution, DownMakesOneLevelPerRowWithReplicatesAcross)
{
    auto r = computeSerialDilution(a1ToH3(DilutionDirection::Down));
    ASSERT_EQ(r.levels.size(), 8u);
    // Halving these values loses no digits in a double, so exact comparison holds down to 2000 /
    // 128 = 15.625.
    const double expected[] = {2000, 1000, 500, 250, 125, 62.5, 31.25, 15.625};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(r.levels[k].level, k);
        // Levels are counted from 0 but named from 1, so level 7 is STD8.
        EXPECT_EQ(r.levels[k].sampleId, "STD" + std::to_string(k + 1));
        EXPECT_EQ(r.levels[k].concentration, expected[k]);
        EXPECT_EQ(r.levels[k].wells.size(), 3u);
    }
    EXPECT_EQ(labels(r.levels[0].wells), (std::vector<std::string>{"A1", "A2", "A3"}));
    ASSERT_EQ(r.assignments.size(), 24u);
    const WellSpec& h3 = r.assignments.at(well("H3"));
    // Compared as a whole, so this also shows that fields not set here, such as dilutionFactor,
    // stay at their defaults.
    WellSpec expectedSpec;
    expectedSpec.role = "standard";
    expectedSpec.sampleId = "STD8";
    expectedSpec.concentration = 15.625;
    expectedSpec.unit = "\u00B5g/mL";
    expectedSpec.group = "STD";
    EXPECT_EQ(h3, expectedSpec);
}

// Each column is one level with its eight rows as replicates, and the third column gets 2000 / 4 =
// 500.
TEST(SerialDilution, AcrossMakesOneLevelPerColumn)
{
    auto r = computeSerialDilution(a1ToH3(DilutionDirection::Across));
    ASSERT_EQ(r.levels.size(), 3u);
    EXPECT_EQ(labels(r.levels[0].wells), (std::vector<std::string>{"A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1"}));
    EXPECT_EQ(r.levels[2].sampleId, "STD3");
    EXPECT_EQ(r.levels[2].concentration, 500);
}

// Each well is a level of its own. Rows are walked left to right and right to left in turn, and
// the turns count only rows with selected wells.
TEST(SerialDilution, SerpentineAlternatesOverTheRowsThatHoldWells)
{
    auto r = computeSerialDilution(a1ToH3(DilutionDirection::Serpentine));
    ASSERT_EQ(r.levels.size(), 24u);
    std::vector<std::string> order;
    for (const auto& level : r.levels) {
        // Guards the access to wells[0] on the next line.
        ASSERT_EQ(level.wells.size(), 1u);
        order.push_back(indexToLabel(level.wells[0], 96));
    }
    // Seven wells are enough to show both turns, from A3 down to B3 and from B1 down to C1.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 7),
              (std::vector<std::string>{"A1", "A2", "A3", "B3", "B2", "B1", "C1"}));

    // Rows A and C only: C is the second row holding wells, so it runs right to left.
    auto p = a1ToH3(DilutionDirection::Serpentine);
    // Listed out of order on purpose of the check: the levels still start at A1, so they follow
    // the plate and not the selection.
    p.wells = test::wells({"C1", "A1", "C2", "A2"});
    auto ac = computeSerialDilution(p);
    std::vector<std::string> acOrder;
    for (const auto& level : ac.levels) {
        acOrder.push_back(indexToLabel(level.wells[0], 96));
    }
    EXPECT_EQ(acOrder, (std::vector<std::string>{"A1", "A2", "C2", "C1"}));
}

// Without a prefix the names start with STD, and without a group the prefix is used for it. An
// empty prefix counts as given: the names are then just "1", "2", "3" and the group is an empty
// text, not STD.
TEST(SerialDilution, ParametersAndDefaults)
{
    struct Case {
        const char* name;
        double top;
        double factor;
        std::optional<std::string> prefix;
        std::optional<std::string> group;
        std::vector<double> concentrations;
        std::vector<std::string> ids;
        std::string expectedGroup;
    };
    // A factor below 1 makes the series rise: 100 / 0.5 = 200, then 200 / 0.5 = 400. A factor of 1
    // is accepted and repeats the top.
    const Case cases[] = {
        {"factor 1 keeps the top", 100, 1, std::nullopt, std::nullopt, {100, 100, 100}, {"STD1", "STD2", "STD3"}, "STD"},
        {"factor 0.5 rises", 100, 0.5, std::nullopt, std::nullopt, {100, 200, 400}, {"STD1", "STD2", "STD3"}, "STD"},
        {"empty prefix stays empty", 9, 3, std::string(), std::nullopt, {9, 3, 1}, {"1", "2", "3"}, ""},
        {"group defaults to the prefix",
         8,
         2,
         std::string("Cal"),
         std::nullopt,
         {8, 4, 2},
         {"Cal1", "Cal2", "Cal3"},
         "Cal"},
        {"explicit group", 8, 2, std::string("D"), std::string("dose"), {8, 4, 2}, {"D1", "D2", "D3"}, "dose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SerialDilutionParams p;
        // Three wells in one column, so each becomes a level of its own.
        p.wells = test::wells({"A1", "B1", "C1"});
        p.topConcentration = c.top;
        p.dilutionFactor = c.factor;
        p.unit = "nM";
        p.sampleIdPrefix = c.prefix;
        p.groupName = c.group;
        auto r = computeSerialDilution(p);
        ASSERT_EQ(r.levels.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(r.levels[k].concentration, c.concentrations[k]);
            EXPECT_EQ(r.levels[k].sampleId, c.ids[k]);
        }
        EXPECT_EQ(r.assignments.at(0).group, c.expectedGroup);
        EXPECT_EQ(r.assignments.at(0).role, "standard");
    }
}

// Wells are checked first, then the top concentration, then the factor, and the first failure is
// the one reported. The first case breaks all three and names the wells; -5 with a factor of 0
// names the top.
TEST(SerialDilution, RejectsBadParametersInOrder)
{
    const double inf = std::numeric_limits<double>::infinity();
    // NaN needs a case of its own: comparisons such as nan <= 0 are false, so a plain test for
    // non-positive numbers would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool noWells;
        double top;
        double factor;
        const char* message;
    };
    const Case cases[] = {
        {true, 0, 0, "computeSerialDilution: no wells selected."},
        {false, 0, 2, "computeSerialDilution: topConcentration must be a positive number."},
        {false, -5, 0, "computeSerialDilution: topConcentration must be a positive number."},
        {false, nan, 2, "computeSerialDilution: topConcentration must be a positive number."},
        {false, inf, 2, "computeSerialDilution: topConcentration must be a positive number."},
        {false, 10, 0, "computeSerialDilution: dilutionFactor must be a positive number."},
        {false, 10, -2, "computeSerialDilution: dilutionFactor must be a positive number."},
        {false, 10, inf, "computeSerialDilution: dilutionFactor must be a positive number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SerialDilutionParams p;
        if (!c.noWells) {
            p.wells = {0, 1};
        }
        p.topConcentration = c.top;
        p.dilutionFactor = c.factor;
        EXPECT_THROW_MSG(computeSerialDilution(p), c.message);
    }
}

// Parameters that are each finite and positive can still overflow: 1e300 / 1e-10 is 1e310, above
// the largest double of about 1.8e308. This already happens at the second level, which the message
// counts from 1, and the call throws instead of returning infinity.
TEST(SerialDilution, NeverProducesAnInfiniteConcentration)
{
    SerialDilutionParams p;
    p.wells = wellsInRectangle(0, 95, 96);
    p.direction = DilutionDirection::Serpentine;
    p.topConcentration = 1e300;
    p.dilutionFactor = 1e-10;
    EXPECT_THROW_MSG(computeSerialDilution(p),
                     "computeSerialDilution: the concentration of level 2 is too large to represent.");
}

} // namespace
} // namespace kestrine
