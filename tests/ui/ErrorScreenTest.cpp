/*
 * Makes views, paint events, store updates and button slots fail on purpose and checks where each
 * failure ends up. A view that fails while it is built or painted brings up the error screen in
 * the window, and the first test goes on to its diagnostic, Copy and Reload. A failing results
 * panel is tested without a window, by listening to the guard's signal, and a failing click must
 * end as a notice with no error screen. The screen is polled for with waitFor, because it need not
 * be up when the failing call returns.
 */
#include "UiTestSupport.h"
#include "support/WaitFor.h"

#include "analysis/ResultCells.h"
#include "model/DemoWorkbooks.h"
#include "store/ActivePlateAnalysis.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/app/ErrorGuard.h"
#include "ui/app/ErrorScreen.h"
#include "ui/app/KestrineApplication.h"
#include "ui/controls/Button.h"
#include "ui/frame/Frame.h"
#include "ui/views/results/ResultsPanel.h"
#include "util/Error.h"

#include <QClipboard>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRINE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in its own nested block because a compiler without __has_feature could not
// parse it in the same condition.
#define KESTRINE_LEAK_CHECKED 1
#endif
#endif
#ifdef KESTRINE_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace kestrine::ui::test {
namespace {

using kestrine::test::waitFor;

/// A view that fails while it paints.
class FailingPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { fail("FailingPaint: drawing failed."); }
};

TEST(ErrorScreen, ViewThatFailsWhileBuiltReplacesTheWindow)
{
    TestApp app;
    // The lambda spells out its QWidget* return type; a body that only calls fail() would
    // otherwise be deduced as returning void.
    app.views.set(ViewId::Report, Slot::Main, [](ViewContext&) -> QWidget* { fail("buildReport: no plate."); });
    app.window->navigator().navigateTo(ViewId::Report);
    ASSERT_TRUE(waitFor([&] { return app.window->errorScreen() != nullptr; })) << "the error screen never came up";
    ErrorScreen* screen = app.window->errorScreen();
    EXPECT_TRUE(showsText(screen, QStringLiteral("Something went wrong on this screen.")));
    EXPECT_TRUE(showsText(screen, QStringLiteral("Your work is autosaved. Reload the page to continue; if it keeps "
                                                 "happening, copy the diagnostic below — it stays on your computer.")));
    // The first "Error:" is the line's fixed label and the second is the failure's name, as the
    // TypeError case in DiagnosticLeavesOutEmptyLines shows.
    EXPECT_EQ(screen->diagnostic(),
              QStringLiteral("Kestrine v0.8.0\nError: Error: buildReport: no plate.\n"
                             "Component stack:\n    in ReportView\n    in Frame\n    in AppWindow"));

    if (const QString shots = qEnvironmentVariable("KESTRINE_SHOTS_DIR"); !shots.isEmpty()) {
        app.window->grab().save(shots + QStringLiteral("/error-screen.png")); // for looking at it
    }
    QTest::mouseClick(screen->copyButton(), Qt::LeftButton);
    EXPECT_EQ(screen->copyButton()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), screen->diagnostic());

    // Reload rebuilds the frame on the same route with no workbook open.
    app.views.set(ViewId::Report, Slot::Main, [](ViewContext&) -> QWidget* { return new QWidget; });
    // The builder has to be swapped before this click: Reload builds the same route again, and the
    // failing builder would bring the screen back.
    QTest::mouseClick(screen->reloadButton(), Qt::LeftButton);
    ASSERT_NE(app.window->frame(), nullptr);
    EXPECT_EQ(app.window->frame()->currentView(), ViewId::Report);
    // The whole record of calls is compared, so flush must have run once and no other recorded
    // action with it.
    EXPECT_EQ(app.actions.calls, (std::vector<std::string>{"flush"}));
    ASSERT_TRUE(waitFor([&] { return app.window->errorScreen() == nullptr; }))
        << "the error screen stayed up after Reload";
}

