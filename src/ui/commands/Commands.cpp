#include "ui/commands/Commands.h"

#include "ui/app/AppActions.h"
#include "util/Text.h"

namespace kestrine::ui {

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
    command->run();
    return true;
}

namespace {

/// The palette closes first, so the focus is back where it was before the
/// command acts (and a dialog the command opens keeps the focus).
std::function<void()> closing(const CommandHooks& h, std::function<void()> act)
{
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
    auto demo = [h](DemoId id) {
        return closing(h, [h, id] {
            if (h.actions->openDemo(id)) {
                h.navigateTo(ViewId::Analyze);
            }
        });
    };
    return {
        {QStringLiteral("lib"), QStringLiteral("Go to Library"), QStringLiteral("1"), go(ViewId::Library)},
        {QStringLiteral("imp"), QStringLiteral("Go to Import"), QStringLiteral("2"), go(ViewId::Import)},
        {QStringLiteral("lay"), QStringLiteral("Go to Layout"), QStringLiteral("3"), go(ViewId::Layout)},
        {QStringLiteral("ana"), QStringLiteral("Go to Analyse"), QStringLiteral("4"), go(ViewId::Analyze)},
        {QStringLiteral("rep"), QStringLiteral("Go to Report"), QStringLiteral("5"), go(ViewId::Report)},
        {QStringLiteral("save"), QStringLiteral("Save workbook"), QStringLiteral("⌘S"), closing(h, [h] {
             if (h.actions->hasOpenWorkbook()) {
                 h.actions->saveWorkbook(false);
             }
         })},
        // The open dialog runs on its own, after the palette has closed.
        {QStringLiteral("open"), QStringLiteral("Open .kestrine…"), QStringLiteral("⌘O"),
         closing(h, [h] { h.actions->openWorkbookFromDialog(); })},
        {QStringLiteral("demo-bca"), QStringLiteral("Load demo — BCA"), QString(), demo(DemoId::Bca)},
        {QStringLiteral("demo-elisa"), QStringLiteral("Load demo — ELISA"), QString(), demo(DemoId::Elisa)},
        {QStringLiteral("theme"), QStringLiteral("Cycle theme (system / light / dark)"), QString(),
         closing(h, [h] { h.cycleTheme(); })},
        {QStringLiteral("shortcuts"), QStringLiteral("Show keyboard shortcuts"), QStringLiteral("?"),
         closing(h, [h] { h.openShortcuts(); })},
        {QStringLiteral("print"), QStringLiteral("Print / Save PDF…"), QStringLiteral("⌘P"),
         closing(h, h.printReport)},
        {QStringLiteral("copy-results"), QStringLiteral("Copy results as TSV"), QString(), closing(h, h.copyResults)},
        {QStringLiteral("model"), QStringLiteral("Choose curve model…"), QString(), closing(h, h.chooseModel)},
        {QStringLiteral("undo"), QStringLiteral("Undo layout change"), QStringLiteral("⌘Z"), closing(h, h.undo)},
        {QStringLiteral("redo"), QStringLiteral("Redo layout change"), QStringLiteral("⇧⌘Z"), closing(h, h.redo)},
        {QStringLiteral("quit"), QStringLiteral("Quit Kestrine"), QStringLiteral("⌘Q"), closing(h, h.quit)},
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

std::vector<Command> buildPlateCommands(const CommandHooks& h)
{
    std::vector<Command> commands;
    const std::vector<QString> names = h.plateNames ? h.plateNames() : std::vector<QString>{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        commands.push_back({QStringLiteral("plate-%1").arg(n), QStringLiteral("Open plate %1 — %2").arg(n).arg(names[i]),
                            QString(), closing(h, [h, i] {
                                if (h.openPlate) {
                                    h.openPlate(static_cast<int>(i));
                                }
                            })});
    }
    return commands;
}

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
