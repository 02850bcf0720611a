/*
 * Checks the findings that validateLayout reports for a layout, by id, order, severity, wells and
 * message text. One finding depends on the readings passed in options.signalByWell; the others
 * shown here come from the layout alone. Standards are first gathered into levels by sample name,
 * and the curve checks work on those levels. bcaStandards gives several tests a series whose only
 * finding is the missing blank, so whatever a test adds to it accounts for the rest.
 */
#include "layout/LayoutValidation.h"
#include "layout/SerialDilution.h"

#include "LayoutTestHelpers.h"
#include "support/TestSupport.h"

namespace kestrine {
namespace {

using test::spec;
using test::well;

// Keeps the reported order and repeated ids, so one comparison checks which findings appear, how
// often and in what order.
std::vector<std::string> ids(const std::vector<LayoutIssue>& issues)
{
    std::vector<std::string> out;
    for (const auto& i : issues) {
        out.push_back(i.id);
    }
    return out;
}

// Returns the first issue with the id, or nullptr. The pointer leads into the vector passed in, so
// that vector must be a variable that outlives it; a temporary would leave the pointer dangling.
const LayoutIssue* find(const std::vector<LayoutIssue>& issues, std::string_view id)
{
    for (const auto& i : issues) {
        if (i.id == id) {
            return &i;
        }
    }
    return nullptr;
}

// Fills A1 to H3 with standards that halve from 2000 level by level. The concentrations are all
// different and fall steadily, so none of the curve checks has anything to report.
Layout bcaStandards()
{
    SerialDilutionParams p;
    p.wells = wellsInRectangle(well("A1"), well("H3"), 96);
    p.topConcentration = 2000;
    p.dilutionFactor = 2;
    p.unit = "\u00B5g/mL";
    Layout layout;
    layout.assignments = computeSerialDilution(p).assignments;
    return layout;
}

TEST(LayoutValidation, EmptyLayoutsAndSignal)
{
    ValidateLayoutOptions options;
    EXPECT_TRUE(validateLayout(Layout{}, options).empty());

    // With a read: every well with a value (0 included) is unassigned.
    std::vector<std::optional<double>> signal(96);
    signal[0] = 0.0;
    signal[1] = 0.5;
    options.signalByWell = signal;
    auto issues = validateLayout(Layout{}, options);
    // Stops here when the list differs, because the lines below index issues[0].
    ASSERT_EQ(ids(issues), std::vector<std::string>{"unassigned-with-signal"});
    EXPECT_EQ(issues[0].severity, IssueSeverity::Warn);
    EXPECT_EQ(
        issues[0].message,
        "2 wells with a reading are still unassigned (A1, A2). They will be ignored unless you give them a role.");

    // Clears all 96 readings, then sets the last well, H12. The options hold their own copy, so
    // the vector has to be assigned to them again after the change.
    signal.assign(96, std::nullopt);
    signal[95] = 1.0;
    options.signalByWell = signal;
    EXPECT_EQ(validateLayout(Layout{}, options)[0].message,
              "1 well with a reading is still unassigned (H12). They will be ignored unless you give them a role.");

    // A short read counts the missing values as none.
    options.signalByWell = std::vector<std::optional<double>>{1.0};
    EXPECT_EQ(validateLayout(Layout{}, options)[0].wells, std::vector<int>{0});
}

// The message names twelve wells and then an ellipsis, while the issue's wells still hold all
// twenty.
TEST(LayoutValidation, TwentyUnassignedWellsListTwelveLabels)
{
    ValidateLayoutOptions options;
    options.signalByWell = std::vector<std::optional<double>>(96, 1.0);
    Layout layout;
    // Wells 20 to 95 are assigned, which leaves 0 to 18 without an entry. With the explicit empty
    // one at 19 that makes 20 unassigned wells.
    for (int w = 20; w < 96; ++w) {
        layout.assignments[w] = spec("blank");
    }
    WellSpec empty;
    empty.role = "empty";
    layout.assignments[19] = empty; // an explicit empty entry is unassigned
    auto issues = validateLayout(layout, options);
    const auto* u = find(issues, "unassigned-with-signal");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->message, "20 wells with a reading are still unassigned (A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, "
                          "A11, A12, \u2026). They will be ignored unless you give them a role.");
    EXPECT_EQ(u->wells.size(), 20u);
}

TEST(LayoutValidation, SerialDilutionStandardsAreClean)
{
    Layout layout = bcaStandards();
    EXPECT_EQ(ids(validateLayout(layout, {})), std::vector<std::string>{"no-blanks"});
    // Copies the issue, because the vector it comes from is a temporary that is gone after this
    // statement.
    const auto issue = validateLayout(layout, {})[0];
    EXPECT_EQ(issue.severity, IssueSeverity::Info);
    EXPECT_EQ(issue.message,
              "No wells are marked as blanks. Most assays need at least one blank to correct for background.");
    EXPECT_TRUE(issue.wells.empty());
    // H12 lies outside A1 to H3, so the blank is added without replacing a standard.
    layout.assignments[well("H12")] = spec("blank");
    EXPECT_TRUE(validateLayout(layout, {}).empty());

    // Only explicit empty entries still draw no-blanks.
    Layout empties;
    WellSpec empty;
    empty.role = "empty";
    empties.assignments[3] = empty;
    // The finding depends on the map having entries, not on a well being in use: a Layout with no
    // entries at all draws nothing.
    EXPECT_EQ(ids(validateLayout(empties, {})), std::vector<std::string>{"no-blanks"});
}

// Standards with the same sample name are one level, and its first well gives the concentration;
// each standard with a missing or empty name is a level of its own. Only levels with a
// concentration count towards the minimum of 3, and when no level has one, just the missing
// concentrations are reported.
TEST(LayoutValidation, LevelsAndTheirConcentrations)
{
    struct Case {
        const char* name;
        // A map orders its wells by index, so the first well of a level is the one with the lowest
        // index, whatever order a case lists them in.
        std::map<int, WellSpec> assignments;
        std::vector<std::string> expectedIds;
        // Holds just the texts a case wants to pin; expectedIds above is the complete list.
        std::vector<std::pair<std::string, std::string>> messages; // id → message
    };
    // Levels are ordered by the number that ends their name. STD1, STD2 and STD10 give 100, 50,
    // 200, which falls and then rises. An unnamed level is shown as @ and its well index, so x1,
    // "Serum 12 " and @17 sort as 1, 12, 17 and give 8, 5, 10; "STD" has no number and is left
    // out. Equal neighbours do not break a series: in 10, 10, 5, 10 it is the last step up after
    // the fall that does.
    const Case cases[] = {
        {"the first well of a level decides",
         {{0, spec("standard", "STD3", 250)}, {1, spec("standard", "STD3")}, {2, spec("blank")}},
         {"too-few-standard-levels"},
         {{"too-few-standard-levels",
           "Only 1 standard level defined. A calibration curve needs at least 3 (5 or more is better)."}}},
        {"unnamed standards are levels of their own",
         {{0, spec("standard", std::nullopt, 100)}, {1, spec("standard", "", 100)}, {2, spec("blank")}},
         {"standard-duplicate-concentration", "too-few-standard-levels"},
         {{"standard-duplicate-concentration",
           "Two standard levels share the same concentration (A1, A2). If these are meant to be replicates, give "
           "them the same sample name instead."},
          {"too-few-standard-levels",
           "Only 2 standard levels defined. A calibration curve needs at least 3 (5 or more is better)."}}},
        {"zero and minus zero are one concentration",
         {{0, spec("standard", "A", 0.0)},
          {1, spec("standard", "B", -0.0)},
          {2, spec("standard", "C", 5)},
          {3, spec("blank")}},
         {"standard-duplicate-concentration"},
         {}},
        {"three standards with no concentration",
         {{0, spec("standard", "STD1")}, {1, spec("standard")}, {13, spec("standard", "STD2")}, {2, spec("blank")}},
         {"standard-no-concentration"},
         {{"standard-no-concentration",
           "3 standard wells have no concentration (A1, A2, B2). A standard curve cannot be fitted until every "
           "level has one."}}},
        {"one well without a concentration",
         {{40, spec("standard", "X")}, {2, spec("blank")}},
         {"standard-no-concentration"},
         {{"standard-no-concentration",
           "1 standard well has no concentration (D5). A standard curve cannot be fitted until every level has "
           "one."}}},
        {"numbers, not texts, order the levels",
         {{0, spec("standard", "STD1", 100)},
          {1, spec("standard", "STD2", 50)},
          {2, spec("standard", "STD10", 200)},
          {3, spec("blank")}},
         {"standard-non-monotonic"},
         {{"standard-non-monotonic",
           "The standard series is not monotonic \u2014 concentrations rise and fall along the level order (STD1 "
           "\u2192 STD2 \u2192 STD10). Check the values or the dilution direction."}}},
        {"names without trailing digits are never ordered",
         {{0, spec("standard", "A", 100)},
          {1, spec("standard", "B", 50)},
          {2, spec("standard", "C", 200)},
          {3, spec("blank")}},
         {},
         {}},
        {"trailing blanks and unnamed levels take part",
         {{0, spec("standard", "Serum 12 ", 5)},
          {17, spec("standard", std::nullopt, 10)},
          {4, spec("standard", "STD", 7)},
          {3, spec("standard", "x1", 8)},
          {30, spec("blank")}},
         {"standard-non-monotonic"},
         {{"standard-non-monotonic",
           "The standard series is not monotonic \u2014 concentrations rise and fall along the level order (x1 "
           "\u2192 Serum 12  \u2192 @17). Check the values or the dilution direction."}}},
        {"steady series with equal neighbours is monotonic",
         {{0, spec("standard", "S1", 10)},
          {1, spec("standard", "S2", 10)},
          {2, spec("standard", "S3", 5)},
          {3, spec("standard", "S4", 10)},
          {4, spec("blank")}},
         {"standard-duplicate-concentration", "standard-non-monotonic"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        layout.assignments = c.assignments;
        auto issues = validateLayout(layout, {});
        EXPECT_EQ(ids(issues), c.expectedIds);
        for (const auto& [id, message] : c.messages) {
            const auto* issue = find(issues, id);
            // Keeps a missing issue from being dereferenced on the next line. It leaves the whole
            // test, so the later cases do not run after such a failure.
            ASSERT_NE(issue, nullptr) << id;
            EXPECT_EQ(issue->message, message);
        }
    }
}

// Draws five findings from one layout to fix their order. STD1 and STD2 are both 10, STD3 has no
// concentration, well 50 has a reading but no role, and there is no blank.
TEST(LayoutValidation, AllFindingsInOrderWithTheirWells)
{
    Layout layout;
    layout.assignments[0] = spec("standard", "STD1", 10);
    layout.assignments[12] = spec("standard", "STD1"); // replicate of STD1
    layout.assignments[1] = spec("standard", "STD2", 10);
    layout.assignments[5] = spec("standard", "STD3");
    ValidateLayoutOptions options;
    // Creates 96 empty readings; one of them is given a value on the next line.
    options.signalByWell = std::vector<std::optional<double>>(96);
    (*options.signalByWell)[50] = 0.1;
    auto issues = validateLayout(layout, options);
    EXPECT_EQ(ids(issues),
              (std::vector<std::string>{"standard-no-concentration", "standard-duplicate-concentration",
                                        "unassigned-with-signal", "no-blanks", "too-few-standard-levels"}));
    EXPECT_EQ(issues[0].severity, IssueSeverity::Error);
    // Well 12 has no concentration of its own either, but it is not listed, because well 0 already
    // gives STD1 its value.
    EXPECT_EQ(issues[0].wells, std::vector<int>{5});
    EXPECT_EQ(issues[1].wells, (std::vector<int>{0, 1, 12}));
    // STD3 is left out for want of a concentration, so two levels remain where three are needed.
    EXPECT_EQ(issues[4].wells, (std::vector<int>{0, 1, 12}));
    EXPECT_EQ(issueSeverityText(issues[3].severity), "info");
}

// Wells with one role and one sample name form a group, and a group with differing dilution
// factors draws one finding. A factor below 1 is a finding of its own, even for a single well.
TEST(LayoutValidation, OneSampleNameOverDifferentDilutionsAndFactorsBelowOne)
{
    // Passing nullopt leaves the factor unset, which the check treats as 1.
    auto unknown = [](const char* id, std::optional<double> dilution) {
        WellSpec s = spec("unknown", std::string(id));
        s.dilutionFactor = dilution;
        return s;
    };
    // SPL1's four dilution levels under one name: pooled as one sample.
    Layout pooled = bcaStandards();
    const double factors[] = {1, 2, 4, 8};
    for (int row = 0; row < 4; ++row) {
        for (int col = 3; col < 6; ++col) {
            // The index runs along the rows: row 1 and column 3 give 1 * 12 + 3 = 15, which is B4.
            // The block A4 to D6 lies just right of the standards.
            pooled.assignments[row * 12 + col] = unknown("SPL1", factors[row]);
        }
    }
    pooled.assignments[well("H12")] = unknown("SPL9", 0.5);
    pooled.assignments[well("G12")] = unknown("SPL8", 2);
    pooled.assignments[well("F12")] = unknown("SPL8", std::nullopt); // 1 against 2
    auto issues = validateLayout(pooled, {});
    // SPL1 and SPL8 each draw a finding under the same id. SPL9 has a single well, so there is
    // nothing for it to be mixed with.
    EXPECT_EQ(ids(issues), (std::vector<std::string>{"no-blanks", "sample-mixed-dilutions", "sample-mixed-dilutions",
                                                     "dilution-below-one"}));
    EXPECT_EQ(issues[1].message,
              "Sample SPL1 has wells at different dilutions (1, 2, 4, 8; A4, A5, A6, B4, B5, B6, C4, C5, \u2026), "
              "which are pooled as one at the first well's dilution; name each dilution, e.g. SPL1:2.");
    EXPECT_EQ(issues[1].severity, IssueSeverity::Warn);
    // The message stops after eight labels, but wells holds all 4 * 3 = 12.
    EXPECT_EQ(issues[1].wells.size(), 12u);
    // The wells are listed by index, F12 (71) before G12 (83), although G12 was assigned first.
    EXPECT_EQ(issues[2].wells, (std::vector<int>{well("F12"), well("G12")}));
    EXPECT_EQ(issues[3].message,
              "Well H12 has a dilution factor below 1: 0.5 means the sample was concentrated twofold; for a 1:2 "
              "dilution enter 2.");
    EXPECT_EQ(issues[3].wells, std::vector<int>{well("H12")});

    // Named per dilution, as a Gen5 layout names them: nothing to say.
    Layout named = bcaStandards();
    for (int row = 0; row < 4; ++row) {
        // Gives each row its own name, SPL1:1 to SPL1:4, so no name covers more than one factor.
        const std::string id = "SPL1:" + std::to_string(row + 1);
        for (int col = 3; col < 6; ++col) {
            named.assignments[row * 12 + col] = unknown(id.c_str(), factors[row]);
        }
    }
    EXPECT_EQ(ids(validateLayout(named, {})), std::vector<std::string>{"no-blanks"});

    // The same sample name under two roles is two groups, as the analysis has them.
    Layout roles;
    roles.assignments[0] = unknown("X", 2);
    roles.assignments[1] = spec("positiveControl", "X");
    roles.assignments[2] = spec("blank");
    // Grouped by name alone, X would mix a factor of 2 with an unset one, which counts as 1, and
    // would draw a finding.
    EXPECT_TRUE(validateLayout(roles, {}).empty());
}

// The options take the plate's format and the values of its first read, filled up with nullopt to
// the number of wells. A plate without reads leaves signalByWell unset.
TEST(LayoutValidation, OptionsForAPlateUseItsFirstRead)
{
    Plate plate;
    plate.format = 6;
    EXPECT_FALSE(validationOptionsFor(plate).signalByWell);
    Read first;
    first.values = {1.0, std::nullopt, 3.0};
    Read second;
    // Filled with 9.0 in every well, so taking the wrong read would show at once.
    second.values = std::vector<std::optional<double>>(6, 9.0);
    plate.reads = {first, second};
    auto options = validationOptionsFor(plate);
    ASSERT_TRUE(options.signalByWell);
    EXPECT_EQ(options.format, 6);
    // Three values on a 6-well plate leave wells 3 to 5 without a reading.
    EXPECT_EQ(*options.signalByWell,
              (std::vector<std::optional<double>>{1.0, std::nullopt, 3.0, std::nullopt, std::nullopt, std::nullopt}));
}

} // namespace
} // namespace kestrine