TEST(ErrorScreen, PaintingFailureAlsoBringsItUp)
{
    TestApp app;
    app.views.set(ViewId::DevUi, Slot::Main, [](ViewContext&) -> QWidget* {
        auto* w = new FailingPaint;
        // An empty widget has no size of its own to ask for, and a view without area would get no
        // paint event to fail in.
        w->setMinimumSize(100, 100);
        return w;
    });
    app.window->navigator().navigateTo(ViewId::DevUi);
    // repaint() paints at once instead of queueing an update, so the failure happens here.
    app.window->repaint();
    ASSERT_TRUE(waitFor([&] { return app.window->errorScreen() != nullptr; })) << "the error screen never came up";
    EXPECT_TRUE(app.window->errorScreen()->diagnostic().startsWith(
        QStringLiteral("Kestrine v0.8.0\nError: Error: FailingPaint: drawing failed.\nComponent stack:\n")));
}

TEST(ErrorScreen, ANumberTheResultsPanelCannotShowReportsTheFormattersOwnSentence)
{
    WorkbookStore workbooks;
    QuantConfigStore quantConfig{workbooks};
    ActivePlateAnalysis analysis{workbooks, quantConfig};
    openWorkbook(workbooks, quantConfig, buildDemoWorkbooks().bca);
    ResultsPanel panel(analysis);
    ErrorGuard::instance().setScreenShown(false); // no window here: the failure is only reported
    const std::shared_ptr<const QuantOutcome> outcome = analysis.state().outcome;
    ASSERT_TRUE(outcome && outcome->result);

    // The store hands out a const outcome, so the mean that is not a number is set through a new
    // QuantOutcome.
    auto broken = std::make_shared<QuantOutcome>(*outcome);
    ASSERT_FALSE(broken->result->unknowns.empty());
    broken->result->unknowns.front().interp.replicateStats.mean = std::nan("");
    std::string sentence;
    // The expected sentence is taken from the formatter itself, so rewording it does not break
    // this test. An empty sentence would mean the formatter accepted the value.
    try {
        meanCellText(broken->result->unknowns.front());
    } catch (const Error& error) {
        sentence = error.what();
    }
    ASSERT_FALSE(sentence.empty());
    std::vector<DrawFailure> reported;
    // The connection is kept so that it can be cut below: the guard outlives this test, while the
    // lambda holds a reference to the local vector.
    const QMetaObject::Connection watch = QObject::connect(
        &ErrorGuard::instance(), &ErrorGuard::failed, [&](const DrawFailure& failure) { reported.push_back(failure); });
    panel.setOutcome(broken);
    QApplication::processEvents(); // the report goes out once the failed update is left
    QObject::disconnect(watch);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front().message, sentence);
    EXPECT_NE(reported.front().componentStack.find("in ResultsPanel"), std::string::npos);
}

TEST(ErrorScreen, DiagnosticLeavesOutEmptyLines)
{
    EXPECT_EQ(diagnosticText(DrawFailure{}), "Kestrine v0.8.0\nError: Error: unknown");
    // The component stack brings its own leading line break, so none is added after its heading.
    // In the empty failure above, both the stack and its heading drop out.
    EXPECT_EQ(diagnosticText(DrawFailure{"TypeError", "x is undefined", "at f (a.js:1)", "\n    in View"}),
              "Kestrine v0.8.0\nError: TypeError: x is undefined\nat f (a.js:1)\nComponent stack:\n    in View");
}

TEST(ErrorScreen, FailedActionBecomesANoticeNotACrash)
{
    TestApp app;
    // The handler refers to the local app, so it is taken out again at the end of the test, before
    // app is destroyed.
    KestrineApplication::setActionFailureHandler([&app](const QString& message) {
        app.notices.showNotice({Tone::Danger, QString(), message});
    });
    {
#ifdef KESTRINE_LEAK_CHECKED
        // Qt's widget frames are built without exception support, so the
        // unwinding from the slot to the application's last-resort catch
        // skips their cleanups: the event's copy and a reference to the
        // button's guard data are left behind.
        __lsan::ScopedDisabler qtFramesLeak;
#endif
        auto* button = new Button(QStringLiteral("Boom"), app.window->frame()->mainView());
        QObject::connect(button, &QAbstractButton::clicked, [] { fail("importPlate: the file is gone."); });
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_TRUE(app.notices.notice().has_value());
    EXPECT_EQ(app.notices.notice()->text, QStringLiteral("importPlate: the file is gone."));
    EXPECT_EQ(app.window->errorScreen(), nullptr);
    KestrineApplication::setActionFailureHandler(nullptr);
}

} // namespace
} // namespace kestrine::ui::test
