// Screenshots of the Analyse view for looking at by eye: both demos, a fit
// that did not converge, an analysis error and an unfolded trace, in both
// themes. Runs only when KESTRINE_SHOTS_DIR names a folder.

#include "UiTestSupport.h"

#include "model/DemoWorkbooks.h"
#include "store/QuantConfigStore.h"
#include "store/WorkbookStore.h"
#include "ui/views/results/UnfoldButton.h"

#include <QDir>
#include <QTest>

namespace kestrine::ui::test {
namespace {

TEST(AnalyzeShots, BothThemes)
{
    const QString dir = qEnvironmentVariable("KESTRINE_SHOTS_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KESTRINE_SHOTS_DIR is not set";
    }
    QDir().mkpath(dir);
    const DemoWorkbooks demos = buildDemoWorkbooks();
    Workbook flat = demos.elisa;
    // The standards of a copy all read 1.0, so the curve has no slope to fit and the ELISA demo
    // itself stays as it was for its own shot.
    for (const auto& [well, spec] : flat.plates.at(0).layout.assignments) {
        if (spec.role == "standard") {
            flat.plates.at(0).reads.at(0).values.at(static_cast<std::size_t>(well)) = 1.0;
        }
    }
    // `workbook` points into `demos` or at `flat`, which both outlive the loops. An empty `act`
    // means the window is grabbed as it stands after opening.
    struct Shot {
        const char* name;
        const Workbook* workbook;
        std::function<void(QuantConfigStore&, QWidget*)> act;
    };
    const std::vector<Shot> shots = {
        {"bca", &demos.bca, {}},
        {"elisa", &demos.elisa, {}},
        {"not-converged", &flat, {}},
        {"error", &demos.bca,
         [](QuantConfigStore& config, QWidget*) {
             QuantConfigPatch patch;
             patch.displayUnit = std::string("nM");
             config.setConfig(patch);
         }},
        {"unfolded", &demos.bca,
         [](QuantConfigStore& config, QWidget* window) {
             QuantConfigPatch patch;
             patch.displayUnit = std::string("mg/mL");
             config.setConfig(patch);
             // Lets the new unit reach the window before the button is looked up by its name.
             QApplication::processEvents();
             for (const char* sample : {"Show the arithmetic for Serum 1"}) {
                 if (auto* button = findNamed<UnfoldButton>(window, QString::fromUtf8(sample))) {
                     button->click();
                 }
             }
         }},
    };
    for (const char* theme : {"light", "dark"}) {
        for (const Shot& shot : shots) {
            SessionWindow app;
            // Stored before showWindow, so that the window starts out with this theme.
            app.storage().setItem("kestrine:ui", storedUiRecord(theme, 360, 440, false));
            app.showWindow(QStringLiteral("#/analyze"), {1360, 900}, false,
                           false); // the workbook opens before any event
            std::unique_ptr<AppWindow>& window = app.window;
            openWorkbook(app.workbooks, app.quantConfig, *shot.workbook);
            QApplication::processEvents();
            if (shot.act) {
                shot.act(app.quantConfig, window.get());
            }
            // Gives timers and posted repaints 50 ms to run before the grab.
            QTest::qWait(50);
            // Five shots in two themes make ten files, such as analyze-bca-light.png.
            EXPECT_TRUE(window->grab().save(
                dir
                + QStringLiteral("/analyze-%1-%2.png").arg(QString::fromUtf8(shot.name), QString::fromUtf8(theme))));
            // The window goes while the stores in `app` are still alive, and its leftover events
            // run before the next window is built.
            window.reset();
            QApplication::processEvents();
        }
    }
}

} // namespace
} // namespace kestrine::ui::test
