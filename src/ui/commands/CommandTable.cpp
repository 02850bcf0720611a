#include "ui/commands/CommandTable.h"

#include "layout/LayoutRoles.h"

#include <QKeyEvent>

namespace kestrine::ui {

namespace {

KeyChord modKey(int key, Held shift = Held::No)
{
    return {key, QChar(), Held::Yes, shift, Held::Either};
}

KeyChord typed(char character)
{
    return {0, QChar::fromLatin1(character), Held::No, Held::Either, Held::No};
}

CommandInfo windowKey(const char* id, const char* label, const char* shortcut, std::vector<KeyChord> keys,
                      KeyWorks works = KeyWorks::Anywhere)
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(shortcut), std::move(keys),
            KeyScope::Window, works, true};
}

CommandInfo hidden(CommandInfo info)
{
    info.inPalette = false;
    return info;
}

CommandInfo paletteOnly(const char* id, const char* label)
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), QString(), {}, KeyScope::Window, KeyWorks::Anywhere, true};
}

CommandInfo layoutKey(QString id, QString label, QString shortcut, std::vector<KeyChord> keys, bool inPalette)
{
    return {std::move(id), std::move(label), std::move(shortcut), std::move(keys), KeyScope::Layout,
            KeyWorks::Anywhere, inPalette};
}

std::vector<CommandInfo> buildTable()
{
    std::vector<CommandInfo> table{
        windowKey("lib", "Go to Library", "1", {typed('1')}, KeyWorks::OutsideFields),
        windowKey("imp", "Go to Import", "2", {typed('2')}, KeyWorks::OutsideFields),
        windowKey("lay", "Go to Layout", "3", {typed('3')}, KeyWorks::OutsideFields),
        windowKey("ana", "Go to Analyse", "4", {typed('4')}, KeyWorks::OutsideFields),
        windowKey("rep", "Go to Report", "5", {typed('5')}, KeyWorks::OutsideFields),
        windowKey("save", "Save workbook", "⌘S", {modKey(Qt::Key_S)}),
        windowKey("open", "Open .kestrine…", "⌘O", {modKey(Qt::Key_O, Held::Either)}),
        paletteOnly("demo-bca", "Load demo — BCA"),
        paletteOnly("demo-elisa", "Load demo — ELISA"),
        paletteOnly("theme", "Cycle theme (system / light / dark)"),
        windowKey("shortcuts", "Show keyboard shortcuts", "?", {typed('?')}, KeyWorks::OutsideFields),
        windowKey("print", "Print / Save PDF…", "⌘P", {modKey(Qt::Key_P)}),
        paletteOnly("copy-results", "Copy results as TSV"),
        paletteOnly("model", "Choose curve model…"),
        layoutKey(QStringLiteral("undo"), QStringLiteral("Undo layout change"), QStringLiteral("⌘Z"),
                  {modKey(Qt::Key_Z)}, true),
        layoutKey(QStringLiteral("redo"), QStringLiteral("Redo layout change"), QStringLiteral("⇧⌘Z"),
                  {modKey(Qt::Key_Z, Held::Yes),
#ifndef Q_OS_MACOS
                   modKey(Qt::Key_Y), // redo as on Linux and Windows
#endif
                  },
                  true),
        windowKey("quit", "Quit Kestrine", "⌘Q", {modKey(Qt::Key_Q)}),
        hidden(windowKey("palette", "Command palette", "⌘K", {modKey(Qt::Key_K, Held::Either)})),
        hidden(windowKey("save-as", "Save workbook as…", "⇧⌘S", {modKey(Qt::Key_S, Held::Yes)})),
        layoutKey(QStringLiteral("duplicate"), QStringLiteral("Duplicate selection to the next columns"),
                  QStringLiteral("⌘D"), {modKey(Qt::Key_D)}, false),
    };
    for (const LayoutRoleInfo& role : layoutRoles) {
        if (role.hotkey != 0) {
            const QString name = QString::fromUtf8(role.label.data(), static_cast<qsizetype>(role.label.size()));
            const KeyChord letter{Qt::Key_A + (role.hotkey - 'A'), QChar(), Held::No, Held::No, Held::No};
            table.push_back(layoutKey(
                QStringLiteral("role-") + QString::fromUtf8(role.role.data(), static_cast<qsizetype>(role.role.size())),
                QStringLiteral("Set role of the selection: ") + name, QString(QLatin1Char(role.hotkey)), {letter},
                false));
        }
    }
    // Handled only while a brush is set; otherwise Escape goes on to the map.
    table.push_back(layoutKey(QStringLiteral("clear-brush"), QStringLiteral("Clear the brush"), QStringLiteral("Esc"),
                              {{Qt::Key_Escape, QChar(), Held::Either, Held::Either, Held::Either}}, false));
    return table;
}

