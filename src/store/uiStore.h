#pragma once
// Interface preferences: theme mode and panel sizes, kept across runs under
// "kestrine:ui" as {"state": {...}, "version": 0}. Plain record plus a small
// store with one writer; subscribers hear about every action exactly once.

#include "persistence/KeyValueStorage.h"
#include "util/Observable.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrine {

enum class ThemeMode { System, Light, Dark };

/// "system", "light" or "dark".
std::string_view themeModeText(ThemeMode mode);
/// The mode named by `text`; anything else is nothing.
std::optional<ThemeMode> parseThemeMode(std::string_view text);
/// system → light → dark → system.
ThemeMode nextThemeMode(ThemeMode mode);

inline constexpr std::string_view kUiStorageKey = "kestrine:ui";
inline constexpr double kInspectorWidthMin = 320;
inline constexpr double kInspectorWidthMax = 480;
inline constexpr double kDrawerHeightMin = 120;
inline constexpr double kDrawerHeightMax = 480;

struct UiState {
    ThemeMode themeMode = ThemeMode::System;
    double inspectorWidth = 360;
    double drawerHeight = 220;
    bool drawerCollapsed = false;

    bool operator==(const UiState&) const = default;
};

/// The defaults with every stored field of the record text laid over them.
/// Stored sizes are taken unclamped; a field of the wrong type, unreadable
/// JSON or a record without "state" leaves the defaults. An unknown theme
/// mode counts as "system".
UiState uiStateFromRecord(const std::optional<std::string>& text);

/// The theme to apply before the first paint: light or dark when the stored
/// record says so, nothing otherwise (any failure is silent).
std::optional<ThemeMode> storedThemeAttribute(KeyValueStorage* storage);

/// {"state":{"themeMode":…,"inspectorWidth":…,"drawerHeight":…,"drawerCollapsed":…},"version":0}
std::string uiRecordText(const UiState& state);

class UiStore {
public:
    using Listener = Listeners<UiState>::Fn;

    /// Restores the record from `storage` at once. A null storage keeps the
    /// preferences in memory for this run only.
    explicit UiStore(KeyValueStorage* storage);

    const UiState& state() const { return m_state; }

    void setThemeMode(ThemeMode mode);
    /// Stores min(480, max(320, width)).
    void setInspectorWidth(double width);
    /// Stores min(480, max(120, height)).
    void setDrawerHeight(double height);
    void toggleDrawerCollapsed();

    /// Each listener hears every action once, after the record is written.
    [[nodiscard]] Subscription subscribe(Listener listener) { return m_listeners.add(std::move(listener)); }

private:
    void replace(const UiState& next);

    KeyValueStorage* m_storage;
    UiState m_state;
    Listeners<UiState> m_listeners;
};

} // namespace kestrine
