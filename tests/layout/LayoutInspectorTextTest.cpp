/*
 * Pins the values and sentences shown for a selection of wells: whether a field is shared or
 * mixed, whether the selection counts as excluded, and how counts are worded in singular and
 * plural.
 */
#include "layout/LayoutInspectorText.h"

#include "layout/LayoutTestHelpers.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

using test::spec;

TEST(LayoutInspectorText, SharedValuesAreCommonAbsentOrMixed)
{
    Layout layout;
    layout.assignments[0] = spec("standard", "A", 10.0);
    layout.assignments[1] = spec("standard", "A", 10.0);
    layout.assignments[2] = spec("unknown");

    // A, A and none: mixed.
    EXPECT_TRUE(sharedFieldValue(layout, {0, 1, 2}, WellField::SampleId).mixed);
    const SharedFieldValue same = sharedFieldValue(layout, {0, 1}, WellField::Concentration);
    EXPECT_FALSE(same.mixed);
    EXPECT_EQ(same.value, WellFieldValue(10.0));
    // Absent everywhere (a well without a spec included) is shared "none".
    const SharedFieldValue none = sharedFieldValue(layout, {2, 5}, WellField::Unit);
    EXPECT_FALSE(none.mixed);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(none.value));

    // An empty selection counts as not excluded, although a plain "all of" test over no wells
    // would be true.
    EXPECT_FALSE(allExcluded(layout, {}));
    layout.assignments[0].excluded = true;
    // One included well is enough to make the answer false.
    EXPECT_FALSE(allExcluded(layout, {0, 1}));
    layout.assignments[1].excluded = true;
    EXPECT_TRUE(allExcluded(layout, {0, 1}));
}

TEST(LayoutInspectorText, CountsReadAsSentences)
{
    EXPECT_EQ(selectionCountText(0), "No wells selected.");
    EXPECT_EQ(selectionCountText(1), "1 well selected.");
    EXPECT_EQ(selectionCountText(3), "3 wells selected.");
    EXPECT_EQ(skippedRowsTitle(1), "1 row skipped");
    EXPECT_EQ(skippedRowsTitle(3), "3 rows skipped");
    EXPECT_EQ(serialDilutionDescription(1), "Fill 1 selected well with a dilution series.");
    EXPECT_EQ(serialDilutionApplyText(14), "Apply to 14 wells");
    EXPECT_EQ(serialDilutionApplyText(1), "Apply to 1 well");
    // Both questions end alike, so only the beginning, with its verb and its wells, differs.
    const std::string why = " left out of the analysis? The reason and the time are kept with the layout and shown "
                            "in the trace and the report.";
    // A single well is named by its label, index 6 being A7 in the first row. Several are only
    // counted: 0, 12 and 24 are A1, B1 and C1.
    EXPECT_EQ(exclusionQuestion({6}, 96), "Why is A7" + why);
    EXPECT_EQ(exclusionQuestion({0, 12, 24}, 96), "Why are 3 wells" + why);
}

} // namespace
} // namespace kestrine
