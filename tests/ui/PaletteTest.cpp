/*
 * Drives the command palette, the global keys and the command registry, mostly through real key
 * and mouse events sent to a test window. The fixture opens the palette with Ctrl+K; tests then
 * type a filter, move the highlight and run a row, and read the outcome from the current view, the
 * focus, the stored theme or the log of recorded action calls. The Keys tests press shortcuts with
 * no palette open first. The last tests build a registry directly, with no window, and check its
 * ids, labels and order.
 */
#include "UiTestSupport.h"

#include "ui/commands/CommandPalette.h"
#include "ui/commands/Commands.h"
#include "ui/commands/ShortcutsOverlay.h"
#include "ui/controls/TextInput.h"
#include "ui/controls/IconButton.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Rail.h"
#include "ui/theme/Theme.h"

#include <QTest>

namespace kestrine::ui::test {
namespace {

// Members initialise in declaration order, so app must stay first: frame and palette are plain
// pointers reached through its window.
struct PaletteFixture : ::testing::Test {
    TestApp app;
    Frame* frame = app.window->frame();
    CommandPalette* palette = frame->palette();

    // Puts the focus on the Library rail button before pressing Ctrl+K. That gives the palette a
    // known widget to return the focus to, which ReopensEmptyAndGivesTheFocusBack checks.
    void openPalette()
    {
        QWidget* anchor = frame->rail()->button(ViewId::Library);
        anchor->setFocus();
        pressKey(Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"), anchor);
        ASSERT_TRUE(palette->isOpen());
        ASSERT_EQ(QApplication::focusWidget(), palette->input());
    }
    // Clears the field first, so each call replaces the filter instead of adding to it.
    void type(const QString& text)
    {
        palette->input()->clear();
        QTest::keyClicks(palette->input(), text);
    }
};

TEST_F(PaletteFixture, FiltersByLabelIgnoringCaseInTableOrder)
{
    openPalette();
    // The unfiltered list holds the 17 fixed commands whose ids RegistryMatchesTheShortcutTable
    // spells out, so adding a command changes both tests.
    EXPECT_EQ(palette->listedLabels().size(), 17);
    EXPECT_EQ(palette->listedLabels().first(), QStringLiteral("Go to Library"));
    type(QStringLiteral("demo"));
    EXPECT_EQ(palette->listedLabels(),
              (QStringList{QStringLiteral("Load demo — BCA"), QStringLiteral("Load demo — ELISA")}));
    // Leading spaces and capitals must not matter: this still finds the five "Go to" commands, one
    // for each view.
    type(QStringLiteral("  GO TO "));
    EXPECT_EQ(palette->listedLabels().size(), 5);
    type(QStringLiteral("xyz"));
    EXPECT_TRUE(palette->listedLabels().isEmpty());
    EXPECT_TRUE(showsText(palette, QStringLiteral("No matching command.")));
}

TEST_F(PaletteFixture, HighlightStopsAtTheEndsAndEnterRunsIt)
{
    openPalette();
    type(QStringLiteral("demo"));
    // The highlight does not wrap. With two rows, Up leaves it at 0, then two Downs go 0, 1, 1, so
    // Return runs the second row, the ELISA demo.
    pressKey(Qt::Key_Up);
    EXPECT_EQ(palette->highlight(), 0);
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Down);
    EXPECT_EQ(palette->highlight(), 1);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(app.actions.calls, (std::vector<std::string>{"demo-elisa"}));
    EXPECT_EQ(frame->currentView(), ViewId::Analyze);
    EXPECT_FALSE(palette->isOpen());
}

TEST_F(PaletteFixture, EnterOnAnEmptyListDoesNothing)
{
    openPalette();
    type(QStringLiteral("xyz"));
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(app.actions.calls.empty());
    EXPECT_TRUE(palette->isOpen());
}

TEST_F(PaletteFixture, ReopensEmptyAndGivesTheFocusBack)
{
    openPalette();
    type(QStringLiteral("go"));
    // Moves the highlight off row 0, so finding it at 0 after reopening shows that it was reset
    // along with the text.
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(palette->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), frame->rail()->button(ViewId::Library));
    openPalette();
    EXPECT_EQ(palette->input()->text(), QString());
    EXPECT_EQ(palette->highlight(), 0);
    EXPECT_EQ(palette->listedLabels().size(), 17);
    // A command that stays on the view hands the focus back where it was.
    QTest::keyClicks(palette->input(), QStringLiteral("cycle theme"));
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(palette->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), frame->rail()->button(ViewId::Library));
    openPalette();
    // Ctrl+K works while typing: it closes the palette again.
    pressKey(Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
    EXPECT_FALSE(palette->isOpen());
}

TEST_F(PaletteFixture, TabStaysInsideTheOpenDialog)
{
    openPalette();
    for (int i = 0; i < 4; ++i) {
        pressKey(Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(palette->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(PaletteFixture, ThemeCommandThreeTimesReturnsToSystem)
{
    const ThemeMode start = app.window->uiStore().state().themeMode;
    ASSERT_EQ(start, ThemeMode::System);
    // Each run closes the palette, so every step opens it again. Three steps must bring the theme
    // round to System, both in the store's state and in the saved record.
    for (int i = 0; i < 3; ++i) {
        openPalette();
        type(QStringLiteral("cycle theme"));
        pressKey(Qt::Key_Return);
        EXPECT_FALSE(palette->isOpen());
    }
    EXPECT_EQ(app.window->uiStore().state().themeMode, ThemeMode::System);
    EXPECT_NE(app.storedRecord().find(R"("themeMode":"system")"), std::string::npos);
}

TEST_F(PaletteFixture, ClickingARowRunsItsCommand)
{
    openPalette();
    type(QStringLiteral("report"));
    // The filter must leave this single row, because the row is then found by its label as
    // accessible name.
    ASSERT_EQ(palette->listedLabels(), QStringList{QStringLiteral("Go to Report")});
    QWidget* row = findNamed(palette, QStringLiteral("Go to Report"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(frame->currentView(), ViewId::Report);
    EXPECT_FALSE(palette->isOpen());
}

TEST_F(PaletteFixture, ShortcutsCommandSwapsThePaletteForTheOverlay)
{
    openPalette();
    type(QStringLiteral("shortcuts"));
    // Key_Enter is the keypad's key; the other tests press Key_Return, so both are covered.
    pressKey(Qt::Key_Enter);
    EXPECT_FALSE(palette->isOpen());
    EXPECT_TRUE(frame->shortcutsOverlay()->isOpen());
    EXPECT_TRUE(showsText(frame->shortcutsOverlay(), QStringLiteral("Undo / redo (Layout)")));
    QTest::mouseClick(frame->shortcutsOverlay(), Qt::LeftButton, {}, QPoint(5, 5)); // the backdrop
    EXPECT_FALSE(frame->shortcutsOverlay()->isOpen());
}

TEST(Keys, GlobalKeysFollowTheRules)
{
    TestApp app;
    Frame* frame = app.window->frame();
    // The focus rests on a button, not a text field, so digits act as shortcuts: 3 opens the third
    // view, Layout, and 5 the fifth, Report.
    frame->rail()->button(ViewId::Library)->setFocus();
    pressKey(Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
    EXPECT_EQ(frame->currentView(), ViewId::Layout);
    pressKey(Qt::Key_5, Qt::KeypadModifier, QStringLiteral("5"));
    EXPECT_EQ(frame->currentView(), ViewId::Report);

    // Ctrl+S without a workbook does nothing; Ctrl+O always asks.
    pressKey(Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
    pressKey(Qt::Key_O, Qt::ControlModifier, QStringLiteral("o"));
    EXPECT_EQ(app.actions.calls, (std::vector<std::string>{"open"}));
    // Setting a status stands for an open workbook. From here the save keys reach the actions, and
    // Meta works like Ctrl.
    app.actions.setStatus(WorkbookStatus{QStringLiteral("W"), std::nullopt, 0});
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("S"));
    pressKey(Qt::Key_S, Qt::MetaModifier, QStringLiteral("s"));
    EXPECT_EQ(app.actions.calls, (std::vector<std::string>{"open", "save-as", "save"}));

    pressKey(Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"));
    EXPECT_TRUE(frame->shortcutsOverlay()->isOpen());
    pressKey(Qt::Key_1, Qt::NoModifier, QStringLiteral("1")); // a dialog covers the frame
    EXPECT_EQ(frame->currentView(), ViewId::Report);
    frame->shortcutsOverlay()->close();
}

TEST(Keys, DigitsTypeIntoFieldsWhileCtrlKStillWorks)
{
    TestApp app(QStringLiteral("#/import"));
    Frame* frame = app.window->frame();
    auto* field = new TextInput(frame->mainView());
    // A hidden widget cannot take the focus, so the field is shown first. Its parent, the main
    // view, owns it.
    field->show();
    field->setFocus();
    // Outside a field these two keys would open the Library and the shortcuts overlay. Starting on
    // Import makes a leaked 1 visible as a change of view.
    QTest::keyClicks(field, QStringLiteral("1?"));
    EXPECT_EQ(field->text(), QStringLiteral("1?"));
    EXPECT_EQ(frame->currentView(), ViewId::Import);
    EXPECT_FALSE(frame->shortcutsOverlay()->isOpen());
    pressKey(Qt::Key_K, Qt::ControlModifier, QStringLiteral("k"));
    EXPECT_TRUE(frame->palette()->isOpen());
}

TEST(Keys, CtrlQClosesTheWindowAfterFlushing)
{
    TestApp app;
    app.window->frame()->rail()->button(ViewId::Library)->setFocus();
    ASSERT_TRUE(app.window->isVisible());
    pressKey(Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
    EXPECT_FALSE(app.window->isVisible());
    EXPECT_EQ(app.actions.calls, (std::vector<std::string>{"flush"}));
}

TEST(Commands, PlateCommandsFollowTheOpenWorkbook)
{
    // The hooks capture names and opened by reference, so both are declared before the registry
    // and outlive it.
    std::vector<QString> names{QStringLiteral("BCA plate 1"), QStringLiteral("BCA plate 2")};
    int opened = -1;
    CommandHooks hooks;
    hooks.plateNames = [&] { return names; };
    hooks.openPlate = [&](int index) { opened = index; };
    // The second argument is a builder that refresh() runs, so plate commands exist only after a
    // refresh and follow the names as they are then.
    CommandRegistry registry(buildCommands(hooks), [&] { return buildPlateCommands(hooks); });
    EXPECT_EQ(registry.find(QStringLiteral("plate-1")), nullptr); // built as the palette opens
    registry.refresh();
    ASSERT_NE(registry.find(QStringLiteral("plate-2")), nullptr);
    EXPECT_EQ(registry.paletteCommands().back()->label, QStringLiteral("Open plate 2 — BCA plate 2"));
    EXPECT_TRUE(registry.run(QStringLiteral("plate-2")));
    // Ids count from 1 but the hook takes an index from 0, so plate-2 opens index 1.
    EXPECT_EQ(opened, 1);
    names.pop_back();
    registry.refresh();
    EXPECT_EQ(registry.find(QStringLiteral("plate-2")), nullptr);
}

TEST(Commands, RegistryMatchesTheShortcutTable)
{
    std::vector<std::string> ids;
    CommandHooks hooks;
    // No hook is set and no plate builder given, which leaves just the fixed commands, compared in
    // palette order.
    CommandRegistry registry(buildCommands(hooks));
    for (const Command* command : registry.paletteCommands()) {
        ids.push_back(command->id.toStdString());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"lib", "imp", "lay", "ana", "rep", "save", "open", "demo-bca",
                                             "demo-elisa", "theme", "shortcuts", "print", "copy-results", "model",
                                             "undo", "redo", "quit"}));
    EXPECT_EQ(registry.find(QStringLiteral("open"))->shortcut, QStringLiteral("⌘O"));
    // One row can cover several commands, as the open and save row below does, so this count
    // differs from the number of commands.
    EXPECT_EQ(shortcutRows().size(), 9u);
    EXPECT_EQ(shortcutRows()[1].keys, QStringLiteral("⌘O / ⌘S / ⇧⌘S"));
}

} // namespace
} // namespace kestrine::ui::test
