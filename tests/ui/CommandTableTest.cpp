/*
 * Holds the command table, the key lookups, the shortcut overlay and the frame's command list to
 * one another, with the command id as the link between them. Key presses go in as events and come
 * out as ids, through GlobalKeyHandler for the window's keys and through commandForKey for the
 * Layout view's. The last two tests walk the table itself, so a command added there without its
 * overlay row or its handler fails here.
 */
#include "ui/commands/CommandTable.h"
#include "ui/commands/Commands.h"
#include "ui/commands/GlobalKeyHandler.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <set>

namespace kestrine::ui::test {
namespace {

// One key press and the command id it should give. The text is kept apart from the key because
// caps lock changes only the text: Key_E with "E" and no Shift is a valid case.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    // Whether the user is typing in a field. The window test passes it on, while the Layout lookup
    // takes no such argument.
    bool editing;
    const char* command; // "" for none
};

// The event is built in the return expression, so the caller's object is constructed in place and
// no QKeyEvent has to be copied.
QKeyEvent press(const KeyCase& c)
{
    return QKeyEvent(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
}

TEST(CommandTable, WindowKeysRunTheirCommands)
{
    const Qt::KeyboardModifiers none;
    // On macOS Qt by default reports the Command key as ControlModifier, so these rows stand for ⌘
    // there and Ctrl elsewhere.
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    // Near misses sit beside the hits. Shift makes no difference to the palette key, turns save
    // into save-as, and leaves P and Q with no command. Ctrl+S still works while typing, but a
    // bare 1 or ? must then reach the text field.
    const std::vector<KeyCase> cases{
        {Qt::Key_K, ctrl, "k", false, "palette"},
        {Qt::Key_K, ctrl | shift, "K", false, "palette"},
        {Qt::Key_K, Qt::MetaModifier, "k", true, "palette"}, // while typing too
        {Qt::Key_S, ctrl, "s", true, "save"},
        {Qt::Key_S, ctrl | shift, "S", false, "save-as"},
        {Qt::Key_S, ctrl | Qt::AltModifier, "s", false, "save"},
        {Qt::Key_O, ctrl | shift, "O", false, "open"},
        {Qt::Key_P, ctrl, "p", false, "print"},
        {Qt::Key_P, ctrl | shift, "P", false, ""},
        {Qt::Key_Q, ctrl, "q", false, "quit"},
        {Qt::Key_Q, ctrl | shift, "Q", false, ""},
        {Qt::Key_Question, shift, "?", false, "shortcuts"},
        {Qt::Key_Question, shift, "?", true, ""},
        {Qt::Key_1, none, "1", false, "lib"},
        {Qt::Key_5, none, "5", false, "rep"},
        {Qt::Key_6, none, "6", false, ""},
        {Qt::Key_1, none, "1", true, ""},
        {Qt::Key_1, Qt::AltModifier, "1", false, ""},
        {Qt::Key_1, ctrl, "1", false, ""},
        {Qt::Key_S, none, "s", false, ""}, // a role key, the Layout view's
        {Qt::Key_Z, ctrl, "z", false, ""}, // undo is the Layout view's
    };
    for (const KeyCase& c : cases) {
        const QKeyEvent event = press(c);
        // An empty id means that no command matched, which equals the "" in the row.
        EXPECT_EQ(GlobalKeyHandler::commandFor(event, c.editing).toStdString(), c.command)
            << "key " << c.key << " text " << c.text << (c.editing ? " editing" : "");
    }
}

TEST(CommandTable, LayoutKeysRunTheirCommands)
{
    const Qt::KeyboardModifiers none;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    // The modifiers decide, not the letter's case: "E" without Shift sets a role, yet Shift+S does
    // nothing. Keys of the window's scope, such as Ctrl+S and 1, must find nothing here. The
    // vector isn't const because rows are added below on some platforms.
    std::vector<KeyCase> cases{
        {Qt::Key_Z, ctrl, "z", false, "undo"},
        {Qt::Key_Z, ctrl | Qt::AltModifier, "z", false, "undo"},
        {Qt::Key_Z, ctrl | shift, "Z", false, "redo"},
        {Qt::Key_D, ctrl, "d", false, "duplicate"},
        {Qt::Key_D, ctrl | shift, "D", false, ""},
        {Qt::Key_S, none, "s", false, "role-standard"},
        {Qt::Key_U, none, "u", false, "role-unknown"},
        {Qt::Key_B, none, "b", false, "role-blank"},
        {Qt::Key_C, none, "c", false, "role-positiveControl"},
        {Qt::Key_V, none, "v", false, "role-vehicle"},
        {Qt::Key_E, none, "E", false, "role-empty"}, // caps lock
        {Qt::Key_S, shift, "S", false, ""},
        {Qt::Key_S, Qt::AltModifier, "s", false, ""},
        {Qt::Key_S, ctrl, "s", false, ""}, // save is the window's
        {Qt::Key_X, none, "x", false, "exclude"},
        {Qt::Key_X, shift, "X", false, ""},
        {Qt::Key_X, ctrl, "x", false, ""},
        {Qt::Key_Escape, none, "", false, "clear-brush"},
        {Qt::Key_Escape, shift, "", false, "clear-brush"},
        {Qt::Key_1, none, "1", false, ""},
    };
#ifndef Q_OS_MACOS
    // Ctrl+Y is a second redo key everywhere but on macOS, and adding Shift to it must match
    // nothing.
    cases.push_back({Qt::Key_Y, ctrl, "y", false, "redo"});
    cases.push_back({Qt::Key_Y, ctrl | shift, "Y", false, ""});
#endif
    for (const KeyCase& c : cases) {
        const QKeyEvent event = press(c);
        const CommandInfo* command = commandForKey(event, KeyScope::Layout);
        // The lookup returns null when no key matches, so null is turned into the empty string the
        // rows use.
        EXPECT_EQ(command ? command->id.toStdString() : std::string(), c.command)
            << "key " << c.key << " text " << c.text;
    }
}

TEST(CommandTable, OverlayRowsAreTheShortcutTableAndNameItsCommands)
{
    const std::vector<std::pair<const char*, const char*>> expected{
        {"⌘K", "Command palette"},
        {"⌘O / ⌘S / ⇧⌘S", "Open / Save / Save as .kestrine"},
        {"1–5", "Jump to Library / Import / Layout / Analyse / Report"},
        {"S U B C V E", "Set role of the selection (Layout)"},
        {"⌘A, arrows, ⇧+arrows", "Select all / move / extend (plate)"},
        {"⌘D", "Duplicate selection to the next columns (Layout)"},
        {"X", "Exclude from analysis, with a reason, or include again (Layout)"},
        {"⌘Z / ⇧⌘Z", "Undo / redo (Layout)"},
        {"?", "This overlay"},
    };
    // This has to stop the test on a mismatch, because the loop indexes the rows up to the
    // expected count and a shorter table would be read past its end.
    ASSERT_EQ(shortcutRows().size(), expected.size());
    // Collects the ids the overlay mentions, for the check in the other direction below.
    std::set<QString> described;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ShortcutRow& row = shortcutRows()[i];
        EXPECT_EQ(row.keys, QString::fromUtf8(expected[i].first));
        EXPECT_EQ(row.action, QString::fromUtf8(expected[i].second));
        for (const QString& id : row.commands) {
            const CommandInfo* command = findCommandInfo(id);
            // An id missing from the table ends the test here, before the pointer is used.
            ASSERT_NE(command, nullptr) << id.toStdString();
            EXPECT_FALSE(command->keys.empty()) << id.toStdString();
            described.insert(id);
        }
    }
    // Every command with keys is in the overlay but these, which it leaves out.
    const std::set<QString> unlisted{QStringLiteral("print"), QStringLiteral("quit"), QStringLiteral("clear-brush")};
    for (const CommandInfo& command : commandTable()) {
        // Commands without keys have no shortcut to show, so they may be absent from the overlay.
        if (!command.keys.empty()) {
            EXPECT_TRUE(described.count(command.id) || unlisted.count(command.id)) << command.id.toStdString();
        }
    }
}

TEST(CommandTable, TheFrameHandlesEveryWindowAndPaletteCommand)
{
    CommandHooks hooks;
    int undone = 0;
    // The hook counts its calls through a reference, so the counter has to outlive the commands
    // built from these hooks.
    hooks.undo = [&] { ++undone; };
    const std::vector<Command> commands = buildCommands(hooks);
    std::set<QString> ids;
    for (const Command& command : commands) {
        ids.insert(command.id);
        const CommandInfo* info = findCommandInfo(command.id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(command.label, info->label);
        EXPECT_EQ(command.shortcut, info->shortcut);
        EXPECT_EQ(command.inPalette, info->inPalette);
    }
    std::set<QString> once;
    for (const CommandInfo& info : commandTable()) {
        // The frame must build a command if it has a window key or is offered in the palette, and
        // no others. Undo shows why both count: its key belongs to the Layout view, yet the frame
        // runs it.
        const bool frames = info.scope == KeyScope::Window || info.inPalette;
        EXPECT_EQ(ids.count(info.id) == 1, frames) << info.id.toStdString();
        // Inserting an id that is already in the set returns false, which exposes a duplicate in
        // the table.
        EXPECT_TRUE(once.insert(info.id).second) << "twice: " << info.id.toStdString();
    }
    // Follows one command from its id to its hook: run must report success and call the hook
    // exactly once.
    CommandRegistry registry(buildCommands(hooks));
    EXPECT_TRUE(registry.run(QStringLiteral("undo")));
    EXPECT_EQ(undone, 1);
}

} // namespace
} // namespace kestrine::ui::test
