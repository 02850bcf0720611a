#pragma once
// Every command of the workbench in one table: its id, label, the shortcut
// text shown on its key cap, the key presses that run it, where those keys
// work and whether the palette lists it; and the rows of the shortcuts
// overlay. The palette, the overlay, the window-wide key handler and the
// Layout view's keys all read it; what a command does is attached by whoever
// runs it (buildCommands for the frame, the Layout view for its own keys).

#include <QString>

#include <vector>

class QKeyEvent;

namespace kestrine::ui {

/// Whether a modifier must be held for a key press to match.
enum class Held : unsigned char { No, Yes, Either };

/// One key press. `key` is a Qt::Key; a chord with `text` set matches the
/// character the press produces instead (so "?" matches whatever keys type it).
struct KeyChord {
    int key = 0;
    QChar text;
    Held mod = Held::No; ///< Control, or Command on macOS
    Held shift = Held::No;
    Held alt = Held::No;
};

/// Where a command's keys are handled.
enum class KeyScope : unsigned char {
    Window, ///< the window-wide key handler
    Layout, ///< the Layout view, while its plate map or canvas has the focus
};

/// When a window-wide key works.
enum class KeyWorks : unsigned char {
    Anywhere,      ///< also while typing in a field and over a dialog
    OutsideFields, ///< not while typing in a field, nor while a dialog covers the frame
};

struct CommandInfo {
    QString id;
    QString label;
    QString shortcut; ///< the key cap's text, may be empty
    std::vector<KeyChord> keys;
    KeyScope scope = KeyScope::Window;
    KeyWorks works = KeyWorks::Anywhere;
    bool inPalette = true;
};

/// The commands in palette order; those the palette does not list follow.
const std::vector<CommandInfo>& commandTable();
/// The table's entry for `id`, or nullptr.
const CommandInfo* findCommandInfo(const QString& id);
/// True when `event` is one of `chord`'s presses.
bool matches(const KeyChord& chord, const QKeyEvent& event);
/// The command of `scope` that `event` runs, or nullptr.
const CommandInfo* commandForKey(const QKeyEvent& event, KeyScope scope);

/// One row of the shortcuts overlay, with the ids of the commands it
/// describes (none for the plate map's own keys).
struct ShortcutRow {
    QString keys;
    QString action;
    std::vector<QString> commands;
};
const std::vector<ShortcutRow>& shortcutRows();

} // namespace kestrine::ui
