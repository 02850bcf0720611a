#pragma once
// The one command registry: id, label, shortcut hint and handler. The
// palette lists it; the window-wide key map runs entries by id.

#include "ui/app/Route.h"

#include <QString>

#include <functional>
#include <vector>

namespace kestrine::ui {

class AppActions;

struct Command {
    QString id;
    QString label;
    QString shortcut; // display hint for the key cap, may be empty
    std::function<void()> run;
    bool inPalette = true;
};

/// What the commands act on (all supplied by the frame).
struct CommandHooks {
    std::function<void(ViewId)> navigateTo;
    std::function<void()> cycleTheme;
    std::function<void(bool)> setPaletteOpen;
    std::function<bool()> paletteOpen;
    std::function<void()> openShortcuts;
    AppActions* actions = nullptr;
};

class CommandRegistry {
public:
    explicit CommandRegistry(std::vector<Command> commands) : m_commands(std::move(commands)) {}

    const std::vector<Command>& all() const { return m_commands; }
    /// The palette's commands, in table order.
    std::vector<const Command*> paletteCommands() const;
    const Command* find(const QString& id) const;
    /// Runs the command; returns false when no such id.
    bool run(const QString& id) const;

private:
    std::vector<Command> m_commands;
};

/// The application's commands, in palette order, plus hidden ones
/// ("palette", "save-as") used by the key map.
std::vector<Command> buildCommands(const CommandHooks& hooks);

/// Palette filter: trimmed, lower-cased, substring of the lower-cased label.
std::vector<const Command*> filterCommands(const std::vector<const Command*>& commands, const QString& filter);

struct ShortcutRow {
    QString keys;
    QString action;
};
const std::vector<ShortcutRow>& shortcutRows();

} // namespace kestrine::ui
