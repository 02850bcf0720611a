/*
 * Checks the fixed table of layout roles from two sides. The first test walks layoutRoles and
 * looks every entry up again by role, code, alias and hotkey, then compares the names with the
 * workbook's own list, wellRoles. The second holds the order, fill, pattern and spoken text
 * against a written-out list. A role added to the table therefore has to be added to wellRoles and
 * to that list as well.
 */
#include "layout/LayoutCsv.h"
#include "layout/LayoutRoles.h"
#include "model/Workbook.h"

#include "support/TestSupport.h"

#include <set>

namespace kestrine {
namespace {

// Every name the table gives a role is that role's alone: a second role with
// the same code, alias or hotkey would be shadowed without a word.
TEST(LayoutRoles, EachCodeAliasAndHotkeyNamesOneRole)
{
    // Inserting into a set reports a duplicate as false in the result's second member. Codes and
    // aliases share one set, so an alias may not repeat another role's code either.
    std::set<std::string_view> roles, codes, labels;
    std::set<char> hotkeys;
    for (const LayoutRoleInfo& info : layoutRoles) {
        SCOPED_TRACE(std::string(info.role));
        EXPECT_TRUE(roles.insert(info.role).second);
        EXPECT_TRUE(labels.insert(info.label).second);
        EXPECT_TRUE(codes.insert(info.code).second);
        for (std::string_view alias : info.aliases) {
            // An empty alias names nothing. Without this check a second empty one would fail as a
            // duplicate.
            if (!alias.empty()) {
                EXPECT_TRUE(codes.insert(alias).second) << alias;
            }
        }
        // Zero means that the role has no hotkey, so it is kept out of the uniqueness check.
        if (info.hotkey != 0) {
            EXPECT_TRUE(hotkeys.insert(info.hotkey).second) << info.hotkey;
            EXPECT_EQ(layoutRoleForHotkey(info.hotkey), info.role);
            // Turns the stored capital into its small letter, for example 'C' (67) into 'c' (99).
            // This works only while the table holds capitals.
            EXPECT_EQ(layoutRoleForHotkey(static_cast<char>(info.hotkey - 'A' + 'a')), info.role);
        }
        // Compares addresses: the lookup must return the table's own entry, which is why the loop
        // takes info by reference.
        EXPECT_EQ(findLayoutRole(info.role), &info);
        EXPECT_EQ(layoutRoleLabel(info.role), info.label);
        // The layout file writes the code and reads it, and each alias, back.
        EXPECT_EQ(layoutRoleCode(info.role), info.code);
        EXPECT_EQ(roleFromLayoutCode(info.code), info.role);
        for (std::string_view alias : info.aliases) {
            if (!alias.empty()) {
                EXPECT_EQ(roleFromLayoutCode(alias), info.role) << alias;
            }
        }
    }
    // The workbook's seven well roles are the table's, "empty" aside.
    std::vector<std::string_view> wells;
    for (const LayoutRoleInfo& info : layoutRoles) {
        if (info.role != "empty") {
            wells.push_back(info.role);
        }
    }
    // The vectors are compared element by element, so the two lists must agree in order as well as
    // in content.
    EXPECT_EQ(wells, std::vector<std::string_view>(wellRoles.begin(), wellRoles.end()));
    // An empty code reads as "unknown", whereas a word that is neither a code nor an alias gives
    // nullopt.
    EXPECT_EQ(roleFromLayoutCode(""), "unknown");
    EXPECT_EQ(roleFromLayoutCode("standards"), std::nullopt);
    EXPECT_EQ(findLayoutRole("control"), nullptr);
    EXPECT_FALSE(isLayoutRole("control"));
    EXPECT_EQ(layoutRoleForHotkey('N'), std::nullopt);
    // Unlike findLayoutRole, which answers nullptr, the label lookup throws for a name that is not
    // in the table.
    EXPECT_THROW_MSG(layoutRoleLabel("control"), "layoutRoleLabel: \"control\" is not a layout role.");
}

// Compares by position, so swapping two entries of the table fails even when the fields of each
// are right.
TEST(LayoutRoles, HowEachRoleIsDrawnAndRead)
{
    struct Case {
        const char* role;
        const char* fill;
        int percent;
        const char* pattern;
        const char* spoken;
    };
    const Case cases[] = {
        {"standard", "signal", 80, "", "standard"},
        {"unknown", "ink", 12, "", "unknown"},
        {"blank", "surface-sunk", 100, "diagonal-hairline", "blank"},
        {"positiveControl", "series-3", 100, "", "positive control"},
        {"negativeControl", "series-5", 100, "", "negative control"},
        {"vehicle", "series-6", 100, "", "vehicle"},
        {"reference", "series-8", 100, "", "reference"},
        {"empty", "canvas", 100, "", ""},
    };
    // Has to stop the test on a mismatch: the loop runs to the table's size and would read past
    // the end of cases if that were shorter.
    ASSERT_EQ(std::size(cases), layoutRoles.size());
    for (std::size_t i = 0; i < layoutRoles.size(); ++i) {
        const Case& c = cases[i];
        const LayoutRoleInfo& info = layoutRoles[i];
        SCOPED_TRACE(c.role);
        EXPECT_EQ(info.role, c.role); // the order of the role buttons
        EXPECT_EQ(info.fill, c.fill);
        EXPECT_EQ(info.fillPercent, c.percent);
        EXPECT_EQ(info.pattern, c.pattern);
        EXPECT_EQ(info.spoken, c.spoken);
    }
}

} // namespace
} // namespace kestrine
