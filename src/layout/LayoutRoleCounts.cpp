/*
 * Counts the wells of each role and words the totals in one line, in table order.
 */
#include "layout/LayoutRoleCounts.h"

#include "layout/LayoutRoles.h"

#include <array>

namespace kestrine {

std::string layoutRoleCountsText(const Layout& layout)
{
    // counts[i] belongs to layoutRoles[i]. A spec whose role is "empty" or outside the table adds
    // to no counter, so a layout of only such specs reads as not laid out.
    std::array<std::size_t, layoutRoles.size()> counts{};
    for (const auto& [well, spec] : layout.assignments) {
        for (std::size_t i = 0; i < layoutRoles.size(); ++i) {
            if (layoutRoles[i].role == spec.role && layoutRoles[i].role != "empty") {
                ++counts[i];
                break;
            }
        }
    }
    std::string out;
    for (std::size_t i = 0; i < layoutRoles.size(); ++i) {
        if (counts[i] > 0) {
            out += (out.empty() ? "Wells: " : ", ") + std::to_string(counts[i]) + " "
                   + std::string(layoutRoles[i].spoken);
        }
    }
    return out.empty() ? std::string("No wells are laid out.") : out;
}

} // namespace kestrine
