/*
 * Looks up the shared role table by linear scan for validity, label and hotkey, and words well
 * counts.
 */
#include "layout/LayoutRoles.h"

#include "util/Error.h"
#include "util/Text.h"

namespace kestrine {

bool isLayoutRole(std::string_view role)
{
    for (const auto& info : layoutRoles) {
        if (info.role == role) {
            return true;
        }
    }
    return false;
}

std::string_view layoutRoleLabel(std::string_view role)
{
    for (const auto& info : layoutRoles) {
        if (info.role == role) {
            return info.label;
        }
    }
    fail("layoutRoleLabel: \"" + std::string(role) + "\" is not a layout role.");
}

std::optional<std::string_view> layoutRoleForHotkey(char key)
{
    const char upper = text::toUpper(key);
    for (const auto& info : layoutRoles) {
        // A role without a hotkey stores 0, so without the first test a key of '\0' would return
        // "negativeControl", the first such entry.
        if (info.hotkey != 0 && info.hotkey == upper) {
            return info.role;
        }
    }
    return std::nullopt;
}

std::string wellsText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " well" : " wells");
}

} // namespace kestrine
