/*
 * Looks roles up in the layoutRoles table by name or hotkey and words a count of wells.
 */
#include "layout/LayoutRoles.h"

#include "util/Error.h"
#include "util/Text.h"

namespace kestrine {

const LayoutRoleInfo* findLayoutRole(std::string_view role)
{
    for (const auto& info : layoutRoles) {
        if (info.role == role) {
            // The pointer refers to the constant table and stays valid for the program's life.
            return &info;
        }
    }
    return nullptr;
}

bool isLayoutRole(std::string_view role)
{
    return findLayoutRole(role) != nullptr;
}

std::string_view layoutRoleLabel(std::string_view role)
{
    if (const LayoutRoleInfo* info = findLayoutRole(role)) {
        return info->label;
    }
    fail("layoutRoleLabel: \"" + std::string(role) + "\" is not a layout role.");
}

std::optional<std::string_view> layoutRoleForHotkey(char key)
{
    const char upper = text::toUpper(key);
    for (const auto& info : layoutRoles) {
        // 's' finds "standard" through 'S'; the test for 0 keeps a key of 0 from matching a role
        // without a hotkey.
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
