/*
 * Tests the window's frame through real clicks, keys and drags: the rail, the top bar, the
 * inspector and drawer with their separators, the theme button, the About dialog and the notices.
 * Each test builds its own window from a route and, where it matters, a stored UI record. Input
 * goes to a widget found by its accessible name or through the frame, and the result is read from
 * the UI store, the widgets' geometry or the record written back to storage. Sizes are exact
 * pixels, so a change to the layout's measures shows up here.
 */
#include "UiTestSupport.h"

#include "ui/app/Route.h"
#include "ui/controls/IconButton.h"
#include "ui/frame/AboutDialog.h"
#include "ui/frame/Frame.h"
#include "ui/frame/Panels.h"
#include "ui/frame/Rail.h"
#include "ui/frame/ResizeHandle.h"
#include "ui/frame/TopBar.h"
#include "ui/controls/TextLabel.h"
#include "ui/theme/Theme.h"

#include <QTest>

namespace kestrine::ui::test {
namespace {

TEST(Frame, RailButtonsNavigateAndOnlyWorkingViewsShowPanels)
{
    TestApp app;
    Frame* frame = app.window->frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app.window->windowTitle(), QStringLiteral("Kestrine"));
    EXPECT_EQ(app.window->minimumSize(), QSize(960, 640));
    EXPECT_EQ(frame->currentView(), ViewId::Library);

