/*
 * Builds the list of commands once and answers lookups in it by id and by key press. Small
 * builders fill in the usual modifiers and scope, buildTable() joins the hand-written entries with
 * those generated from the layout roles, and commandTable() keeps the result. commandForKey()
 * walks that list in order and tests chords with matches(), so the order of entries decides both
 * the palette's listing and which entry wins a shared press. The overlay's rows are cached the
 * same way and take the role keys from the finished table.
 */
#include "ui/commands/CommandTable.h"

#include "layout/LayoutRoles.h"

#include <QKeyEvent>

namespace kestrine::ui {

namespace {

// Shift must be up unless the caller says otherwise, which keeps ⌘S (save) apart from ⇧⌘S
// (save-as) and ⌘Z from ⇧⌘Z. Alt is ignored.
KeyChord modKey(int key, Held shift = Held::No)
{
    return {key, QChar(), Held::Yes, shift, Held::Either};
}

// The character alone decides, so Shift is ignored: some keyboard layouts need it for "?" or for
// digits. Control, Meta and Alt must be up, so ⌘1 does not count as "1".
KeyChord typed(char character)
{
    return {0, QChar::fromLatin1(character), Held::No, Held::Either, Held::No};
}

CommandInfo entry(QString id, QString label, QString shortcut, std::vector<KeyChord> keys, KeyScope scope)
{
    CommandInfo info;
    info.id = std::move(id);
    info.label = std::move(label);
    info.shortcut = std::move(shortcut);
    info.keys = std::move(keys);
    info.scope = scope;
    return info;
}

// The literals hold characters such as ⌘ and …, hence the UTF-8 decoding. A command on a plain
// character needs OutsideFields, or GlobalKeyHandler would swallow that character while the user
// types in a field.
CommandInfo windowKey(const char* id, const char* label, const char* shortcut, std::vector<KeyChord> keys,
                      KeyWorks works = KeyWorks::Anywhere)
{
    CommandInfo info = entry(QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(shortcut),
                             std::move(keys), KeyScope::Window);
    info.works = works;
    return info;
}

// Affects the palette only: commandForKey() does not look at inPalette, so the entry's keys go on
// working.
CommandInfo hidden(CommandInfo info)
{
    info.inPalette = false;
    return info;
}

// Without chords, commandForKey() can never return the entry.
CommandInfo paletteOnly(const char* id, const char* label)
{
    return entry(QString::fromUtf8(id), QString::fromUtf8(label), QString(), {}, KeyScope::Window);
}

// The entry is still listed in the palette unless wrapped in hidden(). Undo and redo are listed,
// so buildCommands() has handlers for them too.
CommandInfo layoutKey(const char* id, const char* label, const char* shortcut, std::vector<KeyChord> keys)
{
    return entry(QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(shortcut), std::move(keys),
                 KeyScope::Layout);
}

// Either chord runs redo. On macOS only ⇧⌘Z does.
std::vector<KeyChord> redoKeys()
{
    std::vector<KeyChord> keys{modKey(Qt::Key_Z, Held::Yes)};
#ifndef Q_OS_MACOS
    keys.push_back(modKey(Qt::Key_Y)); // redo as on Linux and Windows
#endif
    return keys;
}

std::vector<CommandInfo> buildTable()
{
    // "open" and "palette" accept Shift up or down because no other entry uses ⇧⌘O or ⇧⌘K. The two
    // save entries and undo/redo share a key, so each must state its Shift.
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
        layoutKey("undo", "Undo layout change", "⌘Z", {modKey(Qt::Key_Z)}),
        layoutKey("redo", "Redo layout change", "⇧⌘Z", redoKeys()),
        windowKey("quit", "Quit Kestrine", "⌘Q", {modKey(Qt::Key_Q)}),
        hidden(windowKey("palette", "Command palette", "⌘K", {modKey(Qt::Key_K, Held::Either)})),
        hidden(windowKey("save-as", "Save workbook as…", "⇧⌘S", {modKey(Qt::Key_S, Held::Yes)})),
        hidden(layoutKey("duplicate", "Duplicate selection to the next columns", "⌘D", {modKey(Qt::Key_D)})),
        // Asks for the reason; on wells that are all excluded, includes them again.
        hidden(layoutKey("exclude", "Exclude the selection from analysis, or include it again", "X",
                         {KeyChord{Qt::Key_X, QChar(), Held::No, Held::No, Held::No}})),
    };
    // A string_view need not end in a null character, so its length is passed along.
    const auto text = [](std::string_view piece) {
        return QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
    };
    for (const LayoutRoleInfo& role : layoutRoles) {
        // A role without a hotkey gets no entry, and so no place in the overlay's role row either.
        if (role.hotkey != 0) {
            // Qt's letter keys are consecutive, so the offset from 'A' carries over: 'C' gives
            // Qt::Key_A + 2, which is Qt::Key_C. This holds only for upper-case hotkeys A to Z.
            const KeyChord letter{Qt::Key_A + (role.hotkey - 'A'), QChar(), Held::No, Held::No, Held::No};
            table.push_back(hidden(entry(QStringLiteral("role-") + text(role.role),
                                         QStringLiteral("Set role of the selection: ") + text(role.label),
                                         QString(QLatin1Char(role.hotkey)), {letter}, KeyScope::Layout)));
        }
    }
    // Handled only while a brush is set; otherwise Escape goes on to the map.
    const KeyChord escape{Qt::Key_Escape, QChar(), Held::Either, Held::Either, Held::Either};
    table.push_back(hidden(layoutKey("clear-brush", "Clear the brush", "Esc", {escape})));
    return table;
}

// For No with the modifier down, (held == Yes) is false and down is true, so the press is refused;
// for Yes with it down both are true and it passes.
bool heldMatches(Held held, bool down)
{
    return held == Held::Either || (held == Held::Yes) == down;
}

} // namespace

