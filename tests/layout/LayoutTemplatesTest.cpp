/*
 * Covers the built-in plate templates and the two operations around them: applyTemplate turns a
 * template into assignments for a plate of a given size, and templatableAssignments picks what a
 * layout can contribute to a new template. The contents are checked at corner wells and by totals
 * rather than well by well.
 */
#include "layout/LayoutTemplates.h"

#include "LayoutTestHelpers.h"
#include "support/TestSupport.h"

#include <cmath>

namespace kestrine {
namespace {

using test::labels;
using test::spec;
using test::well;

TEST(LayoutTemplates, BuiltInsInOrder)
{
    const auto& t = builtInTemplates();
    ASSERT_EQ(t.size(), 4u);
    // The order is part of the contract here, since other tests pick templates by position.
    const char* expected[][2] = {
        {"bca-8-triplicate", "BCA \u2014 8 standards in triplicate, columns 1\u20133"},
        {"elisa-8-duplicate", "ELISA \u2014 8-point standard curve in duplicate, columns 1\u20132"},
        {"dose-response-10", "Dose\u2013response \u2014 10-point, duplicate, rows B\u2013G"},
        {"growth-3x3", "Growth curve \u2014 3 strains \u00D7 3 replicates + medium blanks"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i].id, expected[i][0]);
        EXPECT_EQ(t[i].name, expected[i][1]);
        EXPECT_EQ(t[i].format, 96);
    }
    // Comparing addresses shows that the lookup returns the entry in the shared list and not a
    // copy; an unknown id gives a null pointer.
    EXPECT_EQ(findBuiltInTemplate("growth-3x3"), &t[3]);
    EXPECT_EQ(findBuiltInTemplate("nope"), nullptr);
}

TEST(LayoutTemplates, BuiltInContents)
{
    auto bca = applyTemplate(builtInTemplates()[0], 96);
    ASSERT_EQ(bca.size(), 24u);
    WellSpec a1 = spec("standard", "STD1", 2000);
    a1.unit = "\u00B5g/mL";
    a1.group = "STD";
    EXPECT_EQ(bca.at(well("A1")), a1);
    EXPECT_EQ(bca.at(well("H3")).concentration, 15.625);
    EXPECT_EQ(bca.at(well("B2")).sampleId, "STD2");

    auto elisa = applyTemplate(builtInTemplates()[1], 96);
    ASSERT_EQ(elisa.size(), 16u);
    EXPECT_EQ(elisa.at(well("H2")).concentration, 3.90625);
    EXPECT_EQ(elisa.at(well("H2")).unit, "ng/mL");

    // Rows B and C only, although the name says B-G.
    auto dose = applyTemplate(builtInTemplates()[2], 96);
    ASSERT_EQ(dose.size(), 20u);
    // The map is sorted by well index, so its first and last keys bound the filled area.
    EXPECT_EQ(labels({dose.begin()->first, dose.rbegin()->first}), (std::vector<std::string>{"B2", "C11"}));
    const WellSpec& d10 = dose.at(well("C11"));
    EXPECT_EQ(d10.role, "unknown");
    EXPECT_EQ(d10.sampleId, "D10");
    EXPECT_EQ(d10.group, "dose-response");
    EXPECT_EQ(d10.unit, "nM");
    // D10 is nine steps below the top. The exact comparison holds only while the value is computed
    // with one pow and one division; dividing nine times could round differently.
    EXPECT_EQ(*d10.concentration, 10000 / std::pow(3.162, 9));
    EXPECT_NEAR(*d10.concentration, 0.316478, 1e-6);
    EXPECT_NEAR(*dose.at(well("B3")).concentration, 3162.56, 0.01);

    auto growth = applyTemplate(builtInTemplates()[3], 96);
    // Three strains with three replicates make nine wells, and three medium blanks bring the total
    // to twelve.
    ASSERT_EQ(growth.size(), 12u);
    WellSpec blank = spec("blank", "Medium blank");
    blank.group = "blanks";
    EXPECT_EQ(growth.at(well("D3")), blank);
    WellSpec strainB = spec("unknown", "Strain B");
    strainB.group = "Strain B";
    EXPECT_EQ(growth.at(well("B1")), strainB);
}

TEST(LayoutTemplates, FormatMismatchFails)
{
    EXPECT_THROW_MSG(applyTemplate(builtInTemplates()[0], 384),
                     "Template \"BCA \u2014 8 standards in triplicate, columns 1\u20133\" is for 96-well plates, "
                     "not 384-well.");
    // Has no assignments, so the format check alone decides: it fails while the sizes differ and
    // returns an empty map once they match.
    LayoutTemplate mine;
    mine.name = "Mine";
    mine.format = 384;
    EXPECT_THROW_MSG(applyTemplate(mine, 96), "Template \"Mine\" is for 384-well plates, not 96-well.");
    mine.format = 96;
    EXPECT_TRUE(applyTemplate(mine, 96).empty());
}

TEST(LayoutTemplates, TemplatableAssignmentsDropEmptyEntries)
{
    Layout layout;
    WellSpec empty;
    empty.role = "empty";
    // An explicit empty entry says no more than a missing one, so it must not reach a template.
    // With nothing else left, the result is empty.
    layout.assignments[1] = empty;
    layout.assignments[2] = spec("vehicle", "V");
    auto kept = templatableAssignments(layout);
    EXPECT_EQ(kept, (std::map<int, WellSpec>{{2, spec("vehicle", "V")}}));
    layout.assignments.erase(2);
    EXPECT_TRUE(templatableAssignments(layout).empty());
}

} // namespace
} // namespace kestrine