    struct Case {
        const char* button;
        ViewId view;
        const char* fragment;
        bool panels;
        bool drawer;
    };
    // Import keeps its inspector but has no drawer: the proposal takes the height.
    const Case cases[] = {
        {"Import", ViewId::Import, "/import", true, false},     {"Layout", ViewId::Layout, "/layout", true, true},
        {"Analyse", ViewId::Analyze, "/analyze", true, true},   {"Report", ViewId::Report, "/report", false, false},
        {"Library", ViewId::Library, "/library", false, false},
    };
    // The window starts on Library, so that case comes last; each click then really changes the
    // view. It also follows Report, so the panels are seen to come, go and stay away.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = findNamed<IconButton>(frame->rail(), QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(frame->currentView(), c.view);
        EXPECT_EQ(app.window->navigator().fragment(), QString::fromUtf8(c.fragment));
        EXPECT_TRUE(button->isCurrent());
        // The button's name and the view's title are the same word, so one string checks both.
        EXPECT_EQ(frame->topBar()->titleLabel()->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(frame->inspector()->isVisible(), c.panels);
        EXPECT_EQ(frame->drawer()->isVisible(), c.drawer);
    }
}

TEST(Frame, AViewLeftJustBeforeTheWindowGoesIsGoneWithIt)
{
    // Leaving a view retires it for deletion later; a window torn down and
    // a session rebuilt before that must not leave it behind, holding the
    // stores of the session that went.
    auto viewsLeft = [] {
        // allWidgets() also lists widgets without a parent, so a retired view is counted even when
        // it no longer belongs to a window. Both name and class must match, and the class name
        // needs its namespace.
        int count = 0;
        for (QWidget* w : QApplication::allWidgets()) {
            count += w->accessibleName() == QStringLiteral("Library") && w->inherits("kestrine::ui::LibraryView");
        }
        return count;
    };
    SessionWindow app;
    app.showWindow(QStringLiteral("#/library"));
    // Shows that the counter finds a living view; without this, the 0 at the end would prove
    // nothing.
    ASSERT_EQ(viewsLeft(), 1);
    app.window->navigator().navigateTo(ViewId::Analyze);
    // No events are processed between leaving the view and the count below, since that could carry
    // out the waiting deletion and hide a view left behind.
    app.window.reset();
    app.app.built.resetSession();
    EXPECT_EQ(viewsLeft(), 0);
    QApplication::processEvents(); // the retired view's queued work finds nothing
}

TEST(Frame, PanelsTakeTheirStoredSizes)
{
    TestApp app(QStringLiteral("#/analyze"));
    Frame* frame = app.window->frame();
    // These are the sizes the window has when the test passes no record of its own: 360 for the
    // inspector and 220 for the open drawer. The tests below count from them.
    EXPECT_EQ(frame->inspector()->width(), 360);
    EXPECT_EQ(frame->drawer()->height(), 220);
    EXPECT_EQ(frame->rail()->width(), 48);
    EXPECT_EQ(frame->topBar()->height(), 40);
    EXPECT_EQ(frame->inspectorHandle()->width(), 4);
    // Main region + separator + inspector fill the width beside the rail.
    EXPECT_EQ(frame->mainRect().width() + 4 + 360, app.window->width() - 48);
    EXPECT_TRUE(showsText(frame, QStringLiteral("No plate open. Import and lay out a plate, then analyse it here.")));
    EXPECT_TRUE(showsText(frame, QStringLiteral("Import a plate to analyse it.")));
    EXPECT_TRUE(showsText(frame, QStringLiteral("No plate open. Import and lay out a plate first.")));
}

TEST(Frame, SeparatorKeysMoveInSixteenPixelStepsAndClamp)
{
    TestApp app(QStringLiteral("#/layout"));
    Frame* frame = app.window->frame();
    ResizeHandle* inspector = findNamed<ResizeHandle>(frame, QStringLiteral("Resize inspector panel"));
    ResizeHandle* drawer = findNamed<ResizeHandle>(frame, QStringLiteral("Resize results drawer"));
    ASSERT_TRUE(inspector && drawer);

    inspector->setFocus();
    // The inspector lies to the right of its separator, so Left widens it: 360 + 16 = 376.
    pressKey(Qt::Key_Left);
    EXPECT_EQ(app.window->uiStore().state().inspectorWidth, 376);
    // From 376, three presses give 360, 344 and 328; the fourth would give 312 and stops at the
    // lower limit of 320. The other six must change nothing.
    for (int i = 0; i < 10; ++i) {
        pressKey(Qt::Key_Right);
    }
    EXPECT_EQ(app.window->uiStore().state().inspectorWidth, 320);
    EXPECT_EQ(frame->inspector()->width(), 320);
    pressKey(Qt::Key_Up); // not this separator's axis
    EXPECT_EQ(app.window->uiStore().state().inspectorWidth, 320);

    // Starts less than one step below the limit: 470 + 16 = 486 is cut to 480. Down then counts
    // from the cut value, so 480 - 16 = 464.
    app.window->uiStore().setDrawerHeight(470);
    drawer->setFocus();
    pressKey(Qt::Key_Up);
    EXPECT_EQ(app.window->uiStore().state().drawerHeight, 480);
    EXPECT_EQ(frame->drawer()->height(), 480);
    pressKey(Qt::Key_Down);
    EXPECT_EQ(app.window->uiStore().state().drawerHeight, 464);
    // A size set by key must also reach storage, not just the store in memory.
    EXPECT_NE(app.storedRecord().find(R"("drawerHeight":464)"), std::string::npos);
}

TEST(Frame, DraggingTheSeparatorReportsDistancesUntilRelease)
{
    TestApp app(QStringLiteral("#/import"));
    Frame* frame = app.window->frame();
    ResizeHandle* handle = frame->inspectorHandle();
    // Distances count from where the button went down, x = 2 inside the handle, so the move to -38
    // is 40 px to the left and 360 becomes 400.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseMove(handle, QPoint(-38, 50)); // 40 px left widens
    EXPECT_EQ(app.window->uiStore().state().inspectorWidth, 400);
    // Just 120 px of widening fit between 360 and the limit of 480, so this move is cut short
    // while the drag goes on.
    QTest::mouseMove(handle, QPoint(-338, 50)); // past the limit
    EXPECT_EQ(app.window->uiStore().state().inspectorWidth, 480);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(-338, 50));
    EXPECT_FALSE(handle->isDragging());
}

