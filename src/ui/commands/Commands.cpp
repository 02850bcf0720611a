/*
 * Holds the table of commands with their actions, and the lookups over it: by id for direct
 * running, by flag and label text for the palette. The actions reach the application only through
 * the hooks passed to buildCommands(), so this code knows no window or view object. Lookups and
 * filtering hand out pointers to the registry's own commands rather than copies, and keep the
 * table's order.
 */
#include "ui/commands/Commands.h"

#include "ui/app/AppActions.h"
#include "util/Text.h"

namespace kestrine::ui {

std::vector<const Command*> CommandRegistry::paletteCommands() const
{
    std::vector<const Command*> list;
    for (const Command& command : m_commands) {
        if (command.inPalette) {
            // The pointer refers into m_commands, so a list obtained here is good only while that
            // container stays unchanged.
            list.push_back(&command);
        }
    }
    return list;
}

const Command* CommandRegistry::find(const QString& id) const
{
    for (const Command& command : m_commands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

// Reaches commands that are not listed in the palette too. The result tells whether the id exists,
// not whether the action did anything: "save" with no open workbook still gives true.
bool CommandRegistry::run(const QString& id) const
{
    const Command* command = find(id);
    if (!command) {
        return false;
    }
    command->run();
    return true;
}

std::vector<Command> buildCommands(const CommandHooks& h)
{
    // The hooks are captured by copy in both the outer and the inner lambda, because the finished
    // commands outlive this function and its argument.
    auto go = [h](ViewId view) {
        return [h, view] {
            h.navigateTo(view);
            h.setPaletteOpen(false);
        };
    };
    auto demo = [h](DemoId id) {
        return [h, id] {
            // The view changes only when the demo was opened; after a failure the user stays where
            // they were, while the palette closes in both cases.
            if (h.actions->openDemo(id)) {
                h.navigateTo(ViewId::Analyze);
            }
            h.setPaletteOpen(false);
        };
    };
    return {
        {QStringLiteral("lib"), QStringLiteral("Go to Library"), QStringLiteral("1"), go(ViewId::Library)},
        {QStringLiteral("imp"), QStringLiteral("Go to Import"), QStringLiteral("2"), go(ViewId::Import)},
        {QStringLiteral("lay"), QStringLiteral("Go to Layout"), QStringLiteral("3"), go(ViewId::Layout)},
        {QStringLiteral("ana"), QStringLiteral("Go to Analyse"), QStringLiteral("4"), go(ViewId::Analyze)},
        {QStringLiteral("rep"), QStringLiteral("Go to Report"), QStringLiteral("5"), go(ViewId::Report)},
        {QStringLiteral("save"), QStringLiteral("Save workbook"), QStringLiteral("⌘S"),
         [h] {
             // Without an open workbook nothing is saved, yet the palette still closes.
             if (h.actions->hasOpenWorkbook()) {
                 h.actions->saveWorkbook(false);
             }
             h.setPaletteOpen(false);
         }},
        {QStringLiteral("open"), QStringLiteral("Open .kestrine…"), QStringLiteral("⌘O"),
         [h] {
             // Close first: the dialog runs on its own.
             h.setPaletteOpen(false);
             h.actions->openWorkbookFromDialog();
         }},
        {QStringLiteral("demo-bca"), QStringLiteral("Load demo — BCA"), QString(), demo(DemoId::Bca)},
        {QStringLiteral("demo-elisa"), QStringLiteral("Load demo — ELISA"), QString(), demo(DemoId::Elisa)},
        {QStringLiteral("theme"), QStringLiteral("Cycle theme (system / light / dark)"), QString(),
         [h] {
             h.cycleTheme();
             h.setPaletteOpen(false);
         }},
        {QStringLiteral("shortcuts"), QStringLiteral("Show keyboard shortcuts"), QStringLiteral("?"),
         [h] {
             h.openShortcuts();
             h.setPaletteOpen(false);
         }},
        {QStringLiteral("palette"), QStringLiteral("Command palette"), QStringLiteral("⌘K"),
         [h] { h.setPaletteOpen(!h.paletteOpen()); }, false},
        {QStringLiteral("save-as"), QStringLiteral("Save workbook as…"), QStringLiteral("⇧⌘S"),
         [h] {
             if (h.actions->hasOpenWorkbook()) {
                 h.actions->saveWorkbook(true);
             }
         },
         false},
    };
}

// An empty or blank filter returns the whole list. Otherwise a label must contain the filter as
// one piece, ignoring case: " Go TO " finds the five "Go to" entries, but "demo bca" misses "Load
// demo — BCA" because of the dash between the words.
std::vector<const Command*> filterCommands(const std::vector<const Command*>& commands, const QString& filter)
{
    const QString needle = QString::fromStdString(text::trim(filter.toStdString())).toLower();
    if (needle.isEmpty()) {
        return commands;
    }
    std::vector<const Command*> listed;
    for (const Command* command : commands) {
        // Only the label is searched, so typing an id such as "imp" matches through "Go to
        // Import", not through the id.
        if (command->label.toLower().contains(needle)) {
            listed.push_back(command);
        }
    }
    return listed;
}

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// rows are plain text with no link to buildCommands(): a shortcut changed there has to be changed
// here by hand.
const std::vector<ShortcutRow>& shortcutRows()
{
    static const std::vector<ShortcutRow> rows{
        {QStringLiteral("⌘K"), QStringLiteral("Command palette")},
        {QStringLiteral("⌘O / ⌘S / ⇧⌘S"), QStringLiteral("Open / Save / Save as .kestrine")},
        {QStringLiteral("1–5"), QStringLiteral("Jump to Library / Import / Layout / Analyse / Report")},
        {QStringLiteral("S U B C V E"), QStringLiteral("Set role of the selection (Layout)")},
        {QStringLiteral("⌘A, arrows, ⇧+arrows"), QStringLiteral("Select all / move / extend (plate)")},
        {QStringLiteral("⌘D"), QStringLiteral("Duplicate selection to the next columns (Layout)")},
        {QStringLiteral("⌘Z / ⇧⌘Z"), QStringLiteral("Undo / redo (Layout)")},
        {QStringLiteral("?"), QStringLiteral("This overlay")},
    };
    return rows;
}

} // namespace kestrine::ui
