/*
 * Feeds sampleGroupOutlines layouts whose wells share sample ids and checks which groups come
 * back, with what wells and bounds, and in what order. A group needs at least two assigned wells
 * on the plate with the same non-empty id, and groups are sorted by top row, then left column.
 */
#include "layout/SampleGroupOutlines.h"

#include "LayoutTestHelpers.h"
#include "support/TestSupport.h"

namespace kestrine {
namespace {

using test::spec;
using test::well;

TEST(SampleGroupOutlines, GroupsBySampleIdWithBounds)
{
    Layout layout;
    layout.assignments[well("C5")] = spec("unknown", "S1");
    layout.assignments[well("A7")] = spec("standard", "S1"); // roles do not matter
    layout.assignments[well("B2")] = spec("standard", "STD1");
    layout.assignments[well("B3")] = spec("standard", "STD1");
    layout.assignments[well("A1")] = spec("blank", "single"); // one well: no outline
    layout.assignments[well("D1")] = spec("unknown", "");
    // Two wells share the empty id here, and E1 and E2 below have none. Neither pair forms a
    // group, which leaves just S1 and STD1.
    layout.assignments[well("D2")] = spec("unknown", "");
    WellSpec empty = spec("empty", "S1");
    layout.assignments[well("H12")] = empty; // empty entries are unassigned
    layout.assignments[well("E1")] = spec("unknown");
    layout.assignments[well("E2")] = spec("unknown");

    auto groups = sampleGroupOutlines(layout, 96);
    ASSERT_EQ(groups.size(), 2u);
    // S1 starts on row A (r0 0) but at column 5; STD1 on row B: sorted by r0 first.
    EXPECT_EQ(groups[0].sampleId, "S1");
    EXPECT_EQ(groups[0].wells, (std::vector<int>{well("A7"), well("C5")}));
    // Bounds are top row, bottom row, left column and right column, counted from zero with both
    // ends included. A7 is (0, 6) and C5 is (2, 4), which gives 0, 2, 4, 6.
    EXPECT_EQ(groups[0].bounds, (SampleGroupBounds{0, 2, 4, 6}));
    EXPECT_EQ(groups[1].sampleId, "STD1");
    EXPECT_EQ(groups[1].bounds, (SampleGroupBounds{1, 1, 1, 2}));
}

TEST(SampleGroupOutlines, SameTopRowSortsByLeftColumnAndOffPlateWellsAreIgnored)
{
    Layout layout;
    layout.assignments[5] = spec("unknown", "right");
    layout.assignments[17] = spec("unknown", "right");
    layout.assignments[2] = spec("unknown", "left");
    layout.assignments[14] = spec("unknown", "left");
    // Index 9999 lies beyond the 96 wells, so it must neither join the wells of this group nor
    // stretch its bounds.
    layout.assignments[9999] = spec("unknown", "left");
    auto groups = sampleGroupOutlines(layout, 96);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].sampleId, "left");
    EXPECT_EQ(groups[0].wells, (std::vector<int>{2, 14}));
    EXPECT_EQ(groups[1].sampleId, "right");
}

} // namespace
} // namespace kestrine