TEST(Frame, StoredOversizeWidthIsUsedUntilTheFirstKey)
{
    TestApp app(
        QStringLiteral("#/analyze"),
        std::string(
            R"({"state":{"themeMode":"system","inspectorWidth":600,"drawerHeight":220,"drawerCollapsed":false},"version":0})"));
    Frame* frame = app.window->frame();
    // The limits apply when a size is changed, not when it is read, so a stored 600 is used as it
    // stands although keys and drags stop at 480.
    EXPECT_EQ(app.window->uiStore().state().inspectorWidth, 600);
    EXPECT_EQ(frame->inspector()->width(), 600);
    frame->inspectorHandle()->setFocus();
    pressKey(Qt::Key_Right); // 600 - 16, clamped
    EXPECT_EQ(app.window->uiStore().state().inspectorWidth, 480);
}

TEST(Frame, DrawerCollapsesToItsHeaderAndExpandsBack)
{
    TestApp app(QStringLiteral("#/analyze"));
    Frame* frame = app.window->frame();
    auto* collapse = findNamed<IconButton>(frame, QStringLiteral("Collapse results drawer"));
    ASSERT_NE(collapse, nullptr);
    QTest::mouseClick(collapse, Qt::LeftButton);
    // Collapsed, the drawer keeps just its 36 px header. Its separator is hidden too, since there
    // is no height left to drag.
    EXPECT_EQ(frame->drawer()->height(), 36);
    EXPECT_FALSE(frame->drawerHandle()->isVisible());
    EXPECT_FALSE(showsText(frame, QStringLiteral("No plate open. Import and lay out a plate first.")));
    EXPECT_NE(app.storedRecord().find(R"("drawerCollapsed":true)"), std::string::npos);

    // The same control is looked up again under its other name, because its accessible name says
    // what the next click will do.
    auto* expand = findNamed<IconButton>(frame, QStringLiteral("Expand results drawer"));
    ASSERT_NE(expand, nullptr);
    QTest::mouseClick(expand, Qt::LeftButton);
    // The open height survives the collapse, so the drawer comes back at 220 and not at its
    // header's height.
    EXPECT_EQ(frame->drawer()->height(), 220);
    EXPECT_TRUE(frame->drawerHandle()->isVisible());
}

TEST(Frame, LeavingAWorkingViewHidesPanelsAndKeepsTheirSizes)
{
    TestApp app(QStringLiteral("#/analyze"));
    Frame* frame = app.window->frame();
    app.window->uiStore().setInspectorWidth(420);
    app.window->navigator().navigateTo(ViewId::Library);
    EXPECT_FALSE(frame->inspector()->isVisible());
    // With the panels hidden, the main region takes all the width except the 48 px rail; the
    // inspector's separator takes no room either.
    EXPECT_EQ(frame->mainRect().width(), app.window->width() - 48);
    app.window->navigator().navigateTo(ViewId::Analyze);
    EXPECT_EQ(frame->inspector()->width(), 420);
}