// Built on the first call and never changed afterwards, so pointers to its entries, as returned by
// the two lookups below, stay valid.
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
    // Control and Meta count as the same modifier; either one satisfies a chord that needs it.
    if (!heldMatches(chord.mod, mods & (Qt::ControlModifier | Qt::MetaModifier))
        || !heldMatches(chord.shift, mods & Qt::ShiftModifier) || !heldMatches(chord.alt, mods & Qt::AltModifier)) {
        return false;
    }
    // A default QChar is null, so chords that leave `text` unset are compared by key code. The
    // whole text of the press must equal the one character.
    if (!chord.text.isNull()) {
        return event.text() == QString(chord.text);
    }
    return event.key() == chord.key;
}

// The first match in table order wins within a scope. Since "exclude" comes before the role
// entries, a role given the hotkey X would never be returned. The same chord may appear in both
// scopes without a clash.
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
    // Finds the role entries by their id prefix, so buildTable() and this loop must agree on
    // "role-". The space goes in front of each key but the first.
    for (const CommandInfo& info : commandTable()) {
        if (info.id.startsWith(QStringLiteral("role-"))) {
            roles.keys += (roles.keys.isEmpty() ? QString() : QStringLiteral(" ")) + info.shortcut;
            roles.commands.push_back(info.id);
        }
    }
    // Apart from the role row, the key texts and ids are written out by hand. A changed chord or
    // id in buildTable() has to be repeated here.
    return {
        {QStringLiteral("⌘K"), QStringLiteral("Command palette"), {QStringLiteral("palette")}},
        {QStringLiteral("⌘O / ⌘S / ⇧⌘S"),
         QStringLiteral("Open / Save / Save as .kestrine"),
         {QStringLiteral("open"), QStringLiteral("save"), QStringLiteral("save-as")}},
        {QStringLiteral("1–5"),
         QStringLiteral("Jump to Library / Import / Layout / Analyse / Report"),
         {QStringLiteral("lib"), QStringLiteral("imp"), QStringLiteral("lay"), QStringLiteral("ana"),
          QStringLiteral("rep")}},
        roles,
        {QStringLiteral("⌘A, arrows, ⇧+arrows"), QStringLiteral("Select all / move / extend (plate)"), {}},
        {QStringLiteral("⌘D"),
         QStringLiteral("Duplicate selection to the next columns (Layout)"),
         {QStringLiteral("duplicate")}},
        {QStringLiteral("X"),
         QStringLiteral("Exclude from analysis, with a reason, or include again (Layout)"),
         {QStringLiteral("exclude")}},
        {QStringLiteral("⌘Z / ⇧⌘Z"),
         QStringLiteral("Undo / redo (Layout)"),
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
