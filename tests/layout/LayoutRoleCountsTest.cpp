#include "layout/LayoutRoleCounts.h"

#include <gtest/gtest.h>

namespace kestrine {
namespace {

Layout layoutOf(std::initializer_list<std::pair<int, const char*>> wells)
{
    Layout layout;
    for (const auto& [well, role] : wells) {
        layout.assignments[well].role = role;
    }
    return layout;
}

// Roles are counted in the order of the role buttons, whatever the wells'
// order; "empty" and roles the tools do not know are left out.
TEST(LayoutRoleCounts, CountsEachRoleInTheButtonsOrder)
{
    struct Case {
        Layout layout;
        const char* text;
    };
    const Case cases[] = {
        {Layout{}, "No wells are laid out."},
        {layoutOf({{0, "empty"}, {1, "mystery"}}), "No wells are laid out."},
        {layoutOf({{5, "blank"}}), "Wells: 1 blank"},
        {layoutOf({{0, "unknown"}, {1, "standard"}}), "Wells: 1 standard, 1 unknown"},
        {layoutOf({{0, "blank"}, {1, "blank"}, {2, "unknown"}, {3, "standard"}, {4, "positiveControl"}}),
         "Wells: 1 standard, 1 unknown, 2 blank, 1 positive control"},
        {layoutOf({{0, "unknown"}, {1, "blank"}, {2, "blank"}}), "Wells: 1 unknown, 2 blank"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layoutRoleCountsText(c.layout), c.text);
    }
}

} // namespace
} // namespace kestrine