TEST(Frame, ThemeButtonCyclesAndPersists)
{
    TestApp app;
    Frame* frame = app.window->frame();
    const char* names[] = {"Theme: matching your system", "Theme: light", "Theme: dark", "Theme: matching your system"};
    // Entry i is what the record must contain once the mode in names[i] is reached. The first is
    // null because no click has stored a mode yet.
    const char* stored[] = {nullptr, R"("themeMode":"light")", R"("themeMode":"dark")", R"("themeMode":"system")"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        // Looked up afresh in each round, since the button's name changes with the mode.
        auto* button = findNamed<IconButton>(frame->rail(), QString::fromUtf8(names[i]));
        ASSERT_NE(button, nullptr);
        if (stored[i]) {
            EXPECT_NE(app.storedRecord().find(stored[i]), std::string::npos) << app.storedRecord();
        }
        // Rounds 0 and 3 follow the system, so this also expects the system's scheme to be light
        // where the test runs.
        EXPECT_EQ(Theme::instance().isDark(), i == 2);
        // Four states need three clicks; a fourth would move on from the system mode that the last
        // line expects.
        if (i < 3) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    EXPECT_EQ(Theme::instance().mode(), ThemeMode::System);
}

TEST(Frame, UnknownStoredThemeShowsTheSystemState)
{
    // The record is valid JSON with a mode the app does not know, and it has no panel sizes, so
    // the window must also open from an incomplete record.
    TestApp app({}, std::string(R"({"state":{"themeMode":"sepia"},"version":0})"));
    EXPECT_TRUE(hasNamed<IconButton>(app.window->frame()->rail(), QStringLiteral("Theme: matching your system")));
    EXPECT_EQ(Theme::instance().mode(), ThemeMode::System);
}

TEST(Frame, TopBarStatusFollowsTheOpenWorkbook)
{
    TestApp app;
    TopBar* bar = app.window->frame()->topBar();
    EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("No workbook open"));
    // Without a plate, the status is the workbook's name alone: the absent plate and the count of
    // 0 leave no separators behind.
    app.actions.setStatus(WorkbookStatus{QStringLiteral("BCA demo"), std::nullopt, 0});
    EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("BCA demo"));
    app.actions.setStatus(WorkbookStatus{QStringLiteral("BCA demo"), QStringLiteral("Plate 1"), 96});
    EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("BCA demo · Plate 1 · 96-well"));
}

TEST(Frame, AboutDialogOpensAndClosesWithEscape)
{
    TestApp app;
    Frame* frame = app.window->frame();
    auto* about = findNamed<IconButton>(frame, QStringLiteral("About Kestrine"));
    ASSERT_NE(about, nullptr);
    QTest::mouseClick(about, Qt::LeftButton);
    AboutDialog* dialog = frame->aboutDialog();
    ASSERT_TRUE(dialog->isOpen());
    // Some of these texts hold characters outside ASCII, such as the long dash, so they are
    // converted as UTF-8.
    for (const char* text :
         {"About Kestrine", "A local-first microplate assay workbench.", "App version", "Engine version", "v0.8.0",
          "References", "Everything here runs on your computer. No data is uploaded, and the app works offline.",
          "ICH Q2(R2) — LOD/LOQ from the calibration curve."}) {
        EXPECT_TRUE(showsText(dialog, QString::fromUtf8(text))) << text;
    }
    // An assertion, so that a list of the wrong length ends the test before the entries are
    // checked one by one.
    ASSERT_EQ(AboutDialog::references().size(), 6);
    for (const QString& entry : AboutDialog::references()) {
        SCOPED_TRACE(entry.toStdString());
        EXPECT_TRUE(entry.contains(QStringLiteral(") — ")));
        EXPECT_TRUE(entry.endsWith(QLatin1Char('.')));
    }
    pressKey(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isOpen());
}

TEST(Frame, NoticesShowUnderTheTopBarUntilCleared)
{
    TestApp app;
    // The library problem and the notice are held apart: both show at once, and each has its own
    // call to clear it.
    app.notices.setLibraryProblem(QStringLiteral("The library could not be written."));
    app.notices.showNotice({Tone::Warn, QString(), QStringLiteral("Raw data of plate 1 was edited.")});
    Frame* frame = app.window->frame();
    EXPECT_TRUE(showsText(frame, QStringLiteral("The library could not be written.")));
    EXPECT_TRUE(showsText(frame, QStringLiteral("Raw data of plate 1 was edited.")));
    // The top bar is 40 px high, so a main region that starts lower has been pushed down by the
    // notices. It returns to exactly 40 once both are cleared.
    EXPECT_GT(frame->mainRect().top(), 40);
    app.notices.clearNotice();
    app.notices.clearLibraryProblem();
    EXPECT_EQ(frame->mainRect().top(), 40);
}

} // namespace
} // namespace kestrine::ui::test
