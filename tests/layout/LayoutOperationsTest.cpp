/*
 * Checks the operations that edit a plate layout by value: a call such as layoutWithRole takes a
 * Layout, a list of well indices and the change, and hands back a new Layout. The tests feed one
 * result into the next call and often compare whole WellSpec values, so a field that changes by
 * accident fails as surely as the one being edited. Wells are zero-based indices that run along
 * the rows of a 96-well plate, so 0 is A1 and 13 is B2. Refusals and undo labels are checked by
 * their exact wording.
 */
#include "layout/LayoutOperations.h"
#include "layout/LayoutRoles.h"

#include "LayoutTestHelpers.h"
#include "support/TestSupport.h"

#include <limits>

namespace kestrine {
namespace {

using test::spec;
using test::well;
using test::wells;

// A role change edits the spec already in the map and leaves its other fields alone, while a well
// without an entry gets a fresh spec that holds just the role. The role "empty" erases the entry,
// so a later change back to "standard" does not bring the old sample name or concentration back.
TEST(LayoutOperations, RoleChangesKeepTheOtherFieldsAndEmptyRemoves)
{
    Layout layout;
    WellSpec std1 = spec("standard", "STD1", 250);
    // These fields are filled so that the whole-spec comparison below shows it if a role change
    // drops one of them.
    std1.unit = "nM";
    std1.dilutionFactor = 2;
    std1.group = "g";
    std1.excluded = true;
    layout.assignments[0] = std1;
    layout.templateId = "bca-8-triplicate";

    // Well 0 has a spec and well 1 has none, so one call covers both paths.
    Layout blank = layoutWithRole(layout, {0, 1}, "blank");
    WellSpec expected = std1;
    expected.role = "blank";
    EXPECT_EQ(blank.assignments.at(0), expected);
    EXPECT_EQ(blank.assignments.at(1), spec("blank"));
    EXPECT_EQ(blank.templateId, "bca-8-triplicate");

    Layout emptied = layoutWithRole(blank, {0}, "empty");
    // The entry itself is gone rather than stored with the role "empty"; count is used because at
    // throws for a missing key.
    EXPECT_EQ(emptied.assignments.count(0), 0u);
    Layout again = layoutWithRole(emptied, {0}, "standard");
    EXPECT_EQ(again.assignments.at(0), spec("standard"));
    // The input is never changed.
    EXPECT_EQ(layout.assignments.at(0), std1);

    // The message begins with setSelectionRole, not with the name of the function called, and that
    // wording is what the test pins.
    EXPECT_THROW_MSG(layoutWithRole(layout, {0}, "sample"), "setSelectionRole: \"sample\" is not a layout role.");
}

// Setting a property on a well without an entry creates a spec with the role "unknown". A well
// that has an entry keeps its role, even when that role is "empty".
TEST(LayoutOperations, PropertiesOnAssignedAndUnassignedWells)
{
    Layout layout;
    WellSpec empty;
    empty.role = "empty";
    // An explicit "empty" entry is written straight into the map, since layoutWithRole would erase
    // it. It is a different state from having no entry at all.
    layout.assignments[5] = empty;
    layout.assignments[6] = spec("blank", "B");

    // Well 4 has no entry, well 5 an explicit empty one and well 6 a blank, so the same edit meets
    // all three states.
    Layout withConc = layoutWithProperty(layout, {4, 5, 6}, WellField::Concentration, 12.5);
    WellSpec unknown = spec("unknown", std::nullopt, 12.5);
    EXPECT_EQ(withConc.assignments.at(4), unknown);
    EXPECT_EQ(withConc.assignments.at(5).role, "empty"); // an existing spec keeps its role
    EXPECT_EQ(withConc.assignments.at(6), spec("blank", "B", 12.5));

    // Clearing a field on unassigned wells still makes them unknowns.
    Layout cleared = layoutWithProperty(Layout{}, {1, 2}, WellField::SampleId, std::string());
    EXPECT_EQ(cleared.assignments.at(1), spec("unknown"));

    // Exclusion set and removed leaves no field behind.
    Layout excluded = layoutWithProperty(layout, {6}, WellField::Excluded, true);
    EXPECT_TRUE(excluded.assignments.at(6).excluded);
    // std::monostate is the variant's way to say "no value". For Excluded it acts like false, and
    // the spec is then equal to the one from before the exclusion.
    Layout included = layoutWithProperty(excluded, {6}, WellField::Excluded, std::monostate{});
    EXPECT_EQ(included.assignments.at(6), layout.assignments.at(6));
    // The JSON form leaves the key out for an included well instead of writing false.
    EXPECT_FALSE(toJson(included.assignments.at(6)).contains("excluded"));

    Layout named = layoutWithProperty(layout, {6}, WellField::SampleId, std::string("  Serum A "));
    EXPECT_EQ(named.assignments.at(6).sampleId, "  Serum A "); // not trimmed
    // The micro sign here is U+00B5. The Greek letter mu, U+03BC, looks alike but is a different
    // text and would not compare equal.
    Layout unit = layoutWithProperty(layout, {6}, WellField::Unit, std::string("\u00B5M"));
    EXPECT_EQ(unit.assignments.at(6).unit, "\u00B5M");
    Layout dil = layoutWithProperty(layout, {6}, WellField::DilutionFactor, 4.0);
    EXPECT_EQ(dil.assignments.at(6).dilutionFactor, 4.0);
    Layout group = layoutWithProperty(dil, {6}, WellField::Group, std::string("plate 1"));
    EXPECT_EQ(group.assignments.at(6).group, "plate 1");
    // An empty string clears a text field to nullopt; it is not stored as an empty text.
    EXPECT_EQ(layoutWithProperty(group, {6}, WellField::Group, std::string()).assignments.at(6).group, std::nullopt);
}

// The flag and the exclusion record are set together by layoutWithExclusion and dropped together
// when the well is included again. Edits in between must not lose the record, because the flag
// alone cannot give the reason back.
TEST(LayoutOperations, AnExclusionCarriesItsReasonUntilTheWellIsIncludedAgain)
{
    Layout layout;
    layout.assignments[well("A1")] = spec("standard", "STD1", 250);
    const WellExclusion bubble{"bubble", "2027-01-05T02:51:13.000Z"};
    layout = layoutWithExclusion(layout, wells({"A1", "A2"}), bubble);
    WellSpec expected = spec("standard", "STD1", 250);
    expected.excluded = true;
    expected.exclusion = bubble;
    EXPECT_EQ(layout.assignments.at(well("A1")), expected);
    EXPECT_EQ(layout.assignments.at(well("A2")).role, "unknown"); // a new spec, as for any property
    EXPECT_EQ(layout.assignments.at(well("A2")).exclusion, bubble);

    // A role change keeps it, as it keeps the flag; ticking the box again
    // keeps the reason given before.
    layout = layoutWithRole(layout, wells({"A1"}), "blank");
    EXPECT_EQ(layout.assignments.at(well("A1")).exclusion, bubble);
    layout = layoutWithProperty(layout, wells({"A1"}), WellField::Excluded, true);
    EXPECT_EQ(layout.assignments.at(well("A1")).exclusion, bubble);

    // Including the well again removes both, whichever way it is cleared.
    layout = layoutWithProperty(layout, wells({"A1"}), WellField::Excluded, false);
    // A1 is cleared with false and A2 with std::monostate; the loop below expects the same outcome
    // for both.
    layout = layoutWithProperty(layout, wells({"A2"}), WellField::Excluded, std::monostate{});
    for (const char* label : {"A1", "A2"}) {
        // at throws for a missing key, so this also shows that including a well leaves its entry
        // in the map.
        EXPECT_FALSE(layout.assignments.at(well(label)).excluded) << label;
        EXPECT_EQ(layout.assignments.at(well(label)).exclusion, std::nullopt) << label;
    }
}

// layoutWithProperty checks the value against the field: numbers must be finite doubles, a unit
// must be a known concentration unit and excluded must be a boolean. The starting layout is empty,
// so the refusals do not depend on anything stored before.
TEST(LayoutOperations, PropertyValuesThatCannotBeStoredAreRefused)
{
    struct Case {
        WellField field;
        // Holds the variant itself, so a case can pair a field with a value of the wrong type,
        // such as a number for a sample name.
        WellFieldValue value;
        const char* message;
    };
    // The text "12" is refused with the same message as infinity, so texts are not parsed into
    // numbers. The unit must match the known spelling exactly: "ug/mL" with a plain u is not
    // accepted.
    const Case cases[] = {
        {WellField::Concentration, std::numeric_limits<double>::infinity(),
         "setSelectionProperty: concentration must be a finite number."},
        {WellField::DilutionFactor, std::numeric_limits<double>::quiet_NaN(),
         "setSelectionProperty: dilutionFactor must be a finite number."},
        {WellField::Concentration, std::string("12"), "setSelectionProperty: concentration must be a finite number."},
        {WellField::Unit, std::string("ug/mL"), "setSelectionProperty: unit \"ug/mL\" is not a concentration unit."},
        {WellField::SampleId, 3.0, "setSelectionProperty: sampleId must be a text."},
        {WellField::Excluded, std::string("yes"), "setSelectionProperty: excluded must be true or false."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_THROW_MSG(layoutWithProperty(Layout{}, {0}, c.field, c.value), c.message);
    }
}

// The selection is copied to the right by its own width, counted from its leftmost to its
// rightmost column with gaps included. A1 and A3 therefore shift by 3 although column 2 is not
// selected.
TEST(LayoutOperations, DuplicateToNextColumns)
{
    Layout layout;
    layout.assignments[well("A1")] = spec("standard", "STD1", 100);
    layout.assignments[well("A3")] = spec("standard", "STD2", 50);
    layout.assignments[well("A6")] = spec("blank");
    layout.assignments[well("A5")] = spec("unknown", "keep");

    // A1 and A3 span 3 columns: A1 → A4, A3 → A6 (replacing the blank).
    Layout out = layoutWithDuplicates(layout, wells({"A1", "A3"}), 96);
    EXPECT_EQ(out.assignments.at(well("A4")), spec("standard", "STD1", 100));
    EXPECT_EQ(out.assignments.at(well("A6")), spec("standard", "STD2", 50));
    // Four entries at the start, plus a new one at A4, make five; A6 was overwritten and adds
    // none.
    EXPECT_EQ(out.assignments.size(), 5u);

    // An unassigned source leaves its target alone.
    Layout skip = layoutWithDuplicates(layout, wells({"A2", "A4"}), 96);
    // A2 to A4 also spans 3 columns, so A2 would land on A5. A2 has no spec, and that must not
    // erase the one at A5.
    EXPECT_EQ(skip.assignments.at(well("A5")), spec("unknown", "keep"));

    // Columns 11-12 have no room: nothing is copied.
    Layout edge;
    // Fills columns 11 and 12 in all eight rows. Their width is 2, so the copies would fall in
    // columns 13 and 14, which a 96-well plate does not have.
    for (char r = 'A'; r <= 'H'; ++r) {
        for (const char* c : {"11", "12"}) {
            edge.assignments[well(std::string(1, r) + c)] = spec("unknown");
        }
    }
    std::vector<int> sel;
    for (const auto& [w, s] : edge.assignments) {
        sel.push_back(w);
    }
    // Comparing the whole layouts shows that nothing was added and nothing was overwritten, for
    // instance by a copy that wraps into the next row.
    EXPECT_EQ(layoutWithDuplicates(edge, sel, 96), edge);
}

// replacedLayout builds its result from its two arguments alone, so passing nullopt leaves no
// template id. layoutWithSeries instead merges the computed standards into an existing layout,
// keeping the wells outside the series and the template id.
TEST(LayoutOperations, ReplaceAndSeries)
{
    Layout layout;
    layout.assignments[0] = spec("blank");
    layout.templateId = "x";
    std::map<int, WellSpec> given{{7, spec("unknown", "S")}};
    Layout replaced = replacedLayout(given, std::nullopt);
    EXPECT_EQ(replaced.assignments, given);
    EXPECT_FALSE(replaced.templateId);
    EXPECT_EQ(replacedLayout(given, std::string("growth-3x3")).templateId, "growth-3x3");

    // The old spec carries a dilution factor and an exclusion, which shows that the series
    // replaces the whole spec and not just its concentration.
    WellSpec old = spec("standard", "old", 1);
    old.dilutionFactor = 5;
    old.excluded = true;
    layout.assignments[1] = old;
    SerialDilutionParams p;
    // These are A2 and B2. With no direction set they become two levels: 10 at well 1, then 10 /
    // 10 = 1 at well 13.
    p.wells = {1, 13};
    p.topConcentration = 10;
    p.dilutionFactor = 10;
    p.unit = "nM";
    Layout series = layoutWithSeries(layout, computeSerialDilution(p));
    EXPECT_FALSE(series.assignments.at(1).excluded);
    EXPECT_FALSE(series.assignments.at(1).dilutionFactor);
    EXPECT_EQ(series.assignments.at(13).concentration, 1);
    EXPECT_EQ(series.assignments.at(0), spec("blank"));
    EXPECT_EQ(series.templateId, "x");
}

// The labels are compared as finished text, including the middle dot U+00B7 and the choice between
// "1 well" and "3 wells". propertyLabel needs the value as well as the field, because Excluded
// reads "Exclude wells" for true and "Include wells" when it is cleared.
TEST(LayoutOperations, UndoLabels)
{
    struct Case {
        // A std::string, so that the case owns the label built for it and EXPECT_EQ compares
        // characters, not pointers.
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {roleEditLabel("standard", 3), "Standard \u00B7 3 wells"},
        {roleEditLabel("positiveControl", 1), "Positive control \u00B7 1 well"},
        {roleEditLabel("empty", 2), "Empty \u00B7 2 wells"},
        {strokeLabel("negativeControl"), "Negative control painted"},
        {serialDilutionLabel(1), "Serial dilution \u00B7 1 levels"},
        {serialDilutionLabel(8), "Serial dilution \u00B7 8 levels"},
        {duplicateLabel(1), "Duplicate 1 well to next columns"},
        {duplicateLabel(16), "Duplicate 16 wells to next columns"},
        {propertyLabel(WellField::SampleId, std::string("x")), "Set sample name"},
        {propertyLabel(WellField::Concentration, 1.0), "Set concentration"},
        {propertyLabel(WellField::Unit, std::string("nM")), "Set unit"},
        {propertyLabel(WellField::DilutionFactor, 1.0), "Set dilution"},
        {propertyLabel(WellField::Group, std::string("g")), "Set group"},
        {propertyLabel(WellField::Excluded, true), "Exclude wells"},
        {propertyLabel(WellField::Excluded, std::monostate{}), "Include wells"},
        {appliedTemplateLabel("Mine"), "Applied template \u00B7 Mine"},
        {importedLayoutLabel("plate-layout.csv"), "Imported layout \u00B7 plate-layout.csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
    // Hotkeys are found in either case, here 'c' and 'E'; a letter that belongs to no role gives
    // nullopt.
    EXPECT_EQ(layoutRoleForHotkey('c'), "positiveControl");
    EXPECT_EQ(layoutRoleForHotkey('E'), "empty");
    EXPECT_FALSE(layoutRoleForHotkey('N'));
}

} // namespace
} // namespace kestrine
