// Screenshots of the Analyse view with each diagnosis of the fit, in both
// themes at 1280 × 800, for looking at by eye. Runs only when
// KESTRINE_SHOTS_DIR names a folder.

#include "UiTestSupport.h"

#include "fit/CalibrationModel.h"
#include "model/DemoWorkbooks.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/views/analyze/AnalyzeView.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace kestrine::ui::test {
namespace {

// The ELISA demo with its eight standard levels (rows A to H, two columns
// each, the highest in row A) replaced: concentrations and both replicates.
Workbook withStandards(const std::vector<std::pair<double, std::pair<double, double>>>& levels, const char* model,
                       const char* weighting)
{
    // The demo is built anew for each call, so the changes for one case do not reach another.
    Workbook workbook = buildDemoWorkbooks().elisa;
    Plate& plate = workbook.plates.at(0);
    for (auto& [well, spec] : plate.layout.assignments) {
        if (spec.role != "standard") {
            continue;
        }
        // Integer division gives the row, and 7 minus the row turns it into a level counted from
        // the lowest. Well 0 (A1) gives 7 - 0 = 7, the highest level; well 84 (H1) gives 7 - 7 =
        // 0.
        const std::size_t level = 7 - static_cast<std::size_t>(well / 12);
        // at() checks the level here, before the unchecked lookups in the next statement, so a
        // list with too few levels throws.
        spec.concentration = levels.at(level).first;
        // Column 1 takes the first replicate and the other standard column the second. Well 25
        // (C2) has 25 / 12 = 2, so level 5, and 25 % 12 = 1, so the second value.
        plate.reads.at(0).values.at(static_cast<std::size_t>(well)) = well % 12 == 0 ? levels[level].second.first
                                                                                     : levels[level].second.second;
    }
    workbook.analyses.at(0).config.modelId = model;
    workbook.analyses.at(0).config.weighting = weighting;
    return workbook;
}

// Makes eight levels, lowest first as withStandards expects, with each concentration double the
// one before. Starting at 1.5625, the last is 1.5625 * 128 = 200.
std::vector<std::pair<double, std::pair<double, double>>> curve(const CalibrationModel& model, const Vector& truth,
                                                                double first)
{
    std::vector<std::pair<double, std::pair<double, double>>> levels;
    for (int i = 0; i < 8; ++i) {
        const double x = first * std::pow(2.0, i);
        const double y = model.fn(x, truth);
        // The scatter is a fixed pattern, so the pictures repeat from run to run. Levels 0, 3 and
        // 6 read 3% high and 2.1% low; the others read 2% low and 1.4% high.
        const double scatter = i % 3 == 0 ? 0.03 : -0.02;
        levels.push_back({x, {y * (1 + scatter), y * (1 - 0.7 * scatter)}});
    }
    return levels;
}

TEST(FitDiagnosisShots, BothThemes)
{
    const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KESTRINE_SHOTS_DIR is not set";
    }
    QDir().mkpath(dir);
    auto hooked = curve(fourPLModel(), {0.05, 1.2, 50, 2.5}, 1.5625);
    // The highest level is set to 85% of the one below it, so the signal falls again at the top of
    // the curve.
    hooked[7].second = {hooked[6].second.first * 0.85, hooked[6].second.second * 0.85};
    std::vector<std::pair<double, std::pair<double, double>>> straight;
    // Concentrations 10 to 80 with reads that grow in proportion, about 0.1 a step: a straight
    // line with no bend or plateau for the four-parameter curve to follow.
    for (int i = 1; i <= 8; ++i) {
        straight.push_back({10.0 * i, {0.101 * i, 0.099 * i}});
    }
    // Each name goes into the picture's file name and also decides below whether the case gets a
    // report picture. The outlier case is the demo as it comes.
    const std::vector<std::pair<const char*, Workbook>> shots = {
        {"bound", withStandards(curve(fivePLModel(), {0.0, 0.8, 90, 2.05, 14}, 0.048828125), "fivePL", "none")},
        {"lower-plateau", withStandards(curve(fourPLModel(), {0.05, 1.2, 2, 2.5}, 5), "fourPL", "none")},
        {"hook", withStandards(hooked, "fourPL", "none")},
        {"outlier", buildDemoWorkbooks().elisa},
        {"no-convergence", withStandards(straight, "fourPL", "none")},
    };
    for (const char* theme : {"light", "dark"}) {
        for (const auto& [name, workbook] : shots) {
            for (const bool report : {false, true}) {
                // Two of the five cases are also taken in the report, which makes seven sessions
                // for each theme. The names are character pointers, so one side becomes a
                // std::string to compare text and not addresses.
                if (report && std::string(name) != "bound" && std::string(name) != "outlier") {
                    continue;
                }
                SessionWindow app;
                app.storage().setItem("kestrine:ui", storedUiRecord(theme, 360, 300, false));
                app.showWindow(QStringLiteral("#/analyze"), {1280, 800}, false,
                               false); // the workbook opens before any event
                std::unique_ptr<AppWindow>& window = app.window;
                openWorkbook(app.workbooks, app.quantConfig, workbook);
                // Model and weighting are read back from the workbook's first analysis and set
                // through the store, so the unchanged demo and the altered workbooks go the same
                // way.
                QuantConfigPatch patch;
                patch.modelId = workbook.analyses.at(0).config.modelId;
                patch.weighting = workbook.analyses.at(0).config.weighting;
                app.quantConfig.setConfig(patch);
                QApplication::processEvents();
                QTest::qWait(50);
                if (report) {
                    window->navigator().navigateTo(ViewId::Report);
                    QApplication::processEvents();
                    QTest::qWait(50);
                    // The end of the page: the exclusions and deviations.
                    for (auto* scroll : window->findChildren<QScrollArea*>()) {
                        if (scroll->isVisible()) {
                            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                        }
                    }
                    // Lets the page repaint at its new scroll position before it is grabbed.
                    QTest::qWait(50);
                    EXPECT_TRUE(window->grab().save(
                        dir
                        + QStringLiteral("/report-%1-%2.png").arg(QString::fromUtf8(name), QString::fromUtf8(theme))));
                    // This branch leaves the loop body early, so it has to take its window down
                    // itself, as the end of the body does for the other pass.
                    window.reset();
                    QApplication::processEvents();
                    continue;
                }
                EXPECT_TRUE(window->grab().save(
                    dir
                    + QStringLiteral("/diagnosis-%1-%2.png").arg(QString::fromUtf8(name), QString::fromUtf8(theme))));
                // The fit summary, under the chart.
                if (auto* view = window->findChild<AnalyzeView*>()) {
                    // Looks upwards for the nearest scroll area that holds the summary and scrolls
                    // just that one, so a second picture can show what lay below the chart.
                    for (QWidget* up = view->fitSummary(); up; up = up->parentWidget()) {
                        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                            scroll->ensureWidgetVisible(view->fitSummary(), 0, 0);
                            break;
                        }
                    }
                    QTest::qWait(20);
                    EXPECT_TRUE(window->grab().save(dir
                                                    + QStringLiteral("/diagnosis-%1-summary-%2.png")
                                                          .arg(QString::fromUtf8(name), QString::fromUtf8(theme))));
                }
                // The window is destroyed and its queued events run before app, which holds the
                // stores, goes out of scope.
                window.reset();
                QApplication::processEvents();
            }
        }
    }
}

} // namespace
} // namespace kestrine::ui::test
