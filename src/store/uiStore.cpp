/*
 * Converts the interface preferences to and from a JSON record and keeps the live copy. Reading is
 * tolerant: storedState digs out the inner object, and a field replaces its default only when it
 * fits. Each setter copies the current state, changes one field and hands the copy to replace,
 * which swaps it in, writes the record and then tells the listeners.
 */
#include "store/uiStore.h"

#include "util/Json.h"

#include <algorithm>
#include <cmath>

namespace kestrine {

std::string_view themeModeText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return "light";
    case ThemeMode::Dark: return "dark";
    case ThemeMode::System: break;
    }
    // System leaves the switch by its break and ends here, as would a value outside the enum.
    return "system";
}

std::optional<ThemeMode> parseThemeMode(std::string_view text)
{
    if (text == "system") {
        return ThemeMode::System;
    }
    if (text == "light") {
        return ThemeMode::Light;
    }
    if (text == "dark") {
        return ThemeMode::Dark;
    }
    return std::nullopt;
}

ThemeMode nextThemeMode(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::System: return ThemeMode::Light;
    case ThemeMode::Light: return ThemeMode::Dark;
    case ThemeMode::Dark: break;
    }
    return ThemeMode::System;
}

namespace {

// Parses into the caller's `holder` and returns a pointer to its "state" object, so `holder` must
// live as long as the pointer is used. Absent text, a parse error, a root that is no object and a
// "state" that is no object all give null.
const Json* storedState(const std::optional<std::string>& text, Json& holder)
{
    if (!text) {
        return nullptr;
    }
    try {
        holder = parseJson(*text);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!holder.is_object()) {
        return nullptr;
    }
    const Json* state = jsonMember(holder, "state");
    return state && state->is_object() ? state : nullptr;
}

// A stored size is taken as it is, unclamped, when it could be one on some
// screen; a negative one or one past any screen (-5e9, 1e308) counts as
// absent, as it would hide its panel or overflow the window's geometry.
void readSize(const Json& state, std::string_view key, double& field)
{
    constexpr double kLargestScreenSize = 16384;
    const Json* value = jsonMember(state, key);
    if (value && value->is_number()) {
        const double number = value->get<double>();
        // Both ends are inclusive: 0 and 16384 are taken, while 16385 leaves `field` at the value
        // it came in with.
        if (std::isfinite(number) && number >= 0 && number <= kLargestScreenSize) {
            field = number;
        }
    }
}

} // namespace

// Fields are judged one by one, so a bad one does not cost the others: with "themeMode" "dark" and
// "drawerHeight" "tall", the result is Dark with the default height of 220.
UiState uiStateFromRecord(const std::optional<std::string>& text)
{
    UiState result;
    Json holder;
    const Json* state = storedState(text, holder);
    if (!state) {
        return result;
    }
    if (const Json* mode = jsonMember(*state, "themeMode"); mode && mode->is_string()) {
        result.themeMode = parseThemeMode(mode->get<std::string>()).value_or(ThemeMode::System);
    }
    readSize(*state, "inspectorWidth", result.inspectorWidth);
    readSize(*state, "drawerHeight", result.drawerHeight);
    if (const Json* collapsed = jsonMember(*state, "drawerCollapsed"); collapsed && collapsed->is_boolean()) {
        result.drawerCollapsed = collapsed->get<bool>();
    }
    return result;
}

std::optional<ThemeMode> storedThemeAttribute(KeyValueStorage* storage)
{
    if (!storage) {
        return std::nullopt;
    }
    try {
        Json holder;
        const Json* state = storedState(storage->getItem(std::string(kUiStorageKey)), holder);
        if (!state) {
            return std::nullopt;
        }
        const Json* mode = jsonMember(*state, "themeMode");
        if (!mode || !mode->is_string()) {
            return std::nullopt;
        }
        auto parsed = parseThemeMode(mode->get<std::string>());
        // A stored "system" is reported like an absent record, because it names no fixed theme to
        // apply.
        if (parsed == ThemeMode::System) {
            return std::nullopt;
        }
        return parsed;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string uiRecordText(const UiState& state)
{
    Json inner = Json::object();
    inner["themeMode"] = std::string(themeModeText(state.themeMode));
    inner["inspectorWidth"] = state.inspectorWidth;
    inner["drawerHeight"] = state.drawerHeight;
    inner["drawerCollapsed"] = state.drawerCollapsed;
    Json record = Json::object();
    record["state"] = std::move(inner);
    record["version"] = 0;
    return writeJsonCompact(record);
}

UiStore::UiStore(KeyValueStorage* storage)
    : m_storage(storage)
{
    if (m_storage) {
        try {
            // Restored sizes keep their stored value: a width of 700 stays 700 until
            // setInspectorWidth next runs.
            m_state = uiStateFromRecord(m_storage->getItem(std::string(kUiStorageKey)));
        } catch (const std::exception&) {
            m_state = UiState{};
        }
    }
}

void UiStore::setThemeMode(ThemeMode mode)
{
    UiState next = m_state;
    next.themeMode = mode;
    replace(next);
}

void UiStore::setInspectorWidth(double width)
{
    UiState next = m_state;
    // A width of 200 becomes 320 and 900 becomes 480. NaN becomes 320, since its comparison is
    // false and std::max then returns its first argument.
    next.inspectorWidth = std::min(kInspectorWidthMax, std::max(kInspectorWidthMin, width));
    replace(next);
}

void UiStore::setDrawerHeight(double height)
{
    UiState next = m_state;
    next.drawerHeight = std::min(kDrawerHeightMax, std::max(kDrawerHeightMin, height));
    replace(next);
}

void UiStore::toggleDrawerCollapsed()
{
    UiState next = m_state;
    next.drawerCollapsed = !next.drawerCollapsed;
    replace(next);
}

// There is no check for equality, so an action that changes nothing still writes and notifies.
void UiStore::replace(const UiState& next)
{
    // The old state is kept aside because listeners compare it with the new one to see what
    // changed.
    const UiState before = std::exchange(m_state, next);
    if (m_storage) {
        try {
            m_storage->setItem(std::string(kUiStorageKey), uiRecordText(m_state));
        } catch (const std::exception&) {
            // A failed write is ignored: the preferences stay in memory.
        }
    }
    m_listeners.notify(m_state, before);
}

} // namespace kestrine
