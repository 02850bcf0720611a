#pragma once
// The roles the layout tools offer, in the order of the role buttons: one
// table with everything each role is called and drawn with, read by the
// layout file, the role buttons and their hotkeys and the plate map. "empty"
// is a pseudo-role: setting it removes the well's spec, and a spec holding it
// counts as unassigned.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrine {

struct LayoutRoleInfo {
    std::string_view role;
    std::string_view label;                    ///< the role button, and the hover card of a well (none for "empty")
    char hotkey = 0;                           ///< 0 when the role has none
    std::string_view code;                     ///< the role as a layout file writes it
    std::array<std::string_view, 3> aliases{}; ///< other codes a layout file may use (the rest empty)
    std::string_view spoken;                   ///< part of a well's accessible label (none for "empty")
    std::string_view fill;                     ///< colour token of the well, as designers write it
    int fillPercent = 100;                     ///< the token's opacity
    std::string_view pattern;                  ///< "diagonal-hairline" or none
};

// A layout file's empty role cell reads as "unknown" (LayoutCsv).
inline constexpr std::array<LayoutRoleInfo, 8> layoutRoles{{
    {"standard", "Standard", 'S', "standard", {"std"}, "standard", "signal", 80, ""},
    {"unknown", "Unknown", 'U', "unknown", {"sample"}, "unknown", "ink", 12, ""},
    {"blank", "Blank", 'B', "blank", {}, "blank", "surface-sunk", 100, "diagonal-hairline"},
    {"positiveControl",
     "Positive control",
     'C',
     "positive_control",
     {"pos", "positive", "poscontrol"},
     "positive control",
     "series-3",
     100,
     ""},
    {"negativeControl",
     "Negative control",
     0,
     "negative_control",
     {"neg", "negative", "negcontrol"},
     "negative control",
     "series-5",
     100,
     ""},
    {"vehicle", "Vehicle", 'V', "vehicle", {}, "vehicle", "series-6", 100, ""},
    {"reference", "Reference", 0, "reference", {"ref"}, "reference", "series-8", 100, ""},
    {"empty", "Empty", 'E', "empty", {}, "", "canvas", 100, ""},
}};

/// The table's row of a layout role, or nullptr.
const LayoutRoleInfo* findLayoutRole(std::string_view role);
/// True for the seven well roles and "empty".
bool isLayoutRole(std::string_view role);
/// The button label of a layout role; fails for anything else.
std::string_view layoutRoleLabel(std::string_view role);
/// The role whose hotkey is `key` (either case), or none.
std::optional<std::string_view> layoutRoleForHotkey(char key);

/// "1 well", "3 wells".
std::string wellsText(std::size_t count);

} // namespace kestrine
