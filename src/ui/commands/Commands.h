#pragma once
// The frame's commands: the command table's entries with what each does.
// The palette lists them; the window-wide key handler runs them by id.

#include "ui/app/Route.h"
#include "ui/commands/CommandTable.h"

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
    // Each may be empty (the command then does nothing but close the palette).
    std::function<void()> printReport; ///< the Report view's print dialog
    std::function<void()> copyResults; ///< the results table as TSV on the clipboard
    std::function<void()> chooseModel; ///< the Analyse view's curve model list
    std::function<void()> undo;        ///< the active layout's last change
    std::function<void()> redo;
    std::function<void()> quit; ///< closes the window (pending writes flushed)
    /// Names of the open workbook's plates, in order; the palette lists
    /// "Open plate N — name" for each and `openPlate` makes the N-th active.
    std::function<std::vector<QString>()> plateNames;
    std::function<void(int)> openPlate;
};

class CommandRegistry {
public:
    /// `varying` builds the commands that follow the open workbook (one per
    /// plate); they are listed after the fixed ones and rebuilt by refresh().
    explicit CommandRegistry(std::vector<Command> commands, std::function<std::vector<Command>()> varying = {})
        : m_commands(std::move(commands))
        , m_varying(std::move(varying))
    {
    }

    const std::vector<Command>& all() const { return m_commands; }
    /// Rebuilds the varying commands (the palette does it as it opens);
    /// pointers from paletteCommands() before it are no longer valid.
    void refresh();
    /// The palette's commands, in table order, the varying ones last.
    std::vector<const Command*> paletteCommands() const;
    const Command* find(const QString& id) const;
    /// Runs the command; returns false when no such id.
    bool run(const QString& id) const;

private:
    std::vector<Command> m_commands;
    std::function<std::vector<Command>()> m_varying;
    std::vector<Command> m_varyingCommands;
};

/// The command table's window-wide and palette commands with their handlers,
/// in table order (the palette's first, then "palette" and "save-as").
std::vector<Command> buildCommands(const CommandHooks& hooks);
/// "Open plate 1 — {name}", … for the open workbook's plates.
std::vector<Command> buildPlateCommands(const CommandHooks& hooks);

/// Palette filter: trimmed, lower-cased, substring of the lower-cased label.
std::vector<const Command*> filterCommands(const std::vector<const Command*>& commands, const QString& filter);

} // namespace kestrine::ui