bool heldMatches(Held held, bool down)
{
    return held == Held::Either || (held == Held::Yes) == down;
}

} // namespace

const std::vector<CommandInfo>& commandTable()
{
    static const std::vector<CommandInfo> table = buildTable();
    return table;
}

const CommandInfo* findCommandInfo(const QString& id)
{
    for (const CommandInfo& info : commandTable()) {
        if (info.id == id) {
            return &info;
        }
    }
    return nullptr;
}

bool matches(const KeyChord& chord, const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (!heldMatches(chord.mod, mods & (Qt::ControlModifier | Qt::MetaModifier))
        || !heldMatches(chord.shift, mods & Qt::ShiftModifier) || !heldMatches(chord.alt, mods & Qt::AltModifier)) {
        return false;
    }
    if (!chord.text.isNull()) {
        return event.text() == QString(chord.text);
    }
    return event.key() == chord.key;
}

const CommandInfo* commandForKey(const QKeyEvent& event, KeyScope scope)
{
    for (const CommandInfo& info : commandTable()) {
        if (info.scope != scope) {
            continue;
        }
        for (const KeyChord& chord : info.keys) {
            if (matches(chord, event)) {
                return &info;
            }
        }
    }
    return nullptr;
}

namespace {

std::vector<ShortcutRow> buildRows()
{
    // The role keys' row, "S U B C V E", follows the role table.
    ShortcutRow roles{QString(), QStringLiteral("Set role of the selection (Layout)"), {}};
    for (const CommandInfo& info : commandTable()) {
        if (info.id.startsWith(QStringLiteral("role-"))) {
            roles.keys += (roles.keys.isEmpty() ? QString() : QStringLiteral(" ")) + info.shortcut;
            roles.commands.push_back(info.id);
        }
    }
    return {
        {QStringLiteral("⌘K"), QStringLiteral("Command palette"), {QStringLiteral("palette")}},
        {QStringLiteral("⌘O / ⌘S / ⇧⌘S"), QStringLiteral("Open / Save / Save as .kestrine"),
         {QStringLiteral("open"), QStringLiteral("save"), QStringLiteral("save-as")}},
        {QStringLiteral("1–5"), QStringLiteral("Jump to Library / Import / Layout / Analyse / Report"),
         {QStringLiteral("lib"), QStringLiteral("imp"), QStringLiteral("lay"), QStringLiteral("ana"),
          QStringLiteral("rep")}},
        roles,
        {QStringLiteral("⌘A, arrows, ⇧+arrows"), QStringLiteral("Select all / move / extend (plate)"), {}},
        {QStringLiteral("⌘D"), QStringLiteral("Duplicate selection to the next columns (Layout)"),
         {QStringLiteral("duplicate")}},
        {QStringLiteral("⌘Z / ⇧⌘Z"), QStringLiteral("Undo / redo (Layout)"),
         {QStringLiteral("undo"), QStringLiteral("redo")}},
        {QStringLiteral("?"), QStringLiteral("This overlay"), {QStringLiteral("shortcuts")}},
    };
}

} // namespace

const std::vector<ShortcutRow>& shortcutRows()
{
    static const std::vector<ShortcutRow> rows = buildRows();
    return rows;
}

} // namespace kestrine::ui
