/*
 * Checks the layout and numeric helpers behind a quantitation, on inputs small enough to work out
 * by hand. Results that do not exist come back as an absent value or plain false, while requests
 * that cannot be computed throw, with the message compared as well. The tests share nothing but
 * the builder for well specs.
 */
#include "analysis/QuantHelpers.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrine {
namespace {

// Arguments left out stay unset, which keeps a missing sampleId distinct from an empty one.
WellSpec spec(const char* role, std::optional<std::string> sampleId = {}, std::optional<double> concentration = {})
{
    WellSpec s;
    s.role = role;
    s.sampleId = std::move(sampleId);
    s.concentration = concentration;
    return s;
}

TEST(GroupWellsByRole, KeysOrderAndSpecOfTheLowestWell)
{
    Layout layout;
    layout.assignments[40] = spec("standard", "S1", 10);
    layout.assignments[3] = spec("standard", "S2", 20);
    layout.assignments[12] = spec("standard", "", 5);  // empty sampleId: a group of its own
    layout.assignments[7] = spec("standard", "S1", 8); // lowest well of S1
    layout.assignments[9] = spec("standard");
    layout.assignments[5] = spec("unknown", "S1");
    layout.assignments[1] = spec("blank");

    const std::vector<WellGroup> groups = groupWellsByRole(layout, "standard");
    // Stops on a wrong count, because the lines below index the vector. Groups follow their lowest
    // wells: 3, 7, 9, 12.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].key, "S2");
    EXPECT_EQ(groups[0].wells, std::vector<int>{3});
    EXPECT_EQ(groups[1].key, "S1");
    EXPECT_EQ(groups[1].wells, (std::vector<int>{7, 40}));
    EXPECT_EQ(groups[1].spec.concentration, 8);
    EXPECT_EQ(groups[2].key, "@9");
    EXPECT_EQ(groups[3].key, "@12");
    EXPECT_EQ(groups[3].spec.concentration, 5);

    const std::vector<WellGroup> unknowns = groupWellsByRole(layout, "unknown");
    ASSERT_EQ(unknowns.size(), 1u);
    EXPECT_EQ(unknowns[0].key, "S1");
    EXPECT_TRUE(groupWellsByRole(layout, "positiveControl").empty());
}

TEST(CurveGrid, SpacingByRange)
{
    struct Case {
        double lo;
        double hi;
        std::size_t size;
        bool logarithmic;
    };
    // A ratio of 128 (7.8125 to 1000) is spaced logarithmically, a ratio of exactly 100 is not,
    // and a start at 0 has no logarithm. An empty or reversed range gives the single point lo.
    const Case cases[] = {
        {5, 5, 1, false},     {5, 2, 1, false},      {1, 1000, 120, true},
        {1, 100, 120, false}, {0, 1000, 120, false}, {7.8125, 1000, 120, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + " to " + std::to_string(c.hi));
        const std::vector<double> grid = curveGrid(c.lo, c.hi);
        ASSERT_EQ(grid.size(), c.size);
        EXPECT_EQ(grid.front(), c.lo);
        if (c.size == 1) {
            continue;
        }
        EXPECT_EQ(grid.back(), c.hi);
        // Even steps in ln x or in x, checked in the middle of the grid.
        if (c.logarithmic) {
            // 120 points make 119 steps.
            EXPECT_NEAR(std::log(grid[60] / grid[59]), std::log(c.hi / c.lo) / 119, 1e-12);
        } else {
            EXPECT_NEAR(grid[60] - grid[59], (c.hi - c.lo) / 119, 1e-9 * c.hi);
        }
    }
}

TEST(IsMonotonic, Directions)
{
    struct Case {
        std::vector<double> values;
        bool monotonic;
    };
    // Ties keep a direction; a NaN breaks it even between rising neighbours.
    const Case cases[] = {
        {{}, true},         {{1}, true},       {{1, 2, 2, 3}, true}, {{3, 2, 2, 1}, true},
        {{1, 3, 2}, false}, {{2, 2, 2}, true}, {{1, NAN, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(isMonotonic(c.values), c.monotonic);
    }
}

TEST(DetectionLimits, FromBlanksAndFromCalibration)
{
    // Blanks 1, 2, 3: mean 2, SD 1.
    const DetectionLimitValues blanks = limitsFromBlanks({1, 2, 3});
    // 2 + 3·1 and 2 + 10·1, with the n − 1 form of the SD; dividing by n would give 0.816.
    EXPECT_DOUBLE_EQ(blanks.lod, 5);
    EXPECT_DOUBLE_EQ(blanks.loq, 12);
    EXPECT_THROW_MSG(limitsFromBlanks({1, 2}), "LOD/LOQ from blanks requires at least 3 blank replicates (got 2).");

    const DetectionLimitValues line = limitsFromCalibration(0.02, -0.5);
    // 0.02 / |−0.5| = 0.04: the slope's sign is dropped, so a falling line still has positive
    // limits.
    EXPECT_DOUBLE_EQ(line.lod, 3.3 * 0.04);
    EXPECT_DOUBLE_EQ(line.loq, 10 * 0.04);
    EXPECT_THROW_MSG(limitsFromCalibration(0.02, 0), "Cannot compute LOD/LOQ from the calibration: the slope is zero.");
}

TEST(BackCalculateRecovery, RecoveryOrNone)
{
    const Vector line = {2, 0.1}; // y = 2x + 0.1
    // (4.1 − 0.1) / 2 = 2, and 2 / 2.5 is 80 %.
    EXPECT_DOUBLE_EQ(*backCalculateRecovery(linearModel(), line, 4.1, 2.5, CalibratedRange{0, 10}), 80);
    // With slope 0 no x can be read back from the signal.
    EXPECT_FALSE(backCalculateRecovery(linearModel(), {0, 0.1}, 4.1, 2.5, std::nullopt).has_value());
    EXPECT_THROW_MSG(backCalculateRecovery(linearModel(), line, 4.1, 0, std::nullopt),
                     "Cannot compute recovery against a nominal concentration of zero.");
}

} // namespace
} // namespace kestrine
