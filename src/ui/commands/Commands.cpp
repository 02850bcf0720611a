/*
 * Joins the command table with the actions the frame supplies and serves the result by id or as a
 * list. buildCommands() pairs each table entry with a handler, while buildPlateCommands() makes
 * one command per plate. CommandRegistry holds both sets and looks in the fixed one first. Lists
 * are handed out as pointers into the registry, so they must be fetched again after refresh().
 */
#include "ui/commands/Commands.h"

#include "ui/app/AppActions.h"
#include "util/Text.h"

#include <map>

namespace kestrine::ui {

// Without a builder the list just becomes empty. The assignment destroys the old commands, which
// is what ends the life of earlier pointers to them.
void CommandRegistry::refresh()
{
    m_varyingCommands = m_varying ? m_varying() : std::vector<Command>{};
}

std::vector<const Command*> CommandRegistry::paletteCommands() const
{
    std::vector<const Command*> list;
    for (const auto* commands : {&m_commands, &m_varyingCommands}) {
        for (const Command& command : *commands) {
            if (command.inPalette) {
                list.push_back(&command);
            }
        }
    }
    return list;
}

// Fixed commands are searched first, so one of them wins over a varying command with the same id.
const Command* CommandRegistry::find(const QString& id) const
{
    for (const auto* commands : {&m_commands, &m_varyingCommands}) {
        for (const Command& command : *commands) {
            if (command.id == id) {
                return &command;
            }
        }
    }
    return nullptr;
}

bool CommandRegistry::run(const QString& id) const
{
    const Command* command = find(id);
    if (!command) {
        return false;
    }
    // Called without a check, and an empty std::function would throw, so each Command needs a
    // `run`. closing() gives one even when there is no action.
    command->run();
    return true;
}

namespace {

/// The palette closes first, so the focus is back where it was before the
/// command acts (and a dialog the command opens keeps the focus).
std::function<void()> closing(const CommandHooks& h, std::function<void()> act)
{
    // Copies the hooks, so the command does not depend on the caller's CommandHooks staying alive.
    // What `actions` points to must still outlive it.
    return [h, act = std::move(act)] {
        if (h.setPaletteOpen) {
            h.setPaletteOpen(false);
        }
        if (act) {
            act();
        }
    };
}

} // namespace

std::vector<Command> buildCommands(const CommandHooks& h)
{
    auto go = [h](ViewId view) { return closing(h, [h, view] { h.navigateTo(view); }); };
    // Moves to the Analyse view only if the demo was opened; otherwise the current view stays.
    auto demo = [h](DemoId id) {
        return closing(h, [h, id] {
            if (h.actions->openDemo(id)) {
                h.navigateTo(ViewId::Analyze);
            }
        });
    };
    // Does nothing without an open workbook, so ⌘S is then harmless but still closes the palette
    // through closing().
    auto save = [h](bool forceDialog) {
        return [h, forceDialog] {
            if (h.actions->hasOpenWorkbook()) {
                h.actions->saveWorkbook(forceDialog);
            }
        };
    };
    // "palette" is not wrapped in closing(): that would close an open palette first, and the
    // toggle would then find it closed and open it again. Hooks passed straight to closing() may
    // be empty, while those called inside a lambda here must be set.
    const std::map<QString, std::function<void()>> handlers{
        {QStringLiteral("lib"), go(ViewId::Library)},
        {QStringLiteral("imp"), go(ViewId::Import)},
        {QStringLiteral("lay"), go(ViewId::Layout)},
        {QStringLiteral("ana"), go(ViewId::Analyze)},
        {QStringLiteral("rep"), go(ViewId::Report)},
        {QStringLiteral("save"), closing(h, save(false))},
        // The open dialog runs on its own, after the palette has closed.
        {QStringLiteral("open"), closing(h, [h] { h.actions->openWorkbookFromDialog(); })},
        {QStringLiteral("demo-bca"), demo(DemoId::Bca)},
        {QStringLiteral("demo-elisa"), demo(DemoId::Elisa)},
        {QStringLiteral("theme"), closing(h, [h] { h.cycleTheme(); })},
        {QStringLiteral("shortcuts"), closing(h, [h] { h.openShortcuts(); })},
        {QStringLiteral("print"), closing(h, h.printReport)},
        {QStringLiteral("copy-results"), closing(h, h.copyResults)},
        {QStringLiteral("model"), closing(h, h.chooseModel)},
        {QStringLiteral("undo"), closing(h, h.undo)},
        {QStringLiteral("redo"), closing(h, h.redo)},
        {QStringLiteral("quit"), closing(h, h.quit)},
        {QStringLiteral("palette"), [h] { h.setPaletteOpen(!h.paletteOpen()); }},
        {QStringLiteral("save-as"), save(true)},
    };
    std::vector<Command> commands;
    for (const CommandInfo& info : commandTable()) {
        // Scope alone does not exclude an entry: "undo" has Layout scope but is in the palette, so
        // it stays, while "duplicate" is skipped.
        if (info.scope != KeyScope::Window && !info.inPalette) {
            continue; // the Layout view's own keys
        }
        const auto handler = handlers.find(info.id);
        // A table entry without a handler still becomes a command, one that only closes the
        // palette.
        commands.push_back({info.id, info.label, info.shortcut,
                            handler != handlers.end() ? handler->second : closing(h, {}), info.inPalette});
    }
    return commands;
}

std::vector<Command> buildPlateCommands(const CommandHooks& h)
{
    std::vector<Command> commands;
    const std::vector<QString> names = h.plateNames ? h.plateNames() : std::vector<QString>{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // Ids and labels count from 1, openPlate from 0: the first plate, named "Day 1", becomes
        // "plate-1" with the label "Open plate 1 — Day 1" and calls openPlate(0). The name is
        // filled in last, so a "%1" inside it is left as it is.
        commands.push_back({QStringLiteral("plate-%1").arg(n),
                            QStringLiteral("Open plate %1 — %2").arg(n).arg(names[i]), QString(), closing(h, [h, i] {
                                if (h.openPlate) {
                                    h.openPlate(static_cast<int>(i));
                                }
                            })});
    }
    return commands;
}

// The filter must occur in the label as one piece: " Save PDF " finds "Print / Save PDF…", but
// "print pdf" does not. A blank filter returns the whole list, and the order is kept.
std::vector<const Command*> filterCommands(const std::vector<const Command*>& commands, const QString& filter)
{
    const QString needle = QString::fromStdString(text::trim(filter.toStdString())).toLower();
    if (needle.isEmpty()) {
        return commands;
    }
    std::vector<const Command*> listed;
    for (const Command* command : commands) {
        if (command->label.toLower().contains(needle)) {
            listed.push_back(command);
        }
    }
    return listed;
}

} // namespace kestrine::ui
