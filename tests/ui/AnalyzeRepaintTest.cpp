// The Analyse window repaints only what a change dirtied (opaque panels,
// containers that keep their pixels when they grow or shrink, a chart that
// stamps its points): whatever it skips must already be right, so after
// each change the window as painted piecemeal is pixel for pixel the window
// painted whole.

#include "UiTestSupport.h"

#include "model/DemoWorkbooks.h"
#include "store/ActivePlateAnalysis.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/app/ActivePlateAnalysisAdapter.h"
#include "ui/theme/Theme.h"

#include <QScreen>
#include <QTest>

namespace kestrine::ui::test {
namespace {

/// What the window shows: its backing store as last flushed.
QImage shown(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage();
}

TEST(AnalyzeRepaint, PiecemealRepaintsMatchAWholeRepaint)
{
    WorkbookStore workbooks;
    QuantConfigStore quantConfig(workbooks);
    ActivePlateAnalysis analysis(workbooks, quantConfig);
    ActivePlateAnalysisAdapter adapter(analysis);
    AppNotices notices;
    FakeActions actions;
    auto storage = makeMemoryKeyValueStorage();
    ViewRegistry views;
    registerDefaultViews(views);
    AppServices services{storage.get(), &notices, &actions, &views, &workbooks, &quantConfig};
    services.analysis = &adapter;
    AppWindow window(services, QStringLiteral("#/analyze"));
    window.resize(1600, 900); // the signal and the curve side by side, the chart in sight
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    openWorkbook(workbooks, quantConfig, buildDemoWorkbooks().elisa);
    QApplication::processEvents();

    // Each step changes how many fit parameters, checks and warnings there
    // are, so rows come and go and everything below them moves.
    const struct {
        const char* model;
        bool dark;
    } steps[] = {{"linear", false}, {"fivePL", false}, {"quadratic", true}, {"fourPL", true}, {"linear", true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.model);
        if (Theme::instance().isDark() != step.dark) {
            Theme::instance().setMode(step.dark ? ThemeMode::Dark : ThemeMode::Light);
        }
        QuantConfigPatch patch;
        patch.modelId = std::string(step.model);
        quantConfig.setConfig(patch);
        QApplication::processEvents(); // laid out and painted where dirty
        QApplication::processEvents();
        const QImage piecemeal = shown(window);
        window.repaint();
        const QImage whole = shown(window);
        ASSERT_FALSE(whole.isNull());
        EXPECT_TRUE(piecemeal == whole);
    }
    Theme::instance().setMode(ThemeMode::Light);
}

} // namespace
} // namespace kestrine::ui::test
