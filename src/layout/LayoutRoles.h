#pragma once
// The roles the layout tools offer, in the order of the role buttons, with
// their labels and hotkeys. "empty" is a pseudo-role: setting it removes the
// well's spec, and a spec holding it counts as unassigned.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrine {

struct LayoutRoleInfo {
    std::string_view role;
    std::string_view label;
    char hotkey = 0; // 0 when the role has none
};

inline constexpr std::array<LayoutRoleInfo, 8> layoutRoles{{
    {"standard", "Standard", 'S'},
    {"unknown", "Unknown", 'U'},
    {"blank", "Blank", 'B'},
    {"positiveControl", "Positive control", 'C'},
    {"negativeControl", "Negative control", 0},
    {"vehicle", "Vehicle", 'V'},
    {"reference", "Reference", 0},
    {"empty", "Empty", 'E'},
}};

/// True for the seven well roles and "empty".
bool isLayoutRole(std::string_view role);
/// The button label of a layout role; fails for anything else.
std::string_view layoutRoleLabel(std::string_view role);
/// The role whose hotkey is `key` (either case), or none.
std::optional<std::string_view> layoutRoleForHotkey(char key);

/// "1 well", "3 wells".
std::string wellsText(std::size_t count);

} // namespace kestrine
